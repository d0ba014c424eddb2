// Rule module f61_22, the stress marking utilities. A word's stress is its
// `stress_level`, unless an annotation of the text fixed it (`annot` str or
// str_acc); a syllable's stress is the name of the `syllable` unit that
// spans it, and the syllable slots are the stretches between the syllable
// boundaries that no `syllable` unit fills yet.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAnnot = field_of(Stream::word, "annot");
constexpr std::uint8_t kAnnotNone = value_of(Stream::word, "annot", "none");
constexpr std::uint8_t kAnnotStr = value_of(Stream::word, "annot", "str");
constexpr std::uint8_t kAnnotAcc = value_of(Stream::word, "annot", "acc");
constexpr std::uint8_t kAnnotStrAcc = value_of(Stream::word, "annot", "str_acc");
constexpr std::uint8_t kSyllableName = field_of(Stream::syllable, "name");
constexpr std::uint8_t kPhoneStress = field_of(Stream::phone, "stress");
constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");


// mark_word_stress: the word, its stress level, and where the word ends.
constexpr auto kMarkWordStressFrame = frame(kPointer, kShort, kPointer);
// promote_word and demote_word: the word and the level.
constexpr auto kWordLevelFrame = frame(kPointer, kShort);
// mark_word_str_annot: the first and the last word of the range.
constexpr auto kMarkWordStrAnnotFrame = frame(kPointer, kPointer);
// test_stress_annot: the word, and the end pointer tested.
constexpr auto kTestStressAnnotFrame = frame(kPointer, kPointer);
// insert_stress: the range, and the stress.
constexpr auto kInsertStressFrame = frame(kPointer, kPointer, kShort);
// insert_initial_stress and insert_final_stress: the word edge, the
// stress, and where the syllable slot ends.
constexpr auto kEdgeStressFrame = frame(kPointer, kShort, kPointer);
// insert_penult_stress: the word's end, the stress, and the edges of the
// penultimate syllable slot.
constexpr auto kInsertPenultStressFrame = frame(kPointer, kShort, kPointer, kPointer);
// insert_root_final_stress: the end, the stress, and the edges of the vowel.
constexpr auto kInsertRootFinalStressFrame = frame(kPointer, kShort, kPointer, kPointer);
// insert_zero_sylls: the range, the loop's index and last place, and the
// next syllable edge.
constexpr auto kInsertZeroSyllsFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
// mark_syll_stress: the range, and the stress.
constexpr auto kMarkSyllStressFrame = frame(kPointer, kPointer, kShort);

// promote_word and demote_word differ only in the comparison that says the
// word already has the level.
enum class LevelDirection : std::uint8_t { Raise, Lower };

