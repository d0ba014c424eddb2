// Test support: a stand-in for the user's abbreviation dictionary
// (user_abbr_dict), for the case files that need its edits and not just its
// answer. It holds a few keys and does to the token what the dictionary
// does: an accepted entry replaces the key's units, syncs between them
// included, by the expansion; a rejected one is put back over the key as
// the key's own text, which leaves the ends in place but renews every sync
// inside, and sets user_dict_error_flag. Case files ask for it with
// `bodies user_abbreviations`.
#include <cstdint>
#include <cstring>

#include "../program/rule_case_runner.h"
#include "platform/landing.h"
#include "platform/region.h"
#include "rules/program/body_table.h"
#include "rules/program/global_registry.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/body_protocol.h"
#include "rules/runtime/cell_access.h"
#include "rules/runtime/procedure_frame.h"
#include "rules/runtime/pta_primitives.h"
#include "rules/runtime/resolve_ref.h"
#include "rules/runtime/stream_descriptor.h"
#include "rules/runtime/stream_text.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kUserAbbrDict = procedure_numbered("user_abbr_dict");

struct UserAbbreviation {
    const char* key;
    const char* expansion;
    bool accepted;  // false: the expansion is no acceptable word
};

constexpr UserAbbreviation kUserAbbreviations[] = {
    {"Sr", "senhor", true},
    {"Sr.", "senhora", true},  // behind "Sr": only a caller that skips the shorter key finds it
    {"etc.", "etcetera", true},
    {"Dr.", "d0utor", false},
    {"Av", "av3nida", false},
};

const UserAbbreviation* entry_for(const char* key) {
    for (const UserAbbreviation& e : kUserAbbreviations) {
        if (std::strcmp(e.key, key) == 0) return &e;
    }
    return nullptr;
}

void replace_span(RuleContext* ctx, std::uint32_t a, std::uint32_t b, const char* text) {
    clear_stream_span(ctx, kStreamInp, a, b);
    insert_stream_text(ctx, kStreamInp, b, text);
}

// Looks the token between its two pointer arguments up and edits it as
// above, then answers through the procedure protocol as a body does.
std::int32_t user_abbr_dict_stand_in(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    bool found = false;
    if (count >= 3) {
        const std::uint32_t a = pointer_cell_unit(region_address(args[1]));
        const std::uint32_t b = pointer_cell_unit(region_address(args[2]));
        char key[32];
        const UserAbbreviation* e =
            copy_stream_text(ctx, kStreamInp, a, b, key, sizeof key) != nullptr ? entry_for(key) : nullptr;
        if (e != nullptr) {
            replace_span(ctx, a, b, e->expansion);
            found = e->accepted;
            if (!found) {
                replace_span(ctx, a, b, e->key);
                auto* flag = reinterpret_cast<std::uint8_t*>(ctx) + global::user_dict_error_flag.offset;
                cell_write16(flag + kCellShortAt, 1);
            }
        }
    }
    ProcedureFrame* f = body_frame_take(ctx, args, count, kProcedureTable[kUserAbbrDict].argument_count,
                                        kFrameLocalsStart);
    if (f == nullptr) return kProcedureFailed;
    if (landing_save(body_landing_plant(f)) != 0) return body_leave_failed(ctx, f);
    if (body_enter(ctx, f) != 0) return body_refused(f);
    return found ? body_leave_succeeded(ctx, f) : body_leave_failed(ctx, f);
}

[[maybe_unused]] const bool kRegistered = [] {
    register_case_bodies("user_abbreviations",
                         {[] { return set_test_body(kUserAbbrDict, &user_abbr_dict_stand_in); },
                          [] { set_test_body(kUserAbbrDict, nullptr); }});
    return true;
}();

}  // namespace
}  // namespace lorvana::test
