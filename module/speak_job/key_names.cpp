/*
 * Turns a key name into the Portuguese words spoken for it. key_spoken_text cuts the name at its
 * underscores and hands each part to append_part, which tries the table, then the keypad rule,
 * then the part as written. Results are appended to the caller's buffer, which is not cleared
 * here, so a caller that reuses one must empty it first. A failed append is passed up as -1 and
 * may leave earlier parts in the buffer.
 */
#include "module/speak_job/key_names.h"

#include <strings.h>

#include <array>

namespace lorvana {
namespace {

// kKeyNameCount has to equal the number of rows: an extra row does not compile, and a missing one
// leaves a blank row at the end.
constexpr std::array<KeyName, kKeyNameCount> kKeyNames{{
    {"space", "espa\xC3\xA7o"},
    {"underscore", "sublinhado"},
    {"double-quote", "aspas"},
    {"alt", "alt"},
    {"control", "control"},
    {"hyper", "hyper"},
    {"meta", "meta"},
    {"shift", "shift"},
    {"super", "tecla windows"},
    {"backspace", "backspace"},
    {"break", "break"},
    {"delete", "delete"},
    {"down", "seta para baixo"},
    {"up", "seta para cima"},
    {"left", "seta para a esquerda"},
    {"right", "seta para a direita"},
    {"end", "end"},
    {"enter", "enter"},
    {"return", "enter"},
    {"escape", "esc"},
    {"home", "home"},
    {"insert", "insert"},
    {"menu", "menu de contexto"},
    {"next", "page down"},
    {"prior", "page up"},
    {"num-lock", "num lock"},
    {"pause", "pause"},
    {"print", "print screen"},
    {"scroll-lock", "scroll lock"},
    {"tab", "tab"},
    {"window", "tecla windows"},
    {"kp-enter", "enter do teclado num\xC3\xA9rico"},
    {"kp-*", "asterisco do teclado num\xC3\xA9rico"},
    {"kp-+", "mais do teclado num\xC3\xA9rico"},
    {"kp--", "menos do teclado num\xC3\xA9rico"},
    {"kp-.", "ponto do teclado num\xC3\xA9rico"},
    {"kp-/", "barra do teclado num\xC3\xA9rico"},
}};

constexpr std::string_view kKeypadPrefix = "kp-";
constexpr std::string_view kKeypadSuffix = " do teclado num\xC3\xA9rico";

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Views carry no terminator, so the sizes are compared first and then bound what strncasecmp
    // reads.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// True when text is exactly one UTF-8 character: a byte, or a lead byte and
// the continuation bytes it announces.
bool one_character(std::string_view text) {
    if (text.empty()) return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t size = 1;
    if (lead >= 0xC0 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        size = 4;
    }
    if (text.size() != size) return false;
    for (std::size_t i = 1; i < size; ++i) {
        // A continuation byte has the top bits 10. For C3 A9 the lead C3 asks for two bytes, and
        // A9 & C0 is 80, so the pair passes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
    }
    return true;
}

int append(JobBytes& out, std::string_view text) {
    return buffer_append(out, text.data(), text.size());
}

int append_part(std::string_view part, JobBytes& out) {
    // The table goes first so that "kp-*" gets its own wording instead of the bare character with
    // the suffix.
    const std::string_view named = key_name_lookup(part);
    if (!named.empty()) return append(out, named);
    // "kp-5" becomes "5 do teclado numérico"; "kp-" alone and "kp-F1" fail these tests and are
    // spoken as written.
    if (part.size() > kKeypadPrefix.size() &&
        equal_ignoring_case(part.substr(0, kKeypadPrefix.size()), kKeypadPrefix) &&
        one_character(part.substr(kKeypadPrefix.size()))) {
        if (append(out, part.substr(kKeypadPrefix.size())) != 0) return -1;
        return append(out, kKeypadSuffix);
    }
    return append(out, part);
}

}  // namespace

const KeyName* key_name_table() { return kKeyNames.data(); }

std::string_view key_name_lookup(std::string_view part) {
    for (const KeyName& row : kKeyNames) {
        if (equal_ignoring_case(row.key, part)) return row.spoken;
    }
    return {};
}

int key_spoken_text(const char* key, std::size_t length, JobBytes& out) {
    const std::string_view text(key, length);
    // A lone "_" is the key itself rather than a separator.
    if (text.find('_') == std::string_view::npos || text.size() <= 1) {
        if (append_part(text, out) != 0) return -1;
        return append(out, {});  // NUL-terminated also when empty
    }
    bool first = true;
    std::size_t start = 0;
    // "control_kp-5" gives the parts "control" and "kp-5". After the last part start becomes size
    // + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('_', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            if (!first && append(out, " ") != 0) return -1;
            if (append_part(text.substr(start, end - start), out) != 0) return -1;
            first = false;
        }
        start = end + 1;
    }
    return append(out, {});
}

}  // namespace lorvana
