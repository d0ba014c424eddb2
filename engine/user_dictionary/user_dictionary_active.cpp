/*
 * Reads and writes two fields of a context's output record: the dictionary in use and the built-in
 * lexicon switch.
 */
#include "engine/user_dictionary/user_dictionary_active.h"

#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

OutputRecord* record_of(RuleContext* ctx) { return ctx == nullptr ? nullptr : output_of(ctx); }

}  // namespace

UserDictionary* userDictGetActive(RuleContext* ctx) {
    OutputRecord* out = record_of(ctx);
    return out == nullptr ? nullptr : out->user_dict_active;
}

std::int32_t userDictSetActive(RuleContext* ctx, UserDictionary* dictionary) {
    // Only the pointer is replaced; the previous dictionary is not released.
    if (OutputRecord* out = record_of(ctx)) out->user_dict_active = dictionary;
    return 0;
}

void userDictSetBuiltin(RuleContext* ctx, std::int32_t on) {
    // Stored inverted: `on` 5 gives 0, `on` 0 gives 1.
    if (OutputRecord* out = record_of(ctx)) out->user_dict_builtin_off = on == 0 ? 1 : 0;
}

}  // namespace lorvana
