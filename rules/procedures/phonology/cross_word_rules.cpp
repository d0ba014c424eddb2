// The phone rules that look past a word's end (rule module f61_43): a
// word-final s voiced by the first phone of the next word, and, over each
// word's phones from right to left, the affricates broken into their two
// phones, the coda l said as w and the nasal closure M after a nasal vowel
// that a consonant other than a nasal or a glide follows. None of them
// fences its scans: the next word's first phone is part of the context.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using place_tests::same_place;

constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kGhostC = value_of(Stream::phone, "diaph_ghost", "+C");
constexpr std::uint8_t kGhostJ = value_of(Stream::phone, "diaph_ghost", "+J");
constexpr std::uint8_t kGhostL = value_of(Stream::phone, "diaph_ghost", "+L");
constexpr std::uint8_t kPhoneW = value_of(Stream::phone, "name", "w");
constexpr std::uint8_t kPhoneM = value_of(Stream::phone, "name", "M");

// ---- por_phrase_level_rules -------------------------------------------------

// The stretch's first and last places; the word walk's position, the
// current word's end and where the walk stops.
constexpr auto kPhraseFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t por_phrase_level_rules_steps(RuleBody& b) {
    constexpr Local kFirst = kPhraseFrame[0];    // parameter 1
    constexpr Local kLast = kPhraseFrame[1];     // parameter 2
    constexpr Local kAt = kPhraseFrame[2];       // the word walk's position
    constexpr Local kWordEnd = kPhraseFrame[3];  // the current word's end
    constexpr Local kStop = kPhraseFrame[4];     // where the walk stops
    constexpr Label kLoopStart = 1;
    constexpr Label kWordHead = 2;
    constexpr Label kWordRules = 3;
    constexpr Label kNextWord = 4;
    constexpr Label kDone = 5;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.pointer_local(kAt);
    b.pointer_local(kWordEnd);
    b.pointer_local(kStop);
    b.no_fence();
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the words from the first place to
                              // the last; two places on one word boundary
                              // leave nothing to walk.
                b.startloop(kDone);
                b.lpta_loadpn(kFirst);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kAt);
                b.lpta_loadpn(kLast);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kStop);
                step = b.forall_to_test(kAt, kStop) != 0 ? b.backtrack() : kWordHead;
                break;
            case kWordHead:  // The word's end.
                b.bspush_ca(kNextWord);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kWordRules, kWordEnd);
                step = kWordRules;
                break;
            case kWordRules:  // Its last phone voiced by the next word, then
                              // its phones broken; neither answer matters.
                b.call<"voicing_assimilation">(kWordEnd);
                b.call<"break_into_phones">(kAt, kWordEnd);
                step = kNextWord;
                break;
            case kNextWord:  // The next word, while one lies before the last place.
                step = b.forto_adv_upto_r(kDone, kLoopStart, kWordHead, Stream::word, kAt, kStop) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- voicing_assimilation ---------------------------------------------------

// The word's end; the left and right edges of its last phone.
constexpr auto kVoicingFrame = frame(kPointer, kPointer, kPointer);

std::int32_t voicing_assimilation_steps(RuleBody& b) {
    constexpr Local kWordEnd = kVoicingFrame[0];  // parameter 1
    constexpr Local kLeft = kVoicingFrame[1];     // the last phone's left edge
    constexpr Local kRight = kVoicingFrame[2];    // its right edge
    constexpr Label kLastPhone = 1;
    constexpr Label kNextPhone = 2;
    b.bind(kWordEnd, 1);
    b.pointer_local(kLeft);
    b.pointer_local(kRight);
    b.no_fence();
    for (Label step = kLastPhone;;) {
        switch (step) {
            case kLastPhone:  // The word's last phone, the phone boundary at or
                              // before its end: is it the s that voices?
                b.lpta_loadp(kWordEnd);
                b.lpta_ctxtl(Stream::phone);
                b.lpta_storep(kRight);
                if (b.setscan_l(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, L::assimilating_phone) != 0) {
                    return b.succeed();
                }
                b.savescptr(kNextPhone, kLeft);
                step = kNextPhone;
                break;
            case kNextPhone:  // A voiced phone begins the next word (mais
                              // bonito, os amigos): the s becomes z. Nothing
                              // after it, or a voiceless phone (mais tarde),
                              // and it stays.
                b.lpta_loadp(kRight);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kVoicing, kVoiced) != 0) {
                    return b.succeed();
                }
                b.lpta_rpta_loadp(kLeft, kRight);
                b.insert_2pt_s(Stream::phone, 1, L::assimilated_phone, 0);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- break_into_phones ------------------------------------------------------

// The word's edges; the walk's position (right after the current phone),
// the current phone's left edge and where the walk stops; the phone being
// built and a copy of the nasal vowel.
constexpr auto kBreakFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, token_of(Stream::phone),
                                   token_of(Stream::phone));

// The place right after the phone that ends at or before `from`: the
// leftmost sync of the run of phone boundaries that follows that phone.
void phone_end_at_or_before(RuleBody& b, Var from, Var into) {
    b.lpta_loadp(from);
    b.lpta_ctxtl(Stream::phone);
    b.lpta_movel(Stream::phone);
    b.lpta_storep(into);
}

