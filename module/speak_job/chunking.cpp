#include "module/speak_job/chunking.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace lorvana {
namespace {

// Words that a dot follows without ending the sentence, lower case,
// Latin-1.
constexpr std::array<std::string_view, 99> kAbbreviations{
    "sr",    "sra",   "srs",   "sras",     "srta",  "srtas",    "dr",    "dra",   "drs",
    "dras",  "prof",  "profa", "profs",    "profas", "exmo",    "exma",  "exmos", "ilmo",
    "ilma",  "eng",   "enga",  "arq",      "adv",   "pe",       "fr",    "revmo", "gen",
    "cel",   "maj",   "cap",   "ten",      "sgt",   "cmte",     "gov",   "pres",  "dep",
    "sen",   "min",   "des",   "jr",       "sto",   "sta",      "mr",    "mrs",   "ms",
    "st",    "av",    "al",    "p\xE7",    "rod",   "est",      "km",    "apto",  "ap",
    "bl",    "cj",    "lt",    "qd",       "p\xE1g", "p\xE1gs", "pag",   "pags",  "caps",
    "vol",   "vols",  "ed",    "fig",      "figs",  "tab",      "art",   "arts",  "inc",
    "n\xFAm", "num",  "no",    "ex",       "obs",   "ref",      "refs",  "cf",    "op",
    "cit",   "aprox", "m\xE1x", "m\xEDn",  "s\xE9" "c", "tel",     "fax",   "ltda",  "ltd",
    "cia",   "co",    "corp",  "etc",      "vs",    "tb",       "tbm",   "hs",    "seg",
};
// Longer words are never compared with the list.
constexpr int kAbbreviationMaxLetters = 8;

// The module's one list of chunk ends (main thread only), kept between
// utterances so that it grows once and is then reused.
struct ChunkList {
    int* ends = nullptr;
    int capacity = 0;
};
ChunkList chunk_list;

bool is_letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool is_upper(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

unsigned char fold(unsigned char c) { return is_upper(c) ? static_cast<unsigned char>(c + 0x20) : c; }

bool is_abbreviation(const unsigned char* word, int length) {
    if (length > kAbbreviationMaxLetters) return false;
    char folded[kAbbreviationMaxLetters];
    for (int n = 0; n < length; ++n) folded[n] = static_cast<char>(fold(word[n]));
    const std::string_view key(folded, static_cast<std::size_t>(length));
    for (std::string_view abbreviation : kAbbreviations) {
        if (abbreviation == key) return true;
    }
    return false;
}

// Whether the dot at `dot` may end a sentence, judged by the word before it.
bool dot_ends_sentence(const unsigned char* text, int dot) {
    if (dot == 0) return false;
    int word = dot;
    while (word > 0 && is_letter(text[word - 1])) --word;
    const int letters = dot - word;
    if (letters <= 1) return false;                      // an initial, or no word
    if (word > 0 && text[word - 1] == '.') return false;  // an acronym with dots
    return !is_abbreviation(text + word, letters);
}

// The break marks in order of preference.
constexpr std::array<std::string_view, 7> kBreakMarks{"...", ".", ",", ";", ":", "!", "?"};

// The cut of the long stretch from `start`: after the preferred mark and its
// spaces, else after the last space, else at kMaxChunk bytes. Every cut lies
// kMinChunk to kMaxChunk bytes after start.
int find_cut(const unsigned char* text, int start) {
    const int limit = start + kMaxChunk;
    for (std::string_view mark : kBreakMarks) {
        const int size = static_cast<int>(mark.size());
        int cut = -1;
        // j >= start + kMinChunk, so every candidate is far enough on.
        for (int j = start + kMinChunk; j < limit; ++j) {
            if (text[j] != ' ') continue;
            if (std::string_view(reinterpret_cast<const char*>(text + j - size), mark.size()) != mark) continue;
            int p = j;
            while (p < limit && text[p] == ' ') ++p;
            cut = p;
        }
        if (cut >= 0) return cut;
    }
    for (int q = limit - 1; q >= start + kMinChunk + 1; --q) {
        if (text[q] == ' ') return q + 1;
    }
    return limit;
}

}  // namespace

int chunks_add(int count, int end) {
    if (count < 0) return -1;
    if (count >= chunk_list.capacity) {
        int capacity = chunk_list.capacity == 0 ? 32 : chunk_list.capacity;
        while (capacity <= count) capacity *= 2;
        void* grown = std::realloc(chunk_list.ends, static_cast<std::size_t>(capacity) * sizeof(int));
        if (grown == nullptr) return -1;
        chunk_list.ends = static_cast<int*>(grown);
        chunk_list.capacity = capacity;
    }
    chunk_list.ends[count] = end;
    return count + 1;
}

int chunk_split(const char* text, int start, int end, int count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (count >= 0 && end - start > kMaxChunk) {
        start = find_cut(bytes, start);
        count = chunks_add(count, start);
    }
    return count < 0 ? -1 : chunks_add(count, end);
}

const int* split_sentences(const char* text, int length, int* count_out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    int start = 0;
    if (length > kSentenceSplitMin) {
        for (int i = 0; i <= length - 3 && count >= 0; ++i) {
            const unsigned char c = bytes[i];
            if ((c != '.' && c != '!' && c != '?') || bytes[i + 1] != ' ') continue;
            int k = i + 1;
            while (k < length && bytes[k] == ' ') ++k;
            if (k >= length || !is_upper(bytes[k]) || k - start < kMinChunk) continue;
            if (c == '.' && !dot_ends_sentence(bytes, i)) continue;
            count = chunk_split(text, start, k, count);
            start = k;
            i = k - 1;
        }
    }
    if (count >= 0) count = chunk_split(text, start, length, count);
    if (count < 0) {
        *count_out = 0;
        return nullptr;
    }
    *count_out = count;
    return chunk_list.ends;
}

}  // namespace lorvana
