// One rule procedure as the program's procedure table describes it.
//
// The dispatcher takes a procedure's number from the record's place in the
// table (by subtraction from the table's start), and reads the name and the
// module only for its trace. The bytecode fields serve a bytecode form of
// the procedure that this program does not keep: the compiled bodies
// replace it, so nothing reads them.
//
// Static, read-only data; any thread.
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

struct ProcedureRecord {
    const char* name;                // the procedure's name
    const char* module;              // "f61_01.obj" .. "f61_44.obj" or "written.obj"
    std::uint32_t bytecode_offset;   // bytes from the start of the bytecode area
    std::uint32_t bytecode_length;   // bytes
    std::uint32_t local_size;        // bytes of a bytecode frame's variables: >= 188 + 8 per argument, multiple of 4
    std::uint32_t word_size;         // 8 in every record
    std::uint32_t argument_count;    // 1 .. 12, the context included
    std::uint32_t reserved;          // 0
};
static_assert(std::is_trivially_destructible_v<ProcedureRecord>);

}  // namespace lorvana
