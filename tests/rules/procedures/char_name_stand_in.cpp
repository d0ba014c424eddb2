// Test support: a stand-in for char_name for the case files that need a
// name's units in the structure and not just the call: the length of the
// expanded input, a speller that must not name a name again, and the mode
// a name was chosen under. A character's name is the character itself
// followed by one copy of it per step of spell_mode: unchanged under mode
// 0, "bb" for "b" under mode 1, "bbb" under mode 2. The copies go in right
// of the character, between the two places the speller passes, which
// still bound the name afterwards. Case files ask for it with
// `bodies copied_names`.
#include <cstdint>

#include "../program/rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/program/rule_body.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kCharName = procedure_numbered("char_name");

// The places before and after the character, and the character itself.
constexpr auto kCopiedNameFrame = frame(kPointer, kPointer, token_of(Stream::inp));
constexpr BodyShape kCopiedNameShape = body_shape("char_name", kCopiedNameFrame);

std::int32_t copied_name_steps(RuleBody& b) {
    constexpr Local kStart = kCopiedNameFrame[0];      // parameter 1
    constexpr Local kEnd = kCopiedNameFrame[1];        // parameter 2
    constexpr Local kCharacter = kCopiedNameFrame[2];  // the unit left of the end
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.token_local(kCharacter);
    b.no_fence();
    b.lpta_loadp(kEnd);
    if (b.setscan_l(Stream::inp) != 0 || b.savetok(kCharacter) != 0) return b.fail();
    const std::int32_t mode = b.read(global::text::spell_mode);
    if (mode >= 1) {
        b.rpta_loadp(kEnd);
        b.insert_lv(Stream::inp, kCharacter, 0);
    }
    if (mode >= 2) {
        b.rpta_loadp(kEnd);
        b.insert_lv(Stream::inp, kCharacter, 0);
    }
    return b.succeed();
}

const BodyFunction copied_name = &rule_body<kCopiedNameShape, &copied_name_steps>;

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("copied_names", {[] { return set_test_body(kCharName, copied_name); },
                                          [] { set_test_body(kCharName, nullptr); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
