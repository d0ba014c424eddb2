// The process-wide part of the front-end API layer: the one-time set-up,
// the default parameters new instances take, and the dialect and rate tests.
#include <cstring>

#include "engine/api/api_instance.h"
#include "engine/instance/instance_shared_setup.h"
#include "engine/language/language_registry.h"
#include "filters/filter_manager_mutex.h"
#include "filters/ssml_mutex.h"
#include "platform/eal/eal.h"
#include "platform/sync/mutex.h"
#include "rules/program/builtin_language.h"
#include "synth/output_driver.h"

namespace lorvana {
namespace {

// Both ends are inclusive. The 64-bit bounds are compared with 32-bit values, which widen without
// loss.
struct ParamRange {
    std::int64_t low;
    std::int64_t high;
};

constexpr std::int64_t kNoEnd = 2147483647;

// Indexed by parameter number. This is only the first test: dialects and output rates must also
// pass an availability check in default_set_param and instance_set_param.
constexpr ParamRange kParamRange[kInstanceParamCount] = {
    {0, 1},     {0, 1},     {0, 3},   {0, 1},      {0, 100}, {0, 48000}, {0, 100}, {0, 1}, {0, 1},
    {0, kNoEnd}, {0, 1},    {0, 1},   {0, 1},      {2, kNoEnd}, {220, kNoEnd}, {0, kNoEnd}, {220, kNoEnd},
    {0, 0},
};

// The process defaults (parameter 3 stored inverted: 0 reads as 1).
std::int32_t g_defaults[kInstanceParamCount] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 2200, 0, 2200, 1};
std::int32_t g_default_end_pause = 1;
std::int32_t g_default_user_dictionaries = 1;

// The position in this table is the rate index that parameters may hold, so index 3 stands for
// 16000 Hz.
constexpr std::uint32_t kRateOfIndex[7] = {8000, 11025, 22050, 16000, 32000, 44100, 48000};
// Shift counts into the device's capability word for rate indices 0 to 5. Index 6 has no entry, so
// output_rate_available must answer it before this table is used.
constexpr std::uint32_t kRateBit[6] = {0, 4, 8, 16, 20, 24};

// What a record of `own` accepts besides its own code.
bool record_accepts(std::uint32_t own, std::uint32_t code) {
    if (own == code) return true;
    // The match works one way: a record of 0x60000 accepts 0x60800, while a record of 0x60800
    // accepts only itself.
    switch (own) {
    case 0x60000: return code == 0x60100 || code == 0x60800;
    case 0x60001: return code == 0x60101 || code == 0x60201 || code == 0x60801;
    case 0x80000:
        return code == 0x80100 || code == 0x80200 || code == 0x80300 || code == 0x80400 || code == 0x80800;
    case 0xA0000: return code == 0xA0800;
    default: return false;
    }
}

std::uint32_t first_registered_code() {
    const LanguageRecord* const* list = language_list();
    return list != nullptr && list[0] != nullptr ? list[0]->version_code : 0;
}

}  // namespace

// The index test has to come first, as it guards the table access.
bool instance_param_in_range(std::int32_t index, std::int32_t value) {
    if (index < 0 || index >= kInstanceParamCount) return false;
    return value >= kParamRange[index].low && value <= kParamRange[index].high;
}

// Returns the values as stored, unlike default_get_param: kIpDa stays inverted and a dialect of 0
// stays 0. Instance parameters use the same stored form, so instance_reset_params can copy these
// directly. An unknown index gives 0.
std::int32_t instance_default_param(std::int32_t index) {
    if (index == kIpEndPause) return g_default_end_pause;
    if (index == kIpUserDictionaries) return g_default_user_dictionaries;
    if (index < 0 || index >= kInstanceParamCount) return 0;
    return g_defaults[index];
}

int engine_global_init() {
    output_drivers_init();
    filter_manager_mutex();
    ssml_mutex();
    engine_output_global_init();  // also makes the shared set-up mutex
    // A function-level static is built once, so a repeated call makes no second mutex. It is never
    // deleted.
    static Mutex* const spare = new Mutex();  // kept with the others; nothing takes it
    (void)spare;
    voice_presets_build();
    return 1;
}

// Walks the list up to its null end mark. A null list is treated as empty and gives 0.
int dialect_available(std::uint32_t code) {
    const LanguageRecord* const* list = language_list();
    for (std::size_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
        if (record_accepts(list[i]->version_code, code)) return 1;
    }
    return 0;
}

// Takes either an index from 0 to 6 or a rate in Hz from 8000 to 48000, both ends included. Thus 2
// gives 22050, 16000 gives 16000, and 7 gives 0, which callers treat as invalid.
std::uint32_t output_rate_value(std::uint32_t rate) {
    if (rate <= 6) return kRateOfIndex[rate];
    if (rate >= 8000 && rate <= 48000) return rate;
    return 0;
}

std::int32_t output_rate_available(std::int32_t rate) {
    if (rate >= 0 && rate <= 5) {
        std::uint32_t size = sizeof(EalDevCaps);
        EalDevCaps caps{};
        if (ealQueryDevCaps(0, nullptr, &size, &caps) != 0) return 0;
        // Index 2 shifts by 8, so the answer is bit 8 of the capability word.
        return static_cast<std::int32_t>((caps.rates >> kRateBit[rate]) & 1U);
    }
    if (rate == 6) return 1;
    return rate >= 8000 && rate <= 48000 ? 1 : 0;
}

// Client view of the defaults, with -1 for an unknown index. An unset dialect is worked out on
// each call, so the answer can follow the registered languages.
std::int32_t default_get_param(std::int32_t index) {
    if (index == kIpEndPause) return g_default_end_pause;
    if (index == kIpUserDictionaries) return g_default_user_dictionaries;
    // The unsigned cast turns a negative index into a very large number, so one comparison rejects
    // both ends.
    if (static_cast<std::uint32_t>(index) > 17) return -1;
    if (index == kIpDa) return g_defaults[kIpDa] == 0 ? 1 : 0;
    if (index == kIpDialect && g_defaults[kIpDialect] == 0) {
        return static_cast<std::int32_t>(first_registered_code());
    }
    return g_defaults[index];
}

// Returns the previous value, or -1 with nothing changed when the value is refused.
std::int32_t default_set_param(std::int32_t index, std::int32_t value) {
    if (index == kIpEndPause || index == kIpUserDictionaries) {
        std::int32_t& place = index == kIpEndPause ? g_default_end_pause : g_default_user_dictionaries;
        const std::int32_t high = index == kIpEndPause ? 2 : 1;
        if (value < 0 || value > high) return -1;
        const std::int32_t old = place;
        place = value;
        return old;
    }
    if (!instance_param_in_range(index, value)) return -1;
    if (index == kIpDialect && dialect_available(static_cast<std::uint32_t>(value)) == 0) return -1;
    // The range table would let a rate such as 100 through; output_rate_available rejects whatever
    // is neither an index nor between 8000 and 48000, and asks the audio device about indices 0 to
    // 5.
    if (index == kIpOutputRate && output_rate_available(value) == 0) return -1;
    const std::int32_t old = g_defaults[index];
    // Both the stored value and the returned one are inverted: setting 1 stores 0, and a stored 0
    // is reported as the old value 1.
    if (index == kIpDa) {
        g_defaults[kIpDa] = value == 1 ? 0 : 1;
        return old == 0 ? 1 : 0;
    }
    g_defaults[index] = value;
    return old;
}

}  // namespace lorvana
