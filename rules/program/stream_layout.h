// The stream schema of the built-in language as compile-time data: for each
// of the nine streams its fields (type, value names, byte position, width,
// default), its unit size and text conventions, the byte image of a fresh
// unit, and the character and phone sets with their feature rows.
//
// The runtime never sees these tables: it reads the StreamDescriptors that
// rules/program/stream_schema.h builds from them. They are here, in a
// header, so that the field accessors and the checks below are computed at
// compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

struct FieldLayout {
    const char* name;
    std::int16_t type;               // kTypeByteEnum, kTypeInt16 or kTypeFixed
    const char* const* value_names;  // by value; null for a numeric field
    std::uint16_t value_count;
    std::uint8_t position;           // byte position in the unit's value record
    std::uint8_t width;              // 1, 2 or 4 bytes
    std::int32_t default_value;      // as stored (fixed point: value times 10000)
};

// The index of a value name; a name that is not in the list stops the
// compilation (a throw is not a constant expression).
consteval std::int32_t value_of(std::span<const char* const> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::string_view(names[i]) == name) return static_cast<std::int32_t>(i);
    }
    throw "not a value name of this field";
}

// One value of inp `name` (a character of the engine's 8-bit character set,
// or "GAP" for value 0) with the value names of its feature row.
struct InpCharacter {
    const char* name;
    const char* letcase;
    const char* character_type;
    const char* letter_type;
    const char* accent;
};

inline constexpr InpCharacter kInpCharacters[] = {
#include "rules/program/inp_characters.inc"
};

// One value of phone `name` with the value names of its feature row.
struct PhoneFeatures {
    const char* name;
    const char* phone_class;
    const char* voicing;
    const char* sonority;
    const char* manner_of_artic;
    const char* place_of_artic;
    const char* backness;
    const char* nasality;
};

inline constexpr PhoneFeatures kPhoneFeatures[] = {
#include "rules/program/phone_features.inc"
};

inline constexpr std::size_t kInpValueCount = std::size(kInpCharacters);
inline constexpr std::size_t kPhoneValueCount = std::size(kPhoneFeatures);
static_assert(kInpValueCount == 207 && kPhoneValueCount == 41);

// The value lists of inp `name` and phone `name` are the first columns of
// the two tables above.
template <std::size_t N, typename Row>
consteval std::array<const char*, N> first_column(const Row (&rows)[N]) {
    std::array<const char*, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = rows[i].name;
    return names;
}
inline constexpr std::array<const char*, kInpValueCount> kInpNameList = first_column(kInpCharacters);
inline constexpr std::array<const char*, kPhoneValueCount> kPhoneNameList = first_column(kPhoneFeatures);

#include "rules/program/stream_fields.inc"

struct StreamLayout {
    const char* name;
    std::span<const FieldLayout> fields;
    std::uint32_t unit_size;
    std::uint32_t feature_width;  // feature fields before `name`; 0: no feature table
    std::uint32_t text_flag;
    char open_quote;
    char close_quote;
    std::uint8_t time_flag;
};

// By stream number.
inline constexpr StreamLayout kStreamLayouts[kStreamCount] = {
    {"char_count", kCharCountFields, 2, 0, 0, '\'', '\'', 0},
    {"inp", kInpFields, 6, 4, 1, '|', '|', 0},
    {"word", kWordFields, 16, 0, 0, '\'', '\'', 0},
    {"morph", kMorphFields, 1, 0, 0, '\'', '\'', 0},
    {"phone", kPhoneFields, 14, 7, 1, '\'', '\'', 0},
    {"inton_phr", kIntonPhrFields, 10, 0, 0, '\'', '\'', 0},
    {"klatt", kKlattFields, 48, 0, 0, '\'', '\'', 0},
    {"syllable", kSyllableFields, 2, 0, 0, '\'', '\'', 0},
    {"Ms", kMsFields, 2, 0, 0, '\'', '\'', 1},
};

