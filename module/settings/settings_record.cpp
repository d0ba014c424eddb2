#include "module/settings/settings_record.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "module/settings/voice_mapping.h"

namespace lorvana {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// White space as the "C" locale's isspace sees it.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The decimal integer at the start of `text` after white space and a sign;
// false when no digit follows. Values beyond the int range saturate, so
// they stay out of every key's range.
bool parse_integer(std::string_view text, int& value) {
    std::size_t at = 0;
    while (at < text.size() && is_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    long long magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (text[at] - '0');
    }
    if (magnitude > INT_MAX) magnitude = INT_MAX;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// What the lines of one file set, before the volume is scaled.
struct ParseState {
    bool volume_set = false;
    int scale = 1;
};

void apply_line(std::string_view line, SettingsRecord& record, ParseState& state) {
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    line.remove_prefix(first);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && is_blank(key.back())) key.remove_suffix(1);
    int value = 0;
    if (!parse_integer(line.substr(equals + 1), value)) return;

    if (key == kSettingsScaleKey) {
        state.scale = value;
        return;
    }
    for (const SettingsKey& row : kSettingsKeys) {
        if (row.key != key) continue;
        if (value < row.minimum || value > row.maximum) return;
        record.*row.field = value;
        if (row.field == &SettingsRecord::Volume) state.volume_set = true;
        return;
    }
}

}  // namespace

void settings_defaults(SettingsRecord& record) {
    for (const SettingsKey& row : kSettingsKeys) record.*row.field = row.default_value;
}

void settings_parse_text(std::string_view text, SettingsRecord& record) {
    settings_defaults(record);
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    text = text.substr(0, std::min(text.size(), kSettingsFileMaxBytes));
    text = text.substr(0, text.find('\0'));

    ParseState state;
    while (!text.empty()) {
        const std::size_t stop = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, stop);
        if (!line.empty()) apply_line(line, record, state);
        if (stop == std::string_view::npos) break;
        text.remove_prefix(stop + 1);
    }
    // The file's volume runs 0..100 unless it says it is on the engine's
    // own scale already.
    if (state.scale <= 1 && state.volume_set) record.Volume = volume_to_engine(record.Volume);
}

int settings_parse(const char* path, SettingsRecord& record) {
    settings_defaults(record);
    std::FILE* file = path == nullptr ? nullptr : std::fopen(path, "rb");
    if (file == nullptr) return 0;
    char bytes[kUtf8ByteOrderMark.size() + kSettingsFileMaxBytes];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    settings_parse_text(std::string_view(bytes, got), record);
    return 1;
}

}  // namespace lorvana
