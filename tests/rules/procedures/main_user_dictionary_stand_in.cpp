// Test support: stand-ins for the two dictionaries a token is looked up
// in, for the case files that need their edits and not just their
// answers. Each holds a few keys and does to the span what the dictionary
// does: a key's units between the two places are replaced by its
// expansion, and the places still bound it.
//
// - `bodies token_dictionary`: por_tok_dict, the built-in token
//   dictionary ("vc" is "você"; "e-mail" is a key, and so is "e" before
//   it, to tell the whole token from its prefix).
// - `bodies main_user_dictionary`: the engine's user dictionaries behind
//   callUserDictLookup, with one key in the main one ("vc" is "vocês"),
//   where the token dictionary has another expansion.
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
#include "rules/runtime/user_dictionary_calls.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kPorTokDict = procedure_numbered("por_tok_dict");

struct Entry {
    const char* key;
    const char* expansion;  // in the engine's code page
};

constexpr Entry kTokenEntries[] = {
    {"vc", "voc\xEA"},
    {"e-mail", "imeiu"},
    {"e", "\xEA"},
};

constexpr Entry kMainUserEntries[] = {
    {"vc", "voc\xEAs"},
};

// Replaces the span's units by the expansion of its key when the key is
// one of the entries; false when it is none.
template <std::size_t N>
bool expand(RuleContext* ctx, const Entry (&entries)[N], std::uint32_t a, std::uint32_t b) {
    char key[32];
    if (copy_stream_text(ctx, kStreamInp, a, b, key, sizeof key) == nullptr) return false;
    for (const Entry& e : entries) {
        if (std::strcmp(e.key, key) != 0) continue;
        clear_stream_span(ctx, kStreamInp, a, b);
        insert_stream_text(ctx, kStreamInp, b, e.expansion);
        return true;
    }
    return false;
}

// por_tok_dict: looks the span between its two pointer arguments up, then
// answers through the procedure protocol as a body does.
std::int32_t token_dictionary_stand_in(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    const bool found = count >= 3 && expand(ctx, kTokenEntries, pointer_cell_unit(region_address(args[1])),
                                            pointer_cell_unit(region_address(args[2])));
    ProcedureFrame* f = body_frame_take(ctx, args, count, kProcedureTable[kPorTokDict].argument_count,
                                        kFrameLocalsStart);
    if (f == nullptr) return kProcedureFailed;
    if (landing_save(body_landing_plant(f)) != 0) return body_leave_failed(ctx, f);
    if (body_enter(ctx, f) != 0) return body_refused(f);
    return found ? body_leave_succeeded(ctx, f) : body_leave_failed(ctx, f);
}

// The user dictionaries: the main one (0) has its entries, the root and
// abbreviation ones none; nothing is ever put back.
std::int32_t main_user_lookup(RuleContext* ctx, std::int32_t volume, std::uint32_t left, std::uint32_t right) {
    return volume == 0 && expand(ctx, kMainUserEntries, left, right) ? 0 : 1;
}
std::int32_t nothing_put_back(RuleContext*, std::int32_t, std::uint32_t, std::uint32_t) { return 1; }

constexpr UserDictionaryCalls kMainUserDictionary = {&main_user_lookup, &nothing_put_back};
const UserDictionaryCalls* g_installed_before = nullptr;

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("token_dictionary",
                         {[] { return set_test_body(kPorTokDict, &token_dictionary_stand_in); },
                          [] { set_test_body(kPorTokDict, nullptr); }});
    register_case_bodies("main_user_dictionary",
                         {[] {
                              g_installed_before = user_dictionary_calls();
                              install_user_dictionary_calls(&kMainUserDictionary);
                              return true;
                          },
                          [] { install_user_dictionary_calls(g_installed_before); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
