// The deletion family of the unit utilities, delete_<stream>_from_<side>:
// the units of one stream between two pointers go, and the stream closes
// over the emptied stretch at one of them. One body serves all eight; the
// member's row says the stream and at which pointer its boundary goes.
#include <cstdint>
#include <string_view>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// A member by its name: the stream it deletes from, and whether the
// boundary that goes is the one at the first pointer.
struct DeletionRow {
    std::string_view procedure;
    Stream stream;
    bool boundary_at_first;
};

constexpr DeletionRow kDeletionRows[] = {
    {"delete_inp_from_left", Stream::inp, true},
    {"delete_inp_from_right", Stream::inp, false},
    {"delete_phone_from_left", Stream::phone, true},
    {"delete_phone_from_right", Stream::phone, false},
    {"delete_morph_from_left", Stream::morph, true},
    {"delete_morph_from_right", Stream::morph, false},
    {"delete_syll_from_left", Stream::syllable, true},
    {"delete_syll_from_right", Stream::syllable, false},
};

// Constexpr, not consteval: clang 14 rejects a consteval call on a template
// argument in a constant's initialiser inside a template.
constexpr DeletionRow deletion_row(std::string_view procedure) {
    for (const DeletionRow& row : kDeletionRows) {
        if (row.procedure == procedure) return row;
    }
    throw "the procedure is no member of the deletion family";
}

// Every member: the left end of the run, and its right end.
constexpr auto kDeletionFrame = frame(kPointer, kPointer);

template <std::uint32_t P>
std::int32_t unit_deletion_steps(RuleBody& b) {
    constexpr DeletionRow kRow = deletion_row(kProcedureTable[P].name);
    constexpr Local kFirst = kDeletionFrame[0];   // parameter 1: the left end of the run
    constexpr Local kSecond = kDeletionFrame[1];  // parameter 2: its right end
    b.bind(kFirst, 1);
    b.bind(kSecond, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The run between the pointers goes; nothing goes when
                     // the pointers cannot be placed on the stream.
                b.lpta_rpta_loadp(kFirst, kSecond);
                step = b.delete_2pt(kRow.stream, 0) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // The stream closes over the emptied stretch: its
                     // boundary at one end goes.
                b.lpta_loadp(kRow.boundary_at_first ? kFirst : kSecond);
                b.delete_1pt(kRow.stream);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_FAMILY_BODY(delete_inp_from_left, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_inp_from_right, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_phone_from_left, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_phone_from_right, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_morph_from_left, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_morph_from_right, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_syll_from_left, kDeletionFrame, unit_deletion_steps)
LORVANA_RULE_FAMILY_BODY(delete_syll_from_right, kDeletionFrame, unit_deletion_steps)

}  // namespace lorvana
