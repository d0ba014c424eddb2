/*
 * Turns marked-up text into an ordered list of text and mark segments. is_ssml_text decides
 * whether the text holds a known tag, and ssml_read then walks it once from left to right. Plain
 * runs, decoded references and the " . " of a break gather in the work buffer, which flush_text
 * empties into the list before each named mark and at the end. Both entry points share
 * is_ssml_tag, and tags are recognised in place, without building a tree.
 */
#include "module/text/ssml_reader.h"

#include <strings.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace lorvana {
namespace {

constexpr std::array<std::string_view, 12> kKnownTags{
    "speak", "mark", "break", "s", "p", "voice", "prosody", "say-as", "emphasis", "sub", "audio",
    "phoneme"};

struct NamedReference {
    std::string_view name;
    char character;
};
constexpr std::array<NamedReference, 5> kNamedReferences{{
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};

// A ";" at most this far after the "&".
constexpr std::size_t kReferenceReach = 12;
// A mark tag's attributes are searched from this character on ("<mark" is
// five).
constexpr std::size_t kMarkAttributesFrom = 5;

bool is_tag_end(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Needs from <= end; an empty range gives null, so callers may pass the position just after the
// last character.
const char* find(const char* from, const char* end, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

// The UTF-8 form of cp (1..0x10FFFF, no surrogate) into out; its length.
std::size_t encode_utf8(std::uint32_t cp, char out[4]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    // For example 0xE9 becomes the two bytes 0xC3 0xA9.
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | cp >> 12);
        out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | cp >> 18);
    out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character of a numeric reference body ("#65", "#x41"), 0 when it is
// not one.
std::uint32_t numeric_reference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return 0;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    // The bound comes from the reach in read_reference. With 64 bits the range check can wait
    // until after the loop: "#4294967361" would wrap to 65 in 32 bits, but here it stays large and
    // is refused.
    std::uint64_t value = 0;  // at most 10 digits fit
    for (const char c : digits) {
        const int d = hex ? hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return 0;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    }
    // Zero is refused because it is also the answer for "no reference"; surrogates have no UTF-8
    // form.
    if (value < 1 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return static_cast<std::uint32_t>(value);
}

// The reference that begins at the "&" of text[at..end): appends its
// character and answers the bytes it took, or 0 when it is none.
std::size_t read_reference(const char* at, const char* end, JobBytes& work, int& failed) {
    // One past the last place searched: in "&#1234567890;" the ";" is 12 after the "&" and is
    // still found.
    const char* reach = end - at > static_cast<std::ptrdiff_t>(kReferenceReach) ? at + kReferenceReach + 1 : end;
    const char* semicolon = find(at + 1, reach, ';');
    if (!semicolon) return 0;
    const std::string_view body(at + 1, static_cast<std::size_t>(semicolon - at - 1));
    for (const NamedReference& named : kNamedReferences) {
        // The names match in lower case only, so "&AMP;" stays as plain text.
        if (body == named.name) {
            // The byte count is returned even when this append fails, so the caller must look at
            // failed first.
            failed = buffer_append(work, &named.character, 1);
            return static_cast<std::size_t>(semicolon - at + 1);
        }
    }
    const std::uint32_t cp = numeric_reference(body);
    if (cp == 0) return 0;
    char bytes[4];
    failed = buffer_append(work, bytes, encode_utf8(cp, bytes));
    return static_cast<std::size_t>(semicolon - at + 1);
}

// The name of a mark tag, or an empty view when it has none.
std::string_view mark_name(std::string_view tag) {
    // In <mark name="a1"/> the space is at 5, the "=" at 10 and the quotes at 11 and 14, which
    // gives "a1". The blank before "name" is required, so "xname" does not match.
    for (std::size_t i = kMarkAttributesFrom; i < tag.size(); ++i) {
        const char c = tag[i];
        if (c != ' ' && c != '\t' && c != '\n') continue;
        std::size_t j = i + 1;
        if (tag.size() - j < 4 || strncasecmp(tag.data() + j, "name", 4) != 0) continue;
        j += 4;
        while (j < tag.size() && is_blank(tag[j])) ++j;
        if (j >= tag.size() || tag[j] != '=') continue;
        ++j;
        while (j < tag.size() && is_blank(tag[j])) ++j;
        if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\'')) continue;
        const char quote = tag[j];
        const std::size_t close = tag.find(quote, j + 1);
        if (close == std::string_view::npos) return {};
        // The view points into the caller's text; nothing is copied here.
        return tag.substr(j + 1, close - j - 1);
    }
    return {};
}

// The collected text, if any, becomes a text segment.
int flush_text(JobBytes& work, SegmentList& out) {
    // Two marks in a row therefore have no empty text segment between them.
    if (work.count == 0) return 0;
    const int result = segments_push(out, SegmentKind::text, work.bytes, work.count);
    buffer_clear(work);
    return result;
}

}  // namespace

