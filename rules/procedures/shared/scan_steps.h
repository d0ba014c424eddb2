// The scan steps that bodies of every stream share: starting a scan from a
// place, testing where the scan stands and the unit at it, stepping over
// that unit, keeping the scan's place in a pointer, reading a boundary
// where the scan stands, and moving the scan onto another stream.
//
// A test of the unit at the scan, or of where it stands, does not move the
// scan; `passes` steps past the unit, so that a match holds only when the
// scan can move on. A
// scan that cannot start, a stream's end and the procedure's fence all make
// the step answer false.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::scan_steps {

// A fresh scan of `s` from `at`, rightward (toward the unit after it) or
// leftward (toward the unit before it); false when none can be set up.
inline bool scan_right_from(RuleBody& b, Stream s, Var at) {
    b.lpta_loadp(at);
    return b.setscan_r(s) == 0;
}
inline bool scan_left_from(RuleBody& b, Stream s, Var at) {
    b.lpta_loadp(at);
    return b.setscan_l(s) == 0;
}

// Do the `count` units of `s` right after `at` spell the constant string
// `units`? The scan then stands after them. string_before reads the units
// right before `at` leftward, the nearest first.
inline bool string_after(RuleBody& b, Stream s, Var at, Constant units, std::uint8_t count = 1) {
    return scan_right_from(b, s, at) && b.test_string_s(s, count, units) == 0;
}
inline bool string_before(RuleBody& b, Stream s, Var at, Constant units, std::uint8_t count = 1) {
    return scan_left_from(b, s, at) && b.test_string_s(s, count, units) == 0;
}

// Does the scan stand at `at`, with sync marks at most between? The scan
// does not move.
inline bool scan_is_at(RuleBody& b, Var at) {
    b.lpta_loadp(at);
    return b.test_ptr() == 0;
}

// The scan steps past the unit at it; false at the stream's end or the
// fence.
inline bool passes(RuleBody& b) { return b.advance_tok() == 0; }

// Does the unit of `s` at the scan have value `v` of field `f`? The scan
// does not move; no unit there: false.
inline bool unit_has(RuleBody& b, Stream s, std::uint8_t f, std::uint8_t v) { return b.testFldeq(s, f, v) == 0; }

// The unit of `s` at the scan has value `v` of field `f`, and the scan
// steps past it.
inline bool takes(RuleBody& b, Stream s, std::uint8_t f, std::uint8_t v) { return unit_has(b, s, f, v) && passes(b); }

// Keeps where the scan stands in `var`. savescptr also leaves a scan
// alternative (its choice and its saved scan, two entries) resuming
// `label`; a read offers no way back, so both are dropped.
inline void keep_scan_place(RuleBody& b, Label label, Var var) {
    b.savescptr(label, var);
    b.bspop_boa();
    b.bspop_boa();
}

// Is there, where the scan stands (across gaps, fenced), a sync mark of the
// stream that the one-stream list `list` names? The scan moves to that mark. The scan alternative the test
// leaves (two entries) is dropped: a read offers no way back.
inline bool boundary_at_scan(RuleBody& b, Constant list) {
    if (b.test_synch(0, 1, list) != 0) return false;
    b.bspop_boa();
    b.bspop_boa();
    return true;
}

// The scan moved over the sync marks of its gap onto stream `s`, at the
// first sync that `s` passes. A retry from a later sync of the same gap
// would meet the same units, so the alternative chstream leaves (two
// entries) is dropped.
inline bool onto_stream(RuleBody& b, Stream s) {
    if (b.chstream(0, s) != 0) return false;
    b.bspop_boa();
    b.bspop_boa();
    return true;
}

}  // namespace lorvana::scan_steps
