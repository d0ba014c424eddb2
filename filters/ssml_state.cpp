/*
 * Holds what one conversion needs: the output buffer, the stacks of nested settings, the depth
 * counters and the stop flags. A conversion starts with ssml_state_reset, which clears the flags
 * and puts base values on the stacks, and then ssml_output_begin, which supplies an empty buffer.
 * Text is then appended while settings are pushed and popped. Failures are recorded in error,
 * refusal or memory rather than thrown; once one is set, appends add nothing and ssml_output_text
 * answers null. The state block is engine memory, while its buffers and stack arrays come from
 * malloc, so each must go back to its own allocator.
 */
#include "filters/ssml_state.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Lives in the engine memory, freed without a destructor.
static_assert(std::is_trivially_destructible_v<SsmlState>);

// A fixed ASCII list, so the result does not depend on the locale, and bytes above 127 never count
// as space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void free_stacks(SsmlState* s) {
    run_length_stack_free(&s->voices);
    run_length_stack_free(&s->volumes);
    language_stack_free(&s->languages);
    for (StringStack* t : {&s->pitches, &s->ranges, &s->rates, &s->audios, &s->emphases}) string_stack_free(t);
}

// A stack that cannot be made stays damaged: the first use sets the error
// flag, so nothing of the document is spoken.
void make_stacks(SsmlState* s) {
    run_length_stack_make(&s->voices);
    run_length_stack_make(&s->volumes);
    language_stack_make(&s->languages);
    for (StringStack* t : {&s->pitches, &s->ranges, &s->rates, &s->audios, &s->emphases}) string_stack_make(t);
}

// Puts the bottom entry on each of the three stacks, beneath whatever the document pushes.
// Language flag 1 lets text through from the start. The stacks must be made beforehand, or the
// pushes set error.
void seed(SsmlState* s, std::int32_t voice, std::uint32_t language, std::int32_t volume) {
    ssml_push_voice(s, voice);
    ssml_push_language(s, SsmlLanguage{language, 1});
    ssml_push_volume(s, volume);
}

}  // namespace

// Answers null only when the state block itself cannot be had. A missing output or scratch buffer
// leaves a null pointer in the state instead.
SsmlState* ssml_state_create() {
    void* memory = ralMemAlloc(sizeof(SsmlState));
    if (memory == nullptr) return nullptr;
    auto* s = new (memory) SsmlState{};
    // The extra byte is for the terminator, which output_capacity does not count.
    s->output = static_cast<char*>(std::malloc(kSsmlOutputCapacity + 1));
    if (s->output != nullptr) {
        s->output[0] = '\0';
        s->output_capacity = kSsmlOutputCapacity;
    }
    s->scratch = static_cast<char*>(std::malloc(kSsmlScratchCapacity));
    if (s->scratch != nullptr) s->scratch_capacity = kSsmlScratchCapacity;
    make_stacks(s);
    ssml_state_reset(s);
    return s;
}

void ssml_state_destroy(SsmlState* state) {
    if (state == nullptr) return;
    std::free(state->output);
    std::free(state->scratch);
    free_stacks(state);
    // Goes through the host, so the host and its owner must still exist when a state with a host
    // is destroyed.
    if (SsmlEngineServices* services = ssml_state_services(state)) services->ssmlFreeVoiceDatasets(state->voice_datasets);
    ralMemFree(state);
}

void ssml_state_set_host(SsmlState* state, HostServices* host) {
    // Only stores the pointer; the voice, language and volume are read from the host at the next
    // reset.
    if (state != nullptr) state->host = host;
}

void ssml_state_set_defaults(SsmlState* state, std::int32_t voice, std::uint32_t language, std::int32_t volume) {
    if (state == nullptr) return;
    state->default_voice = voice;
    state->default_language = language;
    state->default_volume = volume;
    // Records that defaults were given, since 0 may be a real value. They take effect at the next
    // reset, and only while no host is set.
    state->has_defaults = 1;
}

// Null when the state, its host or the host's owner is missing, so callers test the answer before
// using it.
SsmlEngineServices* ssml_state_services(const SsmlState* state) {
    if (state == nullptr || state->host == nullptr || state->host->owner() == nullptr) return nullptr;
    return state->host->owner()->filterSsmlServices();
}

