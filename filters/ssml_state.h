// SsmlState: what the SSML element handlers keep while they walk one
// document.
//
// The engine text being built, the depths of the open elements whose
// contents are treated specially, the flags that stop the conversion, and
// the stacks of the settings of the enclosing elements (language, voice,
// volume, pitch, range, rate, emphasis, audio), each restored when its
// element closes. Once the error, refusal or memory flag is set nothing more
// is written and the output reads as none: the document yields an empty
// engine text.
//
// The state is made in the engine memory; its buffers and stacks live on
// the ordinary heap.
//
// Threads: one state belongs to one SSML filter, used under the SSML Mutex
// (or by processCounted's single caller); no lock of its own. A reset reads
// the instance's parameters through HostServices, which takes the
// ParamBlock's Mutex.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/host_services.h"
#include "filters/ssml_engine_services.h"
#include "filters/ssml_stacks.h"

namespace lorvana {

inline constexpr std::uint32_t kSsmlOutputCapacity = 1024;
inline constexpr std::uint32_t kSsmlScratchCapacity = 1024;

// The defaults of a state without host, and what a state with neither
// starts from.
inline constexpr std::int32_t kSsmlFallbackVoice = 1;
inline constexpr std::uint32_t kSsmlFallbackLanguage = 0x10000;
inline constexpr std::int32_t kSsmlFallbackVolume = 92;

struct SsmlState {
    char* output;                 // heap, capacity + 1 bytes
    std::uint32_t output_length;
    std::uint32_t output_capacity;
    char* scratch;                // heap, scratch_capacity bytes
    std::uint32_t scratch_capacity;

    std::int32_t ignore_depth;    // open desc, metadata, sub, phoneme
    std::int32_t spelling_depth;  // say-as letters, digits, vxml:digits
    std::int32_t date_format_depth;
    std::int32_t number_depth;
    std::int32_t boolean_depth;
    std::int32_t vxml_date_depth;
    std::int32_t currency_depth;

    std::uint8_t error;           // malformed or unsupported SSML, stack misuse
    std::uint8_t refusal;         // a phoneme that cannot be honoured
    std::uint8_t memory;          // no memory for a buffer
    std::uint8_t pending_space;   // next appended digit gets a space first

    std::uint8_t has_defaults;
    std::int32_t default_voice;
    std::int32_t default_volume;
    std::uint32_t default_language;

    RunLengthStack voices;
    RunLengthStack volumes;
    StringStack pitches;
    StringStack ranges;
    StringStack rates;
    StringStack audios;
    StringStack emphases;
    LanguageStack languages;

    HostServices* host;           // none at first
    void* voice_datasets;         // the engine's dataset list, reloaded at each reset
};

// Made in the engine memory with its buffers and empty stacks, no host,
// then reset. Null when the engine memory is exhausted.
SsmlState* ssml_state_create();
// Frees the buffers, the stacks, the dataset list and the state. Null is
// ignored.
void ssml_state_destroy(SsmlState* state);
void ssml_state_set_host(SsmlState* state, HostServices* host);
void ssml_state_set_defaults(SsmlState* state, std::int32_t voice, std::uint32_t language,
                             std::int32_t volume);
// Before every parse: clears depths and flags, makes the stacks again,
// reloads the voice datasets and seeds the voice, volume and language
// stacks from the host (or the defaults). 1 when ready; 0 with neither host
// nor defaults (voice 1, language 0x10000, volume 92 are seeded then).
int ssml_state_reset(SsmlState* state);

// The engine services behind the host; null without.
SsmlEngineServices* ssml_state_services(const SsmlState* state);

// A new empty output of the initial capacity (the memory flag when none).
void ssml_output_begin(SsmlState* state);
// The output text; null once a stop flag is set.
const char* ssml_output_text(const SsmlState* state);
// Appends `length` bytes of the text unless a stop flag is set, an ignored
// element is open, the text is null or the top language is not spoken.
// Answers the bytes taken (0 when none). A pending space goes in front of a
// text that starts with a digit.
std::uint32_t ssml_output_append(SsmlState* state, const char* text, std::size_t length);
// The same for a NUL-ended text.
std::uint32_t ssml_output_append(SsmlState* state, const char* text);
// 1 when no ignored element is open and the top language is spoken.
int ssml_output_enabled(const SsmlState* state);
// A stop flag (error, refusal, memory) is set.
bool ssml_stopped(const SsmlState* state);

// The value of the attribute named `name` (ignoring case, the attribute
// names trimmed), or null. The list alternates names and values and ends
// with a null.
const char* ssml_attribute(const char* const* attributes, const char* name);
// The text of `length` bytes without leading and trailing white space:
// *start and *trimmed_length.
void ssml_trim(const char* text, std::size_t length, const char** start, std::size_t* trimmed_length);

// Depth counters. Decrementing a depth that is 0 sets the error flag.
void ssml_depth_increment(std::int32_t* depth);
void ssml_depth_decrement(SsmlState* state, std::int32_t* depth);

// Stack accessors: a push on a damaged stack, or a pop or top of a damaged
// or empty one, sets the error flag.
void ssml_push_voice(SsmlState* state, std::int32_t voice);
std::int32_t ssml_pop_voice(SsmlState* state);
std::int32_t ssml_top_voice(SsmlState* state);
void ssml_push_volume(SsmlState* state, std::int32_t volume);
std::int32_t ssml_pop_volume(SsmlState* state);
std::int32_t ssml_top_volume(SsmlState* state);
void ssml_push_language(SsmlState* state, SsmlLanguage language);
SsmlLanguage ssml_pop_language(SsmlState* state);
SsmlLanguage ssml_top_language(SsmlState* state);
void ssml_push_text(SsmlState* state, StringStack* stack, const char* text);
// The caller frees the text (std::free); null when empty.
char* ssml_pop_text(SsmlState* state, StringStack* stack);

}  // namespace lorvana
