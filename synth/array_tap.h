// The array trace: with QLM_ARRAY_TAP naming a file, the range sampler
// writes its view of the parameter tracks to it (emptied when opened):
//   "run from %d to %d step %d\n"          at the start of every range
//   "map %s\tstream %d\tdefault %d\n"      every mapped parameter, then
//   "frame %d\n"                           the time of every frame
//   "at %d\t%s\tspan %d\t%d..%d\n"         a cursor moving to a new segment
// The name in "at" lines is the trace name last mapped to the track ("?"
// when none). The file is never closed explicitly.
//
// Process-wide by nature (one file for the process); its state lives in
// array_tap.cpp behind one mutex. Any thread.
#pragma once

#include <cstdint>

namespace lorvana {

// True when the trace is on (reads QLM_ARRAY_TAP once per process; a file
// that cannot be opened leaves it off).
bool array_tap_on();

void array_tap_run(std::int32_t start, std::int32_t end, std::int32_t step);
// Writes the map line and remembers the name for the track (0 .. 61).
void array_tap_map(const char* name, std::int32_t track, std::int32_t default_value);
void array_tap_frame(std::int32_t t);
void array_tap_segment(std::int32_t ta, std::int32_t track, std::int32_t dt, std::int32_t va, std::int32_t vb);

}  // namespace lorvana
