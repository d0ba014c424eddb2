/*
 * Replaces signs in Latin-1 text with spaces, in place and without changing its length. A first
 * pass settles the signs other than brackets and sentence marks, some of them by their neighbours.
 * Bracket passes then repeat until one changes nothing, since a new space can make a neighbouring
 * bracket fail its test. The order matters, because the bracket tests must see the spaces that the
 * first pass left.
 */
#include "module/text/punctuation_blanking.h"

#include <cstring>

#include "module/text/char_classes.h"

namespace lorvana {
namespace {

using Byte = unsigned char;

bool alnum(Byte b) { return is_alnum_latin1(b); }
bool digit(Byte b) { return b >= '0' && b <= '9'; }

// Brackets are kept for the first pass only; bracket_pass judges them later.
bool always_kept(Byte b) {
    return alnum(b) || b <= 0x20 || std::strchr("!,.:;?-()[]{}<>", b) != nullptr || b == 0x7F ||
           (b >= 0x80 && b <= 0xA0);
}

bool is_currency(Byte b) { return b == '$' || (b >= 0xA2 && b <= 0xA5); }

class Text {
public:
    Text(char* text, std::size_t length) : t_(reinterpret_cast<Byte*>(text)), n_(length) {}
    std::size_t size() const { return n_; }
    Byte at(std::size_t i) const { return t_[i]; }
    // The byte at i + delta, or 0 outside the text (0 is neither a letter
    // nor a digit nor a space).
    Byte near(std::size_t i, long delta) const {
        const long j = static_cast<long>(i) + delta;
        return j >= 0 && j < static_cast<long>(n_) ? t_[j] : 0;
    }
    bool has(std::size_t i, long delta) const {
        const long j = static_cast<long>(i) + delta;
        return j >= 0 && j < static_cast<long>(n_);
    }
    void blank(std::size_t i) { t_[i] = ' '; }

private:
    Byte* t_;
    std::size_t n_;
};

bool space_at(const Text& t, std::size_t i, long delta) { return t.has(i, delta) && t.near(i, delta) == ' '; }
bool digit_at(const Text& t, std::size_t i, long delta) { return t.has(i, delta) && digit(t.near(i, delta)); }
bool alnum_at(const Text& t, std::size_t i, long delta) { return t.has(i, delta) && alnum(t.near(i, delta)); }

bool keeps_currency(const Text& t, std::size_t i) {
    // Signs to the left are already blanked when this looks, those to the right are not. In 5*$
    // the star has become a space and the $ stays, while in $*5 the $ is blanked.
    return digit_at(t, i, 1) || (space_at(t, i, 1) && digit_at(t, i, 2)) || digit_at(t, i, -1) ||
           (space_at(t, i, -1) && digit_at(t, i, -2));
}

void first_pass(Text& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Byte b = t.at(i);
        if (always_kept(b)) continue;
        if (b == '\'') {
            // The sign in d'água stays; an apostrophe at either end of the text lacks a neighbour
            // and goes.
            if (!(alnum_at(t, i, -1) && alnum_at(t, i, 1))) t.blank(i);
            continue;
        }
        if (is_currency(b)) {
            if (!keeps_currency(t, i)) t.blank(i);
            continue;
        }
        t.blank(i);
    }
}

// The ">" that closes the "<" at i (inner pairs closed first), or -1.
long matching_close(const Text& t, std::size_t i) {
    int depth = 0;
    for (std::size_t j = i + 1; j < t.size(); ++j) {
        if (t.at(j) == '<') {
            ++depth;
        } else if (t.at(j) == '>') {
            if (depth == 0) return static_cast<long>(j);
            --depth;
        }
    }
    return -1;
}

// The "<" that opens the ">" at i, counted backwards the same way, or -1.
long matching_open(const Text& t, std::size_t i) {
    int depth = 0;
    for (std::size_t j = i; j-- > 0;) {
        if (t.at(j) == '>') {
            ++depth;
        } else if (t.at(j) == '<') {
            if (depth == 0) return static_cast<long>(j);
            --depth;
        }
    }
    return -1;
}

bool opening_blanked(const Text& t, std::size_t i) {
    // In f(x) the opening bracket follows a letter and goes, while the closing one is judged on
    // its own and stays, which gives f x).
    return i + 1 == t.size() || space_at(t, i, 1) || alnum_at(t, i, -1);
}

bool closing_blanked(const Text& t, std::size_t i) {
    return i == 0 || space_at(t, i, -1) || alnum_at(t, i, 1);
}

bool blanks_at(const Text& t, std::size_t i) {
    switch (t.at(i)) {
        case '(':
        case '[':
        case '{':
            return opening_blanked(t, i);
        case ')':
        case ']':
        case '}':
            return closing_blanked(t, i);
        case '<': {
            if (opening_blanked(t, i)) return true;
            const long close = matching_close(t, i);
            // A partner with a space before it fails closing_blanked, so this sign goes too, as in
            // <b >. In <> the byte before the partner is the < itself, so the pair stays.
            return close < 0 || t.at(static_cast<std::size_t>(close) - 1) == ' ';
        }
        case '>': {
            if (closing_blanked(t, i)) return true;
            const long open = matching_open(t, i);
            return open < 0 || t.at(static_cast<std::size_t>(open) + 1) == ' ';
        }
        default:
            return false;
    }
}

// One pass from the first byte; true when it blanked something.
bool bracket_pass(Text& t) {
    bool blanked = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (blanks_at(t, i)) {
            t.blank(i);
            blanked = true;
        }
    }
    return blanked;
}

}  // namespace

void blank_punctuation(char* text, std::size_t length) {
    Text t(text, length);
    first_pass(t);
    // Each round but the last blanks at least one bracket, so the loop ends. For the text (( the
    // first round blanks the second bracket, which has nothing after it, and the next round blanks
    // the first.
    while (bracket_pass(t)) {
    }
}

}  // namespace lorvana