template <LevelDirection Direction>
std::int32_t change_word_level_steps(RuleBody& b) {
    constexpr Local kWord = kWordLevelFrame[0];
    constexpr Local kLevel = kWordLevelFrame[1];
    constexpr Label kMark = 4;
    b.bind(kWord, 1);
    b.bind(kLevel, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The word at the pointer.
                b.starttest(kMark);
                b.lpta_loadp(kWord);
                step = b.setscan_r(Stream::word) != 0 ? b.backtrack() : 2;
                break;
            case 2: {  // Does the word already have the level, or beyond it?
                if (b.npush_fld(Stream::word, kStressLevel) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_v(kLevel);
                const std::int32_t held = Direction == LevelDirection::Raise ? b.if_testle() : b.if_testge();
                step = held != 0 ? b.backtrack() : 3;
                break;
            }
            case 3:  // It has: nothing to change, the procedure fails.
                if (b.advance_tok() == 0) return b.fail();
                step = b.backtrack();
                break;
            case kMark:  // It has not: the word takes the level.
                b.call<"mark_word_stress">(kWord, kLevel);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// insert_initial_stress and insert_final_stress: the slot next to the
// pointer, rightward or leftward.
enum class SlotSide : std::uint8_t { Right, Left };

template <SlotSide Side>
std::int32_t insert_edge_stress_steps(RuleBody& b) {
    constexpr Local kEdge = kEdgeStressFrame[0];
    constexpr Local kStress = kEdgeStressFrame[1];
    constexpr Local kSlotEnd = kEdgeStressFrame[2];
    constexpr Label kSlotEndSaved = 2;
    constexpr Label kInsert = 3;
    b.bind(kEdge, 1);
    b.bind(kStress, 2);
    b.pointer_local(kSlotEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Across the first syllable slot beside the word edge.
                b.starttest(kInsert);
                b.lpta_loadp(kEdge);
                if ((Side == SlotSide::Right ? b.setscan_r(Stream::syllable) : b.setscan_l(Stream::syllable)) != 0 ||
                    b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kSlotEndSaved;
                break;
            case kSlotEndSaved:  // Where the slot ends; the next slot end is the alternative.
                b.savescptr(kSlotEndSaved, kSlotEnd);
                step = kInsert;
                break;
            case kInsert:  // One syllable of the stress over the slot.
                if (Side == SlotSide::Right) {
                    b.lpta_rpta_loadp(kEdge, kSlotEnd);
                } else {
                    b.lpta_rpta_loadp(kSlotEnd, kEdge);
                }
                if (b.insert_2ptv(Stream::syllable, kStress, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t mark_word_stress_steps(RuleBody& b) {
    constexpr Local kWord = kMarkWordStressFrame[0];
    constexpr Local kLevel = kMarkWordStressFrame[1];
    constexpr Local kAfterWord = kMarkWordStressFrame[2];
    constexpr Label kNotStr = 3;
    constexpr Label kNotAnnotated = 4;
    constexpr Label kMarkWord = 5;
    constexpr Label kKept = 6;
    b.bind(kWord, 1);
    b.bind(kLevel, 2);
    b.pointer_local(kAfterWord);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The word at the pointer; a word that cannot be read keeps its level.
                b.starttest(kKept);
                b.lpta_loadp(kWord);
                step = b.setscan_r(Stream::word) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // A word whose stress the text fixed keeps it: annotated str ...
                b.bspush_ca_scan_boa(kNotAnnotated);
                b.bspush_ca_scan(kNotStr);
                step = b.testFldeq(Stream::word, kAnnot, kAnnotStr) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kNotStr:  // ... or str_acc.
                step = b.testFldeq(Stream::word, kAnnot, kAnnotStrAcc) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kNotAnnotated:  // Neither: past the word.
                b.bspop_boa();
                step = b.advance_tok() != 0 ? b.backtrack() : kMarkWord;
                break;
            case kMarkWord:  // The word takes the level.
                b.savescptr(kMarkWord, kAfterWord);
                b.lpta_rpta_loadp(kWord, kAfterWord);
                if (b.mark_v(Stream::word, kStressLevel, kLevel, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            case kKept:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t promote_word_steps(RuleBody& b) { return change_word_level_steps<LevelDirection::Raise>(b); }
std::int32_t demote_word_steps(RuleBody& b) { return change_word_level_steps<LevelDirection::Lower>(b); }

std::int32_t mark_word_str_annot_steps(RuleBody& b) {
    constexpr Local kFirst = kMarkWordStrAnnotFrame[0];
    constexpr Local kLast = kMarkWordStrAnnotFrame[1];
    constexpr Label kStressOnly = 3;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The first word of the range.
                b.starttest(kStressOnly);
                b.lpta_loadp(kFirst);
                step = b.setscan_r(Stream::word) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // An accented first word: the whole range is stressed and accented.
                if (b.testFldeq(Stream::word, kAnnot, kAnnotAcc) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(kFirst, kLast);
                if (b.mark_s(Stream::word, kAnnot, kAnnotStrAcc, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            case kStressOnly:  // Otherwise the whole range is stressed.
                b.lpta_rpta_loadp(kFirst, kLast);
                return b.mark_s(Stream::word, kAnnot, kAnnotStr, 0) == 0 ? b.succeed() : b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t test_stress_annot_steps(RuleBody& b) {
    constexpr Local kWord = kTestStressAnnotFrame[0];
    constexpr Local kEnd = kTestStressAnnotFrame[1];
    constexpr Label kAtEnd = 3;
    constexpr Label kNotThere = 4;
    constexpr Label kFound = 5;
    b.bind(kWord, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the word at the pointer ...
                b.starttest(kNotThere);
                b.lpta_loadp(kWord);
                step = b.setscan_r(Stream::word) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // ... over the unannotated words, each place before one an alternative.
                b.bspush_ca_scan(kAtEnd);
                if (b.testFldeq(Stream::word, kAnnot, kAnnotNone) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 2;
                break;
            case kAtEnd:  // Does the end pointer stand at one of those places?
                b.lpta_loadp(kEnd);
                step = b.test_ptr() == 0 ? kFound : b.backtrack();
                break;
            case kFound:
                return b.succeed();
            default:  // kNotThere, or nothing left to try.
                return b.fail_at(step, kNotThere);
        }
    }
}

std::int32_t insert_stress_steps(RuleBody& b) {
    constexpr Local kLeft = kInsertStressFrame[0];
    constexpr Local kRight = kInsertStressFrame[1];
    constexpr Local kStress = kInsertStressFrame[2];
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.bind(kStress, 3);
    b.no_fence();
    // One syllable of the stress, widened to the syllable edges around the range.
    b.lpta_loadp(kLeft);
    b.lpta_ctxtl(Stream::syllable);
    b.rpta_loadp(kRight);
    b.rpta_ctxtr(Stream::syllable);
    return b.insert_2ptv(Stream::syllable, kStress, 0) == 0 ? b.succeed() : b.fail();
}

std::int32_t insert_initial_stress_steps(RuleBody& b) { return insert_edge_stress_steps<SlotSide::Right>(b); }
std::int32_t insert_final_stress_steps(RuleBody& b) { return insert_edge_stress_steps<SlotSide::Left>(b); }

std::int32_t insert_penult_stress_steps(RuleBody& b) {
    constexpr Local kWordEnd = kInsertPenultStressFrame[0];
    constexpr Local kStress = kInsertPenultStressFrame[1];
    constexpr Local kSyllStart = kInsertPenultStressFrame[2];
    constexpr Local kSyllEnd = kInsertPenultStressFrame[3];
    constexpr Label kFinalSaved = 2;
    constexpr Label kPenultSaved = 3;
    constexpr Label kInsert = 4;
    b.bind(kWordEnd, 1);
    b.bind(kStress, 2);
    b.pointer_local(kSyllStart);
    b.pointer_local(kSyllEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Leftward from the word's end, never across the word's start.
                b.fence(1, constant::driver::word_boundary_fence);
                b.starttest(kInsert);
                b.lpta_loadp(kWordEnd);
                step = b.setscan_l(Stream::syllable) != 0 || b.advanc() != 0 ? b.backtrack() : kFinalSaved;
                break;
            case kFinalSaved:  // The end of the last syllable slot ...
                b.savescptr(kFinalSaved, kSyllEnd);
                step = b.advanc() != 0 ? b.backtrack() : kPenultSaved;
                break;
            case kPenultSaved:  // ... and of the one before it.
                b.savescptr(kPenultSaved, kSyllStart);
                step = kInsert;
                break;
            case kInsert:  // One syllable of the stress over the penultimate slot.
                b.lpta_rpta_loadp(kSyllStart, kSyllEnd);
                if (b.insert_2ptv(Stream::syllable, kStress, 0) == 0) return b.succeed();
                step = b.backtrack();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_root_final_stress_steps(RuleBody& b) {
    constexpr Local kEnd = kInsertRootFinalStressFrame[0];
    constexpr Local kStress = kInsertRootFinalStressFrame[1];
    constexpr Local kVowelStart = kInsertRootFinalStressFrame[2];
    constexpr Local kVowelEnd = kInsertRootFinalStressFrame[3];
    constexpr Label kPassPhone = 3;
    constexpr Label kInsert = 5;
    constexpr Label kVowelEndSaved = 6;
    constexpr Label kVowelStartSaved = 7;
    constexpr Label kNoVowel = 8;
    b.bind(kEnd, 1);
    b.bind(kStress, 2);
    b.pointer_local(kVowelStart);
    b.pointer_local(kVowelEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The phones leftward from the end.
                b.starttest(kNoVowel);
                b.lpta_loadp(kEnd);
                step = b.setscan_l(Stream::phone) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // Each phone in turn, until a vowel.
                b.bspush_ca_scan(kPassPhone);
                step = kVowelEndSaved;
                break;
            case kVowelEndSaved:
                b.savescptr(kVowelEndSaved, kVowelEnd);
                step = b.testFldeq(Stream::phone, kPhoneClass, kVowel) != 0 ? b.backtrack() : 4;
                break;
            case kPassPhone:  // Not a vowel: the next phone to the left.
                step = b.advance_tok() != 0 ? b.backtrack() : 2;
                break;
            case 4:  // The vowel: where it starts.
                step = b.advance_tok() != 0 ? b.backtrack() : kVowelStartSaved;
                break;
            case kVowelStartSaved:
                b.savescptr(kVowelStartSaved, kVowelStart);
                step = kInsert;
                break;
            case kInsert:  // The syllable that holds the vowel takes the stress.
                b.call<"insert_stress">(kVowelStart, kVowelEnd, kStress);
                return b.succeed();
            case kNoVowel:  // No vowel: no syllable to stress. (Widening
                            // unset edges to syllables would abort the
                            // sentence's rules.)
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_zero_sylls_steps(RuleBody& b) {
    constexpr Local kStart = kInsertZeroSyllsFrame[0];
    constexpr Local kEnd = kInsertZeroSyllsFrame[1];
    constexpr Local kIndex = kInsertZeroSyllsFrame[2];
    constexpr Local kLast = kInsertZeroSyllsFrame[3];
    constexpr Local kNextEdge = kInsertZeroSyllsFrame[4];
    constexpr Label kBody = 2;
    constexpr Label kNextSlot = 3;
    constexpr Label kFill = 4;
    constexpr Label kDone = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kIndex);
    b.pointer_local(kLast);
    b.pointer_local(kNextEdge);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Over the range; an empty range has no slot.
                b.startloop(kDone);
                b.copyvar(kIndex, kStart);
                b.copyvar(kLast, kEnd);
                step = b.forall_to_test(kIndex, kLast) != 0 ? b.backtrack() : kBody;
                break;
            case kBody:  // Across the slot right of the index ...
                b.bspush_ca(kNextSlot);
                b.lpta_loadp(kIndex);
                step = b.setscan_r(Stream::syllable) != 0 || b.advanc() != 0 ? b.backtrack() : kFill;
                break;
            case kFill:  // ... which an unstressed syllable fills.
                b.savescptr(kFill, kNextEdge);
                b.lpta_rpta_loadp(kIndex, kNextEdge);
                step = b.insert_2pt_i(Stream::syllable, 2, constant::stress_marking::unstressed_syllable, 0) != 0 ? b.backtrack() : kNextSlot;
                break;
            case kNextSlot:  // On to the next syllable edge, up to the end.
                if (b.forto_adv_r(kDone, kBody, kBody, Stream::syllable, kIndex, kLast) == 2) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t mark_syll_stress_steps(RuleBody& b) {
    constexpr Local kLeft = kMarkSyllStressFrame[0];
    constexpr Local kRight = kMarkSyllStressFrame[1];
    constexpr Local kStress = kMarkSyllStressFrame[2];
    b.bind(kLeft, 1);
    b.bind(kRight, 2);
    b.bind(kStress, 3);
    b.no_fence();
    // The syllables of the range, and their phones, take the stress.
    b.lpta_rpta_loadp(kLeft, kRight);
    if (b.mark_v(Stream::syllable, kSyllableName, kStress, 0) != 0) return b.fail();
    b.lpta_rpta_loadp(kLeft, kRight);
    if (b.mark_v(Stream::phone, kPhoneStress, kStress, 0) != 0) return b.fail();
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_word_stress", kMarkWordStressFrame), &mark_word_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("promote_word", kWordLevelFrame), &promote_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("demote_word", kWordLevelFrame), &demote_word_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_word_str_annot", kMarkWordStrAnnotFrame), &mark_word_str_annot_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("test_stress_annot", kTestStressAnnotFrame), &test_stress_annot_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_stress", kInsertStressFrame), &insert_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_initial_stress", kEdgeStressFrame), &insert_initial_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_final_stress", kEdgeStressFrame), &insert_final_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_penult_stress", kInsertPenultStressFrame), &insert_penult_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_root_final_stress", kInsertRootFinalStressFrame), &insert_root_final_stress_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_zero_sylls", kInsertZeroSyllsFrame), &insert_zero_sylls_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_syll_stress", kMarkSyllStressFrame), &mark_syll_stress_steps>)

}  // namespace lorvana
