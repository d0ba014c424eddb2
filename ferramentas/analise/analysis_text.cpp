/*
 * Renders sentence readings as a plain text report with aligned columns, and supplies the legend
 * for it. For each sentence it writes the words with their phones, then the phones with their
 * times, then the F0 points. The word and syllable numbers in a phone are used directly as
 * indices, so nonnegative ones must fit the sentence's own lists.
 */
#include "ferramentas/analise/analysis_text.h"

#include <cstdint>

namespace lorvana::analise {
namespace {

// Characters, not bytes, so that columns after "não" line up.
std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the four bytes of
        // "não" count as 3.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// s and blanks after it up to `width` characters, at least one blank.
std::string padded(std::string_view s, std::size_t width) {
    const std::size_t length = utf8_length(s);
    // Text that fills the column still gets one blank, or it would run into the next field.
    return std::string(s) + std::string(length < width ? width - length : 1, ' ');
}

// Blanks before s up to `width` characters.
std::string right_aligned(const std::string& s, std::size_t width) {
    return std::string(s.size() < width ? width - s.size() : 0, ' ') + s;
}

std::string ms_text(std::int32_t ms) { return ms == kNoDuration ? "?" : std::to_string(ms); }

// Tenths of a hertz as Hz with one decimal.
std::string hz_text(std::int32_t tenths) {
    // The sign is written apart because -5 / 10 is 0 and would lose it: -5 tenths give "-0.5".
    const std::int32_t magnitude = tenths < 0 ? -tenths : tenths;
    std::string hz = tenths < 0 ? "-" : "";
    hz += std::to_string(magnitude / 10);
    hz += '.';
    hz += std::to_string(magnitude % 10);
    return hz;
}

std::string stress_mark(int stress) {
    if (stress == 0) return "";
    if (stress == 1) return "'";
    if (stress == 2) return ",";
    std::string mark = "<";
    mark += std::to_string(stress);
    mark += '>';
    return mark;
}

// The phones of word w, syllable by syllable.
std::string word_phones(const SentenceReading& s, int w) {
    std::string out;
    int syllable = -1;
    for (const PhoneReading& p : s.phones) {
        if (p.word != w) continue;
        // The dot needs a syllable on both sides; next to a phone without one (-1) a plain blank
        // is written. The stress mark goes before a phone whose syllable differs from that of the
        // phone before it in the word.
        if (!out.empty()) out += p.syllable != syllable && p.syllable >= 0 && syllable >= 0 ? " . " : " ";
        if (p.syllable >= 0 && p.syllable != syllable) out += stress_mark(s.words[w].syllables[p.syllable].stress);
        out += p.name;
        syllable = p.syllable;
    }
    return out;
}

}  // namespace

std::string analysis_legend() {
    return "# What the rule program made of each text (ferramentas/analise/analysis_text.h).\n"
           "# word LETTERS PHONES: the rules' phone names, \" . \" between syllables, the\n"
           "#   syllable's stress before its first phone (' primary, , secondary).\n"
           "# phone NAME WORD BEFORE OWN: the word it lies in (- for none), then whole ms\n"
           "#   on the Ms stream: in the gap since the phone before (the transition the\n"
           "#   synthesizer gets with this phone), and over the phone itself (? when a\n"
           "#   place is not on the Ms stream).\n"
           "# f0 MS HZ: a point of the F0 track, ms from the sentence's start.\n";
}

std::string analysis_text(std::string_view text, const std::vector<SentenceReading>& sentences) {
    std::string out = "text: ";
    out += text;
    out += '\n';
    // Sentences are numbered from 1 in the report, while the word index given to word_phones
    // counts from 0 to match PhoneReading.
    for (std::size_t n = 0; n < sentences.size(); ++n) {
        const SentenceReading& s = sentences[n];
        out += "sentence ";
        out += std::to_string(n + 1);
        out += '\n';
        for (std::size_t w = 0; w < s.words.size(); ++w) {
            out += "  word   ";
            out += padded(s.words[w].letters, 14);
            out += word_phones(s, static_cast<int>(w));
            out += '\n';
        }
        for (const PhoneReading& p : s.phones) {
            out += "  phone  ";
            out += padded(p.name, 4);
            // A negative word number marks a phone outside any word, such a phone gets "-" and the
            // list is not indexed.
            out += padded(p.word >= 0 ? s.words[p.word].letters : "-", 14);
            out += right_aligned(ms_text(p.before_ms), 4);
            out += right_aligned(ms_text(p.own_ms), 6);
            out += '\n';
        }
        for (const F0Point& f : s.f0) {
            out += "  f0     ";
            out += right_aligned(std::to_string(f.time_ms), 6);
            out += right_aligned(hz_text(f.tenths_hz), 9);
            out += '\n';
        }
    }
    return out;
}

}  // namespace lorvana::analise
