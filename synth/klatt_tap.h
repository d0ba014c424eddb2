// The frame trace: with QLM_KLATT_TAP naming a file, every frame given to a
// synthesizer of the process is appended to it as one line of 62 tab-separated
// integers, under a header of the trace names; at exit "klatttap: N frames"
// goes to the error stream.
//
// Process-wide by nature (one file for every synthesizer of the process); its
// state lives in klatt_tap.cpp behind one mutex. Any thread.
#pragma once

#include <cstdio>

#include "synth/klatt_frame.h"

namespace lorvana {

// Appends the frame when the trace is on (reads QLM_KLATT_TAP at the first call).
void klatt_tap(const KlattFrame& frame);

// Formats: the header line, and one frame line (both end in a newline).
void klatt_tap_write_header(std::FILE* f);
void klatt_tap_write_frame(std::FILE* f, const KlattFrame& frame);

}  // namespace lorvana
