/*
 * Walks the combined configuration text in place as INI sections and keys, and turns section names
 * such as "2.1" into numeric dialect codes. config_find_line is the search under both key lookup
 * and section iteration, while section_end and header_close mark where a section and its header
 * stop. config_first_section sets the reader's position and config_next_section goes on from it,
 * so an iteration starts with the former and needs the position left alone between calls. Key
 * lookup takes a const reader and does not depend on the position.
 */
#include "engine/language/config_reader.h"

#include <cstring>

#include "engine/language/language_registry.h"
#include "platform/ral/ral.h"
#include "rules/runtime/language/config_text.h"

namespace lorvana {
namespace {

// Text bytes are compared with this as char to char, so the test holds whether char is signed or
// not.
constexpr char kEnd = '\xFF';

bool line_end(char c) { return c == '\0' || c == '\n'; }

// The byte at the position; past the length every byte reads as the end.
char at(const ConfigReader* r, std::int32_t p) { return p >= 0 && p < r->length ? r->text[p] : kEnd; }

// The header's closing "]" directly followed by a line end; -1 when the
// 0xFF comes first.
std::int32_t header_close(const ConfigReader* r, std::int32_t header) {
    for (std::int32_t p = header; at(r, p) != kEnd; ++p) {
        if (at(r, p) == ']' && line_end(at(r, p + 1))) return p;
    }
    return -1;
}

// The section's end: its first line end whose next byte is a line feed, the
// 0xFF or a "["; -1 when there is none.
std::int32_t section_end(const ConfigReader* r, std::int32_t from) {
    // In "[1.0]\0k=v\0[2.0]\0" (\0 a NUL) the line end at 5 is followed by "k" and passed over;
    // the one at 9 is followed by "[" and is the answer.
    for (std::int32_t p = from; at(r, p) != kEnd; ++p) {
        if (!line_end(at(r, p))) continue;
        const char next = at(r, p + 1);
        if (next == '\n' || next == kEnd || next == '[') return p;
    }
    return -1;
}

}  // namespace

const char* engine_config_text() {
    // Both set-up calls run on every request, the registry first, so callers need no earlier call
    // of their own.
    language_registry_init();
    config_text_build(nullptr);
    return config_text();
}

std::int32_t engine_config_text_length() {
    engine_config_text();
    return static_cast<std::int32_t>(config_text_length());
}

ConfigReader* config_reader_open(ConfigReader* reader) {
    reader->text = engine_config_text();
    reader->length = engine_config_text_length();
    reader->position = 0;
    return reader;
}

void config_reader_close(ConfigReader*) {}

int config_reader_reset(ConfigReader* reader) {
    reader->text = engine_config_text();
    reader->length = engine_config_text_length();
    return 1;
}

std::int32_t config_find_line(const ConfigReader* r, const char* string, std::int32_t from, std::int32_t to) {
    // The clamp keeps the direct reads of r->text[p] below inside the text; reads beyond p go
    // through at(). The lower bound is not checked, so `from` must not be negative.
    if (to > r->length) to = r->length;
    // A lone "[" is a prefix search: it matches any section header, which is how the section
    // iteration uses it.
    const bool bracket_only = std::strcmp(string, "[") == 0;
    std::int32_t p = from;
    while (p < to) {
        if (r->text[p] != string[0]) {
            while (p < to && !line_end(r->text[p])) ++p;
            ++p;
            continue;
        }
        std::int32_t i = 1;
        while (string[i] != '\0' && at(r, p + i) == string[i]) ++i;
        if (string[i] == '\0') {
            // The byte after the match rejects longer names: a search for "key" does not accept
            // "keys=1", because "s" follows.
            const char after = at(r, p + i);
            if (bracket_only || line_end(after) || after == '=') return p;
        }
        p += i + 1;  // on after the mismatch
    }
    return to;
}

char* config_get_value(const ConfigReader* r, const char* section, const char* key) {
    if (r->text == nullptr || section == nullptr || key == nullptr) return nullptr;
    const std::size_t section_length = std::strlen(section);
    // Room for two brackets and the NUL: "7.0" needs 6 bytes.
    char* header = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(section_length + 3)));
    if (header == nullptr) return nullptr;
    header[0] = '[';
    std::memcpy(header + 1, section, section_length);
    header[section_length + 1] = ']';
    header[section_length + 2] = '\0';
    const std::int32_t start = config_find_line(r, header, 0, r->length);
    ralMemFree(header);
    // A failed search answers its upper bound, here r->length, so "not found" is tested against
    // the bound and not against -1.
    if (start >= r->length) return nullptr;
    const std::int32_t end = section_end(r, start);
    if (end < 0) return nullptr;
    // The index just past the "]", which for "7.0" is start + 5. That byte is a line end, so the
    // key search steps over it to the first line of the section. Passing `end` as the bound keeps
    // keys of later sections out.
    const std::int32_t body = start + static_cast<std::int32_t>(section_length) + 2;
    const std::int32_t found = config_find_line(r, key, body, end);
    if (found >= end) return nullptr;
    std::int32_t p = found;
    while (at(r, p) != '=') {
        if (at(r, p) == kEnd) return nullptr;
        ++p;
    }
    const std::int32_t value = p + 1;
    std::int32_t q = value;
    // This loop only checks that a line end comes before the end of the text; the copied range is
    // set by `stop` below.
    while (!line_end(at(r, q))) {
        if (at(r, q) == kEnd) return nullptr;
        ++q;
    }
    // The value runs to the next NUL.
    std::int32_t stop = value;
    while (at(r, stop) != '\0' && at(r, stop) != kEnd) ++stop;
    if (stop == value) return nullptr;
    char* copy = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(stop - value + 1)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, r->text + value, static_cast<std::size_t>(stop - value));
    copy[stop - value] = '\0';
    return copy;
}

