// Reading a rule context's streams in tests: the units of one stream from
// the begin sync to the end sync, as the text of one of their fields.
#pragma once

#include <string>

namespace lorvana {
struct RuleContext;
}

namespace lorvana::test {

// Field k of stream s's units, as value texts: one blank between two, or
// run together when `run_together` (as the input's letters read).
std::string stream_field_text(RuleContext* ctx, int s, int k, bool run_together = false);

// What each unit of stream s lies over: for each, the names of the units
// of stream `other` that begin between its edges, run together ("_" for
// none); one blank between two units of s. Phones over letters read
// "t em p o" for tempo.
std::string stream_cover_text(RuleContext* ctx, int s, int other);

// The words as they are said: for each word unit, its syllables (the
// phones that begin in each, one blank between two; ' before a syllable
// of primary stress, "," before one of secondary stress), " . " between
// two syllables; " / " between two words. "o / 'b o . l u" for o bolo.
std::string word_syllable_text(RuleContext* ctx);

}  // namespace lorvana::test
