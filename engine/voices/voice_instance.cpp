// The voices of a front-end API instance: copying, reading and writing
// voice parameters and names, registration through the back end, and the
// active voice's reset.
#include <cstring>

#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "filters/added_text.h"

namespace lorvana {
namespace {

// This bit lies between the dialect byte and the language byte of a dialect code, so it does not
// affect table lookups. It only decides whether names are converted on their way in and out.
constexpr std::uint32_t kWideDialectBit = 0x800;
constexpr std::int32_t kSynthesizingState = 3;

std::uint32_t dialect_of(const ApiInstance* instance) {
    return static_cast<std::uint32_t>(instance->params[kIpDialect]);
}

// Answers null for voice 0 and for preset numbers as well, so callers must deal with those first.
VoiceSlot* user_voice(ApiInstance* instance, std::int32_t voice) {
    if (voice < kFirstUserVoice || voice > kLastUserVoice) return nullptr;
    return &instance->user_voices[voice - kFirstUserVoice];
}

// Voice 0, a preset through the lookup, or a user voice; null for others.
const VoiceSlot* readable_voice(ApiInstance* instance, std::int32_t voice) {
    if (voice == 0) return &instance->active_voice;
    if (voice >= 1 && voice <= kPresetCount) {
        // A registered dataset voice for the current output rate hides the global preset of the
        // same number. An output rate setting outside 0 to 2 has no dataset entry, so the global
        // preset is used.
        return voice_lookup_preset(instance->params[kIpOutputRate], dialect_of(instance), instance->voice_table,
                                   voice);
    }
    return user_voice(instance, voice);
}

// Voice 0 or a user voice; null for the others.
VoiceSlot* writable_voice(ApiInstance* instance, std::int32_t voice) {
    // Presets are left out because the global ones are shared by the whole process; a write there
    // would change the voice for other instances too.
    return voice == 0 ? &instance->active_voice : user_voice(instance, voice);
}

// The place a registration names, when every index is in range.
VoiceSlot* registered_entry(ApiInstance* instance, std::uint32_t dialect, std::int32_t rate_index,
                            std::int32_t slot, VoiceBlock** block) {
    *block = voice_table_block(instance->voice_table, voice_code_language(dialect), voice_code_dialect(dialect),
                               rate_index);
    // A null block passes through and gives a null entry. Callers therefore test only the entry,
    // and a non-null entry proves that the block is there as well.
    return voice_block_entry(*block, slot);
}

std::int32_t truncated(const void* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)));
}

}  // namespace

// Groups back end statuses into the small codes that registration answers. The middle group has a
// gap: -20 and -22 give 2, but -21 falls through to 1, the same code that rejected arguments get.
std::int32_t status_class(std::int32_t status) {
    if (status == 0) return 0;
    if (status == -24) return 3;
    if (status == -23 || status == -22 || status == -20) return 2;
    return 1;
}

// Answers 1 when the voice was copied and 0 when nothing changed. The target can be the active
// voice or a user voice, while the source can also be a preset.
int voice_copy(ApiInstance* instance, std::int32_t source, std::int32_t target) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    VoiceSlot* to = writable_voice(instance, target);
    if (to == nullptr || source < 0 || source > kLastUserVoice) return 0;
    const VoiceSlot* from = nullptr;
    if (source == 0) {
        from = &instance->active_voice;
    } else if (source <= kPresetCount) {
        // The global preset must be present even when a registered dataset voice will supply the
        // data, so a preset number that the dialect does not configure cannot be copied.
        const VoiceSlot* preset = voice_global_preset(dialect_of(instance), source);
        if (preset == nullptr || preset->present == 0) return 0;
        from = voice_lookup_preset(instance->params[kIpOutputRate], dialect_of(instance), instance->voice_table,
                                   source);
    } else {
        // For user voice numbers a registered dataset voice of the current dialect and rate wins
        // over the instance's own user voice. readable_voice makes no such check, so reading the
        // same number can show other values.
        const VoiceSlot* dataset =
            voice_dataset_entry(instance->voice_table, dialect_of(instance), instance->params[kIpOutputRate], source);
        from = dataset != nullptr && dataset->present != 0 ? dataset : user_voice(instance, source);
    }
    if (from == nullptr) return 0;
    const VoiceSlot copy = *from;
    *to = copy;
    // Replacing the active voice also records where it came from: the former voice number moves to
    // the pushed parameters and the source becomes the current number, from which
    // instance_reset_voice later reloads.
    if (target == 0) {
        instance->voice_changed = 1;
        instance->pushed_params[kIpVoice] = instance->params[kIpVoice];
        instance->params[kIpVoice] = source;
    }
    return 1;
}

