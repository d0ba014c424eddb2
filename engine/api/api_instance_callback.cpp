// The relay: the command interface's callback messages turned into the
// client's callback calls and the instance's error bits.
#include <cstring>

#include "engine/api/api_instance.h"
#include "engine/language/phoneme_table.h"
#include "engine/instance/zpi_instance.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

// Set in the dialect code, this bit selects two-byte name units in a phoneme event, and it is
// added to the dialect reported there.
constexpr std::uint32_t kWideDialectBit = 0x800;

// Asks the client; its answer 0 is "not yet" (-1), 2 is "stop" (-18),
// anything else goes on (0). Without a callback: 0.
std::int32_t ask(ApiInstance* instance, std::uintptr_t handle, std::int32_t type, std::uint32_t value,
                 std::int32_t* client_answer = nullptr) {
    // The early return leaves client_answer untouched, so callers must initialize it.
    if (instance->user_callback == nullptr) return 0;
    const std::int32_t answer =
        instance->user_callback(reinterpret_cast<ZPIHandle*>(handle), type, value, instance->user_data);
    if (client_answer != nullptr) *client_answer = answer;
    if (answer == kApiAnswerNotYet) return -1;
    if (answer == kApiAnswerStop) return -18;
    return 0;
}

// Builds the 24-byte event from a phoneme row and lends it to the client for the length of the
// callback. A zero value means there is no row; it raises the engine error only if a callback is
// registered.
std::int32_t phoneme_event(ApiInstance* instance, std::uintptr_t handle, std::uint32_t value) {
    if (value == 0) {
        if (instance->user_callback != nullptr) instance_raise_error(instance, kApiErrEngine);
        return 0;
    }
    if (instance->user_callback == nullptr) return 0;
    const auto* row = static_cast<const PhonemeRow*>(region_address(value));
    std::uint8_t* out = instance->phoneme_event;
    const bool wide = (static_cast<std::uint32_t>(instance->params[kIpDialect]) & kWideDialectBit) != 0;
    // Wide names fill bytes 0 to 7 and narrow ones bytes 0 to 3, while the later fields keep the
    // same offsets in both forms.
    for (int i = 0; i < 4; ++i) {
        if (wide) {
            const std::uint16_t unit = row->name[i];
            std::memcpy(out + 2 * i, &unit, 2);
        } else {
            out[i] = row->name[i];
        }
    }
    const std::uint32_t dialect = wide ? row->dialect | kWideDialectBit : row->dialect;
    // Offset 10 is not a multiple of 4, so the dialect is copied bytewise instead of stored
    // through a pointer. The eight shape bytes follow at 14 to 21, each cut to its low 8 bits.
    std::memcpy(out + 10, &dialect, 4);
    for (int i = 0; i < 8; ++i) out[14 + i] = static_cast<std::uint8_t>(row->shape[i] & 0xFF);
    // The callback's value has only 32 bits, so the event must lie at a low address to be passed
    // through it.
    void* block = low_alloc(sizeof instance->phoneme_event);
    if (block == nullptr) return 0;
    std::memcpy(block, out, sizeof instance->phoneme_event);
    const std::int32_t answer =
        ask(instance, handle, kApiMsgPhonemeEvent, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block)));
    // The block is freed whatever the answer, so a client that needs the event later must copy it
    // inside the callback. After "not yet", the next delivery builds a new one.
    low_free(block);
    return answer;
}

// A named mark's text: the client gets a low-region copy. A message the
// client leaves for later keeps its region text, since it comes again.
std::int32_t named_mark(ApiInstance* instance, std::uintptr_t handle, std::int32_t type, std::uint32_t value) {
    char* region_text = static_cast<char*>(region_address(value));
    char* copy = region_text != nullptr ? low_strdup(region_text) : nullptr;
    // With nobody to deliver to, the message counts as handled, so the region text is freed here
    // too.
    if (instance == nullptr || instance->user_callback == nullptr) {
        if (copy != nullptr) low_free(copy);
        if (region_text != nullptr) region_free(region_text);
        return 0;
    }
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(copy));
    std::int32_t client = 0;
    const std::int32_t answer = ask(instance, handle, type, address, &client);
    // The address just shown to the client is no longer valid after this; the next delivery makes
    // a fresh copy from the region text that was kept.
    if (answer == -1) {
        if (copy != nullptr) low_free(copy);
        return answer;
    }
    if (region_text != nullptr) region_free(region_text);
    // Answer 1 means the client is done with the copy. After any other final answer, stop (2)
    // included, the copy stays allocated and its address is kept in last_callback_value.
    if (client == 1) {
        if (copy != nullptr) low_free(copy);
        instance->last_callback_value = 0;
    } else {
        instance->last_callback_value = static_cast<std::int32_t>(address);
    }
    return answer;
}

}  // namespace

std::int32_t instance_callback_relay(std::uintptr_t handle, std::int32_t kind, std::int32_t value,
                                     std::uintptr_t data) {
    auto* instance = reinterpret_cast<ApiInstance*>(data);
    const auto v = static_cast<std::uint32_t>(value);
    // Named marks come before the null test because their region text has to be freed even without
    // an instance.
    if (kind == kCbNamedMark4 || kind == kCbNamedMark5) {
        return named_mark(instance, handle, kind == kCbNamedMark4 ? kApiMsgNamedMark4 : kApiMsgNamedMark5, v);
    }
    if (instance == nullptr) return 0;
    switch (kind) {
    case kCbIndexMark:
        // Stored before asking, so the client can already read the mark from the instance inside
        // its callback.
        instance->last_callback_value = value;
        return ask(instance, handle, kApiMsgIndexMark, v);
    // The engine counts bytes and the client 16-bit samples, so 4096 becomes 2048.
    case kCbAudio: return ask(instance, handle, kApiMsgAudio, static_cast<std::uint32_t>(value / 2));
    case kCbPhonemeText: return ask(instance, handle, kApiMsgPhonemeText, v);
    case kCbPhoneme: return phoneme_event(instance, handle, v);
    // Failure kinds only set error bits; the client is not called, and the answer 0 lets the
    // engine go on.
    case kCbEngineFailure: instance_raise_error(instance, kApiErrEngine); return 0;
    case kCbDeviceFailure: instance_raise_error(instance, kApiErrDevice); return 0;
    case kCbNoSlot: instance_raise_error(instance, kApiErrNoMemory); return 0;
    case kCbWordMark:
        instance->last_callback_value = value;
        return ask(instance, handle, kApiMsgWordMark, v);
    case kCbRomanizerFailure: instance_raise_error(instance, kApiErrCharset); return 0;
    case kCbRomanizerFailureSwitch: instance_raise_error(instance, kApiErrLanguage); return 0;
    case kCbBackendState: return ask(instance, handle, kApiMsgBackendState, v);
    default: return 0;  // 7, 11 and above 14
    }
}

}  // namespace lorvana
