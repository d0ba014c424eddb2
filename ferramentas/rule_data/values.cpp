/*
 * Converts between the text of the sources and the bytes of the stores: characters, value names
 * and integers. Text on its way in goes from UTF-8 to code points to one code-page byte each, and
 * text on its way out takes the reverse path through the same table, so the two directions must
 * stay matched. Names of streams and of their values are looked up in the stream schema, in the
 * first field of each stream. The functions keep no state and report bad input through an empty
 * optional or through false with a message.
 */
#include "ferramentas/rule_data/values.h"

#include <charconv>
#include <cstdio>

#include "rules/program/stream_schema.h"

namespace lorvana::rule_data {
namespace {

// Code points of the code page's bytes 0x80 to 0x9F; the five bytes it
// leaves unassigned stand for the C1 code points of the same number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Defined for every byte. Outside 0x80 to 0x9F the byte is its own code point: 0xE9 gives U+00E9,
// while 0x80 gives U+20AC from the table.
char32_t code_point_of(std::uint8_t b) {
    return b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char32_t>(b);
}

// The inverse of code_point_of. Code points 0x80 to 0x9F are left out of the direct test and must
// be found in the table: U+0081 gives byte 0x81, but U+0080 gives none, because byte 0x80 already
// stands for U+20AC.
std::optional<std::uint8_t> byte_of(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

// Puts six bits in each continuation byte and the rest in the lead byte. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One UTF-8 character from text[i]; advances i. None for a malformed one.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& i) {
    // i must be inside the text. The lead byte tells how many continuation bytes follow, with -1
    // for a byte that cannot start a character.
    const auto b0 = static_cast<unsigned char>(text[i]);
    const int extra = b0 < 0x80 ? 0
                      : (b0 & 0xE0) == 0xC0 ? 1
                      : (b0 & 0xF0) == 0xE0 ? 2
                      : (b0 & 0xF8) == 0xF0 ? 3
                                            : -1;
    // Refuses a character cut off by the end of the text before its later bytes are read.
    if (extra < 0 || i + extra >= text.size()) return std::nullopt;
    // The shift leaves the payload bits of the lead byte: mask 0x1F for one extra byte, 0x0F for
    // two, 0x07 for three.
    char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // Moved only on success, so after a malformed character i still points at its first byte.
    i += extra + 1;
    return c;
}

std::string describe(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    std::string s = "\"";
    append_utf8(s, c);
    return s + "\" (" + hex + ")";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Does not check the stream number, so callers must have a valid one; has_named_values tests the
// range before it comes here.
const FieldDescriptor& name_field(int stream) { return program_streams()[stream].fields[0]; }

}  // namespace

std::optional<int> stream_number(std::string_view name) {
    for (int s = 0; s < kStreamCount; ++s) {
        if (name == program_streams()[s].name) return s;
    }
    // A single digit is accepted as the stream's number when no name matches, provided it is below
    // kStreamCount.
    if (name.size() == 1 && name[0] >= '0' && name[0] < '0' + kStreamCount) return name[0] - '0';
    return std::nullopt;
}

const char* stream_name(int stream) { return program_streams()[stream].name; }

bool has_named_values(int stream) {
    return stream >= 0 && stream < kStreamCount && name_field(stream).type == kTypeByteEnum;
}

// Searches from 0 upward, so the lowest value wins if a name occurs twice. The position in the
// list is the value that gets stored.
std::optional<std::uint8_t> value_of_name(int stream, std::string_view name) {
    const FieldDescriptor& f = name_field(stream);
    for (std::uint16_t v = 0; v < f.value_count; ++v) {
        if (name == f.value_names[v]) return static_cast<std::uint8_t>(v);
    }
    return std::nullopt;
}

// A value past the end of the list gives "", not a failure.
std::string name_of_value(int stream, std::uint8_t v) {
    const FieldDescriptor& f = name_field(stream);
    return v < f.value_count ? f.value_names[v] : "";
}

// Each character becomes exactly one byte. Escapes count only in quoted text; in a bare token a
// backslash is an ordinary character. After a failure `out` holds the part converted so far and
// should not be used.
bool to_code_page(std::string_view text, bool quoted, std::string& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (quoted && text[i] == '\\') {
            if (i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                out += text[i + 1];
                i += 2;
                continue;
            }
            // \xNN sets the byte directly without the character table: \x41 gives 4 * 16 + 1 = 65.
            // Both digits are required, so \x4 at the end of a text falls through to the error.
            if (i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
                hex_digit(text[i + 3]) >= 0) {
                out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
                i += 4;
                continue;
            }
            error = "unknown escape in \"" + std::string(text) + "\" (use \\\" \\\\ or \\xNN)";
            return false;
        }
        const auto c = next_utf8(text, i);
        if (!c) {
            error = "text is not UTF-8";
            return false;
        }
        const auto b = byte_of(*c);
        if (!b) {
            error = "character " + describe(*c) + " is not in the engine's character set";
            return false;
        }
        out += static_cast<char>(*b);
    }
    return true;
}

std::string code_page_to_utf8(std::uint8_t byte) {
    std::string s;
    append_utf8(s, code_point_of(byte));
    return s;
}

// Writes text that to_code_page reads back to the same bytes, once split_line has removed the
// outer quotes.
std::string quote_code_page(std::string_view text) {
    std::string s = "\"";
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        // Invisible: controls, the unassigned bytes, no-break space, soft hyphen.
        const char32_t c = code_point_of(b);
        // Tests the code point, not the byte: 0x80 maps to U+20AC and is shown as that character,
        // while 0x81 maps to U+0081 and is written \x81.
        const bool invisible = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xA0 ||
                               c == 0xAD;
        if (ch == '"' || ch == '\\') {
            s += '\\';
            s += ch;
        } else if (invisible) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            s += hex;
        } else {
            append_utf8(s, c);
        }
    }
    return s + "\"";
}

// Most significant byte first, with the sign in the top bit of the first byte: -300 in two bytes
// is 01 2C, then 81 2C. The magnitude must fit in 8 * width - 1 bits; this is not checked here,
// and higher bits would be lost or taken for the sign.
std::vector<std::uint8_t> sign_magnitude(std::int64_t v, int width) {
    const std::uint64_t magnitude = v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
    std::vector<std::uint8_t> out(width);
    for (int k = 0; k < width; ++k) {
        out[width - 1 - k] = static_cast<std::uint8_t>(magnitude >> (8 * k));
    }
    if (v < 0) out[0] |= 0x80;
    return out;
}

// The inverse: 81 2C gives 1, then 1 * 256 + 44 = 300, then -300. A set sign bit with magnitude 0
// reads as plain 0, so writing it back gives no sign bit.
std::int64_t from_sign_magnitude(const std::uint8_t* p, int width) {
    std::int64_t magnitude = p[0] & 0x7F;
    for (int k = 1; k < width; ++k) magnitude = (magnitude << 8) | p[k];
    return (p[0] & 0x80) != 0 ? -magnitude : magnitude;
}

// Reads decimal or 0x hexadecimal; the minus stands before the prefix, so "-0x10" gives -16.
std::optional<std::int64_t> parse_integer(std::string_view text) {
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // The whole text must be used up, so "12a" is refused, as is a number too large for 64 bits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -v : v;
}

}  // namespace lorvana::rule_data
