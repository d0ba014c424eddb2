/*
 * Keeps parameter tracks as queues of packed 32-bit entries, filled by the rule primitives and
 * emptied point by point by the reader. The primitives turn typed values into numbers, find the
 * track through the context's output record and pass the point to stream_array_append;
 * stream_array_take undoes the packing. Entries normally hold only the distance to the previous
 * point, so writer and reader each keep a clock in the track, and the two must be reset together.
 * The set needs an output record to live in, and its tracks must be allocated before a point can
 * be added; until then appends are refused.
 */
#include "rules/runtime/output/stream_array.h"

#include <cstring>

#include "platform/ral/ral.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {

// The order must match StreamArrayIndex, since initStreamArrays names tracks by position: "AV"
// stands at index 19, which is kTrackAV.
const char* const kStreamArrayNames[kStreamArrayCount] = {
    "F0",  "F1",  "F2",  "F3",  "F4",  "F5",  "B1",  "B2",  "B3",  "B4",
    "B5",  "FNP", "FNZ", "FTP", "FTZ", "TL",  "OQ",  "FL",  "DI",  "AV",
    "AH",  "AF",  "A1F", "A2F", "A3F", "A4F", "A5F", "AB",
};

namespace {

// One below kLongStepEscape, so a plain step can never be mistaken for the escape.
constexpr std::uint32_t kMaxPlainStep = 65534;

// The value goes through an unsigned 16-bit type first, or the sign bits of a negative one would
// spread beyond its half. Value -2 with step 5 gives 0xFFFE0005.
std::uint32_t point_entry(std::int16_t value, std::uint32_t step) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)) << 16 | step;
}

// A time that does not fit a step travels with its halves exchanged.
std::uint32_t exchange_halves(std::uint32_t word) { return word << 16 | word >> 16; }

// Takes back the newest entry: an escape whose time could not follow must
// not stay, or the reader would take the next point's entry for the time.
void drop_newest(IntRing* ring) {
    // Steps back one slot around the ring: with a capacity of 300, tail 0 becomes 299. Valid only
    // straight after a successful push, when there is an entry to take back.
    ring->tail = ring->tail == 0 ? static_cast<std::uint16_t>(ring->capacity - 1)
                                 : static_cast<std::uint16_t>(ring->tail - 1);
}

StreamArray* track_at(RuleContext* ctx, int index) {
    StreamArraySet* set = stream_array_set_of(ctx);
    // The index is checked against the capacity, not the count of named tracks, so a track can be
    // used before it has a name.
    if (set == nullptr || set->tracks == nullptr || index < 0 || index >= set->capacity) return nullptr;
    return &set->tracks[index];
}

// The 16-bit number of a typed value: its first 16 bits.
std::int16_t number16(const TypedValue* v) {
    if (v == nullptr || v->data == nullptr) return 0;
    std::int16_t n;
    // Copied bytewise, because data carries no promise about the type or alignment of what it
    // points to.
    std::memcpy(&n, v->data, sizeof n);
    return n;
}

// A time in ms: a 32-bit integer as it is, a fixed-point number (times
// 10000) truncated toward zero; anything narrower as its 16-bit number.
std::uint32_t time_of(const TypedValue* v) {
    if (v == nullptr || v->data == nullptr) return 0;
    if (v->type == kTypeInt32 || v->type == kTypeFixed) {
        std::int32_t n;
        std::memcpy(&n, v->data, sizeof n);
        // Integer division drops the fraction: a fixed-point 25999 is 2 ms.
        return static_cast<std::uint32_t>(v->type == kTypeFixed ? n / 10000 : n);
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(number16(v)));
}

// Frees what one track owns, not the StreamArray itself, which is part of a single block shared by
// all tracks and freed by the caller.
void release_track(StreamArray* track) {
    intring_free(&track->ring);
    ralMemFree(track->name);
    track->name = nullptr;
}

}  // namespace

StreamArraySet* stream_array_set_of(RuleContext* ctx) {
    if (ctx == nullptr) return nullptr;
    OutputRecord* record = output_of(ctx);
    return record == nullptr ? nullptr : record->track_set;
}

// ---- One track --------------------------------------------------------