std::int32_t break_into_phones_steps(RuleBody& b) {
    constexpr Local kWordStart = kBreakFrame[0];  // parameter 1
    constexpr Local kWordEnd = kBreakFrame[1];    // parameter 2
    constexpr Local kAt = kBreakFrame[2];         // right after the current phone
    constexpr Local kLeft = kBreakFrame[3];       // the current phone's left edge
    constexpr Local kStop = kBreakFrame[4];       // where the walk stops
    constexpr Local kBuilt = kBreakFrame[5];      // the phone put in
    constexpr Local kVowelCopy = kBreakFrame[6];  // the nasal vowel's fields
    constexpr Label kBegin = 1;
    constexpr Label kLoopHead = 2;
    constexpr Label kAffricateC = 3;
    constexpr Label kAffricateJ = 4;
    constexpr Label kCodaL = 5;
    constexpr Label kNasalClosure = 6;
    constexpr Label kNextPhone = 7;
    constexpr Label kDone = 8;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.pointer_local(kAt);
    b.pointer_local(kLeft);
    b.pointer_local(kStop);
    b.token_local(kBuilt);
    b.token_local(kVowelCopy);
    b.no_fence();
    for (Label step = kBegin;;) {
        switch (step) {
            case kBegin:  // From the word's last phone back to its first.
                // judgement: break_into_phones the walk's stop is taken from
                // the first phone boundary at or after the word's start, and
                // each new position is moved left over the syncs before it
                // as the first one is: a word whose first letter has no phone
                // (hoje) then still stops at its own first phone instead of
                // walking on into the word before.
                phone_end_at_or_before(b, kWordEnd, kAt);
                b.lpta_loadp(kWordStart);
                b.lpta_ctxtr(Stream::phone);
                b.lpta_movel(Stream::phone);
                b.lpta_storep(kStop);
                step = kLoopHead;
                break;
            case kLoopHead:  // The current phone, the one right before the
                             // walk's position, and its left edge.
                b.startloop(kDone);
                if (same_place(b, kAt, kStop)) {
                    step = kDone;
                    break;
                }
                b.lpta_loadp(kAt);
                // judgement: break_into_phones with no phone left of the
                // position there is none to step over either: the walk ends.
                if (b.setscan_l(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = kDone;
                    break;
                }
                b.savescptr(kAffricateC, kLeft);
                step = kAffricateC;
                break;
            case kAffricateC:  // C is said t S, both marked +C.
                b.starttest(kAffricateJ);
                b.lpta_loadp(kAt);
                if (b.setscan_l(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, L::c_break_phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(kLeft, kAt);
                if (b.insert_2pt_s(Stream::phone, 2, L::c_break_pair, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                // The insertion leaves the edges on its last phone; both
                // phones lie between the old phone's edges.
                b.lpta_rpta_loadp(kLeft, kAt);
                if (b.mark_s(Stream::phone, kGhost, kGhostC, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kNextPhone;
                break;
            case kAffricateJ:  // J is said d Z, both marked +J.
                b.starttest(kCodaL);
                b.lpta_loadp(kAt);
                if (b.setscan_l(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, L::j_break_phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_rpta_loadp(kLeft, kAt);
                if (b.insert_2pt_s(Stream::phone, 2, L::j_break_pair, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                // The insertion leaves the edges on its last phone; both
                // phones lie between the old phone's edges.
                b.lpta_rpta_loadp(kLeft, kAt);
                if (b.mark_s(Stream::phone, kGhost, kGhostJ, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kNextPhone;
                break;
            case kCodaL:  // The coda l is said w (Brasil, alto), marked +L.
                b.starttest(kNasalClosure);
                b.lpta_loadp(kAt);
                if (b.setscan_l(Stream::phone) != 0 || b.test_string_s(Stream::phone, 1, L::l_break_phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.settvar_s(kBuilt, kPhoneW);
                b.move_i(field(kBuilt, kGhost), kGhostL);
                b.lpta_rpta_loadp(kLeft, kAt);
                step = b.insert_2ptv(Stream::phone, kBuilt, 0) != 0 ? b.backtrack() : kNextPhone;
                break;
            case kNasalClosure:  // A nasal vowel followed by a phone that is no
                                 // vowel, glide or nasal consonant, here or in
                                 // the next word (tempo, quando; not mãe, cama,
                                 // nor at the very end), gets M after it, at
                                 // the vowel's place and backness.
                b.starttest(kNextPhone);
                b.lpta_loadp(kAt);
                if (b.setscan_l(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneClass, kVowel) != 0 ||
                    b.testFldeq(Stream::phone, kNasality, kNasalized) != 0 || b.savetok(kVowelCopy) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kAt);
                b.setscan_r(Stream::phone);
                if (b.testFldeq(Stream::phone, kPhoneClass, kVowel) == 0 ||
                    b.testFldeq(Stream::phone, kManner, kGlide) == 0 ||
                    b.testFldeq(Stream::phone, kManner, kNasal) == 0) {
                    step = b.backtrack();
                    break;
                }
                b.settvar_s(kBuilt, kPhoneM);
                b.copyvar(field(kBuilt, kPlace), field(kVowelCopy, kPlace));
                b.copyvar(field(kBuilt, kBackness), field(kVowelCopy, kBackness));
                b.rpta_loadp(kAt);
                b.insert_lv(Stream::phone, kBuilt, 0);
                step = kNextPhone;
                break;
            case kNextPhone:  // The word's first phone ends the walk; else on
                              // from the current phone's left edge, so that
                              // the phones just put in are not looked at again.
                if (same_place(b, kLeft, kWordStart)) {
                    step = kDone;
                    break;
                }
                phone_end_at_or_before(b, kLeft, kAt);
                step = kLoopHead;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_phrase_level_rules", kPhraseFrame), &por_phrase_level_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("voicing_assimilation", kVoicingFrame), &voicing_assimilation_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("break_into_phones", kBreakFrame), &break_into_phones_steps>)

}  // namespace lorvana
