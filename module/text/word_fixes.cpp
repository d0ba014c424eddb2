/*
 * Rewrites Latin-1 text in up to three passes, each reading the result of the one before.
 * fix_words picks the passes from the option bits. The word pass tries each word in the respelling
 * dictionary, then hands it to fix_acronym, which spells it out, splits it or passes it on to
 * fix_word for accents and endings. A failed growth only sets an error flag, so a pass runs to its
 * end and fix_words checks the flag afterwards. The result lives in shared buffers that the next
 * call overwrites.
 */
#include "module/text/word_fixes.h"

#include <cstring>

#include "module/text/latin1_letters.h"

namespace lorvana {
namespace {

constexpr char kLowerOCircumflex = static_cast<char>(0xF4);  // ô
constexpr char kLowerOAcute = static_cast<char>(0xF3);       // ó
constexpr char kLowerECircumflex = static_cast<char>(0xEA);  // ê

// The module-owned buffers of fix_words: one per pass and the folded word.
// Main thread only (the sanitiser's caller); reused and never shrunk.
struct WordFixBuffers {
    // One buffer for each pass, because a pass reads straight from the previous pass's buffer
    // while it writes its own.
    WordFixBuffer pass[3];
    WordFixBuffer folded;
};
WordFixBuffers g_buffers;

// strchr also finds the NUL that ends its list, so a NUL byte has to be excluded separately.
bool is_run_sign(char c) { return std::strchr("!,.:;?", c) != nullptr && c != '\0'; }

// A space before the next thing written, unless the output is empty or
// already ends with one.
void space_before(WordFixBuffer& out) {
    if (out.length > 0 && out_last(out) != ' ') out_putc(out, ' ');
}

void write_decimal(WordFixBuffer& out, int n) {
    char digits[12];
    int k = 0;
    do {
        // Digits come out lowest first, so 12 is stored as 2, 1 and written backwards below. n
        // must not be negative.
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0) out_putc(out, digits[--k]);
}

// Pass 1: runs of punctuation, the at sign and spaces.
void punctuation_pass(std::string_view in, WordFixBuffer& out) {
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        const char c = in[i];
        if (is_run_sign(c)) {
            std::size_t j = i + 1;
            while (j < n && in[j] == c) ++j;
            const std::size_t run = j - i;
            // A single sign and an exact ellipsis stay; another run becomes its count and one
            // sign: "oi!!!!" gives "oi 4!", and ".." gives "2.".
            if (run == 1 || (c == '.' && run == 3)) {
                out_write(out, in.substr(i, run));
            } else {
                space_before(out);
                write_decimal(out, static_cast<int>(run));
                out_putc(out, c);
            }
            i = j;
        } else if (c == '@' && i > 0 && i + 1 < n && latin1_is_letter(in[i - 1]) &&
                   latin1_is_letter(in[i + 1])) {
            // Only an @ with a letter on both sides is spoken: ana@bol becomes "ana arroba bol".
            // Otherwise it is copied as it stands.
            space_before(out);
            out_write(out, "arroba ");
            ++i;
        } else if (c == ' ') {
            space_before(out);
            ++i;
        } else {
            out_putc(out, c);
            ++i;
        }
    }
    out_trim_spaces(out);
}

// Pass 3: digit runs of 6 or more become "(d, d, ..., d)".
void digit_pass(std::string_view in, WordFixBuffer& out) {
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        if (!latin1_is_digit(in[i])) {
            out_putc(out, in[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < n && latin1_is_digit(in[j])) ++j;
        if (j - i <= 5) {
            out_write(out, in.substr(i, j - i));
        } else {
            out_putc(out, '(');
            for (std::size_t k = i; k < j; ++k) {
                if (k > i) out_write(out, ", ");
                out_putc(out, in[k]);
            }
            out_putc(out, ')');
        }
        i = j;
    }
}

// Step 1 of a word or a part: a row found writes its respelling (bit 0) or,
// for a brand, keeps the word whole (without bit 0). True when handled.
bool respelled(WordFixBuffer& out, std::string_view word, bool bit0) {
    int plural = 0;
    const RespellRow* row = respell_lookup(word, &plural);
    if (row == nullptr) return false;
    if (bit0) {
        emit_respelling(out, *row, plural, word.front());
        return true;
    }
    // Without bit 0 a brand still counts as handled, so the camel-case split in fix_acronym cannot
    // cut it; other rows then count as not found.
    if (row->mode == RespellMode::brand) {
        out_write(out, word);
        return true;
    }
    return false;
}

// Pass 2: every word through the respelling dictionary and the word rules.
void word_pass(std::string_view in, WordFixPass& pass, bool bit0, bool bit2) {
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        if (!latin1_is_letter(in[i])) {
            out_putc(pass.out, in[i++]);
            continue;
        }
        std::size_t j = i + 1;
        bool hyphens = false;
        while (j < n) {
            if (latin1_is_letter(in[j])) {
                ++j;
            } else if ((in[j] == '\'' || in[j] == '-') && j + 1 < n && latin1_is_letter(in[j + 1])) {
                // The mark joins the word only because a letter follows it: guarda-chuva is one
                // word, while a trailing or doubled hyphen ends the word.
                hyphens = hyphens || in[j] == '-';
                ++j;
            } else {
                break;
            }
        }
        const std::string_view word = in.substr(i, j - i);
        i = j;
        // The whole word is looked up first, hyphens included, so a compound with its own row is
        // not taken apart.
        if (respelled(pass.out, word, bit0)) continue;
        if (!hyphens) {
            fix_acronym(pass, word, bit0, bit2, true);
            continue;
        }
        std::size_t start = 0;
        // k runs one past the end so that the last part is written too. Each hyphen here has a
        // letter on both sides, so no part is empty and start is above 0 from the second part on.
        for (std::size_t k = 0; k <= word.size(); ++k) {
            if (k < word.size() && word[k] != '-') continue;
            if (start > 0) out_putc(pass.out, '-');
            fix_acronym(pass, word.substr(start, k - start), bit0, bit2, false);
            start = k + 1;
        }
    }
    out_trim_spaces(pass.out);
}

bool is_plain_vowel(char c) { return std::strchr("AEIOU", c) != nullptr && c != '\0'; }

// A word of 3 or more bytes: upper case letters, then a lower case s.
bool is_plural_acronym(std::string_view w) {
    if (w.size() < 3 || w.back() != 's') return false;
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
        if (!latin1_is_upper(w[i])) return false;
    return true;
}

// Camel case: a cut before an upper case letter after a lower case one, and
// before an upper case letter after an upper case one and before a lower
// case one.
bool cut_before(std::string_view w, std::size_t k) {
    // In minhaPDFFile the first rule cuts before the P and the second before the last F, giving
    // minha, PDF and File.
    if (k == 0 || !latin1_is_upper(w[k])) return false;
    if (latin1_is_lower(w[k - 1])) return true;
    return latin1_is_upper(w[k - 1]) && k + 1 < w.size() && latin1_is_lower(w[k + 1]);
}

bool in_exception_list(std::string_view word) {
    const std::span<const ExceptionRow> rows = exception_rows();
    auto find = [&](std::string_view w) {
        return find_folded(rows, w, [](const ExceptionRow& row) { return pool_text(row.word); });
    };
    if (find(word) != nullptr) return true;
    if (word.size() < 2 || latin1_fold(word.back()) != 's') return false;
    const ExceptionRow* stem = find(word.substr(0, word.size() - 1));
    return stem != nullptr && stem->plural;
}

// kkk.. (3 or more) or rsrs.. (4 or more, even), in either case.
bool is_laughter(std::string_view w) {
    // Starting from the size test makes kk and an empty word fail without a separate check.
    bool all_k = w.size() >= 3;
    for (char c : w) all_k = all_k && latin1_fold(c) == 'k';
    if (all_k) return true;
    if (w.size() < 4 || w.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < w.size(); i += 2)
        if (latin1_fold(w[i]) != 'r' || latin1_fold(w[i + 1]) != 's') return false;
    return true;
}

// The folded copy of w[0, length) in the scratch; false when it cannot grow.
bool fold_into(WordFixPass& pass, const char* w, int length) {
    out_reset(pass.folded);
    for (int i = 0; i < length; ++i) out_putc(pass.folded, latin1_fold(w[i]));
    // fix_words looks only at the pass's own buffer, so a failure of the scratch has to be copied
    // there to be noticed.
    if (pass.folded.error) pass.out.error = 1;
    return !pass.folded.error;
}

bool contains_pair(const WordFixBuffer& folded, char a, char b) {
    for (int i = 0; i + 1 < folded.length; ++i)
        if (folded.data[i] == a && folded.data[i + 1] == b) return true;
    return false;
}

void apply_rules(std::span<const CharRule> rules, const char* folded, char* word, int length) {
    // Rules test the folded copy but change word, so none of them sees what an earlier rule in the
    // same list did.
    for (const CharRule& rule : rules) apply_char_rule(rule, folded, word, length);
}

bool ends_with_folded(const char* w, int length, std::string_view tail) {
    const int n = static_cast<int>(tail.size());
    if (length < n) return false;
    for (int i = 0; i < n; ++i)
        if (latin1_fold(w[length - n + i]) != tail[i]) return false;
    return true;
}

void put_accent(char& letter, char lower_accented) {
    letter = latin1_is_upper(letter) ? latin1_upper(lower_accented) : lower_accented;
}

// Step 6 of fix_word, on the word just written at out.data + start.
void fix_endings(WordFixBuffer& out, int start) {
    char* w = out.data + start;
    const int n = out.length - start;
    // For amável, n is 6 and w[2] is the á, so the result is amávehl. Requiring n >= 4 keeps w[n -
    // 4] inside this word instead of the text before it.
    if (n >= 4 && ends_with_folded(w, n, "vel") && latin1_is_accented_vowel(w[n - 4])) {
        // An h before the final l: the written l moves one place on.
        const char l = w[n - 1];
        w[n - 1] = latin1_is_upper(l) ? 'H' : 'h';
        out_putc(out, l);
        w = out.data + start;  // the buffer may have moved
    } else {
        bool accented = false;
        for (int i = 0; i < n; ++i) accented = accented || latin1_is_accented_vowel(w[i]);
        if (!accented) {
            // The index counts back from the end to the o of the ending, so cantores becomes
            // cantôres and dona becomes dôna. The longer plural forms have the o one place further
            // back.
            if (ends_with_folded(w, n, "ores") || ends_with_folded(w, n, "onas"))
                put_accent(w[n - 4], kLowerOCircumflex);
            else if (ends_with_folded(w, n, "ona"))
                put_accent(w[n - 3], kLowerOCircumflex);
            else if (ends_with_folded(w, n, "oides"))
                put_accent(w[n - 5], kLowerOAcute);
            else if (ends_with_folded(w, n, "oide"))
                put_accent(w[n - 4], kLowerOAcute);
        }
    }
    if (out.error) return;
    // Measured again because the branch above may have added a byte. The step below turns têm into
    // têem.
    const int m = out.length - start;
    if (m >= 2 && latin1_fold(w[m - 2]) == kLowerECircumflex && latin1_fold(w[m - 1]) == 'm') {
        // An e between the ê and the m: the m moves one place on.
        const char final_m = w[m - 1];
        w[m - 1] = latin1_is_upper(final_m) ? 'E' : 'e';
        out_putc(out, final_m);
    }
}

}  // namespace

