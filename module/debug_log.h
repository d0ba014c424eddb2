// The module's debug log: when it is on, each message is written as
// "Lorvana: MESSAGE\n" to the file opened by "DEBUG ON", or to the
// standard error stream when none is open, and flushed at once.
//
// Threads: main thread only; the debug state is process-wide (the
// configuration, the protocol and the speech job all switch or write it)
// and takes no lock.
#pragma once

namespace lorvana {

void log_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool debug_on();
void set_debug_on(bool on);

// "DEBUG": on = 1 opens path for writing (replacing any earlier debug
// file) and turns the log on; on = 0 closes the file and turns it off.
// -1, changing nothing, when on = 1 and the path is missing or cannot be
// opened; else 0.
int debug_switch(int on, const char* path);

// Closes the debug file, if one is open; the on flag stays as it is, so
// later messages go to the standard error stream.
void debug_close_file();

}  // namespace lorvana