int stream_array_append(StreamArray* track, std::uint32_t time, std::int16_t value) {
    // Only an earlier time is refused. An equal time is stored with step 0, so a value can jump at
    // one instant.
    if (time < track->last_time) return 1;
    const std::uint32_t step = time - track->last_time;
    bool stored;
    // After a point at 100, time 130 is stored as step 30. From a last time of 0, time 70000
    // (0x00011170) exceeds the plain limit and takes two entries: the value with 65535, then
    // 0x11700001.
    if (step <= kMaxPlainStep) {
        stored = intring_push(&track->ring, point_entry(value, step)) != 0;
    } else {
        stored = intring_push(&track->ring, point_entry(value, kLongStepEscape)) != 0;
        if (stored && intring_push(&track->ring, exchange_halves(time)) == 0) {
            drop_newest(&track->ring);
            stored = false;
        }
    }
    track->last_time = time;
    return stored ? 0 : 1;
}

int stream_array_take(StreamArray* track, std::int32_t* time, std::int16_t* value) {
    if (intring_empty(track->ring)) return 0;
    const std::uint32_t entry = intring_pop(&track->ring);
    const std::uint32_t step = entry & 0xFFFFu;
    std::int32_t t;
    if (step == kLongStepEscape) {
        // Popped without an empty test, because append never leaves an escape without its time.
        // This time is absolute, so the reader's clock is set rather than advanced.
        t = static_cast<std::int32_t>(exchange_halves(intring_pop(&track->ring)));
    } else {
        // Added as unsigned numbers, so a large time wraps instead of overflowing a signed
        // integer.
        t = static_cast<std::int32_t>(static_cast<std::uint32_t>(track->read_time) + step);
    }
    track->read_time = t;
    *time = t;
    *value = static_cast<std::int16_t>(static_cast<std::uint16_t>(entry >> 16));
    return 1;
}

void stream_array_reset(StreamArray* track) {
    intring_reset(&track->ring);
    // Both clocks restart at 0 along with the ring; otherwise the next step would be measured from
    // one origin and added to another.
    track->read_time = 0;
    track->last_time = 0;
}

// ---- Set and tracks ---------------------------------------------------

int createStreamArraySet(RuleContext* ctx) {
    if (ctx == nullptr) return 0;
    OutputRecord* record = output_of(ctx);
    if (record == nullptr) return 0;
    auto* set = static_cast<StreamArraySet*>(ralMemAlloc(sizeof(StreamArraySet)));
    if (set == nullptr) return -2;
    set->tracks = nullptr;
    set->capacity = 0;
    set->count = 0;
    // The record must not hold a set yet, as the pointer is simply replaced; output_create calls
    // this once on a fresh record.
    record->track_set = set;
    return 0;
}

int freeStreamArraySet(RuleContext* ctx) {
    OutputRecord* record = ctx == nullptr ? nullptr : output_of(ctx);
    if (record == nullptr || record->track_set == nullptr) return 0;
    StreamArraySet* set = record->track_set;
    // Runs to the capacity, because tracks without a name own a ring too.
    for (int i = 0; set->tracks != nullptr && i < set->capacity; ++i) release_track(&set->tracks[i]);
    ralMemFree(set->tracks);
    ralMemFree(set);
    record->track_set = nullptr;
    return 0;
}

int allocateStreamArrays(RuleContext* ctx, std::int16_t capacity) {
    StreamArraySet* set = stream_array_set_of(ctx);
    if (set == nullptr || capacity <= 0 || set->tracks != nullptr) return 0;
    auto* tracks = static_cast<StreamArray*>(ralMemAlloc(static_cast<std::uint32_t>(capacity) * sizeof(StreamArray)));
    if (tracks == nullptr) return 0;
    bool complete = true;
    for (int i = 0; i < capacity; ++i) {
        intring_init(&tracks[i].ring, kStreamArrayRingCapacity);
        tracks[i].name = nullptr;
        tracks[i].last_time = 0;
        tracks[i].read_time = 0;
        // The loop goes on after a refused ring, so that every track is initialised and
        // release_track can be run over all of them.
        complete = complete && tracks[i].ring.entries != nullptr;
    }
    if (!complete) {
        for (int i = 0; i < capacity; ++i) release_track(&tracks[i]);
        ralMemFree(tracks);
        return 0;
    }
    // Published only when every ring exists, so the set never refers to a half-built array.
    set->tracks = tracks;
    set->capacity = capacity;
    set->count = 0;
    return 1;
}