// Answers 1 when a host or defaults supplied the base values and 0 otherwise. A 1 does not mean
// the stacks were made: that failure shows in error.
int ssml_state_reset(SsmlState* state) {
    if (state == nullptr) return 0;
    state->ignore_depth = 0;
    state->spelling_depth = 0;
    state->date_format_depth = 0;
    state->number_depth = 0;
    state->boolean_depth = 0;
    state->vxml_date_depth = 0;
    state->currency_depth = 0;
    // Cleared before the stacks are rebuilt and seeded, because a failed push there sets error
    // again and that must last into the conversion.
    state->error = 0;
    state->refusal = 0;
    state->memory = 0;
    state->pending_space = 0;

    // Drops whatever a previous document left open, so its settings cannot reach the next one.
    free_stacks(state);
    make_stacks(state);
    SsmlEngineServices* services = ssml_state_services(state);
    if (services != nullptr) {
        services->ssmlFreeVoiceDatasets(state->voice_datasets);
        state->voice_datasets = services->ssmlLoadVoiceDatasets();
    }

    if (state->host != nullptr) {
        seed(state, state->host->engineParameter(17), static_cast<std::uint32_t>(state->host->engineParameter(9)),
             state->host->voiceParameter(7));
        return 1;
    }
    if (state->has_defaults != 0) {
        seed(state, state->default_voice, state->default_language, state->default_volume);
        return 1;
    }
    // The stacks get base entries even here, but the answer 0 makes SsmlFilter::process stop with
    // kSsmlNotReady.
    seed(state, kSsmlFallbackVoice, kSsmlFallbackLanguage, kSsmlFallbackVolume);
    return 0;
}

void ssml_output_begin(SsmlState* state) {
    if (state == nullptr) return;
    // A fresh buffer brings a grown one back to the starting size, and invalidates any pointer
    // ssml_output_text gave earlier.
    std::free(state->output);
    state->output_length = 0;
    state->output = static_cast<char*>(std::malloc(kSsmlOutputCapacity + 1));
    if (state->output == nullptr) {
        state->output_capacity = 0;
        state->memory = 1;
        return;
    }
    state->output_capacity = kSsmlOutputCapacity;
    state->output[0] = '\0';
}

bool ssml_stopped(const SsmlState* state) {
    // A null state counts as stopped, so callers that ask this first may then use the state
    // directly.
    return state == nullptr || state->error != 0 || state->refusal != 0 || state->memory != 0;
}

const char* ssml_output_text(const SsmlState* state) {
    if (ssml_stopped(state)) return nullptr;
    // Still owned by the state: an append that grows the buffer, or the next begin, frees it.
    return state->output;
}

int ssml_output_enabled(const SsmlState* state) {
    if (state == nullptr || state->ignore_depth != 0) return 0;
    // Reads the stack directly, so an empty language stack just means no output; ssml_top_language
    // would set error.
    return language_stack_top(&state->languages).flag != 0 ? 1 : 0;
}

// Answers the bytes taken from text, leaving out an inserted space. 0 can mean empty text, muted
// output, a stop or lack of memory.
std::uint32_t ssml_output_append(SsmlState* state, const char* text, std::size_t length) {
    if (ssml_stopped(state) || text == nullptr || ssml_output_enabled(state) == 0) return 0;
    if (state->output == nullptr) {
        state->memory = 1;
        return 0;
    }
    // A pending space is written only before a digit: "5" becomes " 5", while "a" stays "a". The
    // flag is cleared in both cases, but text dropped while output is off leaves it set.
    const bool space = state->pending_space != 0 && length > 0 && text[0] >= '0' && text[0] <= '9';
    state->pending_space = 0;
    const std::size_t added = length + (space ? 1 : 0);
    // With capacity 100 and 90 bytes held, adding 8 fits (99), while adding 9 reaches 100 and
    // grows the buffer to 2 * (100 + 9) = 218.
    if (added + state->output_length + 1 >= state->output_capacity) {
        const std::size_t capacity = 2 * (std::size_t{state->output_capacity} + added);
        // Keeps the new capacity within the 32-bit field it is stored in.
        if (capacity > 0x7fffffffu) {
            state->memory = 1;
            return 0;
        }
        char* bigger = static_cast<char*>(std::malloc(capacity + 1));
        if (bigger == nullptr) {
            state->memory = 1;
            return 0;
        }
        std::memcpy(bigger, state->output, state->output_length + 1);
        std::free(state->output);
        state->output = bigger;
        state->output_capacity = static_cast<std::uint32_t>(capacity);
    }
    char* end = state->output + state->output_length;
    if (space) *end++ = ' ';
    if (length > 0) std::memcpy(end, text, length);
    end[length] = '\0';
    state->output_length += static_cast<std::uint32_t>(added);
    return static_cast<std::uint32_t>(length);
}

