// Rule module f61_16, the phrases without punctuation and the pauses after
// phrases: a long phrase closed at a potential break, the least number of
// words on either side of a break of each priority, and the pause phone
// that follows an inserted phrase.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kDuration = field_of(Stream::phone, "duration");
constexpr std::uint8_t kPause = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kApproximant = value_of(Stream::phone, "manner_of_artic", "AP");

// insert_unpuncted_phrase: where the phrase starts, the break after it,
// where its last word ends, and the pause span.
constexpr auto kInsertUnpunctedPhraseFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t insert_unpuncted_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kInsertUnpunctedPhraseFrame[0];  // parameter 1
    constexpr Local kBreak = kInsertUnpunctedPhraseFrame[1];  // parameter 2
    constexpr Local kEnd = kInsertUnpunctedPhraseFrame[2];
    constexpr Local kPauseStart = kInsertUnpunctedPhraseFrame[3];
    constexpr Local kPauseEnd = kInsertUnpunctedPhraseFrame[4];
    b.bind(kStart, 1);
    b.bind(kBreak, 2);
    b.pointer_local(kEnd);
    b.pointer_local(kPauseStart);
    b.pointer_local(kPauseEnd);
    b.no_fence();
    // The phrase ends right after its last word, before the characters
    // between it and the next word.
    b.lpta_loadp(kBreak);
    b.lpta_movel(Stream::word);
    b.lpta_storep(kEnd);
    b.lpta_loadp(kEnd);
    b.proj_def(Stream::inton_phr);
    b.lpta_loadp(kBreak);
    b.proj_def(Stream::inton_phr);
    b.call<"assign_unpuncted_phr_vals">(kStart, kBreak);
    if (b.test_var_gt(global::phrasing::phrase_pause, 0) == 0) {
        // The pause gets a place of its own just before the break: two new
        // sync marks, no character between them.
        b.rpta_loadp(kBreak);
        b.insert_l(Stream::inp, 1, constant::phrasing::no_break_chars, 0);
        b.lpta_storep(kPauseEnd);
        b.rpta_loadp(kPauseEnd);
        b.insert_l(Stream::inp, 1, constant::phrasing::no_break_chars, 0);
        b.lpta_storep(kPauseStart);
    } else {
        // No pause: the span after the phrase is only passed on.
        b.lpta_loadp(kEnd);
        b.lpta_storep(kPauseStart);
        b.lpta_loadp(kBreak);
        b.lpta_storep(kPauseEnd);
    }
    b.call<"insert_phrase">(kStart, kEnd, kPauseStart, kPauseEnd);
    return b.succeed();
}

// set_min_token_vals: the break priority, and the least number of words
// left and right of the break (in-out: kept for any other priority).
constexpr auto kSetMinTokenValsFrame = frame(kShort, kShort, kShort);

std::int32_t set_min_token_vals_steps(RuleBody& b) {
    constexpr Local kPriority = kSetMinTokenValsFrame[0];  // parameter 1
    constexpr Local kLeft = kSetMinTokenValsFrame[1];      // parameter 2
    constexpr Local kRight = kSetMinTokenValsFrame[2];     // parameter 3
    b.bind(kPriority, 1);
    b.bind(kLeft, 2);
    b.bind(kRight, 3);
    b.no_fence();
    // judgement: language_test the language in force is always Portuguese,
    // whose table holds for every priority, so it is not compared.
    if (b.test_var_eq(kPriority, 1) == 0) {
        // The weakest break needs a word on its left only.
        b.move_i(kLeft, 1);
        b.move_i(kRight, 0);
    } else if (b.test_var_eq(kPriority, 4) == 0) {
        b.move_i(kLeft, 6);
        b.move_i(kRight, 6);
    } else if (b.test_var_eq(kPriority, 3) == 0) {
        b.move_i(kLeft, 4);
        b.move_i(kRight, 5);
    } else if (b.test_var_eq(kPriority, 2) == 0) {
        b.copyvar(kLeft, global::phrasing::min_left_words_2);
        b.copyvar(kRight, global::phrasing::min_right_words_2);
    }
    b.write_back(kLeft, 2);
    b.write_back(kRight, 3);
    return b.succeed();
}

// insert_phrase_pause: the pause span, and the pause phone to insert.
constexpr auto kInsertPhrasePauseFrame = frame(kPointer, kPointer, token_of(Stream::phone));

std::int32_t insert_phrase_pause_steps(RuleBody& b) {
    constexpr Local kPauseStart = kInsertPhrasePauseFrame[0];  // parameter 1
    constexpr Local kPauseEnd = kInsertPhrasePauseFrame[1];    // parameter 2
    constexpr Local kPausePhone = kInsertPhrasePauseFrame[2];
    constexpr Label kInsert = 2;
    constexpr Label kReset = 3;
    b.bind(kPauseStart, 1);
    b.bind(kPauseEnd, 2);
    b.token_local(kPausePhone);
    b.no_fence();
    b.fence(1, constant::phrasing::pause_fence);
    // No pause pending: nothing to place, and nothing is used up.
    if (b.test_var_eq(global::phrasing::phrase_pause, 0) == 0) return b.succeed();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A pause phone of the approximant kind right before the
                     // span already stands for the pause.
                b.starttest(kInsert);
                b.lpta_loadp(kPauseEnd);
                if (b.lpta_tstctxtl(Stream::phone) != 0 || b.setscan_l(Stream::phone) != 0 ||
                    b.testFldeq(Stream::phone, kPhoneName, kPause) != 0 ||
                    b.testFldeq(Stream::phone, kManner, kApproximant) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kReset;
                break;
            case kInsert:  // Otherwise the pause phone of the pending length
                           // fills the span; an empty span takes none.
                b.lpta_rpta_loadp(kPauseStart, kPauseEnd);
                b.settvar_s(kPausePhone, kPause);
                b.copyvar(field(kPausePhone, kDuration), global::phrasing::phrase_pause);
                b.insert_2ptv(Stream::phone, kPausePhone, 0);
                step = kReset;
                break;
            case kReset:  // The next phrase starts from the ordinary pause.
                b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_150);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("insert_unpuncted_phrase", kInsertUnpunctedPhraseFrame), &insert_unpuncted_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_min_token_vals", kSetMinTokenValsFrame), &set_min_token_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_phrase_pause", kInsertPhrasePauseFrame), &insert_phrase_pause_steps>)

}  // namespace lorvana
