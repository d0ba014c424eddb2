/*
 * Turns key and value texts into changes of one process-wide record. set_handler first asks
 * clamped_field for a numeric field, and only when there is none compares the key with the mode
 * names. A number that fails to parse is refused before anything is stored, so the old setting
 * stays.
 */
#include "module/settings/server_settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace lorvana {
namespace {

int* clamped_field(std::string_view key) {
    ServerSettings& settings = server_settings();
    if (key == "rate") return &settings.rate;
    if (key == "pitch") return &settings.pitch;
    if (key == "volume") return &settings.volume;
    return nullptr;
}

struct NamedValue {
    std::string_view name;
    int value;
};

constexpr NamedValue kPunctuationModes[] = {{"none", 1}, {"some", 2}, {"most", 3}, {"all", 0}};
constexpr NamedValue kCapitalModes[] = {{"spell", 1}, {"icon", 2}};

}  // namespace

ServerSettings& server_settings() {
    static ServerSettings settings;
    return settings;
}

bool parse_decimal_int(const char* text, int& out) {
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // With no digits end stays at text; with "12x" it stops at the x. Both are refused, and out is
    // left untouched.
    if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

int set_handler(const char* key, const char* value) {
    const std::string_view name(key);
    const std::string_view text(value);
    ServerSettings& settings = server_settings();
    if (int* field = clamped_field(name)) {
        int number = 0;
        if (!parse_decimal_int(value, number)) return 1;
        *field = std::clamp(number, -100, 100);
        return 0;
    }
    if (name == "punctuation_mode") {
        for (const NamedValue& mode : kPunctuationModes) {
            if (mode.name == text) settings.punctuation_mode = mode.value;
        }
        return 0;
    }
    if (name == "spelling_mode") {
        settings.spelling_mode = text == "on" ? 1 : 0;
        return 0;
    }
    if (name == "cap_let_recogn") {
        // Reset first, so a value missing from the table, such as "none", gives 0 instead of
        // keeping the previous mode.
        settings.capital_mode = 0;
        for (const NamedValue& mode : kCapitalModes) {
            if (mode.name == text) settings.capital_mode = mode.value;
        }
        return 0;
    }
    return 0;
}

int audio_setting_check(const char* key, const char* value) {
    return std::strcmp(key, "audio_output_method") == 0 && std::strcmp(value, "server") == 0 ? 0 : 1;
}

int loglevel_handler(const char*, const char*) { return 0; }

}  // namespace lorvana
