/*
 * Prepares text in two separate steps: a byte map applied in place, which never changes the
 * length, and an escaping that copies into a larger buffer. A caller first asks
 * romanizer_escape_room how much the copy can grow, allocates, then calls romanizer_escape with
 * the same text, length and mode. The two functions walk the text by the same rules, so a change
 * to one needs the matching change in the other.
 */
#include "engine/romanizer/romanizer_text.h"

#include <array>

namespace lorvana {

namespace {

constexpr std::array<std::uint8_t, 256> make_byte_map() {
    std::array<std::uint8_t, 256> map{};
    for (int b = 0; b < 256; ++b) map[b] = static_cast<std::uint8_t>(b);
    for (int b = 0x00; b <= 0x1F; ++b) {
        // Newline survives the map because romanizer_escape treats it specially, folding it into a
        // space already written.
        if (b != 0x0A) map[b] = ' ';
    }
    map[0x7F] = ' ';
    // The code page 1252 bytes with no character (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) and the signs among them that the rules do not read.
    for (int b : {0x81, 0x82, 0x83, 0x84, 0x86, 0x87, 0x88, 0x89, 0x8B, 0x8D, 0x8E, 0x8F, 0x90, 0x9B,
                  0x9D, 0x9E, 0x9F}) {
        map[b] = ' ';
    }
    map[0x91] = '\'';  // left single quotation mark
    map[0x92] = '\'';  // right single quotation mark
    return map;
}

constexpr std::array<std::uint8_t, 256> kByteMap = make_byte_map();

bool is_kept(std::uint8_t byte, const std::uint8_t* kept, std::int32_t kept_count) {
    for (std::int32_t i = 0; i < kept_count; ++i) {
        if (kept[i] == byte) return true;
    }
    return false;
}

// A backquote the rule program would take for one of its own markers.
bool backquote_needs_escape(const char* text, std::int32_t i, std::int32_t length, std::int32_t mode) {
    if (mode == 0) return true;
    // A backquote at the end of the counted bytes sees a zero here, so nothing past length is
    // read. In the other modes "`ui" is escaped and "`us" is not.
    const char next = i + 1 < length ? text[i + 1] : '\0';
    if (next == 'g' || next == 'i') return true;
    return next == 'u' && i + 2 < length && text[i + 2] == 'i';
}

}  // namespace

std::uint8_t romanizer_map_byte(std::uint8_t byte) { return kByteMap[byte]; }

void romanizer_map_characters(char* text, const std::uint8_t* kept, std::int32_t kept_count) {
    if (kept == nullptr) kept_count = 0;
    for (char* p = text; *p != '\0'; ++p) {
        // The unsigned cast keeps bytes above 0x7F from becoming negative table indexes where char
        // is signed.
        const auto byte = static_cast<std::uint8_t>(*p);
        if (!is_kept(byte, kept, kept_count)) *p = static_cast<char>(kByteMap[byte]);
    }
}

std::int32_t romanizer_escape_room(const char* text, std::int32_t length, EscapeMode mode) {
    std::int32_t room = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        switch (text[i]) {
            case '|':
                if (mode.escape_bar) room += 1;
                break;
            case '\\':
                // The backslash itself becomes five bytes, four backslashes and a space, hence
                // four more. For the four bytes a, backslash, backquote, b the room is 4 + 2 = 6,
                // and the copy writes exactly 10.
                room += 4;
                if (i + 1 < length) {
                    if (text[i + 1] == '`') room += 2;
                    // The escaped character is consumed here, as in the copy, so that it is not
                    // charged a second time under its own case.
                    ++i;
                }
                break;
            case '^': room += 2; break;
            case '`':
                if (backquote_needs_escape(text, i, length, mode.annotation_mode)) room += 2;
                break;
            default: break;
        }
    }
    return room;
}

std::int32_t romanizer_escape(const char* text, std::int32_t length, char* out, EscapeMode mode,
                              const std::atomic<std::int32_t>* stopped) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        // Checked before each byte, so a stop cuts a long copy short; the terminator at the start
        // discards what was already written.
        if (stopped != nullptr && stopped->load(std::memory_order_relaxed) != 0) {
            out[0] = '\0';
            return 0;
        }
        const char c = text[i];
        switch (c) {
            case '\n':
                // Only the output written so far is examined: a run of newlines gives one space,
                // but a newline followed by a space gives two. The room count ignores the dropped
                // byte and so is an upper bound.
                if (n == 0 || out[n - 1] != ' ') out[n++] = ' ';
                break;
            case '|':
                if (mode.escape_bar) out[n++] = '\\';
                out[n++] = c;
                break;
            case '\\':
                for (int k = 0; k < 4; ++k) out[n++] = '\\';
                out[n++] = ' ';
                // A final backslash escapes nothing: the text ends here.
                if (i + 1 < length) {
                    const char next = text[++i];
                    if (next == '`') {
                        out[n++] = '\\';
                        out[n++] = '\\';
                    }
                    // The character after a backslash goes out without its own case being applied,
                    // so a bar, caret or newline here stays as it is.
                    out[n++] = next;
                }
                break;
            case '^':
                out[n++] = '\\';
                out[n++] = '\\';
                out[n++] = c;
                break;
            case '`':
                if (backquote_needs_escape(text, i, length, mode.annotation_mode)) {
                    out[n++] = '\\';
                    out[n++] = '\\';
                }
                out[n++] = c;
                break;
            default: out[n++] = c; break;
        }
    }
    out[n] = '\0';
    return n;
}

}  // namespace lorvana
