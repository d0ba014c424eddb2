// The procedure table of the built-in language: one record per rule
// procedure, in procedure-number order, and the rule modules that hold
// them (the procedures of one module are consecutive).
//
// Static, read-only data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/program/builtin_language.h"
#include "rules/runtime/dispatch/procedure_record.h"

namespace lorvana {

inline constexpr std::array<ProcedureRecord, kProcedureCount> kProcedureTable = {{
#include "rules/program/procedure_table.inc"
}};

// No bytecode is kept: every record's bytecode is empty and the bytecode
// area after the symbol masks has no bytes.
inline constexpr std::uint32_t kBytecodeAreaSize = 0;

struct RuleModule {
    const char* name;     // as in the records' module field
    std::uint32_t first;  // number of its first procedure
    std::uint32_t count;  // number of its procedures
};

inline constexpr std::array<RuleModule, 45> kRuleModules = {{
    {"f61_01.obj", 0, 65},    {"f61_02.obj", 65, 10},   {"f61_03.obj", 75, 14},
    {"f61_04.obj", 89, 18},   {"f61_05.obj", 107, 9},   {"f61_06.obj", 116, 12},
    {"f61_07.obj", 128, 3},   {"f61_08.obj", 131, 23},  {"f61_09.obj", 154, 10},
    {"f61_10.obj", 164, 7},   {"f61_11.obj", 171, 3},   {"f61_12.obj", 174, 32},
    {"f61_13.obj", 206, 6},   {"f61_14.obj", 212, 6},   {"f61_15.obj", 218, 10},
    {"f61_16.obj", 228, 42},  {"f61_17.obj", 270, 17},  {"f61_18.obj", 287, 78},
    {"f61_19.obj", 365, 12},  {"f61_20.obj", 377, 9},   {"f61_21.obj", 386, 8},
    {"f61_22.obj", 394, 45},  {"f61_23.obj", 439, 6},   {"f61_24.obj", 445, 4},
    {"f61_25.obj", 449, 23},  {"f61_26.obj", 472, 31},  {"f61_27.obj", 503, 23},
    {"f61_28.obj", 526, 23},  {"f61_29.obj", 549, 21},  {"f61_30.obj", 570, 8},
    {"f61_31.obj", 578, 51},  {"f61_32.obj", 629, 20},  {"f61_33.obj", 649, 3},
    {"f61_34.obj", 652, 6},   {"f61_35.obj", 658, 30},  {"f61_36.obj", 688, 11},
    {"f61_37.obj", 699, 39},  {"f61_38.obj", 738, 20},  {"f61_39.obj", 758, 4},
    {"f61_40.obj", 762, 6},   {"f61_41.obj", 768, 2},   {"f61_42.obj", 770, 9},
    {"f61_43.obj", 779, 3},   {"f61_44.obj", 782, 2},   {"written.obj", 784, 1},
}};

constexpr bool modules_partition_procedures() {
    std::uint32_t next = 0;
    for (const RuleModule& m : kRuleModules) {
        if (m.first != next || m.count == 0) return false;
        next += m.count;
    }
    return next == kProcedureCount;
}
static_assert(modules_partition_procedures());

// The number of the procedure whose record is `record` (an entry of
// kProcedureTable).
inline std::uint32_t procedure_number(const ProcedureRecord* record) {
    return static_cast<std::uint32_t>(record - kProcedureTable.data());
}

}  // namespace lorvana
