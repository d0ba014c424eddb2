// Path names (rule module f61_18): a file-system path that starts at the
// token ("/usr/local/bin", "C:\dir") is rewritten so that the later rules
// read it well: the drive's colon and every hyphen inside are said by
// their names, each name a token of its own, and a separator at the very
// end is dropped. The rewritten path is then read again piece by piece,
// and not taken for a path, an address or a URL a second time.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/name_units.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::is_null;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::string_before;
using scan_steps::takes;
using scan_steps::unit_has;
using text_input::before_next_unit;
using text_input::takes_path_unit;
using text_input::token_separator_before;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

constexpr Constant kSlash = constant::text_input::slash;
constexpr Constant kBackslash = constant::text_input::backslash;  // the second path separator
constexpr Constant kDriveMark = constant::text_input::colon;      // the second period mark

// is_pathname: the token, the path's start, the drive letter's end, the
// place after the drive, the place after the second separator, the path's
// end, the separator and the unit compared with it, and the place after a
// further separator whose segment is still to come.
constexpr auto kIsPathnameFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                        token_of(Stream::inp), token_of(Stream::inp), kPointer);
// process_pathname: the two ends, the walk's place, the place after a
// hyphen and the walk's bound.
constexpr auto kProcessPathnameFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
// three_letter_extension: the token.
constexpr auto kExtensionFrame = frame(kPointer);

std::int32_t is_pathname_steps(RuleBody& b) {
    constexpr Local kTok = kIsPathnameFrame[0];         // parameter 1
    constexpr Local kStart = kIsPathnameFrame[1];       // where the path starts
    constexpr Local kDriveEnd = kIsPathnameFrame[2];    // after the drive letter; none without a drive
    constexpr Local kAfterDrive = kIsPathnameFrame[3];  // after the drive mark, or where it would be
    constexpr Local kSecondSep = kIsPathnameFrame[4];   // after the first further separator; none without
    constexpr Local kPathEnd = kIsPathnameFrame[5];
    constexpr Local kSepTok = kIsPathnameFrame[6];      // the first separator
    constexpr Local kNextTok = kIsPathnameFrame[7];     // a unit compared with it
    constexpr Local kAfterSep = kIsPathnameFrame[8];    // after a further separator
    constexpr Label kBeginSlash = 2;
    constexpr Label kBeginNone = 3;
    constexpr Label kDrive = 4;
    constexpr Label kNoDrive = 5;
    constexpr Label kSeparator = 6;
    constexpr Label kSegment = 7;
    constexpr Label kGroup = 8;
    constexpr Label kGroupSegment = 9;
    constexpr Label kPathEndFound = 10;
    constexpr Label kRewrite = 11;
    constexpr Label kNoPath = 12;
    b.bind(kTok, 1);
    b.pointer_local(kStart);
    b.pointer_local(kDriveEnd);
    b.pointer_local(kAfterDrive);
    b.pointer_local(kSecondSep);
    b.pointer_local(kPathEnd);
    b.token_local(kSepTok);
    b.token_local(kNextTok);
    b.pointer_local(kAfterSep);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A rewritten path or host name is not read as a path again;
                     // nor is a token right after a letter. Else a test (step 12
                     // when it fails), from the token on: a path may open with
                     // either separator, or with none...
                if (b.read(global::text::reproc_kind) == b.read(global::text::reproc_kind_path)) return b.fail();
                if (!scan_left_from(b, Stream::inp, kTok)) return b.fail();
                if (unit_has(b, Stream::inp, kCharacterType, kLetter)) return b.fail();
                b.copyvar(kStart, kTok);
                b.starttest(kNoPath);
                b.lpta_loadp(kStart);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kBeginSlash);
                step = b.test_string_s(Stream::inp, 1, kBackslash) == 0 ? kDrive : b.backtrack();
                break;
            case kBeginSlash:
                b.bspush_ca_scan(kBeginNone);
                step = b.test_string_s(Stream::inp, 1, kSlash) == 0 ? kDrive : b.backtrack();
                break;
            case kBeginNone:
                step = kDrive;
                break;
            case kDrive:  // ...then a drive, a letter and its mark, when there is one...
                b.bspush_ca_scan(kNoDrive);
                if (!takes(b, Stream::inp, kCharacterType, kLetter)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kDrive, kDriveEnd);
                if (b.test_string_s(Stream::inp, 1, kDriveMark) != 0) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kDrive, kAfterDrive);
                step = kSeparator;
                break;
            case kNoDrive:
                b.copyvar(kDriveEnd, global::text::null_ptr);
                keep_scan_place(b, kNoDrive, kAfterDrive);
                step = kSeparator;
                break;
            case kSeparator:  // ...a separator of either kind, the one passed kept...
                if ((b.test_string_s(Stream::inp, 1, kBackslash) != 0 && b.test_string_s(Stream::inp, 1, kSlash) != 0) ||
                    b.savetok(kSepTok) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = takes_path_unit(b) ? kSegment : b.backtrack();
                break;
            case kSegment:  // ...and a segment of path units, all of them.
                step = takes_path_unit(b) ? kSegment : kGroup;
                break;
            case kGroup:  // Any number of further segments after a separator of the
                          // same kind; where one is missing, the path ends before
                          // its separator.
                b.bspush_ca_scan(kPathEndFound);
                if (!passes(b) || b.savetok(kNextTok) != 0 || b.testeq_tvars(kNextTok, kSepTok) != 0) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kGroup, kAfterSep);
                step = takes_path_unit(b) ? kGroupSegment : b.backtrack();
                break;
            case kGroupSegment:
                if (is_null(b, kSecondSep)) b.copyvar(kSecondSep, kAfterSep);
                step = takes_path_unit(b) ? kGroupSegment : kGroup;
                break;
            case kPathEndFound:
                keep_scan_place(b, kPathEndFound, kPathEnd);
                b.bsclear();
                step = kRewrite;
                break;
            case kRewrite:  // The drive's mark is named. Without a drive a path needs
                            // two separators of one kind.
                if (!is_null(b, kDriveEnd)) {
                    b.call<"char_name">(kDriveEnd, kAfterDrive);
                } else if (is_null(b, kSecondSep)) {
                    return b.fail();
                }
                b.assign(global::text::reproc_kind, b.read(global::text::reproc_kind_path));
                b.call<"process_pathname">(kTok, kPathEnd);
                return b.succeed();
            default:  // Step 12: no path starts at the token.
                return b.fail_at(step, kNoPath);
        }
    }
}

