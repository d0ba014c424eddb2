// Phoneme output of the engine instance: the engine writes phoneme text
// instead of samples, which the instance reads into its own buffer and
// hands to the caller's buffer (kind 2, sent) whenever it is full, at
// marks and at the end of a request; and the phoneme events, which reach
// the caller as the region value of the dialect's phoneme row of that name
// (kind 3), at the point of the audio where the engine placed them.
//
// Dialects with bit 11 of their code take the text as 16-bit units: half
// as many characters fit, each byte widened.
#include <cstring>

#include "engine/engine_object/engine_object.h"
#include "engine/instance/instance_shared_setup.h"
#include "engine/instance/param_block.h"
#include "engine/language/phoneme_table.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::uint32_t kWideTextDialect = 0x800;

}  // namespace

std::int32_t ZPIInstance::setPhonemeOutput(char* buffer, std::uint32_t capacity) {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiOk;
    if (busy_.load() != 0) {
        status = kZpiBusy;
    } else if (device_thread_ != nullptr) {
        status = kZpiDeviceOpen;
    } else if (buffer_ != nullptr) {
        status = kZpiCallerOutput;
    } else if (buffer != nullptr && capacity < 2) {
        status = kZpiBadArgument;
    } else {
        const bool on = buffer != nullptr;
        // Made first, so that no memory changes nothing.
        char* internal = on ? static_cast<char*>(ralMemAlloc(capacity * 4 + 4)) : nullptr;
        clearWordCallbacks();
        const int refused = on && internal == nullptr ? 1 : addInternalText(on ? "`espr1 `esp0" : "`espr0 `esp1");
        internal_text_ = 0;
        if (refused != 0) {
            // The output stays as it was, its marks still timed.
            installWordCallbacks();
            status = on && internal == nullptr ? kZpiNoMemory : kZpiEngineRefused;
            if (internal != nullptr) ralMemFree(internal);
        } else {
            param_set_phoneme_output(params_, on ? 1 : 0);
            if (romanizer_ != nullptr) romSetParam(romanizer_, 1001, on ? 1 : 0);
            installWordCallbacks();
            if (phoneme_internal_ != nullptr) ralMemFree(phoneme_internal_);
            phoneme_internal_ = internal;
            phoneme_buffer_ = buffer;
            phoneme_capacity_ = on ? capacity - 1 : 0;
            if ((dialect_.code & kWideTextDialect) != 0 && phoneme_capacity_ % 2 != 0) --phoneme_capacity_;
            phoneme_length_ = 0;
        }
    }
    mutex_.release();
    return status;
}

// The text read so far into the caller's buffer, zero-terminated.
void ZPIInstance::copyPhonemeText() {
    if ((dialect_.code & kWideTextDialect) != 0) {
        std::memset(phoneme_buffer_, 0, phoneme_capacity_ + 2);
        for (std::uint32_t i = 0; i < phoneme_length_ && 2 * i + 1 < phoneme_capacity_ + 2; ++i) {
            const auto unit = static_cast<std::uint16_t>(static_cast<std::uint8_t>(phoneme_internal_[i]));
            std::memcpy(phoneme_buffer_ + 2 * i, &unit, sizeof(unit));
        }
    } else {
        std::memset(phoneme_buffer_, 0, phoneme_capacity_ + 1);
        std::memcpy(phoneme_buffer_, phoneme_internal_,
                    phoneme_length_ < phoneme_capacity_ ? phoneme_length_ : phoneme_capacity_);
    }
}

void ZPIInstance::readPhonemeOutput() {
    if (engine_ == nullptr || phoneme_buffer_ == nullptr || phoneme_internal_ == nullptr) return;
    std::uint32_t capacity = phoneme_capacity_;
    if ((dialect_.code & kWideTextDialect) != 0) capacity /= 2;
    // Nothing fits (a wide buffer of two bytes): reading would never end.
    if (capacity == 0) return;
    for (;;) {
        std::uint32_t got = 0;
        if (engine_->readOutput(phoneme_internal_ + phoneme_length_, capacity - phoneme_length_, &got) != 0) {
            reportEngineFailure();
            return;
        }
        phoneme_length_ += got;
        if (phoneme_length_ < capacity) return;
        copyPhonemeText();
        sendEvent(kCbPhonemeText, static_cast<std::int32_t>(phoneme_length_));
        phoneme_length_ = 0;
    }
}

void ZPIInstance::flushPhonemeOutput() {
    readPhonemeOutput();
    if (phoneme_buffer_ == nullptr || phoneme_length_ == 0) return;
    copyPhonemeText();
    sendEvent(kCbPhonemeText, static_cast<std::int32_t>(phoneme_length_));
    phoneme_length_ = 0;
}

void ZPIInstance::postPhonemeEvent(std::int32_t name_word) {
    LanguageTable* table = shared_phoneme_tables();
    if (table == nullptr) return;
    const std::uint32_t row = phoneme_row_lookup(table, dialect_, name_word);
    if (row != 0) postEvent(kCbPhoneme, static_cast<std::int32_t>(row));
}

int ZPIInstance::eventHandler(std::int32_t event, std::int32_t time, void* user) {
    auto* z = static_cast<ZPIInstance*>(user);
    if (z->no_interface3_ == 0) {
        // An engine of the third interface times its events itself.
        if (param_value(z->params_, kParamControlValue) != 0) {
            z->postPhonemeEvent(event);
            z->sendPartialBuffer();
            if (z->phoneme_buffer_ != nullptr) z->flushPhonemeOutput();
        }
        return 1;
    }
    // Otherwise the event waits in the output as a mark, so that it reaches
    // the caller after the samples before it.
    const std::int32_t slot = z->mark_slot_take({kMarkPhonemeEvent, static_cast<std::uint32_t>(event)});
    if (slot == 0) {
        z->postEvent(kCbNoSlot, 0);
        return 1;
    }
    if (z->engine_ == nullptr || z->engine_->insertMarkAlt(slot, time) != 0) z->reportEngineFailure();
    return 1;
}

}  // namespace lorvana
