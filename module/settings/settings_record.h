// The settings of "ajustes.ini": the user's own speed, pitch and volume and
// the three text options, with the parser of the file's text.
//
// Format: lines end at a carriage return or a line feed; leading spaces and
// tabs are skipped; the key is the text before the first "=" without its
// trailing spaces and tabs (compared case-sensitively); the value is a
// decimal integer after the "=" (leading white space and a sign allowed,
// anything after the number ignored). A line without "=", an unknown key, a
// missing number or a value out of its key's range changes nothing. A UTF-8
// byte-order mark at the start (as Windows Notepad writes one) is skipped,
// so the file reads as if it had none. Only the first
// kSettingsFileMaxBytes bytes after it count, and the text ends at a NUL.
//
// "Escala" (default 1) is read apart: when it is at most 1 and the file set
// "Volume", the volume is scaled from the file's 0..100 to the engine's
// 0..92 after the whole file has been read.
//
// Threads: any thread; no state, no lock.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lorvana {

// The fields in the file's key order; every value is one of its key's range.
struct SettingsRecord {
    int UsarVelocidadePropria;  // 0..1: Velocidade instead of the server's rate
    int Velocidade;             // 0..100: own speed
    int UsarTomProprio;         // 0..1: Tom as the pitch base instead of 65
    int Tom;                    // 0..100: own pitch base
    int UsarVolumeProprio;      // 0..1: Volume instead of the server's volume
    int Volume;                 // 0..100 (0..92 once scaled): own volume
    int FalaMelhorada;          // 0..1: option bit 0, word fixes
    int NumerosPorDigitos;      // 0..1: option bit 1, digit runs
    int SepararPalavras;        // 0..1: option bit 2, joined words split
};

struct SettingsKey {
    std::string_view key;  // as written in the file
    int SettingsRecord::*field;
    int minimum;
    int maximum;
    int default_value;
};

inline constexpr std::array<SettingsKey, 9> kSettingsKeys{{
    {"UsarVelocidadePropria", &SettingsRecord::UsarVelocidadePropria, 0, 1, 0},
    {"Velocidade", &SettingsRecord::Velocidade, 0, 100, 9},
    {"UsarTomProprio", &SettingsRecord::UsarTomProprio, 0, 1, 0},
    {"Tom", &SettingsRecord::Tom, 0, 100, 65},
    {"UsarVolumeProprio", &SettingsRecord::UsarVolumeProprio, 0, 1, 0},
    {"Volume", &SettingsRecord::Volume, 0, 100, 92},
    {"FalaMelhorada", &SettingsRecord::FalaMelhorada, 0, 1, 0},
    {"NumerosPorDigitos", &SettingsRecord::NumerosPorDigitos, 0, 1, 0},
    {"SepararPalavras", &SettingsRecord::SepararPalavras, 0, 1, 0},
}};

inline constexpr std::string_view kSettingsScaleKey = "Escala";
inline constexpr std::size_t kSettingsFileMaxBytes = 4095;
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Puts the default of every key into the record (Velocidade 9, Tom 65,
// Volume 92, the others 0).
void settings_defaults(SettingsRecord& record);

// Defaults, then the settings of `text` (its byte-order mark skipped and
// the rest cut to the bytes that count).
void settings_parse_text(std::string_view text, SettingsRecord& record);

// Defaults, then the file at `path`: 1 when it was read, 0 when it could not
// be opened (the record then holds the defaults).
int settings_parse(const char* path, SettingsRecord& record);

}  // namespace lorvana
