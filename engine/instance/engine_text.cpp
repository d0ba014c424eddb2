/*
 * Classifies bytes of engine text and uses the classes for three jobs: judging how a text ends,
 * turning brackets into round ones and adding pauses after punctuation. Those jobs share one rule
 * for where an annotation starts, and the two that walk forward step over annotations whole, so
 * their contents are not changed. The end state is found backwards from the last word. Nothing is
 * kept between calls except through the caller's previous state and text mode.
 */
#include "engine/instance/engine_text.h"

#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {

namespace {

// The leading space ends the word before it; without it the backquote would be glued to the
// punctuation. kPauseLength counts the space, the backquote, "p" and "1" but not the terminator,
// and must change with this string.
constexpr char kPause[] = " `p1";
constexpr std::int32_t kPauseLength = 4;

// Plain char may be signed, which would make bytes from 128 up negative and fail the range tests
// on them.
std::uint8_t byte_at(const char* text, std::int32_t i) { return static_cast<std::uint8_t>(text[i]); }

bool is_ascii_alnum(std::uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// A backquote at i that starts an annotation.
bool starts_annotation(const char* text, std::int32_t i) {
    // The test for i == 0 comes first, so the byte before the text is not read.
    return text[i] == '`' && (i == 0 || text[i - 1] != '\\');
}

// The end of the annotation at i: the next white space or the end.
std::int32_t annotation_end(const char* text, std::int32_t i, std::int32_t length) {
    while (i < length && !is_engine_space(byte_at(text, i))) ++i;
    // Called at a backquote, this is at least one past it, so the callers' loops move forward.
    return i;
}

// The null character means "not an opener". "(" has no entry, so round brackets are left as they
// are.
char closer_of(char opener) {
    switch (opener) {
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        default: return '\0';
    }
}

// The end state an annotated word gives, or -1 when the word's end decides.
std::int32_t annotated_word_state(const char* text, std::int32_t start, std::int32_t end) {
    std::int32_t quote = -1;
    for (std::int32_t i = start; i < end; ++i) {
        if (starts_annotation(text, i)) {
            quote = i;
            break;
        }
    }
    if (quote < 0) return -1;
    // In "Done.`vs50" the characters before the backquote end with a full stop, so the state is
    // punctuated whatever the annotation is.
    if (quote > start && ends_with_punctuation(text, start, quote) == 1) return kEndStatePunctuated;
    const std::int32_t code = quote + 1;
    const std::int32_t code_length = end - code;
    if (code_length == 1 && text[code] >= '0' && text[code] <= '4') return kEndStatePunctuated;
    // The length test keeps a bare "`p" out, since with no characters to check the digits flag
    // would stay true.
    if (code_length >= 2 && text[code] == 'p') {
        bool digits = true;
        for (std::int32_t i = code + 1; i < end; ++i) digits = digits && is_digit(byte_at(text, i));
        if (digits) return kEndStatePunctuated;
    }
    for (std::int32_t i = code; i < end; ++i) {
        if (text[i] == '[') return kEndStateOpen;
    }
    // The caller then judges the whole word, annotation included: "`vs50" ends in "0" and gives
    // the open state.
    return -1;
}

// A character after which a punctuation run may get a pause.
bool may_precede_pause(std::uint8_t b) {
    // Sentence punctuation is refused here, so a mixed run gets no pause: in "What?!" the "?" is
    // followed by "!", and the "!" is preceded by "?".
    if (is_ascii_alnum(b) || is_engine_space(b)) return true;
    return b >= 128 && b != 146 && b != 148 && b != 150 && b != 151 && b != 187;
}

bool may_follow_pause(const char* text, std::int32_t i, std::int32_t length) {
    // The end test must come first, because i may equal length.
    return i >= length || is_engine_space(byte_at(text, i)) || text[i] == '/' || text[i] == '\\';
}

// One pass over the text: counts the pauses, and writes the new text when
// `out` is given.
std::int32_t pause_pass(const char* text, std::int32_t length, char* out, std::int32_t* out_length) {
    // Runs twice with the same decisions, first to count and then to write. "Hi, you." has 8 bytes
    // and gives "Hi, `p1 you. `p1", a count of 2 and 16 bytes.
    std::int32_t count = 0;
    std::int32_t n = 0;
    auto copy = [&](std::int32_t from, std::int32_t to) {
        if (out != nullptr) std::memcpy(out + n, text + from, static_cast<std::size_t>(to - from));
        // Advances without a buffer too, so positions agree in both passes.
        n += to - from;
    };
    std::int32_t i = 0;
    while (i < length) {
        if (starts_annotation(text, i)) {
            const std::int32_t end = annotation_end(text, i, length);
            copy(i, end);
            i = end;
            continue;
        }
        const std::uint8_t b = byte_at(text, i);
        if (i > 0 && is_sentence_punctuation(b) && may_precede_pause(byte_at(text, i - 1))) {
            // A run of one character gets one pause: "Wait..." runs from 4 to 7 and becomes
            // "Wait... `p1".
            std::int32_t run = i + 1;
            while (run < length && byte_at(text, run) == b) ++run;
            if (may_follow_pause(text, run, length)) {
                copy(i, run);
                if (out != nullptr) std::memcpy(out + n, kPause, kPauseLength);
                n += kPauseLength;
                ++count;
                i = run;
                continue;
            }
        }
        // Also taken for punctuation inside a word, such as "3.14". The rest of a refused run is
        // not tried again, since its predecessor is now punctuation.
        copy(i, i + 1);
        ++i;
    }
    // The terminator is not part of the reported length; the allocation has one byte for it.
    if (out != nullptr) out[n] = '\0';
    if (out_length != nullptr) *out_length = n;
    return count;
}

}  // namespace

bool is_engine_space(std::uint8_t b) { return b == 9 || b == 10 || b == 13 || b == 32; }

bool is_engine_alnum(std::uint8_t b) {
    if (is_ascii_alnum(b)) return true;
    if (b == 128 || b == 129 || b == 131) return true;
    if ((b >= 134 && b <= 138) || (b >= 140 && b <= 144) || (b >= 152 && b <= 154) || (b >= 156 && b <= 159)) {
        return true;
    }
    return b >= 192 && b != 215 && b != 247;
}

bool is_sentence_punctuation(std::uint8_t b) {
    switch (b) {
        case '!':
        case ',':
        case '-':
        case '.':
        case ':':
        case ';':
        case '?':
        case 150:
        case 151: return true;
        default: return false;
    }
}

bool is_closing_character(std::uint8_t b) {
    switch (b) {
        case '"':
        case '\'':
        case ')':
        case ']':
        case '}':
        case 146:
        case 148:
        case 187: return true;
        default: return false;
    }
}

int ends_with_punctuation(const char* text, std::int32_t start, std::int32_t end) {
    // An empty range also gives -1. For "no.\"" the quote is skipped and the full stop gives 1.
    std::int32_t i = end;
    while (i > start && is_closing_character(byte_at(text, i - 1))) --i;
    if (i == start) return -1;
    return is_sentence_punctuation(byte_at(text, i - 1)) ? 1 : 0;
}

std::int32_t text_end_state(const char* text, std::int32_t length, std::int32_t previous) {
    std::int32_t end = length;
    bool last_word = true;
    while (true) {
        while (end > 0 && is_engine_space(byte_at(text, end - 1))) --end;
        // Reached as well when the text has nothing but words of closing characters, so the
        // earlier text's state carries over.
        if (end == 0) return previous;
        std::int32_t start = end;
        while (start > 0 && !is_engine_space(byte_at(text, start - 1))) --start;
        // Annotations are looked at in the last word alone; a word reached by stepping back is
        // judged by its ending.
        if (last_word) {
            const std::int32_t state = annotated_word_state(text, start, end);
            if (state >= 0) return state;
            last_word = false;
        }
        const int punctuated = ends_with_punctuation(text, start, end);
        if (punctuated >= 0) return punctuated == 1 ? kEndStatePunctuated : kEndStateOpen;
        end = start;  // only closing characters: the word before decides
    }
}

void normalise_brackets(std::int32_t* text_mode, char* text, std::int32_t length) {
    for (std::int32_t i = 0; i < length; ++i) {
        if (starts_annotation(text, i)) {
            // Brackets before the annotation have been handled under the old mode; those after it
            // see the new one. The bound keeps the digit inside the text.
            if (i + 3 < length && text[i + 1] == 't' && text[i + 2] == 's' && is_digit(byte_at(text, i + 3))) {
                *text_mode = text[i + 3] - '0';
            }
            // Stops one short because the loop's own step then lands on the white space.
            i = annotation_end(text, i, length) - 1;
            continue;
        }
        const char opener = text[i];
        const char closer = closer_of(opener);
        if (closer == '\0' || *text_mode != 0) continue;
        // Leaves a free-standing sign alone, as in "a < b".
        if (i + 1 >= length || is_engine_space(byte_at(text, i + 1))) continue;
        if (i > 0 && is_engine_alnum(byte_at(text, i - 1))) continue;
        // For "[a [b] c]" the inner pair raises depth to 1 and brings it back to 0, so the last
        // "]" matches. The outer loop later reaches the inner pair, giving "(a (b) c)".
        std::int32_t depth = 0;
        std::int32_t match = -1;
        for (std::int32_t j = i + 1; j < length && match < 0; ++j) {
            if (starts_annotation(text, j)) {
                j = annotation_end(text, j, length) - 1;
            } else if (text[j] == opener) {
                ++depth;
            } else if (text[j] == closer) {
                if (depth == 0) match = j;
                --depth;
            }
        }
        if (match < 0) continue;
        // match is at least i + 1, so this read stays within the text.
        if (is_engine_space(byte_at(text, match - 1))) continue;
        if (match + 1 < length && is_engine_alnum(byte_at(text, match + 1))) continue;
        text[i] = '(';
        text[match] = ')';
    }
}

char* insert_punctuation_pauses(const char* text, std::int32_t length, std::int32_t* out_length) {
    const std::int32_t count = pause_pass(text, length, nullptr, nullptr);
    if (count == 0) return nullptr;
    // Each pause adds four bytes, and the last byte is for the terminator. The size holds only
    // while both passes make the same choices.
    auto* out = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(length + kPauseLength * count + 1)));
    if (out == nullptr) return nullptr;
    std::int32_t n = 0;
    pause_pass(text, length, out, &n);
    if (out_length != nullptr) *out_length = n;
    return out;
}

}  // namespace lorvana
