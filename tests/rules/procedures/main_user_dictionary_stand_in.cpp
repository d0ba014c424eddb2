// Test support: a stand-in for the engine's user dictionaries behind
// callUserDictLookup, for the case files that need a user's entry and not
// just an answer (`bodies main_user_dictionary`). The main dictionary
// holds one key: "p/" is "por", where the built-in token dictionary says
// "para". The key's units between the two places are replaced by its
// expansion, and the places still bound it; the root and abbreviation
// dictionaries hold nothing.
#include <cstdint>
#include <cstring>

#include "../program/rule_case_runner.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/dictionaries/user_dictionary_calls.h"

namespace lorvana::test {
namespace {

struct Entry {
    const char* key;
    const char* expansion;  // in the engine's code page
};

constexpr Entry kMainUserEntries[] = {
    {"p/", "por"},
};

// Replaces the span's units by the expansion of its key when the key is
// one of the entries; false when it is none.
bool expand(RuleContext* ctx, std::uint32_t a, std::uint32_t b) {
    char key[32];
    if (copy_stream_text(ctx, kStreamInp, a, b, key, sizeof key) == nullptr) return false;
    for (const Entry& e : kMainUserEntries) {
        if (std::strcmp(e.key, key) != 0) continue;
        clear_stream_span(ctx, kStreamInp, a, b);
        insert_stream_text(ctx, kStreamInp, b, e.expansion);
        return true;
    }
    return false;
}

// The user dictionaries: the main one (0) has its entries, the root and
// abbreviation ones none; nothing is ever put back.
std::int32_t main_user_lookup(RuleContext* ctx, std::int32_t volume, std::uint32_t left, std::uint32_t right) {
    return volume == 0 && expand(ctx, left, right) ? 0 : 1;
}
std::int32_t nothing_put_back(RuleContext*, std::int32_t, std::uint32_t, std::uint32_t) { return 1; }

constexpr UserDictionaryCalls kMainUserDictionary = {&main_user_lookup, &nothing_put_back};
const UserDictionaryCalls* g_installed_before = nullptr;

[[maybe_unused]] const bool kRegistered = [] {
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