bool is_ssml_tag(const char* tag, std::size_t length, std::string_view name) {
    // The length test comes first because it keeps the read of the character after the name inside
    // the tag.
    if (length < name.size() + 2 || tag[0] != '<') return false;
    if (strncasecmp(tag + 1, name.data(), name.size()) != 0) return false;
    // Without this test "s" would also match "<speak>" and "<sub>".
    return is_tag_end(tag[1 + name.size()]);
}

bool is_ssml_text(const char* text, std::size_t length) {
    const char* const end = text + length;
    // The search resumes just after the "<", not after the ">", so in "<<s>" the second "<" is
    // still tried.
    for (const char* open = find(text, end, '<'); open; open = find(open + 1, end, '<')) {
        const char* close = find(open + 1, end, '>');
        // With no ">" after this "<" there is none after a later one either.
        if (!close) return false;
        const std::size_t size = static_cast<std::size_t>(close - open + 1);
        if (open[1] == '/' || open[1] == '?') return true;
        for (const std::string_view name : kKnownTags) {
            if (is_ssml_tag(open, size, name)) return true;
        }
    }
    return false;
}

int ssml_read(const char* text, std::size_t length, JobBytes& work, SegmentList& out) {
    buffer_clear(work);
    const char* const end = text + length;
    const char* at = text;
    while (at < end) {
        if (*at == '<') {
            const char* close = find(at + 1, end, '>');
            if (!close) {  // the rest is plain text
                // References in this rest are not decoded, since it is appended as it stands.
                if (buffer_append(work, at, static_cast<std::size_t>(end - at)) != 0) return -1;
                break;
            }
            const std::size_t size = static_cast<std::size_t>(close - at + 1);
            if (is_ssml_tag(at, size, "mark")) {
                const std::string_view name = mark_name(std::string_view(at, size));
                if (!name.empty()) {
                    // The text before the mark must go out first to keep the order: "a", mark, "b"
                    // gives three segments. A mark without a name skips this, and the text on both
                    // sides joins into one segment.
                    if (flush_text(work, out) != 0) return -1;
                    if (segments_push(out, SegmentKind::mark, name.data(), name.size()) != 0) return -1;
                }
            } else if (is_ssml_tag(at, size, "break")) {
                // The spaces keep the full stop apart from its neighbours: "a<break/>b" becomes "a
                // . b".
                if (buffer_append(work, " . ", 3) != 0) return -1;
            }
            at = close + 1;
            continue;
        }
        if (*at == '&') {
            int failed = 0;
            const std::size_t taken = read_reference(at, end, work, failed);
            if (failed != 0) return -1;
            if (taken > 0) {
                at += taken;
                continue;
            }
            // An "&" that begins no reference is kept as a character, and stepping over it alone
            // lets the text after it be read normally.
            if (buffer_append(work, at, 1) != 0) return -1;
            ++at;
            continue;
        }
        // The character here is neither "<" nor "&", so the run has at least one byte and the loop
        // moves on.
        const char* stop = at;
        while (stop < end && *stop != '<' && *stop != '&') ++stop;
        if (buffer_append(work, at, static_cast<std::size_t>(stop - at)) != 0) return -1;
        at = stop;
    }
    // Sends out the text after the last mark; empty input adds no segment and gives 0.
    return flush_text(work, out);
}

}  // namespace lorvana
