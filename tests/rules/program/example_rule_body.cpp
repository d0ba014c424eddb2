#include "example_rule_body.h"

#include "rules/program/body_table.h"
#include "rules/program/rule_body.h"

namespace lorvana::test {
namespace {

// letters_before_hyphen: one pointer parameter, one 16-bit in-out
// parameter, one pointer local.
constexpr auto kExampleFrame = frame(kPointer, kShort, kPointer);
constexpr BodyShape kExampleShape = body_shape("destress_compounds", kExampleFrame);
constexpr Local kStart = kExampleFrame[0];     // parameter 1: where the word starts
constexpr Local kLetters = kExampleFrame[1];   // parameter 2: the letters counted
constexpr Local kHyphenAt = kExampleFrame[2];  // where the hyphen begins
constexpr Constant kHyphen{kHyphenConstant};   // inp "-"

// tally: one 16-bit in-out parameter.
constexpr auto kTallyFrame = frame(kShort);
constexpr BodyShape kTallyShape = body_shape("is_emphatic_word", kTallyFrame);
constexpr Local kCount = kTallyFrame[0];

}  // namespace

// Counts the characters of the inp stream from `start` up to the first
// hyphen, puts a char_count unit holding the count over them, and answers
// the count in `letters`. Fails when no hyphen follows: the structure,
// `letters` and the hyphen flag stay as they were.
std::int32_t letters_before_hyphen_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kLetters, 2);
    b.pointer_local(kHyphenAt);
    b.no_fence();

    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A test that resumes at step 5 when no hyphen follows;
                     // the word counts as hyphenated while it runs, and the
                     // count starts at 0. Scan the characters rightward from
                     // the start of the word.
                b.starttest(5);
                b.assign(kHyphenSeen, 1);
                b.assign(kLetters, 0);
                b.lpta_loadp(kStart);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // Is the next character the hyphen? If not, resume at
                     // step 3 with the scan where it stands now. Remember
                     // where the candidate begins.
                b.bspush_ca_scan(3);
                b.savescptr(3, kHyphenAt);
                step = b.test_string_s(Stream::inp, 1, kHyphen) != 0 ? b.backtrack() : 4;
                break;
            case 3:  // Not a hyphen: step over the character and count it;
                     // at the end of the stream the test fails (step 5).
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"is_emphatic_word">(kLetters);
                step = 2;
                break;
            case 4:  // The hyphen: a char_count unit holding the count
                     // spans the letters before it; answer the count.
                b.lpta_loadp(kStart);
                b.rpta_loadp(kHyphenAt);
                b.insert_2ptv(Stream::char_count, kLetters, 0);
                b.write_back(kLetters, 2);
                return b.succeed();
            default:  // Step 5, or no alternative left: no hyphen follows.
                return b.fail_at(step, 5);
        }
    }
}

// Adds one to its parameter.
std::int32_t tally_steps(RuleBody& b) {
    b.bind(kCount, 1);
    b.no_fence();
    b.assign(kCount, b.read(kCount) + 1);
    b.write_back(kCount, 1);
    return b.succeed();
}

const BodyFunction letters_before_hyphen = &rule_body<kExampleShape, &letters_before_hyphen_steps>;
const BodyFunction tally = &rule_body<kTallyShape, &tally_steps>;

bool install_example_bodies() {
    return set_test_body(kExampleProcedure, letters_before_hyphen) && set_test_body(kTallyProcedure, tally);
}

void remove_example_bodies() {
    set_test_body(kExampleProcedure, nullptr);
    set_test_body(kTallyProcedure, nullptr);
}

}  // namespace lorvana::test
