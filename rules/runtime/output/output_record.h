// The speech output record of an engine context: the rule-facing half.
//
// The record holds the synthesizer handle and the settings of the last
// range, the map from synthesis parameters to parameter tracks, the output
// rate, the wide band, and an OutputControl with the client's callbacks and
// the queue of index marks. Everything the rules and the engine reach
// without synthesizing lives here: creation and destruction, the settings,
// the lazy flag, the marks, and the reading of callSynthesizeArray's rule
// values. The synthesis itself (the sample sink, the range synthesis and
// the sampler, synth/output_sink.h and synth/range_synthesis.h) lies in a
// higher layer, which installs its operations here once per process
// (install_output_synthesis) before any context is created; without them a
// record has no synthesizer and every range fails.
//
// Marks are queued by sample position: each entry of the control's mark
// list holds the number of samples between it and the entry before it (for
// the head: the current output position); the sample sink cuts the samples
// at those positions and fires the marks between the pieces.
//
// Threads: the thread that runs the context's rules (the engine worker,
// or the main thread while the engine is created or restarted). The arena
// calls take the arena lock (innermost). No lock of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/containers/counted_list.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

struct StreamArraySet;
// The engine's user dictionary: the record keeps the one in use, opaque.
class UserDictionary;
// Owned by the synthesis side: the Klatt handle, the wide-band extension and
// the stored constant block with its gain and default frame.
struct KlattHandle;
struct WideBandSynth;
struct SynthesisBlock;

inline constexpr int kSynthesisParameterCount = 62;  // parameters of one synthesis frame
inline constexpr int kUserDictVolumes = 3;       // volumes 0, 1 and 2 of a user dictionary
inline constexpr int kUserDictWordSize = 80;     // a looked-up word, terminator included

// Callbacks of the client (installed by the engine instance).
using OutputSampleFn = int (*)(std::int32_t count, std::int32_t* samples, void* user);
using OutputDurationFn = int (*)(std::int32_t samples, std::int32_t extra_samples, void* user);
using OutputMarkFn = int (*)(std::int32_t mark, void* user);
using OutputEventFn = int (*)(std::int32_t event, std::int32_t time, void* user);

struct OutputControl {
    OutputSampleFn sample_callback;
    void* sample_user;
    OutputDurationFn duration_callback;
    void* duration_user;
    char* file_name;              // region copy; storing one removes the sample callback
    CountedList marks;            // {mark value, samples after the previous entry}
    std::int32_t device_handle;   // -1
    std::int32_t busy;            // 1 from the start of a range until output is closed
    std::int32_t synth_open;      // 1 while the synthesizer (and the extension's) is open
    std::atomic<std::int32_t> in_synthesis;  // 1 while a range is being synthesized (read by output_stop)
    std::int32_t lazy;            // continued synthesis, switched on by the rule program
    std::int32_t remaining_duration;  // ms of a minimum duration not yet synthesized
    std::int64_t close_time;      // processor time (us) of the last close
    OutputMarkFn mark_callback;
    void* mark_user;
    OutputEventFn event_callback;
    void* event_user;
};

// Mode word, then the track index of every synthesis parameter or -1.
inline constexpr std::int32_t kMapModeTracks = 1;
inline constexpr std::int32_t kMapModeUnits = 2;
struct ParameterMap {
    std::int32_t mode;
    std::int32_t track[kSynthesisParameterCount];
    std::int32_t spare;
};
static_assert(sizeof(ParameterMap) == 256);

// The sampler's segment of one track: (ta, va) .. (tb, vb), tb = -1 while
// no point was read.
struct TrackCursor {
    std::int32_t ta;
    std::int32_t va;
    std::int32_t tb;
    std::int32_t vb;
    std::int32_t dt;  // tb - ta
    std::int32_t dv;  // vb - va
};
struct SamplerState {
    TrackCursor* cursors;         // one per track of the set
    std::int32_t cursor_count;
    std::int32_t range_start;     // ms
    std::int32_t range_end;       // ms, exclusive
};
static_assert(std::is_trivially_destructible_v<SamplerState>);