std::int32_t voice_get_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter) {
    // The unsigned casts turn negative numbers into very large ones, so one comparison rejects
    // both ends of the range.
    if (instance == nullptr || static_cast<std::uint32_t>(parameter) >= kVoiceParamCount ||
        static_cast<std::uint32_t>(voice) > kLastUserVoice) {
        return -1;
    }
    const VoiceSlot* slot = readable_voice(instance, voice);
    if (slot == nullptr) return -1;
    // In unit mode the pitch, speed and volume come from their stored unit fields. The other
    // parameters have no such field and are answered on the plain scale.
    if (instance->params[kIpUnits] == 1 && voice_param_has_unit(parameter)) return voice_param_value(parameter, slot);
    return slot->params[parameter];
}

// Answers the previous value, in the same form as the new one was given, or -1 when the call is
// refused. Both forms of the parameter are updated together so that later reads agree in either
// mode.
std::int32_t voice_set_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter,
                             std::int32_t value) {
    if (instance == nullptr || instance_refuses_busy(instance)) return -1;
    VoiceSlot* slot = writable_voice(instance, voice);
    if (slot == nullptr || static_cast<std::uint32_t>(parameter) >= kVoiceParamCount) return -1;
    const VoiceRange scale = kVoiceParamRange[parameter];
    if (instance->params[kIpUnits] == 1) {
        const VoiceRange units = kVoiceUnitRange[parameter];
        if (value < units.low || value > units.high) return -1;
        // The value must also lie between the converted ends of the plain scale, otherwise the
        // scale value derived from it below could leave its own range.
        if (value < voice_param_to_unit_if(1, parameter, scale.low) ||
            value > voice_param_to_unit_if(1, parameter, scale.high)) {
            return -1;
        }
        // Keeps the caller's exact unit value and derives the scale value from it. Recomputing the
        // unit from the scale afterwards could replace the number that the caller set. The old
        // value has to be fetched before params is written, since parameters without a unit field
        // are answered from there.
        const std::int32_t old = voice_set_unit(slot, parameter, value);
        slot->params[parameter] = voice_param_from_unit(1, parameter, value, 0, 250);
        return old;
    }
    if (value < scale.low || value > scale.high) return -1;
    const std::int32_t old = slot->params[parameter];
    slot->params[parameter] = value;
    // Here the scale value leads, so the unit field is recomputed from it after the store.
    voice_update_unit(slot, parameter);
    return old;
}

// The type of the output depends on the dialect: char16_t units when the wide bit is set, plain
// bytes otherwise. The caller must provide room for kVoiceNameMax characters and a terminator in
// the matching width.
int voice_get_name(ApiInstance* instance, std::int32_t voice, void* out) {
    if (instance == nullptr) return 0;
    if (out == nullptr) {
        instance_raise_error(instance, kApiErrArgument);
        return 0;
    }
    if (static_cast<std::uint32_t>(voice) > kLastUserVoice) return 0;
    const VoiceSlot* slot = readable_voice(instance, voice);
    if (slot == nullptr) return 0;
    if ((dialect_of(instance) & kWideDialectBit) != 0) {
        const char* converted = nullptr;
        if (text_from_engine_charset(instance, slot->name, &converted) != 0 || converted == nullptr) return 0;
        const auto* units = reinterpret_cast<const char16_t*>(converted);
        auto* to = static_cast<char16_t*>(out);
        std::size_t i = 0;
        // The converted text may be longer than a stored name, so it is cut at kVoiceNameMax units
        // to leave room for the terminator.
        for (; units[i] != 0 && i < static_cast<std::size_t>(kVoiceNameMax); ++i) to[i] = units[i];
        to[i] = 0;
        return 1;
    }
    std::memcpy(out, slot->name, std::strlen(slot->name) + 1);
    return 1;
}

int voice_set_name(ApiInstance* instance, std::int32_t voice, const char* name) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    if (name == nullptr) return 0;
    const char* text = name;
    // Slots hold names in the engine's character set, so wide dialects convert here and
    // voice_get_name converts back.
    if ((dialect_of(instance) & kWideDialectBit) != 0) {
        const char* converted = nullptr;
        if (text_to_engine_charset(instance, name, &converted, 0) != 0 || converted == nullptr) return 0;
        text = converted;
    }
    if (VoiceSlot* slot = writable_voice(instance, voice)) voice_store_name(slot, text);
    return 1;
}

