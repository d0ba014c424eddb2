// Test support: a small user dictionary behind the rules' two calls into
// the user dictionaries (install_user_dictionary_calls), so that the real
// user_abbr_dict and user_rootdict run against entries whose answers are
// known. A lookup replaces the key's units, syncs between them included,
// by the entry's text and remembers the key; putting the last key back
// replaces what stands between the two places by it, as the engine's
// dictionaries do. Case files ask for it with `bodies user_dictionaries`
// (or `bodies user_abbreviations`, the same table).
#include <cstdint>
#include <cstring>

#include "../program/rule_case_runner.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/dictionaries/user_dictionary_calls.h"

namespace lorvana::test {
namespace {

struct UserEntry {
    std::int32_t kind;  // 1 root, 2 abbreviation
    const char* key;
    const char* text;
};

constexpr UserEntry kUserEntries[] = {
    // Abbreviations: accepted and lower-cased; two words joined by a hyphen.
    {2, "Sr", "Senhor"},
    {2, "Sr.", "senhora"},  // behind "Sr": only a caller that skips the shorter key finds it
    {2, "etc.", "etcetera"},
    {2, "S.A.", "sociedade-an\xF4nima"},
    {2, "km", "quil\xF4metro por hora"},
    // Rejected: a word without a vowel, a digit, a word of y's alone.
    {2, "Dr.", "d0utor"},
    {2, "Av", "Av 9"},
    {2, "Ny", "yy"},
    // Roots: phonetic input, a respelling, and entries that cannot be used.
    {1, "casa", "`[k1aza]"},
    {1, "xaza", "Kaza"},
    {1, "kaka", "`[kaka]"},
    {1, "rrr", "rr"},
    // Roots the built-in word and root dictionaries know too, and
    // respellings that are words or roots of theirs.
    {1, "dez", "`[d1es]"},
    {1, "muito", "`[m1uytu]"},
    {1, "ora", "hora"},
    {1, "des", "dez"},
};

// What the last lookup of each kind replaced.
struct Replaced {
    bool applied = false;
    char key[81] = "";
};
Replaced g_replaced[3];

void replace_span(RuleContext* ctx, std::uint32_t a, std::uint32_t b, const char* text) {
    clear_stream_span(ctx, kStreamInp, a, b);
    insert_stream_text(ctx, kStreamInp, b, text);
}

std::int32_t lookup(RuleContext* ctx, std::int32_t kind, std::uint32_t a, std::uint32_t b) {
    g_replaced[kind].applied = false;
    char key[81];
    if (copy_stream_text(ctx, kStreamInp, a, b, key, sizeof key) == nullptr) return 1;
    for (const UserEntry& e : kUserEntries) {
        if (e.kind != kind || std::strcmp(e.key, key) != 0) continue;
        replace_span(ctx, a, b, e.text);
        std::strcpy(g_replaced[kind].key, key);
        g_replaced[kind].applied = true;
        return 0;
    }
    return 1;
}

std::int32_t insert_last(RuleContext* ctx, std::int32_t kind, std::uint32_t a, std::uint32_t b) {
    if (!g_replaced[kind].applied) return 1;
    replace_span(ctx, a, b, g_replaced[kind].key);
    return 0;
}

constexpr UserDictionaryCalls kCalls = {&lookup, &insert_last};

CaseBodies table_bodies() {
    return {[] {
                for (Replaced& r : g_replaced) r = Replaced{};
                install_user_dictionary_calls(&kCalls);
                return true;
            },
            [] { install_user_dictionary_calls(nullptr); }};
}

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("user_dictionaries", table_bodies());
    register_case_bodies("user_abbreviations", table_bodies());
    return true;
}();

}  // namespace
}  // namespace lorvana::test