struct OutputRecord {
    SamplerState* sampler;            // null until the first range
    std::int32_t continuation_time;   // continued synthesis: ms synthesized so far
    const char* default_names[2];     // "wav", "audio.cdv": kept, not used
    OutputControl* control;
    ParameterMap* parameter_map;
    std::int32_t remap;               // 1: rebuild the map before the next range
    SynthesisBlock* stored_block;     // constants, gain and default frame of the last range
    KlattHandle* synthesizer;
    StreamArraySet* track_set;        // the context's parameter tracks (stream_array.h)
    std::int32_t synthesized_time;    // ms handed to the synthesizer so far
    std::int32_t last_mark_time;      // ms at which the last mark was queued
    std::int32_t target_time;         // ms the rule program has reached
    std::int32_t output_rate;         // of the delivered samples: the synthesis rate, or 22050 (wide band)
    std::int32_t requested_rate;      // 0 (the rule program's choice) or 8000 .. 44100
    std::int32_t table_rate;          // rate the owned tables were built for, 0 for none
    std::int16_t* owned_bw_table;     // 3991 entries
    std::int16_t* owned_freq_table;   // 4991 entries
    std::int32_t wide_band;           // 1 when the engine asked for the wide band
    WideBandSynth* extension;         // the wide band while one is in use
    // The engine instance's words.
    std::int32_t* engine_word;        // one-word block for the engine instance
    std::int32_t user_dict_stream;    // stream whose text the user dictionaries look up; -1 none
    // The user dictionaries' words (user_dictionary_calls.h).
    UserDictionary* user_dict_active;  // the dictionary in use, null at first
    std::int32_t user_dict_builtin_off;  // nonzero: the language's built-in lexicon is not consulted
    std::uint8_t user_dict_applied[kUserDictVolumes];  // 1 after a replacement from the lexicon or a rule
    char user_dict_words[kUserDictVolumes][kUserDictWordSize];  // the last word looked up, per volume
};
static_assert(std::is_trivially_destructible_v<OutputRecord>);

inline OutputRecord* output_of(RuleContext* ctx) { return static_cast<OutputRecord*>(region_address(ctx->output)); }
inline OutputControl* output_control_of(RuleContext* ctx) {
    OutputRecord* r = output_of(ctx);
    return r == nullptr ? nullptr : r->control;
}

// ---- What the synthesis side installs --------------------------------------

// One range as callSynthesizeArray hands it over; the frame pairs are
// checked (parameter 1 .. 62) and read already.
inline constexpr int kMaxFramePairs = 6;
struct RangeRequest {
    std::int32_t mode;            // kMapModeTracks
    std::int32_t start, end;      // ms
    std::int32_t min_duration;    // ms; 0: the final range of the utterance
    std::int32_t extra;           // ms
    std::int32_t rate;            // Hz; 0 keeps the stored rate
    std::int32_t step;            // ms; 0 means 5
    std::int32_t cascade_count;   // 0 means 5
    std::int32_t common_db, aspiration_db, frication_db, voicing_db;
    std::int32_t gain;            // percent
    std::int32_t pair_count;
    std::int16_t pair_param[kMaxFramePairs];  // 1 .. 62
    std::int16_t pair_value[kMaxFramePairs];
};

struct OutputSynthesisOps {
    // The stored block and the synthesizer of a new record: 1, or 0 with
    // nothing of them left taken.
    int (*attach)(RuleContext* ctx, OutputRecord* record);
    // Gives back the synthesizer, the extension and the stored block (each
    // when present) and clears their fields.
    void (*detach)(OutputRecord* record);
    // Synthesizes one range: nonzero on success.
    int (*synthesize)(RuleContext* ctx, const RangeRequest& request);
};
// Once per process, before contexts are created (the engine's global
// initialisation); any thread. Null removes them.
void install_output_synthesis(const OutputSynthesisOps* ops);
const OutputSynthesisOps* output_synthesis();

// ---- Creation and destruction ----------------------------------------------

