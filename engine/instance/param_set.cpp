/*
 * Carries out a client's setting change by checking the value and passing it on to the instance as
 * a command, an annotation in the text, a direct call or a mix of these. The kind picks the engine
 * or voice switch, and small helpers build the annotation in arena memory, hand it over and free
 * it. Where a setting takes two steps, their order decides what remains in force after a failure.
 * Few settings are stored in the block here.
 */
#include "engine/instance/param_set.h"

#include <cstdio>
#include <cstring>

#include "engine/instance/zpi_status.h"
#include "filters/filter_manager.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

bool in_range(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

std::uint32_t as_word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// A value command, then (when it was taken) the annotation.
std::int32_t post_then_annotate(ParamTarget* instance, ValuePost which, std::int32_t value, const char* letters) {
    const std::int32_t status = instance->postValueCommand(which, as_word(value));
    // A refused command leaves no annotation behind. Speed 50 is posted as a command first and
    // then written as "`vs50".
    if (status != kZpiOk) return status;
    return param_annotation(letters, as_word(value), instance);
}

// Codes 30 to 32: the worker frees the copy it is given; the caller's text
// stays the caller's.
std::int32_t text_setting(ParamTarget* instance, ValuePost which, std::int32_t value, const char* letters) {
    // The value is a region value standing for a text, not a number; 0 means that no text is
    // given.
    const char* text = value != 0 ? static_cast<const char*>(region_address(as_word(value))) : nullptr;
    char* copy = nullptr;
    if (text != nullptr) {
        copy = region_strdup(text);
        if (copy == nullptr) return kZpiNoMemory;
    }
    const std::int32_t status = instance->postValueCommand(which, region_value(copy));
    if (status != kZpiOk) {
        // A refused command never reached the worker, so the copy is still owned here and must be
        // freed.
        if (copy != nullptr) region_free(copy);
        return status;
    }
    // Uses the caller's text, not the copy, which the worker may already have freed. Without a
    // text the annotation is the letters alone.
    return text_annotation(letters, text != nullptr ? text : "", instance);
}

// Code 20: the filter of every language switched on (loaded, then its
// index activated) or off (deactivated, then unloaded).
std::int32_t every_language_filter(ParamTarget* instance, std::int32_t value, std::int32_t extra) {
    const std::uint32_t index = as_word(value);
    // Only 1 switches the filter on; other values of extra take the switching-off path.
    if (extra == 1) {
        FilterInterface* loaded = nullptr;
        if (instance->loadFilter(0, index, &loaded) == kFilterDone && loaded != nullptr) {
            instance->activateFilterIndexFor(index, 1);
        }
    } else if (instance->deactivateFilterIndexFor(index, 1) == 0) {
        // Reached only when deactivation answered 0, so a filter that could not be deactivated
        // stays loaded.
        instance->unloadFilterIndex(0, index);
    }
    // The client gets this answer whatever the filter calls returned.
    return kZpiOk;
}

std::int32_t engine_setting(ParamBlock* block, std::int32_t code, std::int32_t value, ParamTarget* instance,
                            std::int32_t extra) {
    switch (code) {
    case 0: {
        if (!in_range(value, 0, 3)) return kZpiBadParam;
        const std::int32_t status = param_annotation("ts", as_word(value), instance);
        // Runs even when the annotation failed; the answer is still the annotation's status.
        instance->setParam(0, as_word(value));
        return status;
    }
    case 1:
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        return param_annotation("ty", as_word(value), instance);
    case 2:
        return instance->setDialect(as_word(value));
    case 3: {
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        // The reverse order of code 0: here a refusal by the instance stops the annotation from
        // being written.
        const std::int32_t status = instance->setParam(3, as_word(value));
        if (status != kZpiOk) return status;
        return param_annotation("da", as_word(value), instance);
    }
    case 4:
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        return instance->postValueCommand(ValuePost::kControlValue, as_word(value));
    case 13:
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        return param_annotation("pp", as_word(value), instance);
    case 14:
        // Stored in the block at once, before the instance answers, so the value stays there even
        // if setParam refuses it.
        param_put(block, 14, value);
        return instance->setParam(14, as_word(value));
    case 15:
        return instance->setParam(15, as_word(value));
    case kParamVoicePreset: {
        // A value above 8 is accepted and changes nothing: no command, no annotation, no store.
        if (value > 8) return kZpiOk;
        std::int32_t status = instance->postValueCommand(ValuePost::kOutputRate, as_word(value));
        if (status != kZpiOk) return status;
        status = param_annotation("v", as_word(value), instance);
        // Stored even when the annotation failed, because the output-rate command has been taken
        // by then.
        param_put(block, kParamVoicePreset, value);
        return status;
    }
    case kParamFilter:
        return instance->setFilter(as_word(value), as_word(extra), 0);
    case kParamEveryLanguageFilter:
        return every_language_filter(instance, value, extra);
    case 21:
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        return instance->postValueCommand(ValuePost::kWideBand, as_word(value));
    case 22:
        if (!in_range(value, 0, 2)) return kZpiBadParam;
        return instance->postValueCommand(ValuePost::kEndPause, as_word(value));
    case 23:
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        return instance->postValueCommand(ValuePost::kUserDictionaries, as_word(value));
    default:
        return kZpiBadParam;
    }
}

std::int32_t voice_setting(std::int32_t code, std::int32_t value, ParamTarget* instance) {
    switch (code) {
    case 5:
        if (!in_range(value, 0, 1)) return kZpiBadParam;
        return param_annotation("vg", as_word(value), instance);
    // No range check is made here for this code, nor for the others below that pass their value
    // straight on.
    case 6: return param_annotation("vh", as_word(value), instance);
    case 7: return post_then_annotate(instance, ValuePost::kPitchBaseline, value, "vb");
    case 8: return post_then_annotate(instance, ValuePost::kPitchRange, value, "vf");
    case 9: return param_annotation("vr", as_word(value), instance);
    case 10: return param_annotation("vy", as_word(value), instance);
    case 11: return post_then_annotate(instance, ValuePost::kSpeed, value, "vs");
    case 12: {
        // The corpora voices take the volume annotation before the command.
        if (instance->corporaWord() == 0) return post_then_annotate(instance, ValuePost::kVolume, value, "vv");
        const std::int32_t annotated = param_annotation("vv", as_word(value), instance);
        // Posted even when the annotation failed. If both fail, the annotation's status is the one
        // returned.
        const std::int32_t posted = instance->postValueCommand(ValuePost::kVolume, as_word(value));
        return annotated != kZpiOk ? annotated : posted;
    }
    // The client's value is ignored and 0 is posted.
    case 13: return instance->postValueCommand(ValuePost::kVoice13, 0);
    case kParamSpeedText: return text_setting(instance, ValuePost::kVoiceText30, value, "vs");
    case kParamPitchText: return text_setting(instance, ValuePost::kVoiceText31, value, "vb");
    case kParamRangeText: return text_setting(instance, ValuePost::kVoiceText32, value, "vf");
    default: return kZpiBadParam;
    }
}

std::int32_t post_annotation(const char* text, ParamTarget* instance) {
    // The length leaves out the terminator.
    return instance->addParamText(text, static_cast<std::uint32_t>(std::strlen(text)));
}

}  // namespace