// folded must match word position for position, since a match in one changes the letter at the
// same place in the other. Returns the number of places changed, 0 for an empty pattern or one
// longer than the word.
int apply_char_rule(const CharRule& rule, const char* folded, char* word, int length) {
    const std::string_view pattern = pool_text(rule.pattern);
    const int p = static_cast<int>(pattern.size());
    if (p == 0 || p > length) return 0;
    int first = 0, last = length - p;
    if (rule.at_start) last = 0;
    // Tied at both ends, first is length - p and last is 0, so the loop runs only when the pattern
    // is as long as the word.
    if (rule.at_end) first = length - p;
    int replaced = 0;
    for (int at = first; at <= last; ++at) {
        if (std::memcmp(folded + at, pattern.data(), pattern.size()) != 0) continue;
        put_accent(word[at + rule.position], rule.replacement);
        ++replaced;
    }
    return replaced;
}

void fix_acronym(WordFixPass& pass, std::string_view word, bool bit0, bool bit2, bool whole) {
    if (word.empty()) return;
    // whole means the caller has already looked this text up; a hyphen part has not been looked up
    // yet.
    if (!whole && respelled(pass.out, word, bit0)) return;
    if (is_plural_acronym(word)) {
        const std::string_view letters = word.substr(0, word.size() - 1);
        for (char c : letters) {
            // Vowels and accented capitals have no letter name, so ONGs goes to fix_word as a
            // word, while PMs is spelled out.
            if (is_plain_vowel(c) || latin1_byte(c) >= 0xC0) {
                fix_word(pass, word, bit0);
                return;
            }
        }
        if (!bit0) {
            out_write(pass.out, word);
            return;
        }
        const int start = pass.out.length;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (i > 0) out_putc(pass.out, ' ');
            out_write(pass.out, letter_name(letters[i]));
        }
        out_putc(pass.out, 's');
        // PMs has been written as "pê emes" and now becomes "Pê emes". After an error the byte at
        // start may not exist, hence the test.
        if (!pass.out.error) pass.out.data[start] = latin1_upper(pass.out.data[start]);
        return;
    }
    if (bit2 && word.size() >= 2) {
        std::size_t start = 0;
        // k reaches word.size() so that the last piece is written; a word without a cut goes to
        // fix_word once, in full.
        for (std::size_t k = 1; k <= word.size(); ++k) {
            if (k < word.size() && !cut_before(word, k)) continue;
            if (start > 0) out_putc(pass.out, ' ');
            fix_word(pass, word.substr(start, k - start), bit0);
            start = k;
        }
        return;
    }
    fix_word(pass, word, bit0);
}