std::uint32_t ssml_output_append(SsmlState* state, const char* text) {
    if (text == nullptr) return 0;
    return ssml_output_append(state, text, std::strlen(text));
}

// For "  ab " with length 5, start moves to offset 2 and the length is 2; a blank text gives
// length 0. The result points into the caller's text and has no terminator of its own at the
// trimmed end.
void ssml_trim(const char* text, std::size_t length, const char** start, std::size_t* trimmed_length) {
    std::size_t b = 0;
    std::size_t e = text == nullptr ? 0 : length;
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    if (start != nullptr) *start = text == nullptr ? nullptr : text + b;
    if (trimmed_length != nullptr) *trimmed_length = e - b;
}

const char* ssml_attribute(const char* const* attributes, const char* name) {
    if (attributes == nullptr || name == nullptr) return nullptr;
    const std::size_t wanted = std::strlen(name);
    // The array alternates names and values and ends with null; a name without a value also ends
    // the search. The first match wins.
    for (std::size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
        const char* start = nullptr;
        std::size_t length = 0;
        ssml_trim(attributes[i], std::strlen(attributes[i]), &start, &length);
        // Lengths are compared first because start may be followed by blanks: " rate " trims to 4
        // and can match "rate", whereas "rates" has 5 and is refused.
        if (length == wanted && ralStrICmp(nullptr, start, name, static_cast<int>(wanted)) == 0) {
            return attributes[i + 1];
        }
    }
    return nullptr;
}

void ssml_depth_increment(std::int32_t* depth) {
    // Stops at the largest value, since going past it would be signed overflow.
    if (depth != nullptr && *depth < 0x7fffffff) ++*depth;
}

void ssml_depth_decrement(SsmlState* state, std::int32_t* depth) {
    // A close without a matching open arrives here with depth 0; it stops the conversion and the
    // depth never goes negative.
    if (depth == nullptr || *depth <= 0) {
        if (state != nullptr) state->error = 1;
        return;
    }
    --*depth;
}

void ssml_push_voice(SsmlState* state, std::int32_t voice) {
    if (!run_length_stack_push(&state->voices, voice)) state->error = 1;
}

std::int32_t ssml_pop_voice(SsmlState* state) {
    // Checked here because the -1 from run_length_stack_pop could also be a stored value; only
    // error tells them apart.
    if (state->voices.top < 0 || !run_length_stack_valid(&state->voices)) {
        state->error = 1;
        return -1;
    }
    return run_length_stack_pop(&state->voices);
}

std::int32_t ssml_top_voice(SsmlState* state) {
    // Even just looking at an empty stack stops the conversion.
    if (state->voices.top < 0 || !run_length_stack_valid(&state->voices)) {
        state->error = 1;
        return -1;
    }
    return run_length_stack_top(&state->voices);
}

void ssml_push_volume(SsmlState* state, std::int32_t volume) {
    if (!run_length_stack_push(&state->volumes, volume)) state->error = 1;
}

std::int32_t ssml_pop_volume(SsmlState* state) {
    if (state->volumes.top < 0 || !run_length_stack_valid(&state->volumes)) {
        state->error = 1;
        return -1;
    }
    return run_length_stack_pop(&state->volumes);
}

std::int32_t ssml_top_volume(SsmlState* state) {
    if (state->volumes.top < 0 || !run_length_stack_valid(&state->volumes)) {
        state->error = 1;
        return -1;
    }
    return run_length_stack_top(&state->volumes);
}

void ssml_push_language(SsmlState* state, SsmlLanguage language) {
    if (!language_stack_push(&state->languages, language)) state->error = 1;
}

SsmlLanguage ssml_pop_language(SsmlState* state) {
    if (state->languages.top < 0 || !language_stack_valid(&state->languages)) {
        state->error = 1;
        return SsmlLanguage{0, 0};
    }
    return language_stack_pop(&state->languages);
}

SsmlLanguage ssml_top_language(SsmlState* state) {
    if (state->languages.top < 0 || !language_stack_valid(&state->languages)) {
        state->error = 1;
        return SsmlLanguage{0, 0};
    }
    return language_stack_top(&state->languages);
}

void ssml_push_text(SsmlState* state, StringStack* stack, const char* text) {
    if (!string_stack_push(stack, text)) state->error = 1;
}

char* ssml_pop_text(SsmlState* state, StringStack* stack) {
    if (stack == nullptr || !string_stack_valid(stack) || stack->count == 0) {
        state->error = 1;
        // Null always comes with error set, since an empty text is stored as a copy of "" and not
        // as null.
        return nullptr;
    }
    return string_stack_pop(stack);
}

}  // namespace lorvana