// The value record of a fresh unit, by stream (little-endian).
inline constexpr std::uint8_t kCharCountDefaultUnit[2] = {0x00, 0x00};
inline constexpr std::uint8_t kInpDefaultUnit[6] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
inline constexpr std::uint8_t kWordDefaultUnit[16] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
inline constexpr std::uint8_t kMorphDefaultUnit[1] = {0x20};
inline constexpr std::uint8_t kPhoneDefaultUnit[14] = {
    0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
inline constexpr std::uint8_t kIntonPhrDefaultUnit[10] = {
    0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x60, 0x02, 0x00, 0x00,
};
inline constexpr std::uint8_t kKlattDefaultUnit[48] = {
    0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xE8, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x2C, 0x73, 0xB5, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1E, 0x00, 0xF1, 0xD8, 0xF1, 0xD8, 0xF1, 0xD8, 0xF1, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
inline constexpr std::uint8_t kSyllableDefaultUnit[2] = {0x78, 0x00};
inline constexpr std::uint8_t kMsDefaultUnit[2] = {0x00, 0x00};

inline constexpr std::span<const std::uint8_t> kDefaultUnits[kStreamCount] = {
    kCharCountDefaultUnit, kInpDefaultUnit, kWordDefaultUnit, kMorphDefaultUnit, kPhoneDefaultUnit,
    kIntonPhrDefaultUnit, kKlattDefaultUnit, kSyllableDefaultUnit, kMsDefaultUnit,
};

// Compile-time checks that tie the tables together: fields inside the unit
// and not overlapping, widths that match the types, the key flag's field
// first, feature fields exactly the bytes before `name`, and every default
// unit equal to the field defaults laid out by position (reserved bytes 0).
consteval bool stream_layout_sound(const StreamLayout& stream, std::span<const std::uint8_t> image) {
    if (image.size() != stream.unit_size || stream.fields.empty()) return false;
    if (std::string_view(stream.fields[0].name) != "name") return false;
    std::array<std::uint8_t, 64> built{};
    std::array<bool, 64> covered{};
    for (const FieldLayout& f : stream.fields) {
        const std::size_t want = f.type == kTypeFixed ? 4 : f.type == kTypeInt16 ? 2 : 1;
        if (f.width != want || f.position + f.width > stream.unit_size) return false;
        if ((f.value_count != 0) != (f.type == kTypeByteEnum)) return false;
        const auto bits = static_cast<std::uint32_t>(f.default_value);
        for (std::size_t b = 0; b < f.width; ++b) {
            if (covered[f.position + b]) return false;
            covered[f.position + b] = true;
            built[f.position + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
    }
    for (std::size_t b = 0; b < stream.unit_size; ++b) {
        if (built[b] != image[b]) return false;
    }
    if (stream.feature_width != 0 && stream.fields[0].position != stream.feature_width) return false;
    return true;
}

consteval bool stream_schema_sound() {
    for (int s = 0; s < kStreamCount; ++s) {
        if (!stream_layout_sound(kStreamLayouts[s], kDefaultUnits[s])) return false;
    }
    return true;
}
static_assert(stream_schema_sound());

consteval std::size_t schema_field_count() {
    std::size_t n = 0;
    for (const StreamLayout& stream : kStreamLayouts) n += stream.fields.size();
    return n;
}
static_assert(schema_field_count() == 55);

// Field accessors, one instance per (stream, field): straight address
// arithmetic and a fixed-width copy, no checks.
template <int Stream, int Field>
void* field_getter(void* record) {
    constexpr FieldLayout f = kStreamLayouts[Stream].fields[Field];
    return static_cast<std::uint8_t*>(record) + f.position;
}

template <int Stream, int Field>
void field_setter(void* record, const void* value) {
    constexpr FieldLayout f = kStreamLayouts[Stream].fields[Field];
    std::memcpy(static_cast<std::uint8_t*>(record) + f.position, value, f.width);
}

}  // namespace lorvana