// Takes the record and its parts, creates the empty track set and (through
// the installed operations) the stored block and the synthesizer: 0, or -2
// with everything given back and the context's word cleared.
int output_create(RuleContext* ctx);
// When the context has a record: gives back the synthesizer, the extension,
// the track set, the control, the stored block, the map, the engine's word,
// the owned tables and the sampler state, then the record; clears the word.
void output_destroy(RuleContext* ctx);
// Frees the sampler's cursors and state; the record's pointer becomes null.
void sampler_state_free(OutputRecord* record);
// Run when the engine is closed: the units back to the pool, the pool and
// the backtracking stack's blocks destroyed, the sampler state, the value
// stack, the stream flags and the logical files freed. Safe to run twice.
void engine_clear_utterance(RuleContext* ctx);

// ---- Settings (0 without a record) -----------------------------------------

// 1 and stored for 0 or 8000 .. 44100; 0 otherwise.
int output_set_rate(RuleContext* ctx, std::int32_t rate);
// 1, storing 1 for any nonzero flag.
int output_set_wide_band(RuleContext* ctx, std::int32_t flag);
// 0 while busy; else removes a stored file name, stores the pair, 1.
int output_set_sample_callback(RuleContext* ctx, OutputSampleFn fn, void* user);
// 0 while busy; else removes the sample callback and stores a region copy
// of a non-empty name (an empty or null name stores none): 1, or 0 when the
// copy fails.
int output_set_file_name(RuleContext* ctx, const char* name);
int output_set_duration_callback(RuleContext* ctx, OutputDurationFn fn, void* user);
int output_set_mark_callback(RuleContext* ctx, OutputMarkFn fn, void* user);
int output_set_event_callback(RuleContext* ctx, OutputEventFn fn, void* user);
// Runtime symbol 76: continued synthesis on. Answers 0.
int turnLazyWriteOn(RuleContext* ctx);
// The busy flag (0 without a record); output_ready is always 1.
int output_is_busy(RuleContext* ctx);
int output_ready(RuleContext* ctx);

// Entry points kept beside these that nothing calls:
// 1 while busy or less than 2000 us of processor time after the last close.
int output_busy_or_just_closed(RuleContext* ctx);
// Closes the device handle (there is none: answers -1) and stores -1 again.
std::int32_t output_close_device(OutputControl* control);
// Continued synthesis off. Answers 0.
int turnLazyWriteOff(RuleContext* ctx);
// The mark callback for one value, without queueing: 1, or 0 without a
// sample callback.
int output_fire_mark(RuleContext* ctx, std::int32_t value);
// Callbacks cleared, the mark list emptied, device handle -1.
void output_control_reset(OutputControl* control);
// Processor time of the process in microseconds.
std::int64_t output_processor_time_us();

// ---- Marks and events ------------------------------------------------------

// Queues an index mark at the target time (see output_marks.cpp): 1, or 0
// when it would fire at once without a sample callback, or the list cannot
// grow.
int output_queue_mark(RuleContext* ctx, std::int32_t value);
// An event callback receives (value, time); without one the value is
// queued as an index mark. Answers 1.
int output_place_phoneme_mark(RuleContext* ctx, std::int32_t value, std::int32_t time);
// Empties the mark list.
void output_clear_marks(RuleContext* ctx);
// Fires every queued mark in order: 1 when the list ends empty; 0, leaving
// the rest, as soon as no sample callback is installed.
int output_drain_events(RuleContext* ctx);
// Fires every mark whose count is 0 at the head of the list (the sink,
// between its pieces): 1, or 0 when one is due without a sample callback
// (that mark stays consumed).
int output_fire_due_marks(OutputControl* control);

// ---- The range primitive ---------------------------------------------------

// Runtime symbol 277: reads its rule values (see synthesize_array.cpp) and
// has the range synthesized. 0 on success, 1 on failure.
std::uint64_t callSynthesizeArray(const std::uint64_t* args);
// The same from an argument list already in hand: the 12 rule values from
// start to gain (cells; a null one reads as 0) and the pair words (region
// values of cells, ended by a parameter of 0, a null word or the end).
inline constexpr int kRangeValueCount = 12;
int synthesize_array_values(RuleContext* ctx, void* const values[kRangeValueCount],
                            const std::uint32_t* pair_words, int pair_word_count);

}  // namespace lorvana
