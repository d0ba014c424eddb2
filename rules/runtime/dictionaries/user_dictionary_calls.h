// The rule program's two calls into the user dictionaries: symbol 321
// (callUserDictLookup) replaces a span of the user-dictionary stream by
// its entry, symbol 326 (callInsertLastDictString) puts the last word
// looked up back. The dictionaries belong to the engine, a higher layer,
// which installs the operations here (install_user_dictionary_calls);
// until it does, both calls answer 1 and change nothing.
//
// The arguments are variable cells: the volume as a short cell (0 main,
// 1 root, 2 abbreviation, as init_user_dicts stores them), the two
// positions as pointer cells holding syncs. A null cell or a volume
// outside 0 to 2 answers 1.
//
// Threads: the thread that runs the context's rules. The installed table
// is read and written atomically; no lock.
#pragma once

#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

struct UserDictionaryCalls {
    // Each: 0 done, 1 the rule test fails. Volume 0 to 2; left and right
    // are syncs.
    std::int32_t (*lookup)(RuleContext* ctx, std::int32_t volume, std::uint32_t left, std::uint32_t right);
    std::int32_t (*insert_last)(RuleContext* ctx, std::int32_t volume, std::uint32_t left, std::uint32_t right);
};

// Any thread, before or between runs of the rules; null removes them. The
// table must outlive its use (a static table).
void install_user_dictionary_calls(const UserDictionaryCalls* calls);
const UserDictionaryCalls* user_dictionary_calls();

// Symbols 321 and 326.
std::int32_t callUserDictLookup(RuleContext* ctx, void* volume, void* left, void* right);
std::int32_t callInsertLastDictString(RuleContext* ctx, void* volume, void* left, void* right);

}  // namespace lorvana