std::int32_t param_set(ParamBlock* block, std::int32_t kind, std::int32_t code, std::int32_t value,
                       ParamTarget* instance, std::int32_t extra) {
    // The block goes to the engine settings only; the voice settings leave it untouched.
    if (kind == 0) return engine_setting(block, code, value, instance, extra);
    if (kind == 1) return voice_setting(code, value, instance);
    return kZpiBadParam;
}

std::int32_t param_annotation(const char* letters, std::uint32_t value, ParamTarget* instance) {
    // The 32 spare bytes cover the backquote, the terminator and up to ten digits of a 32-bit
    // number.
    const std::size_t size = std::strlen(letters) + 32;
    auto* text = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(size)));
    if (text == nullptr) return kZpiNoMemory;
    std::snprintf(text, size, "`%s%u", letters, static_cast<unsigned>(value));
    const std::int32_t status = post_annotation(text, instance);
    // Freed as soon as addParamText returns, so an implementation must not keep the pointer.
    ralMemFree(text);
    return status;
}

std::int32_t text_annotation(const char* letters, const char* text, ParamTarget* instance) {
    // Sized from both strings, so a long text is not cut. "vs" with the text "50" gives "`vs50",
    // the same form as the numeric version.
    const std::size_t size = std::strlen(letters) + std::strlen(text) + 32;
    auto* annotation = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(size)));
    if (annotation == nullptr) return kZpiNoMemory;
    std::snprintf(annotation, size, "`%s%s", letters, text);
    const std::int32_t status = post_annotation(annotation, instance);
    ralMemFree(annotation);
    return status;
}

std::int32_t param_select_voice(std::uint32_t voice, ParamTarget* instance) {
    // Writes the same "v" annotation as the voice preset, but posts no output-rate command, stores
    // nothing in a block and sets no upper limit of 8.
    return param_annotation("v", voice, instance);
}

}  // namespace lorvana
