// Test support: a stand-in for one_syllable, the morphology rules' test of
// whether the letters between two places are one syllable, until its own
// body is written. `bodies one_syllable` puts it in place for a case.
//
// It answers as the test does on plain words: the letters from the first
// place to exactly the second are non-vowels, one nucleus, non-vowels. A
// nucleus here is a vowel, alone or with a following i or u (mau, rei) or,
// after ã or õ, a following e or o (mão, põe). Nothing is written. The
// morphology rules' own nucleus letters replace these once their body is
// written, and the stand-in goes.
#include <cstdint>
#include <cstring>

#include "../program/rule_case_runner.h"
#include "platform/landing.h"
#include "platform/region.h"
#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/body_protocol.h"
#include "rules/runtime/cell_access.h"
#include "rules/runtime/procedure_frame.h"
#include "rules/runtime/pta_primitives.h"
#include "rules/runtime/stream_descriptor.h"
#include "rules/runtime/stream_text.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kOneSyllable = procedure_numbered("one_syllable");

// The vowel letters of the engine's code page (Windows-1252).
bool is_vowel(char c) {
    static const char kVowels[] = "aeiouAEIOU\xE0\xE8\xEC\xF2\xF9\xE1\xE9\xED\xF3\xFA\xE2\xEA\xEE\xF4\xFB\xE3\xF5"
                                  "\xE4\xEB\xEF\xF6\xFC\xC0\xC8\xCC\xD2\xD9\xC1\xC9\xCD\xD3\xDA\xC2\xCA\xCE\xD4\xDB"
                                  "\xC3\xD5\xC4\xCB\xCF\xD6\xDC";
    return c != '\0' && std::strchr(kVowels, c) != nullptr;
}

// How many nuclei the letters hold.
int nuclei(const char* letters) {
    int count = 0;
    for (const char* p = letters; *p != '\0'; ++p) {
        if (!is_vowel(*p)) continue;
        ++count;
        const char next = p[1];
        const bool nasal = *p == '\xE3' || *p == '\xF5';  // ã, õ
        if (next == 'i' || next == 'u' || (nasal && (next == 'e' || next == 'o'))) ++p;
    }
    return count;
}

std::int32_t one_syllable_stand_in(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    char letters[64];
    const bool one = count >= 3 &&
                     copy_stream_text(ctx, kStreamInp, pointer_cell_unit(region_address(args[1])),
                                      pointer_cell_unit(region_address(args[2])), letters, sizeof letters) != nullptr &&
                     nuclei(letters) == 1;
    ProcedureFrame* f = body_frame_take(ctx, args, count, kProcedureTable[kOneSyllable].argument_count,
                                        kFrameLocalsStart);
    if (f == nullptr) return kProcedureFailed;
    if (landing_save(body_landing_plant(f)) != 0) return body_leave_failed(ctx, f);
    if (body_enter(ctx, f) != 0) return body_refused(f);
    return one ? body_leave_succeeded(ctx, f) : body_leave_failed(ctx, f);
}

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("one_syllable", {[] { return set_test_body(kOneSyllable, &one_syllable_stand_in); },
                                          [] { set_test_body(kOneSyllable, nullptr); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
