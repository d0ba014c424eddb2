// Two kinds of short phrase after a comma (rule module f61_38): a tag that
// asks for agreement ("Você vem, né?", "Você vem, não é?"), after which
// the phrase before it falls to a low end and the pause shrinks; and a
// said phrase, a pronoun and a verb of saying that close a quotation
// ("Vou sair, ele disse."), before which the quoted phrase stays high.
#include <cstdint>

#include "rules/procedures/phrasing/post_comma_phrases.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/shared/set_lookup.h"
#include "rules/procedures/shared/word_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using phrasing::set_off_from_phrase_before;
using phrasing::words_up_to;
using place_tests::different_places;
using place_tests::same_value;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
using set_lookup::span_in_set;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kNounVerb = value_of(Stream::word, "category", "noun_verb");
constexpr std::uint8_t kPronoun = value_of(Stream::word, "cat2", "pro");
constexpr std::uint8_t kInflected = value_of(Stream::word, "cat2", "inflect");
constexpr std::uint8_t kSubject = value_of(Stream::word, "subcat", "subj");
constexpr std::uint8_t kObject = value_of(Stream::word, "subcat", "obj");
constexpr std::uint8_t kProperName = value_of(Stream::word, "subcat", "prop_name");

constexpr std::uint8_t kType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kCommaPhrase = value_of(Stream::inton_phr, "type", ",");
constexpr std::uint8_t kNucHigh = value_of(Stream::inton_phr, "nuc_tone", "H");

constexpr std::int16_t kOneWordTags = 45;  // set dictionary
constexpr std::int16_t kTwoWordTags = 46;  // set dictionary

// tag_phrase: the phrase's bounds, and the bounds of the phrase before it.
constexpr auto kTagFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t tag_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kTagFrame[0];  // parameter 1
    constexpr Local kEnd = kTagFrame[1];    // parameter 2
    constexpr Local kPrevEnd = kTagFrame[2];
    constexpr Local kPrevStart = kTagFrame[3];
    constexpr Label kOneWord = 1;
    constexpr Label kTwoWords = 2;
    constexpr Label kTag = 3;
    constexpr Label kDone = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kPrevEnd);
    b.pointer_local(kPrevStart);
    b.fence(0, kc::comma_rules_no_fence);
    for (Label step = kOneWord;;) {
        switch (step) {
            case kOneWord:  // One word: a tag of one word, or none.
                if (!words_up_to(b, kStart, kEnd, 1)) {
                    step = kTwoWords;
                    break;
                }
                if (!span_in_set(b, kStart, kEnd, kOneWordTags)) return b.fail();
                step = kTag;
                break;
            case kTwoWords:  // Two words: a tag of two words, or none; longer
                             // phrases are no tags.
                if (!words_up_to(b, kStart, kEnd, 2) || !span_in_set(b, kStart, kEnd, kTwoWordTags)) return b.fail();
                step = kTag;
                break;
            case kTag:  // A tag phrase, after a short pause; the phrase before
                        // it falls to a low end.
                step = set_off_from_phrase_before(b, global::phrasing::tag_ctx, kStart, kPrevEnd, kPrevStart, kTag,
                                                  kDone);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// por_said_phrase: the phrase's bounds and the punctuation code; the
// verb's bounds, and the bounds of the phrase before.
constexpr auto kSaidFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, kPointer);

std::int32_t por_said_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kSaidFrame[0];  // parameter 1
    constexpr Local kEnd = kSaidFrame[1];    // parameter 2
    constexpr Local kCode = kSaidFrame[2];   // parameter 3
    constexpr Local kVerbStart = kSaidFrame[3];
    constexpr Local kVerbEnd = kSaidFrame[4];
    constexpr Local kPrevEnd = kSaidFrame[5];
    constexpr Local kPrevStart = kSaidFrame[6];
    constexpr Label kEnding = 1;
    constexpr Label kWords = 2;
    constexpr Label kSaying = 3;
    constexpr Label kRaise = 4;
    constexpr Label kDone = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kCode, 3);
    b.pointer_local(kVerbStart);
    b.pointer_local(kVerbEnd);
    b.pointer_local(kPrevEnd);
    b.pointer_local(kPrevStart);
    b.fence(0, kc::comma_rules_no_fence);
    b.fence(1, kc::phrase_unit);
    for (Label step = kEnding;;) {
        switch (step) {
            case kEnding:  // After a comma, the said phrase ends the major phrase.
                if (same_value(b, kCode, global::phrasing::comma_punct) &&
                    different_places(b, kEnd, global::phrasing::major_phrase_end_ptr)) {
                    return b.fail();
                }
                step = kWords;
                break;
            case kWords:  // A pronoun or a name, then a verb, and nothing else.
                if (!scan_right_from(b, Stream::word, kStart) || !word_tests::has(b, kCat2, kPronoun) ||
                    !(word_tests::has(b, kSubcat, kSubject) || word_tests::has(b, kSubcat, kObject) ||
                      word_tests::has(b, kSubcat, kProperName)) ||
                    !passes(b) || b.advanc() != 0) {
                    return b.fail();
                }
                keep_scan_place(b, kWords, kVerbStart);
                if (!(word_tests::has(b, kCat2, kInflected) || word_tests::has(b, kCategory, kNounVerb)) || !passes(b)) {
                    return b.fail();
                }
                keep_scan_place(b, kWords, kVerbEnd);
                if (!scan_is_at(b, kEnd)) return b.fail();
                step = kSaying;
                break;
            case kSaying:  // A verb of saying; one of exclaiming only after an
                           // exclamation mark.
                if (b.call<"is_quotative_verb">(kVerbStart, kVerbEnd) == 0) {
                    step = kRaise;
                    break;
                }
                if (same_value(b, kCode, global::phrasing::exclam_punct) &&
                    b.call<"is_exclam_verb">(kVerbStart, kVerbEnd) == 0) {
                    step = kRaise;
                    break;
                }
                return b.fail();
            case kRaise:  // The quoted comma phrase before it ends high; a phrase
                          // of another kind is left as it is.
                          // judgement: testFldeq only the phrase just before, and only a comma phrase
                b.fence(0, kc::comma_rules_no_fence);
                b.starttest(kDone);
                if (!scan_left_from(b, Stream::inton_phr, kStart)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kRaise, kPrevEnd);
                if (b.advanc() != 0 || !unit_has(b, Stream::inton_phr, kType, kCommaPhrase) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kRaise, kPrevStart);
                b.lpta_rpta_loadp(kPrevStart, kPrevEnd);
                b.mark_s(Stream::inton_phr, kNucTone, kNucHigh, 0);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("tag_phrase", kTagFrame), &tag_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_said_phrase", kSaidFrame), &por_said_phrase_steps>)

}  // namespace lorvana
