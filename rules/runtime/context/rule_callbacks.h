// The callbacks that the rule program raises to its engine instance while
// it works: the word being spoken, the settings that embedded annotations
// ask for, and where each phone begins (phoneme marks). Beside them stand
// the registration primitives, which do nothing here: the engine takes its
// voices, phonemes and languages from its configuration text.
//
// Threads: the thread that runs the context's rule program; a callback
// runs on it, inside the primitive that raised it. No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// Annotation codes that the rule program passes to annoCallback.
enum AnnotationCode : int {
    kAnnoSpellOut = 0,
    kAnnoYearMode = 1,
    kAnnoVocalTract = 5,
    kAnnoHeadSize = 6,
    kAnnoPitchBaseline = 7,
    kAnnoPitchFluctuation = 8,
    kAnnoRoughness = 9,
    kAnnoBreathiness = 10,
    kAnnoSpeed = 11,
    kAnnoVolume = 12,
    kAnnoPhrasePrediction = 13,
    kAnnoDictionary = 19,
};

// Runtime primitives (symbol in brackets); a value is taken as its 16-bit
// number. The symbol table reaches them through cell_adapter, which turns
// the rules' variable cells into the values they hold.
// [450] The word callback, when set, receives (word index, user data): 0.
int synthesizingWord(RuleContext* ctx, const TypedValue* word);
// [295] The annotation callback, when set, receives (code, value, user
// data): 0.
int annoCallback(RuleContext* ctx, const TypedValue* code, const TypedValue* value);
// [92] While the control value is nonzero, places a mark for a phone token
// at a x b / 1000 ms: the phone's name (at most 4 characters, first in the
// lowest byte, zero-padded) goes to output_place_phoneme_mark. 0, or 1
// for a value that is not a token or a name longer than 4 characters.
int placePhoneme(RuleContext* ctx, const TypedValue* phone, const TypedValue* a, const TypedValue* b);
// [97] The same operation.
int placePhonemeText(RuleContext* ctx, const TypedValue* phone, const TypedValue* a, const TypedValue* b);

// The symbol-table forms of placePhoneme [92] and placePhonemeText [97]:
// args[0] the context, args[1] to args[3] the variable cells the rules
// pass (a token cell, a time cell, a rate cell), resolved into their
// values before the call; a null cell stays null.
std::uint64_t placePhoneme_symbol(const std::uint64_t* args);
std::uint64_t placePhonemeText_symbol(const std::uint64_t* args);

// Registration primitives; their further values are not read.
int registerLanguage(RuleContext* ctx);   // [101] -1
int registerPhoneme(RuleContext* ctx);    // [581] -1
int registerVoice(RuleContext* ctx);      // [108] -1
int registerSAPIVoice(RuleContext* ctx);  // [107] 0

// Not called by the rule program. The third further callback receives
// (user data, word): 0.
int callAuxCallback3(RuleContext* ctx, std::int32_t word);
// The fourth further callback receives (v's 16-bit number, the data of the
// five values, user data) and its answer is the result; 1 when none is set.
int callAuxCallback4(RuleContext* ctx, const TypedValue* v, const TypedValue* d1, const TypedValue* d2,
                     const TypedValue* d3, const TypedValue* d4, const TypedValue* d5);

}  // namespace lorvana
