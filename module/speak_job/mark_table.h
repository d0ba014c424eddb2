// The MarkTable: the index-mark names of the utterance being spoken. A
// mark's number is its position plus 1; a missing name is the capital
// letter's icon. The table also keeps how far the marks have been
// reported, so that "PAUSE" can tell whether a server mark ("__spd_...")
// still lies ahead.
//
// Process-wide because the speech job, the engine callback and the
// protocol's "PAUSE" meet only through it; main thread only, no lock.
#pragma once

#include <cstdint>

namespace lorvana {

inline constexpr std::uint32_t kMarkTableStart = 32;
inline constexpr const char* kServerMarkPrefix = "__spd_";

// Copies the name (null: no name) into the table, which doubles as it
// fills: the mark's number, or 0 when memory ran out or the numbers are
// used up (nothing is stored; the caller cannot speak the message as sent).
std::uint32_t marks_add(const char* name);
// Frees every name: count 0, nothing reported (the start of a job).
void marks_clear();
// Frees the names and the table itself (shutdown).
void marks_release();

std::uint32_t marks_count();
// The name of mark `number` (1..count), or null for a missing name or a
// number outside the table.
const char* marks_name(std::uint32_t number);
// Mark `number` has been reported (its event written).
void marks_note_reported(std::uint32_t number);
// True when a mark whose name begins with "__spd_" comes after the last
// one reported.
bool marks_server_mark_ahead();
// True when the name begins with "__spd_".
bool is_server_mark(const char* name);

}  // namespace lorvana
