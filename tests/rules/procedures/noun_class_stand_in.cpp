// Test support: a stand-in for mark_word_categories, whose word-class
// rules are not written yet, for the case files that read a text on the
// reading road and need a noun's class and number as those rules would
// give them: each word of the sentence that is one of the few nouns below
// becomes a noun (`category` nounadj) in its number; every other word
// keeps the classes it had. Case files ask for it with
// `bodies noun_classes`.
#include <cstdint>
#include <cstring>

#include "../program/rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/language_streams.h"
#include "rules/runtime/ruvel.h"
#include "rules/runtime/ruvel_header.h"
#include "rules/runtime/stream_text.h"
#include "rules/runtime/sync_mark.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kMarkWordCategories = procedure_numbered("mark_word_categories");

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");
constexpr std::uint8_t kNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

struct Noun {
    const char* letters;  // as the word's letters read, in the engine's code page
    std::uint8_t number;
};

constexpr Noun kNouns[] = {
    {"etapa", kSingular},     {"guerra", kSingular}, {"jogos", kPlural},   {"volume", kSingular},
    {"horas", kPlural},       {"hora", kSingular},   {"x\xED" "cara", kSingular}, {"x\xED" "caras", kPlural},
    {"cap\xEDtulo", kSingular}, {"jornadas", kPlural},
};

// mark_word_categories: every word unit from the structure's start to its
// end, looked up by its letters.
std::int32_t marking_nouns(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    const int n = stream_count_of(ctx);
    const StreamDescriptor& word = stream_descriptor(kStreamWord);
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    for (int steps = 0; u != 0 && u != end && steps < 1000000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(kStreamWord);
        if (!is_token(next)) {
            u = next;
            continue;
        }
        char letters[64];
        if (copy_stream_text(ctx, kStreamInp, u, token_right(next), letters, sizeof letters) != nullptr) {
            for (const Noun& noun : kNouns) {
                if (std::strcmp(noun.letters, letters) != 0) continue;
                word.setters[kCategory](token_data(next), &kNounAdj);
                word.setters[kNumber](token_data(next), &noun.number);
            }
        }
        u = token_right(next);
    }
    return kProcedureSucceeded;
}

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("noun_classes", {[] { return set_test_body(kMarkWordCategories, &marking_nouns); },
                                          [] { set_test_body(kMarkWordCategories, nullptr); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
