/*
 * Passes each entry call to its rule procedure: the context pointer becomes a 32-bit region value
 * here, and the stub turns it back into a pointer before it dispatches.
 */
#include "rules/program/entry_points.h"

#include "platform/region/region.h"
#include "rules/program/entry_stubs.h"

namespace lorvana {

std::int32_t entry_start(RuleContext* ctx) { return stubs::RuvelProc_start(region_value(ctx)); }
std::int32_t entry_end(RuleContext* ctx) { return stubs::RuvelProc_end(region_value(ctx)); }
std::int32_t entry_flush(RuleContext* ctx) { return stubs::RuvelProc_flush(region_value(ctx)); }
std::int32_t entry_process_sentences(RuleContext* ctx) {
    return stubs::RuvelProc_process_sentences(region_value(ctx));
}
std::int32_t entry_process_remaining(RuleContext* ctx) {
    return stubs::RuvelProc_process_remaining(region_value(ctx));
}
// As in the other five, the stub's result goes back unchanged.
std::int32_t entry_main(RuleContext* ctx) { return stubs::RuvelProc_main(region_value(ctx)); }

}  // namespace lorvana
