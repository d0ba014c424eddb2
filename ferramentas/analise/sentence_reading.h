// What the rule program made of one sentence, read out of the multi-stream
// structure of a rule context while the sentence is still in it: its words
// with their letters, the phones of each word grouped by syllable with the
// syllable's stress, each phone's time on the Ms stream, and the points of
// the F0 parameter track.
//
// The Ms stream holds the sentence's time in whole ms: a unit over each
// phone, and units in the gaps of the phone stream between two phones (the
// transitions), which the acoustic rules hand to the synthesizer with the
// phone after them. So a phone has two times: the gap before it and its
// own.
//
// The read changes nothing the rules look at; it places units by the
// runtime's own order of syncs (sync_precedes).
//
// Threads: the thread that runs the context's rules, between two of its
// primitives (the rules wait for the read). No lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvana {
struct RuleContext;
}

namespace lorvana::analise {

// A time between two places of which one is not on the Ms stream.
inline constexpr std::int32_t kNoDuration = INT32_MIN;

struct PhoneReading {
    std::string name;              // the rules' phone name ("a", "Z", "a~", "#" ...)
    int word = -1;                 // index of the word it lies in; -1 outside every word
    int syllable = -1;             // index of its syllable within that word; -1 outside one
    std::int32_t before_ms = 0;    // Ms in the gap since the phone before, or kNoDuration
    std::int32_t own_ms = 0;       // Ms over the phone itself, or kNoDuration
};

struct SyllableReading {
    int stress = 0;  // the `syllable` unit's name: 1 primary, 2 secondary, 0 none
};

struct WordReading {
    std::string letters;  // UTF-8, as the rules hold them after normalisation
    std::vector<SyllableReading> syllables;
};

// A point of the F0 track: ms from the sentence's start (the track's last
// reset) and tenths of a hertz.
struct F0Point {
    std::int32_t time_ms;
    std::int32_t tenths_hz;
};

struct SentenceReading {
    std::vector<WordReading> words;
    std::vector<PhoneReading> phones;  // every phone of the sentence, in order
    std::vector<F0Point> f0;
};

// The sentence from the structure's start to the rules' sentence end, with
// the F0 points that the track holds (all of them when no synthesizer has
// taken any out).
SentenceReading read_sentence(RuleContext* ctx);

}  // namespace lorvana::analise
