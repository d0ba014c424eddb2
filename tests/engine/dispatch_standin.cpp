// Until the procedure dispatcher is linked into the runtime, the program
// layer's entry stubs need a dispatcher to link against. The engine tests
// never reach it: their language record runs scripted entry functions.
#include "rules/runtime/procedure_dispatch.h"

namespace lorvana {

std::int32_t dispatch_procedure(RuleContext*, const ProcedureRecord*, const std::uint32_t*, std::int32_t) {
    return 94;
}

}  // namespace lorvana
