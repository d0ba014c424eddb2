#include "rules/procedures/driver/start_entries.h"

namespace lorvana {
namespace {

constexpr Local kMode = short_slot(0);

}  // namespace

std::int32_t RuvelProc_start_steps(RuleBody& b) {
    b.no_fence();
    // The logical files, the constants and variables, the three user
    // dictionaries over the input and the stream arrays. Each is a plain
    // statement: the start itself never fails.
    b.call<"init_platform">();
    b.call<"set_global_constants">();
    b.call<"init_vars">();
    b.init_user_dicts(global::user_dict_main, global::user_dict_root, global::user_dict_abbr);
    b.initStreamArrays();
    b.resetStreamArrayC();
    return b.succeed();
}

std::int32_t RuvelProc_process_remaining_steps(RuleBody& b) {
    b.numeric_local(kMode);
    b.no_fence();
    for (Label step = 0;;) {
        switch (step) {
            case 0:  // Whatever input is left, read to its end (mode 0).
                b.starttest(1);
                b.move_i(kMode, 0);
                step = b.call<"process_input">(kMode) != 0 ? b.backtrack() : 1;
                break;
            case 1:  // Done, or nothing could be made of the rest: either way
                     // the request goes on.
                return b.succeed();
            default:
                return b.fail();
        }
    }
}

}  // namespace lorvana