std::int32_t process_pathname_steps(RuleBody& b) {
    constexpr Local kStart = kProcessPathnameFrame[0];  // parameter 1
    constexpr Local kEnd = kProcessPathnameFrame[1];    // parameter 2
    constexpr Local kP = kProcessPathnameFrame[2];      // before the unit looked at
    constexpr Local kPNext = kProcessPathnameFrame[3];  // after a hyphen
    constexpr Local kBound = kProcessPathnameFrame[4];  // the end, before the next unit
    constexpr Label kLoopTest = 2;
    constexpr Label kNext = 3;
    constexpr Label kAfterLoop = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kP);
    b.pointer_local(kPNext);
    b.pointer_local(kBound);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A walk over the path's units, both ends taken to the last
                     // sync before their next unit.
                b.startloop(kAfterLoop);
                b.copyvar(kP, kStart);
                b.lpta_loadpn(kEnd);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kBound);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the end. A hyphen is named, and its name
                             // becomes a token of its own.
                before_next_unit(b, Stream::inp, kP, kP);
                if (b.forall_to_test(kP, kBound) != 0) {
                    step = b.backtrack();
                    break;
                }
                if (string_after(b, Stream::inp, kP, constant::word_classes::hyphen)) {
                    keep_scan_place(b, kLoopTest, kPNext);
                    b.call<"char_name">(kP, kPNext);
                    token_separator_before(b, kPNext);
                }
                step = kNext;
                break;
            case kNext:  // On over one unit, up to the end.
                step = b.forto_adv_r(kAfterLoop, 1, kLoopTest, Stream::inp, kP, kBound) == 2 ? b.backtrack()
                                                                                             : kAfterLoop;
                break;
            case kAfterLoop:  // A separator at the very end goes; the path is read
                              // again up to its end.
                if (string_before(b, Stream::inp, kEnd, kSlash) || string_before(b, Stream::inp, kEnd, kBackslash)) {
                    keep_scan_place(b, kAfterLoop, kP);
                    b.call<"delete_inp_from_left">(kP, kEnd);
                }
                b.copyvar(global::text::end_reproc_string, kEnd);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t three_letter_extension_steps(RuleBody& b) {
    constexpr Local kTok = kExtensionFrame[0];  // parameter 1
    b.bind(kTok, 1);
    b.no_fence();
    // No token is taken here: a file's extension is read with its name, as
    // the period and the letters after it come; whatever the text, the
    // answer would be the same, so nothing is tested for it.
    return b.fail();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("is_pathname", kIsPathnameFrame), &is_pathname_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("process_pathname", kProcessPathnameFrame), &process_pathname_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("three_letter_extension", kExtensionFrame), &three_letter_extension_steps>)

}  // namespace lorvana