void fix_word(WordFixPass& pass, std::string_view word, bool bit0) {
    WordFixBuffer& out = pass.out;
    if (!bit0 || word.empty()) {
        out_write(out, word);
        return;
    }
    int plural = 0;
    // Looked up here as well, because camel-case pieces arrive without a lookup of their own.
    if (const RespellRow* row = respell_lookup(word, &plural)) {
        emit_respelling(out, *row, plural, word.front());
        return;
    }
    if (in_exception_list(word)) {
        out_write(out, word);
        return;
    }
    if (is_laughter(word)) {
        out_write(out, latin1_is_upper(word.front()) ? "Risos" : "risos");
        return;
    }
    // Kept as an offset, since writing the word may move the buffer.
    const int start = out.length;
    const int n = static_cast<int>(word.size());
    out_write(out, word);
    if (out.error) return;
    if (!fold_into(pass, word.data(), n)) return;
    if (contains_pair(pass.folded, 'g', 'u') || contains_pair(pass.folded, 'q', 'u'))
        apply_rules(diaeresis_rules(), pass.folded.data, out.data + start, n);
    // Folded again from the output, so the acute rules see any ü just put in. n still holds
    // because a rule swaps one byte for another.
    if (!fold_into(pass, out.data + start, n)) return;
    if (contains_pair(pass.folded, 'e', 'i') || contains_pair(pass.folded, 'o', 'i'))
        apply_rules(acute_rules(), pass.folded.data, out.data + start, n);
    fix_endings(out, start);
}

