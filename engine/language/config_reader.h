// Reading the combined engine configuration text: INI sections and keys
// whose lines end with a NUL or a line feed, the whole ended by 0xFF. The
// reader is a value on the caller's stack; it owns nothing.
//
// Threads: any thread once the text is built (the engine's global set-up,
// on the main thread, builds it first); afterwards the text is only read.
// No lock.
#pragma once

#include <cstdint>

namespace lorvana {

struct ConfigReader {
    const char* text;       // the combined text, not owned
    std::int32_t position;  // byte index of the next read
    std::int32_t length;    // the combined length, the final 0xFF included
};

// The combined text and its length, building it (and registering the
// built-in language) on first use.
const char* engine_config_text();
std::int32_t engine_config_text_length();

ConfigReader* config_reader_open(ConfigReader* reader);
void config_reader_close(ConfigReader* reader);
// Text and length again, the position unchanged; answers 1.
int config_reader_reset(ConfigReader* reader);

// Where `string` starts a line between `from` and `to` (a whole match: NUL,
// line feed or "=" follows, or the string is "[" alone); a position at or
// past `to` when it does not.
std::int32_t config_find_line(const ConfigReader* reader, const char* string, std::int32_t from,
                              std::int32_t to);

// A new NUL-terminated copy of the key's value in the section (ralMemAlloc;
// the caller frees it with ralMemFree), or null when the section or key is
// missing or the value is empty.
char* config_get_value(const ConfigReader* reader, const char* section, const char* key);

// The address of the next section header (its "["), or null at the end.
const char* config_first_section(ConfigReader* reader);
const char* config_next_section(ConfigReader* reader);
// The header's name without its brackets, at most `max` characters, into
// `out` (max + 1 bytes); false when the header has no closing "]".
bool config_section_name(const ConfigReader* reader, const char* header, char* out, int max);

using SectionFunction = void (*)(void* owner, const char* name, ConfigReader* reader);
// Calls function for the first section and every later one that is not
// "[LanguageIndependent]"; the name has at most 31 characters.
void config_for_each_section(void* owner, ConfigReader* reader, SectionFunction function);

// The codes (a << 16 | b) of the sections whose name starts with a digit.
// codes may be null; count is in/out (see the source). 0, or 128 for bad
// arguments.
int config_list_dialects(std::uint32_t* codes, std::int32_t* count);
// The same over the reader's own text (its position moves).
int config_list_dialects_in(ConfigReader* reader, std::uint32_t* codes, std::int32_t* count);

// "a[.b[.c]]": a modulo 256, b set (0 without a point), the third number
// added onto c. The characters read, points counted; 0 when the text does
// not start with a digit.
int version_text_parse(const char* text, std::uint8_t* a, std::uint32_t* b, std::uint32_t* c);

// 1 when (a AND b) is above 0, else 0.
int flag_test(std::int32_t a, std::int32_t b);

struct ByteBuffer {
    std::uint8_t* data;  // ralMemAlloc
    std::int32_t size;
};
// Replaces the data by a block of twice the size holding the old bytes: 1,
// or 0 when the arena refuses (the buffer unchanged).
int byte_buffer_grow(ByteBuffer* buffer);

}  // namespace lorvana
