// The entry stubs: one plain function per rule procedure, under the
// procedure's name in namespace lorvana::stubs, taking the procedure's N
// arguments as unsigned 32-bit values (argument 0 the context's region
// value) and running it through dispatch_procedure. A stub checks nothing,
// traces nothing and takes no lock: its callers pass a live context.
//
// Every stub is one instance of EntryStub, which differs only in the
// procedure number and the argument count of its record.
//
// Threads: the thread that runs the rules; the argument array lives on its
// stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/region/region.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"

namespace lorvana {

template <std::size_t>
using ArgumentWord = std::uint32_t;

template <std::uint32_t P, typename Arguments>
struct EntryStub;

template <std::uint32_t P, std::size_t... I>
struct EntryStub<P, std::index_sequence<I...>> {
    static std::int32_t call(ArgumentWord<I>... arg) {
        const std::uint32_t args[] = {arg...};
        auto* ctx = static_cast<RuleContext*>(region_address(args[0]));
        return dispatch_procedure(ctx, &kProcedureTable[P], args,
                                  static_cast<std::int32_t>(sizeof...(I)));
    }
};

// The stub of procedure P.
template <std::uint32_t P>
inline constexpr auto entry_stub =
    &EntryStub<P, std::make_index_sequence<kProcedureTable[P].argument_count>>::call;

namespace stubs {
#include "rules/program/entry_stubs.inc"
}  // namespace stubs

}  // namespace lorvana