int fix_words(const char* text, int length, SettingsOptions options, const char** out_text) {
    const bool bit0 = (options & kOptionFalaMelhorada) != 0;
    const bool bit1 = (options & kOptionNumerosPorDigitos) != 0;
    const bool bit2 = (options & kOptionSepararPalavras) != 0;
    // A negative length counts as empty. With none of the three options on, the caller gets its
    // own text pointer back.
    std::string_view current(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    *out_text = text;
    auto finish = [&](WordFixBuffer& b) {
        if (b.error) return false;
        current = std::string_view(b.data, static_cast<std::size_t>(b.length));
        *out_text = b.data;
        return true;
    };
    if (bit0) {
        WordFixBuffer& b = g_buffers.pass[0];
        out_reset(b);
        out_write(b, "");  // the buffer exists even for an empty result
        punctuation_pass(current, b);
        if (!finish(b)) return -1;
    }
    // Bit 2 alone also needs this pass; fix_word then copies words unchanged and only the
    // splitting takes effect.
    if (bit0 || bit2) {
        WordFixBuffer& b = g_buffers.pass[1];
        out_reset(b);
        out_write(b, "");
        WordFixPass pass{b, g_buffers.folded};
        word_pass(current, pass, bit0, bit2);
        if (!finish(b)) return -1;
    }
    if (bit1) {
        WordFixBuffer& b = g_buffers.pass[2];
        out_reset(b);
        out_write(b, "");
        digit_pass(current, b);
        if (!finish(b)) return -1;
    }
    return static_cast<int>(current.size());
}

}  // namespace lorvana