// Asks the back end first and fills the table entry only when it accepts. The place is taken from
// the answer, not from the request, and is handed back in result for a later voice_unregister.
std::int32_t voice_register(ApiInstance* instance, std::int32_t slot, const VoiceRegistration* request,
                            VoicePlace* result) {
    if (instance == nullptr || request == nullptr || result == nullptr || slot < 1 || slot > kVoiceCount ||
        instance->handle == nullptr) {
        return 1;
    }
    if (cmd_is_busy(instance->handle) == kSynthesizingState) {
        instance_raise_error(instance, kApiErrSynthesizing);
        return 1;
    }
    // The back end answers into a copy of the request; this system's back
    // end leaves it as it is.
    VoiceRegistration answer = *request;
    const std::int32_t status = instance_set_error(
        cmd_set_backend_param(instance->handle, slot, truncated(request), truncated(&answer)), instance);
    if (status != kZpiOk) return status_class(status);
    VoiceBlock* block = nullptr;
    VoiceSlot* entry = registered_entry(instance, answer.dialect, answer.rate_index, slot, &block);
    if (entry == nullptr) return 1;
    result->rate_index = answer.rate_index;
    result->dialect = answer.dialect;
    block->present = 1;
    voice_store_name(entry, answer.name);
    for (std::int32_t i = 0; i < kVoiceParamCount; ++i) entry->params[i] = answer.params[i];
    entry->present = 1;
    // The unit fields follow from the parameters, so this comes after the loop. The entry must be
    // complete before the reset below, which copies it when it belongs to the instance's current
    // dialect and rate.
    voice_update_units(entry);
    if (slot == instance->params[kIpVoice]) instance_reset_voice(instance, 0);
    return 0;
}

std::int32_t voice_unregister(ApiInstance* instance, std::int32_t slot, const VoicePlace* request,
                              std::uint64_t* result) {
    if (instance == nullptr || request == nullptr || result == nullptr || slot < 1 || slot > kVoiceCount ||
        instance->handle == nullptr) {
        return 1;
    }
    if (cmd_is_busy(instance->handle) == kSynthesizingState) {
        instance_raise_error(instance, kApiErrSynthesizing);
        return 1;
    }
    VoiceBlock* block = nullptr;
    VoiceSlot* entry = registered_entry(instance, request->dialect, request->rate_index, slot, &block);
    if (entry == nullptr) return 1;
    // Once the entry is absent, the reset below no longer finds the dataset voice and takes the
    // global preset instead. The name and parameters stay in the entry but are ignored.
    entry->present = 0;
    const std::int32_t status =
        instance_set_error(cmd_unregister_voice(instance->handle, slot, truncated(request), result), instance);
    instance->voice_changed = 1;
    if (slot == instance->params[kIpVoice]) instance_reset_voice(instance, 0);
    return status_class(status);
}

// Reloads the active voice from the current voice number, dropping edits made to voice 0. Callers
// that pass 0 for check_speaking skip the speaking test. Number 0 has no table place, so the
// active voice then stays.
int instance_reset_voice(ApiInstance* instance, std::int32_t check_speaking) {
    if (instance == nullptr) return 0;
    if (check_speaking != 0 && instance_is_speaking(instance) == 1) {
        instance_raise_error(instance, kApiErrSpeaking);
        return 0;
    }
    const std::int32_t number = instance->params[kIpVoice];
    const VoiceSlot* dataset =
        voice_dataset_entry(instance->voice_table, dialect_of(instance), instance->params[kIpOutputRate], number);
    const VoiceSlot* from = dataset != nullptr && dataset->present != 0 ? dataset
                                                                        : voice_global_preset(dialect_of(instance), number);
    // A voice number without a preset place keeps the active voice.
    if (from != nullptr) instance->active_voice = *from;
    voice_update_units(&instance->active_voice);
    // The pushed copy is taken last so that it includes the refreshed unit fields.
    instance->pushed_voice = instance->active_voice;
    return 1;
}

// Starts the user voices as copies of the global presets of the instance's dialect; dataset voices
// are not consulted. A dialect without a preset place gives zeroed slots.
void instance_fill_user_voices(ApiInstance* instance) {
    for (std::int32_t v = 1; v <= kPresetCount; ++v) {
        VoiceSlot& user = instance->user_voices[v - 1];
        const VoiceSlot* preset = voice_global_preset(dialect_of(instance), v);
        if (preset != nullptr) {
            user = *preset;
        } else {
            user = VoiceSlot{};
        }
        // Has to follow the copy, which would otherwise bring the preset's name back.
        voice_store_name(&user, kUserVoiceName);
    }
}

}  // namespace lorvana
