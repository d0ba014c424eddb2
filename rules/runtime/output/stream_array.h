// Stream arrays: the 28 parameter tracks through which the rule program
// hands every acoustic parameter to the synthesizer. The acoustic rules
// append points (a time in ms and a signed 16-bit value) to a track; the
// range sampler takes them out again, oldest first, and interpolates
// between them. A track is a FIFO of 32-bit entries in an IntRing:
//
//   entry = value << 16 | step      step: ms since the track's previous point
//
// A step of 65535 is an escape: the point's own time follows in the next
// entry with its two 16-bit halves exchanged, so any 32-bit time fits.
//
// Times count from the last reset of the tracks. The set of tracks belongs
// to the context's speech output record, which creates and frees it; the
// rule program defines the 28 tracks once per context (initStreamArrays)
// and empties them (resetStreamArrayC).
//
// Threads: everything runs on the thread that runs the context's rule
// program; no lock of its own. The platform allocation takes the arena
// lock (innermost).
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/containers/int_ring.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

// Track indices, by which the rule program names a track.
enum StreamArrayIndex : std::int16_t {
    kTrackF0, kTrackF1, kTrackF2, kTrackF3, kTrackF4, kTrackF5,
    kTrackB1, kTrackB2, kTrackB3, kTrackB4, kTrackB5,
    kTrackFNP, kTrackFNZ, kTrackFTP, kTrackFTZ,
    kTrackTL, kTrackOQ, kTrackFL, kTrackDI,
    kTrackAV, kTrackAH, kTrackAF,
    kTrackA1F, kTrackA2F, kTrackA3F, kTrackA4F, kTrackA5F,
    kTrackAB,
};
inline constexpr int kStreamArrayCount = 28;
// The track names by index (the sampler matches them to the synthesis
// parameters ignoring case).
extern const char* const kStreamArrayNames[kStreamArrayCount];

inline constexpr std::uint16_t kStreamArrayRingCapacity = 300;
inline constexpr std::uint32_t kLongStepEscape = 65535;  // step field: the time follows

struct StreamArray {
    IntRing ring;              // the track's entries
    char* name;                // own copy (platform allocation); null until defined
    std::uint32_t last_time;   // the writer's clock: time of the last point appended
    std::int32_t read_time;    // the reader's clock: time of the last point taken out
};
static_assert(std::is_trivially_destructible_v<StreamArray>);

struct StreamArraySet {
    StreamArray* tracks;       // capacity entries (platform allocation); null when none
    std::int16_t capacity;
    std::int16_t count;        // tracks named so far
};
static_assert(std::is_trivially_destructible_v<StreamArraySet>);

// The context's track set, or null (no output record or no set).
StreamArraySet* stream_array_set_of(RuleContext* ctx);

// ---- Set and tracks, for the output record and the sampler ----------------

// Makes the empty set and stores it in the output record: 0, or -2 when
// the allocation refuses; 0 also for a null context.
int createStreamArraySet(RuleContext* ctx);
// Frees every track's ring and name, the tracks and the set, and clears
// the output record's reference: 0.
int freeStreamArraySet(RuleContext* ctx);
// Room for capacity tracks, each with an empty ring of 300 entries, no
// name, last time 0: 1, or 0 for a capacity not positive, a set that has
// tracks already or a refused allocation.
int allocateStreamArrays(RuleContext* ctx, std::int16_t capacity);
// Names the next unnamed track with a copy of name: 1 when that track has
// exactly this index, else 0 (also when every track is named).
int defineStreamArray(RuleContext* ctx, std::int16_t index, const char* name);
// The set's capacity (28 once the rule program created the tracks).
std::int16_t streamArrayCount(RuleContext* ctx);
// Index of the first track whose name equals name ignoring case, or -1.
int findStreamArray(RuleContext* ctx, const char* name);
// Time of the track's last appended point (0 for a bad index).
std::uint32_t streamArrayEndTime(RuleContext* ctx, int index);
// Take the oldest point out of the track: 1 with *time and *value, or 0
// when the track is empty (or the index is bad). The two are the same
// operation; the sampler calls the first for a fresh cursor.
int streamArrayFirstPoint(RuleContext* ctx, int index, std::int32_t* time, std::int16_t* value);
int streamArrayNextPoint(RuleContext* ctx, int index, std::int32_t* time, std::int16_t* value);

// ---- One track --------------------------------------------------------

// Appends the point (time, value): 0 when added; 1 when refused (a time
// before the track's last time, or the ring cannot grow). The last time
// moves on also when a push failed.
int stream_array_append(StreamArray* track, std::uint32_t time, std::int16_t value);
// Takes the oldest point out: 1, or 0 when empty.
int stream_array_take(StreamArray* track, std::int32_t* time, std::int16_t* value);
// Fresh ring of the initial capacity, read and last time 0.
void stream_array_reset(StreamArray* track);

// ---- Runtime primitives (symbols 434, 435, 200, 201) ----------------------

// Once per context: defines the 28 tracks. 1, or 0 when a track fails to
// be defined; later calls answer 1 and do nothing.
int initStreamArrays(RuleContext* ctx);
// Empties every track of the set: 0.
int resetStreamArrayC(RuleContext* ctx);
// The two point primitives take the rules' variable cells through
// cell_adapter (the symbol table), which resolves them into these values.
// Appends (time, value) to the track: 0 when added, 1 when refused.
// Track and value are 16-bit numbers; a time is a 32-bit integer or a
// fixed-point number of ms (truncated toward zero).
int addStreamArrayPtValC(RuleContext* ctx, const TypedValue* track, const TypedValue* value,
                         const TypedValue* time);
// Appends (start, value) then (end, value): 0 when both were added, 1
// otherwise; nothing more after a refused first point.
int addStreamArraySsValC(RuleContext* ctx, const TypedValue* track, const TypedValue* value,
                         const TypedValue* start, const TypedValue* end);

}  // namespace lorvana
