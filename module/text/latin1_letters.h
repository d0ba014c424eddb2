// Letter classes of Latin-1 engine text, one byte per character, for the
// word fixes. Letters are the ASCII letters and 0xC0 .. 0xFF except the
// signs 0xD7 and 0xF7; upper case is A .. Z and 0xC0 .. 0xDE, lower case
// a .. z and 0xDF .. 0xFF. Case mapping moves a letter by 32; the two lower
// case letters without a capital in Latin-1 (0xDF, 0xFF) stay as they are.
// The "C" locale never enters: these are plain tables of bytes.
//
// What callers may use: everything below. Pure functions, any thread.
#pragma once

namespace lorvana {

constexpr unsigned char latin1_byte(char c) { return static_cast<unsigned char>(c); }

constexpr bool latin1_is_upper(char c) {
    const unsigned char b = latin1_byte(c);
    return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
}

constexpr bool latin1_is_lower(char c) {
    const unsigned char b = latin1_byte(c);
    return (b >= 'a' && b <= 'z') || (b >= 0xDF && b != 0xF7);
}

constexpr bool latin1_is_letter(char c) { return latin1_is_upper(c) || latin1_is_lower(c); }

constexpr bool latin1_is_digit(char c) { return c >= '0' && c <= '9'; }

// An upper case letter plus 32; every other byte unchanged.
constexpr char latin1_fold(char c) {
    return latin1_is_upper(c) ? static_cast<char>(latin1_byte(c) + 32) : c;
}

// A lower case letter that has a capital, minus 32; every other byte unchanged.
constexpr char latin1_upper(char c) {
    const unsigned char b = latin1_byte(c);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 32);
    return c;
}

// à á â ã é ê í ó ô õ ú, after folding.
constexpr bool latin1_is_accented_vowel(char c) {
    switch (latin1_byte(latin1_fold(c))) {
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE9: case 0xEA:
    case 0xED: case 0xF3: case 0xF4: case 0xF5: case 0xFA:
        return true;
    default:
        return false;
    }
}

}  // namespace lorvana
