// The plain-text form of what the rules made of a text: the same text for
// the same readings on every run (no addresses, no times of day, fixed
// decimals), one fact per line so that a change shows as the lines it
// touches.
//
//   text: Bom dia, tudo bem?
//   sentence 1
//     word   dia           'd Z i . a
//     phone  d   dia             20    50
//     f0         48    123.1
//
// A word line gives the word's letters, then its phones by the rules' own
// names, " . " between two syllables and the syllable's stress before its
// first phone: ' primary, , secondary, nothing for an unstressed one
// (another stress value as <N>). A phone line gives the phone, the word it
// lies in ("-" for none: the pauses), then two durations in whole ms, as
// the Ms stream holds them (sentence_reading.h): the gap before the phone
// and the phone's own ("?" for a place that is not on that stream). An F0
// line gives a point of the F0 track: ms from the sentence's start and Hz
// with one decimal (the track holds tenths of a hertz).
//
// Threads: any; nothing shared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ferramentas/analise/sentence_reading.h"

namespace lorvana::analise {

// The comment lines ("# ...") that open a file of analyses and say how to
// read it.
std::string analysis_legend();

// The block of one text: its "text:" line, then each sentence.
std::string analysis_text(std::string_view text, const std::vector<SentenceReading>& sentences);

}  // namespace lorvana::analise
