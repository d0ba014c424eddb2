// The deletion family of the unit utilities: the units of one stream
// between two pointers go, and the stream closes over the emptied stretch
// at one of them.
#include <cstdint>

#include "rules/procedures/driver/unit_utilities.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr Local kFirst = pointer_slot(0);   // parameter 1: the left end of the run
constexpr Local kSecond = pointer_slot(1);  // parameter 2: its right end

}  // namespace

std::int32_t unit_deletion_steps_of(RuleBody& b, DeletionRow row) {
    b.bind(kFirst, 1);
    b.bind(kSecond, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The run between the pointers goes; nothing goes when
                     // the pointers cannot be placed on the stream.
                b.lpta_rpta_loadp(kFirst, kSecond);
                step = b.delete_2pt(row.stream, 0) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // The stream closes over the emptied stretch: its
                     // boundary at one end goes.
                b.lpta_loadp(row.boundary_at_first ? kFirst : kSecond);
                b.delete_1pt(row.stream);
                return b.succeed();
            default:
                return b.fail();
        }
    }
}

}  // namespace lorvana