const char* config_first_section(ConfigReader* r) {
    if (r->text == nullptr) return nullptr;
    // The search starts at 0 whatever the position is, so this call also restarts an iteration.
    // The position changes only on success.
    const std::int32_t header = config_find_line(r, "[", 0, r->length);
    if (header >= r->length || header_close(r, header) < 0) return nullptr;
    r->position = header;
    return r->text + header;
}

const char* config_next_section(ConfigReader* r) {
    if (r->text == nullptr) return nullptr;
    const std::int32_t end = section_end(r, r->position);
    if (end < 0) return nullptr;
    // Stored before the header search, so with no header left the position rests on the section's
    // end. A repeated call then finds the same end and answers null again.
    r->position = end;
    const std::int32_t header = config_find_line(r, "[", end, r->length);
    if (header >= r->length || header_close(r, header) < 0) return nullptr;
    r->position = header;
    return r->text + header;
}

bool config_section_name(const ConfigReader* r, const char* header, char* out, int max) {
    const std::int32_t start = static_cast<std::int32_t>(header - r->text);
    const std::int32_t close = header_close(r, start);
    if (close < 0) return false;
    // For "[7.0]" at 0 the close is at 4, which gives 3 characters. A longer name is cut to max
    // without any sign to the caller, and the NUL is written after it.
    std::int32_t n = close - start - 1;
    if (n > max) n = max;
    std::memcpy(out, header + 1, static_cast<std::size_t>(n));
    out[n] = '\0';
    return true;
}

void config_for_each_section(void* owner, ConfigReader* reader, SectionFunction function) {
    // One buffer serves all sections, so a callback that keeps the name must copy it.
    char name[32];
    bool first = true;
    for (const char* h = config_first_section(reader); h != nullptr; h = config_next_section(reader)) {
        if (!config_section_name(reader, h, name, 31)) break;
        if (first || std::strcmp(name, "LanguageIndependent") != 0) {
            // The callback gets the same reader and may move it, for instance by its own
            // iteration. Without the restore, config_next_section would go on from wherever the
            // callback stopped.
            const std::int32_t position = reader->position;
            function(owner, name, reader);
            reader->position = position;
        }
        first = false;
    }
}