int defineStreamArray(RuleContext* ctx, std::int16_t index, const char* name) {
    StreamArraySet* set = stream_array_set_of(ctx);
    if (set == nullptr || set->tracks == nullptr || set->count >= set->capacity || name == nullptr) return 0;
    const std::size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(length + 1)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, name, length + 1);
    // The next unnamed track is always the one named; index only checks the position. With 3
    // tracks named and index 5, track 3 takes the name and the answer is 0.
    const std::int16_t named = set->count;
    set->tracks[named].name = copy;
    set->count = static_cast<std::int16_t>(named + 1);
    return named == index ? 1 : 0;
}

std::int16_t streamArrayCount(RuleContext* ctx) {
    StreamArraySet* set = stream_array_set_of(ctx);
    return set == nullptr ? 0 : set->capacity;
}

int findStreamArray(RuleContext* ctx, const char* name) {
    StreamArraySet* set = stream_array_set_of(ctx);
    if (set == nullptr || set->tracks == nullptr || name == nullptr) return -1;
    // Stops at the named count; later tracks have nothing to compare.
    for (int i = 0; i < set->count; ++i) {
        if (set->tracks[i].name != nullptr && ralStrNICmp(0, set->tracks[i].name, name) == 0) return i;
    }
    return -1;
}

std::uint32_t streamArrayEndTime(RuleContext* ctx, int index) {
    StreamArray* track = track_at(ctx, index);
    return track == nullptr ? 0 : track->last_time;
}

int streamArrayFirstPoint(RuleContext* ctx, int index, std::int32_t* time, std::int16_t* value) {
    return streamArrayNextPoint(ctx, index, time, value);
}

int streamArrayNextPoint(RuleContext* ctx, int index, std::int32_t* time, std::int16_t* value) {
    StreamArray* track = track_at(ctx, index);
    return track == nullptr ? 0 : stream_array_take(track, time, value);
}

// ---- Runtime primitives -------------------------------------------------

int initStreamArrays(RuleContext* ctx) {
    CommandRecord* command = command_of(ctx);
    if (command == nullptr) return 0;
    if (command->stream_arrays_ready != 0) return 1;
    command->stream_arrays_ready = 1;  // also after a failure: no second try
    if (allocateStreamArrays(ctx, kStreamArrayCount) == 0) return 0;
    for (std::int16_t i = 0; i < kStreamArrayCount; ++i) {
        // Succeeds only when the next unnamed track is i, so the loop must count up from 0 over
        // freshly allocated tracks.
        if (defineStreamArray(ctx, i, kStreamArrayNames[i]) == 0) return 0;
    }
    return 1;
}

int resetStreamArrayC(RuleContext* ctx) {
    StreamArraySet* set = stream_array_set_of(ctx);
    // Names and capacity stay, so the tracks can be filled again without being defined anew.
    for (int i = 0; set != nullptr && set->tracks != nullptr && i < set->capacity; ++i) {
        stream_array_reset(&set->tracks[i]);
    }
    return 0;
}

int addStreamArrayPtValC(RuleContext* ctx, const TypedValue* track, const TypedValue* value,
                         const TypedValue* time) {
    // A null track value reads as 0 and so selects F0. Negative numbers and those at or above the
    // capacity find no track.
    StreamArray* target = track_at(ctx, number16(track));
    if (target == nullptr) return 1;
    return stream_array_append(target, time_of(time), number16(value));
}

int addStreamArraySsValC(RuleContext* ctx, const TypedValue* track, const TypedValue* value,
                         const TypedValue* start, const TypedValue* end) {
    StreamArray* target = track_at(ctx, number16(track));
    if (target == nullptr) return 1;
    const std::int16_t v = number16(value);
    // Two points of equal value hold the track level from start to end. If the end lies before the
    // start, the second append is refused but the first point stays in the track.
    if (stream_array_append(target, time_of(start), v) != 0) return 1;
    return stream_array_append(target, time_of(end), v);
}

}  // namespace lorvana