// A null count, a negative count, or a positive count without codes: 128.
// Otherwise every section whose name starts with a digit counts; while
// places remain its code is stored. The count becomes the number stored
// when a count above 0 was given, else the number of counting sections.
int config_list_dialects(std::uint32_t* codes, std::int32_t* count) {
    ConfigReader reader;
    config_reader_open(&reader);
    const int answer = config_list_dialects_in(&reader, codes, count);
    config_reader_close(&reader);
    return answer;
}

int config_list_dialects_in(ConfigReader* reader, std::uint32_t* codes, std::int32_t* count) {
    if (count == nullptr || *count < 0 || (*count > 0 && codes == nullptr)) return 128;
    // Zero places means counting only; the check above lets null codes through only with a count
    // of 0.
    const std::int32_t places = codes != nullptr ? *count : 0;
    std::int32_t stored = 0;
    std::int32_t counted = 0;
    char name[256];
    for (const char* h = config_first_section(reader); h != nullptr; h = config_next_section(reader)) {
        if (!config_section_name(reader, h, name, 255)) break;
        std::uint8_t a = 0;
        std::uint32_t b = 0;
        // Fresh for each section, because version_text_parse adds the third number's digits onto
        // what c already holds.
        std::uint32_t c = 0;
        if (version_text_parse(name, &a, &b, &c) == 0) continue;
        ++counted;
        // "[2.1]" is stored as 0x20001. A third number is parsed but takes no part in the code.
        if (stored < places) codes[stored++] = ((static_cast<std::uint32_t>(a) << 16) & 0xFFFFFF) | b;
    }
    *count = *count > 0 ? stored : counted;
    return 0;
}

// "2.10.3" gives 2, 10 and 3 and answers 6; "300" gives a = 44; "7." gives b = 0 and answers 2.
// Without a leading digit nothing is written. c is touched only after a second point.
int version_text_parse(const char* text, std::uint8_t* a, std::uint32_t* b, std::uint32_t* c) {
    if (text == nullptr || text[0] < '0' || text[0] > '9') return 0;
    int n = 0;
    std::uint8_t first = 0;
    for (; text[n] >= '0' && text[n] <= '9'; ++n) first = static_cast<std::uint8_t>(first * 10 + (text[n] - '0'));
    *a = first;
    *b = 0;
    if (text[n] != '.') return n;
    std::uint32_t second = 0;
    for (++n; text[n] >= '0' && text[n] <= '9'; ++n) second = second * 10 + static_cast<std::uint32_t>(text[n] - '0');
    *b = second;
    if (text[n] != '.') return n;
    for (++n; text[n] >= '0' && text[n] <= '9'; ++n) *c = *c * 10 + static_cast<std::uint32_t>(text[n] - '0');
    return n;
}

// The comparison is signed: when both arguments have bit 31 set, the result is negative and the
// answer is 0, whatever other bits they share.
int flag_test(std::int32_t a, std::int32_t b) { return (a & b) > 0 ? 1 : 0; }

int byte_buffer_grow(ByteBuffer* buffer) {
    if (buffer->size <= 0 || buffer->size > (1 << 30)) return 0;
    // The new block is made before the old one is freed, so a refusal leaves the buffer usable as
    // it was. After success, pointers into the old block are dead.
    auto* grown = static_cast<std::uint8_t*>(ralMemAlloc(static_cast<std::uint32_t>(buffer->size) * 2));
    if (grown == nullptr) return 0;
    if (buffer->data != nullptr) {
        std::memcpy(grown, buffer->data, static_cast<std::size_t>(buffer->size));
        ralMemFree(buffer->data);
    }
    buffer->data = grown;
    buffer->size *= 2;
    return 1;
}

}  // namespace lorvana
