// Output and event dispatch of the engine instance: the output modes, the
// output rate with its resampler and the wide band, the callbacks installed
// into the engine, marks timed by input characters, the end of a request
// and the once-only failure reporters.
#include <cstring>
#include <new>

#include "engine/audio_device_thread.h"
#include "engine/engine_object.h"
#include "engine/instance_shared_setup.h"
#include "engine/output_rate.h"
#include "engine/param_block.h"
#include "engine/phoneme_table.h"
#include "engine/romanizer_host_standin.h"
#include "engine/zpi_instance.h"
#include "platform/ral.h"
#include "platform/region.h"
#include "platform/ring_queue.h"
#include "rules/runtime/output_record.h"
#include "synth/output_sink.h"
#include "synth/resampler.h"

namespace lorvana {
namespace {

constexpr std::int32_t kDefaultTag = 2;
constexpr std::int32_t kDefaultRate = 11025;
constexpr std::int32_t kDefaultBits = 16;

// Each zero field is filled on its own, so {0, 8000, 0} becomes {2, 8000, 16}, and a null format
// becomes {2, 11025, 16}. Running it again on a filled format changes nothing, which lets
// setupOutputRate repeat it after the setters.
OutputFormat with_defaults(const OutputFormat* format) {
    OutputFormat f = format != nullptr ? *format : OutputFormat{0, 0, 0};
    if (f.tag == 0) f.tag = kDefaultTag;
    if (f.rate == 0) f.rate = kDefaultRate;
    if (f.bits == 0) f.bits = kDefaultBits;
    return f;
}

AudioFormat mono32(std::int32_t rate) { return AudioFormat{1, 1, rate, rate * 4, 4, 32, 0}; }

ZPIInstance* self(void* user) { return static_cast<ZPIInstance*>(user); }

}  // namespace

// ---- Events to the client ---------------------------------------------------

void ZPIInstance::postEvent(std::int32_t kind, std::int32_t value) {
    if (hasCallback()) callbacks_->postCallback(kind, value);
}

void ZPIInstance::sendEvent(std::int32_t kind, std::int32_t value) {
    if (hasCallback()) callbacks_->sendCallback(kind, value);
}

// Hands over a buffer that is not yet full, giving its fill in bytes: 300 samples are announced as
// 600. The fill restarts at 0 once sendEvent returns, so later samples overwrite the same memory
// and the client must have taken the data by then.
void ZPIInstance::sendPartialBuffer() {
    if (buffer_ == nullptr || buffer_fill_ == 0) return;
    sendEvent(kCbAudio, static_cast<std::int32_t>(2 * buffer_fill_));
    buffer_fill_ = 0;
}

// ---- Failure reporters (worker) -----------------------------------------------

void ZPIInstance::reportEngineFailure() {
    // Set before the once-only test, so a repeated failure still marks the request although the
    // client gets no second event.
    request_failed_.store(1);
    if (engine_failure_reported_.load() != 0) return;
    postEvent(kCbEngineFailure, 0);
    engine_failure_reported_.store(1);
}

void ZPIInstance::reportRomanizerFailure(std::int32_t flag) {
    if (romanizer_failure_reported_.load() != 0) return;
    postEvent(flag != 0 ? kCbRomanizerFailureSwitch : kCbRomanizerFailure, 0);
    romanizer_failure_reported_.store(1);
}

// Can be reached with mutex_ already held, since afterRequest calls it inside its own lock; this
// relies on the owner being able to enter mutex_ again. Once device_failed_ is 1, sampleHandler
// and markReachedHandler stop using the device, and closeAudioDevice is where the flag returns to
// 0.
void ZPIInstance::reportDeviceFailure() {
    if (!mutex_.wait()) return;
    postEvent(kCbDeviceFailure, 0);
    if (device_thread_ != nullptr) deviceCmdStop(device_thread_);
    device_failed_.store(1);
    mutex_.release();
}

// ---- Output modes (client's thread) ------------------------------------------------

int ZPIInstance::addInternalText(const char* text) {
    // Answers 0 for success, also when there is no engine to talk to, and 1 when the engine
    // refuses the text; callers test for a nonzero result.
    if (engine_ == nullptr) return 0;
    internal_text_ = 1;
    return engine_->addTextAndFlush(text) != 0 ? 1 : 0;
}

// The caller's buffer, the phoneme buffer and the audio device exclude each other: each of the
// three setters refuses while one of the other two is in place. A null buffer ends this output
// without touching the engine, and the size and format are checked only when a buffer is given.
std::int32_t ZPIInstance::setAudioOutput(std::int16_t* buffer, std::uint32_t size_bytes, const OutputFormat* format) {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiOk;
    const OutputFormat f = with_defaults(format);
    if (busy_.load() != 0) {
        status = kZpiBusy;
    } else if (device_thread_ != nullptr) {
        status = kZpiDeviceOpen;
    } else if (phoneme_buffer_ != nullptr) {
        status = kZpiPhonemeOutput;
    } else if (buffer == nullptr) {
        buffer_ = nullptr;
        buffer_fill_ = 0;
    } else if (size_bytes == 0 || size_bytes % 2 != 0) {
        // The size must be even because sampleHandler recognises a full buffer by 2 * fill being
        // equal to it; an odd size would never match and the writes would run past the end.
        status = kZpiBadArgument;
    } else if (f.tag != kDefaultTag || f.bits != kDefaultBits || output_rate_effective(f.rate) == 0) {
        status = kZpiBadAudioFormat;
    } else {
        // The word callbacks stay off until the command text and the rate change are through. A
        // count reported for this text would reach consumeMarks and be taken off the client's own
        // input_count_, releasing marks too early.
        clearWordCallbacks();
        backendCommand(back_end_, 17, f.rate);
        internal_text_ = 1;
        if (engine_ != nullptr && engine_->setSampleCallback(&ZPIInstance::sampleHandler, this) == 0 &&
            engine_->addTextAndFlush("`esp1") == 0 && romanizer_ != nullptr) {
            romSetParam(romanizer_, 1000, 0);
        }
        internal_text_ = 0;
        buffer_ = buffer;
        buffer_bytes_ = size_bytes;
        buffer_fill_ = 0;
        const std::int32_t rate_status = setupOutputRate(&f);
        installWordCallbacks();
        if (rate_status != 0) status = kZpiEngineRefused;
    }
    mutex_.release();
    return status;
}

// Switches phoneme text on for a buffer and off for null; the capacity is checked only when
// switching on. The engine is asked first, and on refusal the buffers of the previous setting stay
// as they are.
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
        clearWordCallbacks();
        const bool on = buffer != nullptr;
        if (addInternalText(on ? "`espr1 `esp0" : "`espr0 `esp1") != 0) {
            status = kZpiEngineRefused;
        } else {
            param_set_phoneme_output(params_, on ? 1 : 0);
            if (romanizer_ != nullptr) romSetParam(romanizer_, 1001, on ? 1 : 0);
            internal_text_ = 0;
            installWordCallbacks();
            phoneme_buffer_ = buffer;
            if (phoneme_internal_ != nullptr) ralMemFree(phoneme_internal_);
            phoneme_internal_ = on ? static_cast<char*>(ralMemAlloc(capacity * 4 + 4)) : nullptr;
            if (on && phoneme_internal_ == nullptr) {
                phoneme_buffer_ = nullptr;
                status = kZpiNoMemory;
            }
            // One byte is held back for the closing NUL, so a plain buffer of 100 bytes holds up
            // to 99 characters. The minimum of 2 checked above leaves room for at least one.
            phoneme_capacity_ = on ? capacity - 1 : 0;
            if ((dialect_.code & 0x800) != 0 && phoneme_capacity_ % 2 != 0) --phoneme_capacity_;
            phoneme_length_ = 0;
        }
    }
    mutex_.release();
    return status;
}

std::int32_t ZPIInstance::setOutputDevice(DeviceRequest* request) {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiOk;
    AudioDeviceCache* cache = shared_device_cache();
    if (busy_.load() != 0) {
        status = kZpiBusy;
    } else if (buffer_ != nullptr) {
        status = kZpiCallerOutput;
    } else if (phoneme_buffer_ != nullptr) {
        status = kZpiPhonemeOutput;
    } else if (request == nullptr || cache == nullptr) {
        status = kZpiBadArgument;
    } else {
        // The request is normalised before the comparison, so that it is compared with the open
        // entry's request in normalised form. An identical device is kept as it is, and that path
        // returns early and therefore releases mutex_ itself.
        SharedObjectCache::normaliseRequest(request);
        if (device_entry_ != nullptr) {
            const DeviceRequest& open = device_entry_->request;
            const bool same = std::strcmp(open.name, request->name) == 0 &&
                              std::memcmp(open.lead, request->lead, sizeof(open.lead)) == 0 &&
                              std::memcmp(open.trail, request->trail, sizeof(open.trail)) == 0;
            if (same) {
                mutex_.release();
                return kZpiOk;
            }
            // The old device is given up before the new one is created, so if the creation fails
            // the instance is left without a device.
            cache->cache().release(device_entry_);
            device_entry_ = nullptr;
            device_thread_ = nullptr;
        }
        SharedObjectEntry* entry = nullptr;
        status = cache->cache().create(request, &entry);
        if (status == kZpiOk) {
            installWordCallbacks();
            backendCommand(back_end_, 17, request->lead[1]);
            const OutputFormat requested{request->lead[0], request->lead[1], request->lead[2]};
            const OutputFormat f = with_defaults(&requested);
            // The entry is still held by the local variable alone. If the rate is refused it goes
            // back to the cache here, and the members, set further down, never point to a released
            // entry.
            if (setupOutputRate(&f) != 0) {
                cache->cache().release(entry);
                status = kZpiEngineRefused;
            } else {
                if (romanizer_ != nullptr) romSetParam(romanizer_, 1000, back_end_ != nullptr ? 1 : 0);
                if (addInternalText("`espr0 `esp1") != 0) reportEngineFailure();
                device_entry_ = entry;
                device_thread_ = static_cast<AudioDeviceThread*>(entry->thread);
            }
        }
    }
    mutex_.release();
    return status;
}

// Refused while a request is running. Clearing device_failed_ lets a device opened later be used
// again after an earlier one failed.
std::int32_t ZPIInstance::closeAudioDevice() {
    if (!mutex_.wait()) return kZpiNoMemory;
    std::int32_t status = kZpiBusy;
    if (busy_.load() == 0) {
        if (device_entry_ != nullptr) {
            if (AudioDeviceCache* cache = shared_device_cache()) cache->cache().release(device_entry_);
        }
        device_entry_ = nullptr;
        device_thread_ = nullptr;
        device_failed_.store(0);
        status = kZpiOk;
    }
    mutex_.release();
    return status;
}

// *started becomes true only when this call itself started the device, so the caller can tell that
// from a device that needed no start. Only the state kDeviceStarted leads to the start command;
// the states not named here answer kZpiOk at once. A failed start is followed by a stop.
std::int32_t ZPIInstance::ensureDeviceRunning(bool* started) {
    *started = false;
    if (device_failed_.load() != 0) return kZpiDeviceFailed;
    const int state = deviceCmdState(device_thread_);
    if (state == kDeviceStateNotSent) return kZpiNoMemory;
    if (state == kDeviceRefuses) return kZpiDeviceRefuses;
    if (state != kDeviceStarted) return kZpiOk;
    if (deviceCmdStart(device_thread_) != 0) {
        *started = true;
        return kZpiOk;
    }
    deviceCmdStop(device_thread_);
    return kZpiNoMemory;
}

// ---- Output rate ---------------------------------------------------------------------

void ZPIInstance::freeResampler() {
    // The resampler lives in memory from ralMemAlloc, so its contents are released first and the
    // block after that. The null pointer left behind tells sampleHandler to pass samples through
    // unchanged.
    if (resampler_ == nullptr) return;
    resampler_free(*resampler_);
    ralMemFree(resampler_);
    resampler_ = nullptr;
}

// Decides which rate the engine produces and whether a resampler bridges the gap to the requested
// one. output_format_ is stored last, so a failure leaves the former format on record, though the
// resampler may already be gone.
std::int32_t ZPIInstance::setupOutputRate(const OutputFormat* format) {
    const OutputFormat f = with_defaults(format);
    const std::int32_t requested = f.rate;
    const std::int32_t effective = output_rate_effective(requested);
    if (effective == 0) return kZpiRateNotSupported;
    // Suppose 22050 is requested and its effective rate is 11025. With the wide band on, the
    // engine runs at 22050, equal to the request, and no resampler is kept. With it off, the
    // engine stays at 11025 and the resampler converts 11025 to 22050.
    const bool wide = wide_band_ != 0 && effective == kDefaultRate && requested >= 11026;
    const std::int32_t engine_rate = wide ? 22050 : effective;
    if (engine_rate == requested) {
        freeResampler();
    } else {
        if (resampler_ == nullptr) {
            resampler_ = static_cast<Resampler*>(ralMemAlloc(sizeof(Resampler)));
            if (resampler_ == nullptr) return kZpiNoMemory;
            resampler_construct(*resampler_);
        }
        resampler_set_in_rate(*resampler_, mono32(engine_rate));
        if (resampler_set_rates(*resampler_, mono32(requested)) != 0) {
            freeResampler();
            return -1;
        }
    }
    if (engine_ != nullptr) {
        if (addInternalText(effective == 8000 ? "`esr0" : "`esr1") != 0) {
            freeResampler();
            return -1;
        }
        RuleContext* ctx = engine_->context();
        // The output layer gets 0 for 11025 and for the wide band, and the rate itself otherwise:
        // an effective rate of 8000 is passed on as 8000.
        output_set_rate(ctx, effective == kDefaultRate || wide ? 0 : effective);
        output_set_wide_band(ctx, wide ? 1 : 0);
    }
    output_format_ = f;
    return 0;
}

// ---- Callbacks into the engine --------------------------------------------------------

void ZPIInstance::clearWordCallbacks() {
    if (engine_ == nullptr) return;
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        engine_->setAuxCallback2(nullptr, nullptr);
        backendSetCallback(back_end_, 4, nullptr, nullptr);
    } else if ((callback_flags_ & kCallbackFlagWordTiming) != 0) {
        engine_->setWordCallback(nullptr, nullptr);
        backendSetCallback(back_end_, 2, nullptr, nullptr);
    }
}

// Queued marks take precedence over word timing, so at most one of the two handlers is installed
// even when both flags are set. clearWordCallbacks tests the flags in the same order and so
// removes the same one.
void ZPIInstance::installWordCallbacks() {
    if (engine_ == nullptr) return;
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        engine_->setAuxCallback2(&ZPIInstance::queuedMarkHandler, this);
    } else if ((callback_flags_ & kCallbackFlagWordTiming) != 0) {
        engine_->setWordCallback(&ZPIInstance::inputWordHandler, this);
    }
    backendSetCallback(back_end_, 5, nullptr, nullptr);
}

int ZPIInstance::wireCallbacks(EngineObject* engine) {
    bool ok = true;
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        // The setter stands to the left of && ok throughout, so each one still runs after an
        // earlier failure. With ok first, the first refusal would skip the rest of the setup.
        ok = engine->setAuxCallback2(&ZPIInstance::queuedMarkHandler, this) == 0 && ok;
        backendSetCallback(back_end_, 4, nullptr, nullptr);
    } else if ((callback_flags_ & kCallbackFlagWordTiming) != 0) {
        ok = engine->setWordCallback(&ZPIInstance::inputWordHandler, this) == 0 && ok;
        backendSetCallback(back_end_, 2, nullptr, nullptr);
    }
    if ((callback_flags_ & kCallbackFlagWordMarks) != 0) ok = engine->setAuxCallback1(nullptr, nullptr) == 0 && ok;
    // The output layer's setters answer 1 when they stored the callback.
    ok = engine->setMarkCallback(&ZPIInstance::markReachedHandler, this) != 0 && ok;
    ok = engine->setEventCallback(&ZPIInstance::eventHandler, this) != 0 && ok;
    ok = engine->setAnnotationCallback(&ZPIInstance::annotationHandler, this) == 0 && ok;
    ok = engine->setSampleCallback(&ZPIInstance::sampleHandler, this) == 0 && ok;
    ok = engine->flush() == 0 && ok;
    ok = engine->setPaused(0) == 0 && ok;
    return ok ? 1 : 0;
}

// Takes 32-bit samples from the engine, resamples them if needed, then gives them to the device
// and the caller's buffer. count is in samples while the device and the resampler take bytes,
// hence count * 4. If the resampler fails, the samples go on unconverted.
int ZPIInstance::sampleHandler(std::int32_t count, std::int32_t* samples, void* user) {
    ZPIInstance* z = self(user);
    if (z->resampler_ != nullptr && count > 0) {
        ResamplerResult result{};
        if (resampler_process(*z->resampler_, samples, count * 4, &result) == 0) {
            samples = static_cast<std::int32_t*>(const_cast<void*>(result.samples));
            count = result.bytes / 4;
        }
    }
    if (z->device_failed_.load() == 0 && z->device_thread_ != nullptr && count > 0) {
        if (deviceCmdWrite(z->device_thread_, samples, count * 4) == 0) z->reportDeviceFailure();
    }
    if (z->buffer_ != nullptr) {
        for (std::int32_t i = 0; i < count; ++i) {
            z->buffer_[z->buffer_fill_++] = static_cast<std::int16_t>(samples[i]);
            // With a buffer of 4096 bytes the event goes out after sample 2048, in the middle of a
            // batch if need be, and the rest of the batch starts again at index 0.
            if (2 * z->buffer_fill_ == z->buffer_bytes_) {
                z->sendEvent(kCbAudio, static_cast<std::int32_t>(2 * z->buffer_fill_));
                z->buffer_fill_ = 0;
            }
        }
    }
    return 1;
}

// With a working device the mark is sent to the device thread behind the samples already written,
// and is not dispatched here. Without one, or after a device failure, it is dispatched at once, so
// its slot is still given back. Slot 0 carries no payload and only flushes what is pending.
int ZPIInstance::markReachedHandler(std::int32_t slot, void* user) {
    ZPIInstance* z = self(user);
    if (z->device_thread_ != nullptr && z->device_failed_.load() == 0) {
        if (deviceCmdMark(z->device_thread_, slot) == 0) z->reportDeviceFailure();
        return 1;
    }
    // Every sample before the mark reaches the client before the mark.
    z->sendPartialBuffer();
    if (z->phoneme_buffer_ != nullptr) z->flushPhonemeOutput();
    if (slot != 0) z->dispatchSlot(slot);
    return 1;
}

int ZPIInstance::eventHandler(std::int32_t event, std::int32_t, void* user) {
    ZPIInstance* z = self(user);
    // Without the no_interface3_ flag the phoneme is reported right away. With it, the raw event
    // is kept in a mark slot and inserted into the engine, and dispatchSlot looks up the phoneme
    // row when that mark is reached. Row 0 means there is nothing to report in both places.
    if (z->no_interface3_ == 0) {
        if (param_value(z->params_, kParamControlValue) != 0) {
            if (LanguageTable* table = shared_phoneme_tables()) {
                const std::uint32_t row = phoneme_row_lookup(table, z->dialect_, event);
                if (row != 0) z->postEvent(kCbPhoneme, static_cast<std::int32_t>(row));
            }
            z->sendPartialBuffer();
            if (z->phoneme_buffer_ != nullptr) z->flushPhonemeOutput();
        }
        return 1;
    }
    const std::int32_t slot = z->mark_slot_take({kMarkPhonemeEvent, static_cast<std::uint32_t>(event)});
    if (slot == 0) {
        z->postEvent(kCbNoSlot, 0);
        return 1;
    }
    if (z->engine_ == nullptr || z->engine_->insertMarkAlt(slot, 0) != 0) z->reportEngineFailure();
    return 1;
}

void ZPIInstance::inputWordHandler(int count, void* user) { self(user)->consumeMarks(count); }

void ZPIInstance::queuedMarkHandler(void* user, int) {
    ZPIInstance* z = self(user);
    void* element = nullptr;
    if (z->mark_queue_ == nullptr || z->mark_queue_->pop(&element) == 0) return;
    const auto* record = static_cast<const MarkPayload*>(element);
    // markHandler stored the two fields swapped, and reading them swapped restores the order. For
    // an index mark of value 7 the record has kind 7 and value kMarkIndex, and the slot gets
    // {kMarkIndex, 7}. The record is freed only after both fields are read.
    const std::int32_t slot = z->mark_slot_take({record->value, record->kind});
    ralMemFree(element);
    if (slot != 0) z->insertSlot(slot);
}

void ZPIInstance::wordMarkHandler(int value, void* user) {
    ZPIInstance* z = self(user);
    const std::int32_t slot = z->mark_slot_take({kMarkWord, static_cast<std::uint32_t>(value)});
    if (slot != 0) z->insertSlot(slot);
}

void ZPIInstance::annotationHandler(int code, int value, void* user) { param_put(self(user)->params_, code, value); }

// ---- Marks (worker) --------------------------------------------------------------------

void ZPIInstance::insertSlot(std::int32_t slot) {
    if (engine_ == nullptr || engine_->insertMark(slot, 0) != 0) reportEngineFailure();
}

// Turns a reached mark into its client event. The payload is copied out first and the slot is
// given back at the end for every kind, unknown ones included, so no kind may return early or its
// slot would stay taken.
void ZPIInstance::dispatchSlot(std::int32_t slot) {
    const MarkPayload mark = mark_slot_payload(slot);
    const auto value = static_cast<std::int32_t>(mark.value);
    switch (mark.kind) {
        case kMarkIndex:
            postEvent(kCbIndexMark, value);
            break;
        case kMarkPhonemeEvent:
            if (LanguageTable* table = shared_phoneme_tables()) {
                const std::uint32_t row = phoneme_row_lookup(table, dialect_, value);
                if (row != 0) postEvent(kCbPhoneme, static_cast<std::int32_t>(row));
            }
            break;
        case kMarkDeviceDrain:
            // Wakes afterRequest, which blocks on device_drain_ until this mark comes through.
            device_drain_.signal();
            break;
        case kMarkWord:
            postEvent(kCbWordMark, value);
            break;
        case kMarkNamed4:
            postEvent(kCbNamedMark4, value);
            break;
        case kMarkNamed5:
            postEvent(kCbNamedMark5, value);
            break;
        default:
            break;
    }
    mark_slot_give_back(slot);
}

// Places a mark at the current point of the input. In queued mode the record passes to mark_queue_
// and queuedMarkHandler frees it later; if the push fails it is freed here. Otherwise the mark
// takes a slot and waits in marks_ for the text before it.
void ZPIInstance::markHandler(std::uint32_t kind, std::uint32_t value) {
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        auto* record = static_cast<MarkPayload*>(ralMemAlloc(sizeof(MarkPayload)));
        if (record != nullptr) {
            // {value, kind}, as the queued-mark handler reads it back.
            *record = {value, kind};
            if (mark_queue_ == nullptr || mark_queue_->push(record) == 0) {
                ralMemFree(record);
                postEvent(kCbNoSlot, 0);
            } else if (romanizer_ == nullptr || romIndex(romanizer_) == 0) {
                reportRomanizerFailure(0);
            }
        } else {
            postEvent(kCbNoSlot, 0);
        }
    } else {
        const std::int32_t slot = mark_slot_take({kind, value});
        if (slot == 0) {
            postEvent(kCbNoSlot, 0);
        } else if (input_count_ == 0) {
            // The list stores distances, not positions. A mark after 5 characters is entered with
            // 5; after 3 more characters input_count_ is 8 and the next mark is entered with 8 - 5
            // = 3. With no input waiting, the mark goes into the engine at once.
            insertSlot(slot);
        } else if (marks_.append(static_cast<std::uint32_t>(slot),
                                 static_cast<std::uint32_t>(input_count_ - last_mark_input_count_)) == 0) {
            mark_slot_give_back(slot);
            postEvent(kCbNoSlot, 0);
        }
        last_mark_input_count_ = input_count_;
    }
    // Runs on failures too: afterRequest winds up the device only at pending_count_ 0, so a mark
    // that could not be placed must still be counted as handled.
    lowerPending(1);
}

void ZPIInstance::consumeMarks(std::int32_t n) {
    // Marks waiting with distances 5 and 3 show the walk. Consuming 6 brings input_count_ from 8
    // to 2, uses 5 on the first mark, inserts it, and lowers the second from 3 to 2, where the
    // loop stops. The count is first limited to 0 up to input_count_, so the totals cannot go
    // negative.
    std::int32_t c = n < input_count_ ? n : input_count_;
    if (c < 0) c = 0;
    last_mark_input_count_ = last_mark_input_count_ > c ? last_mark_input_count_ - c : 0;
    input_count_ -= c;
    // Entries whose count reaches 0 are inserted at once, also when the
    // characters are used up, so two marks at one place both go in.
    while (!marks_.isEmpty()) {
        if (CountedList::countOf(marks_.head()) > 0) {
            if (c == 0) break;
            c -= static_cast<std::int32_t>(marks_.consume(static_cast<std::uint32_t>(c)));
            if (CountedList::countOf(marks_.head()) > 0) break;
        }
        insertSlot(static_cast<std::int32_t>(marks_.pop()));
    }
}

// ---- The end of a request (worker) -------------------------------------------------------

void ZPIInstance::finishOutput() {
    if (engine_ != nullptr) output_wide_flush(engine_->context());
    // The resampler still holds the tail of the speech, so zeros are fed in to push it out through
    // the usual sample path. A latency of 600 goes in as 256, 256 and 88. The reset then keeps
    // this request's samples out of the next one.
    if (resampler_ != nullptr) {
        std::int32_t zeros[256] = {};
        for (std::int32_t left = resampler_latency(*resampler_); left > 0; left -= 256) {
            sampleHandler(left < 256 ? left : 256, zeros, this);
        }
        resampler_reset(*resampler_);
    }
}

// Winds up the device only when no work is pending; the partial buffer and the phoneme text are
// flushed in either case.
void ZPIInstance::afterRequest() {
    if (!mutex_.wait()) return;
    if (pending_count_ == 0) {
        // Marks still waiting for input are due now: the input is spoken.
        while (!marks_.isEmpty()) insertSlot(static_cast<std::int32_t>(marks_.pop()));
        input_count_ = 0;
        last_mark_input_count_ = 0;
        if (device_thread_ != nullptr && device_failed_.load() == 0) {
            const int state = deviceCmdState(device_thread_);
            if (state == 1 || state == 3) {
                const std::int32_t slot = mark_slot_take({kMarkDeviceDrain, 0});
                if (slot == 0) {
                    postEvent(kCbNoSlot, 0);
                } else {
                    const std::int32_t silence = 0;
                    // The mark, one zero sample of 4 bytes and the drain command must all be
                    // accepted before the wait, since a refused step could leave nothing to signal
                    // device_drain_. The signal has to come from another thread, as this one
                    // blocks. unsignal rearms the event for the next request.
                    if (deviceCmdMark(device_thread_, slot) != 0 && deviceCmdWrite(device_thread_, &silence, 4) != 0 &&
                        deviceCmdDrain(device_thread_) != 0) {
                        device_drain_.wait();
                        device_drain_.unsignal();
                    } else {
                        reportDeviceFailure();
                    }
                }
            } else if (state == 5) {
                reportDeviceFailure();
            }
            // pending_count_ is read again after the wait, so the device keeps running if work has
            // been added meanwhile.
            if (pending_count_ == 0 && device_failed_.load() == 0 && deviceCmdStop(device_thread_) == 0) {
                reportDeviceFailure();
            }
        }
    }
    mutex_.release();
    // Sent after the release, so the client's callback does not run under the lock taken here.
    sendPartialBuffer();
    if (phoneme_buffer_ != nullptr) flushPhonemeOutput();
}

// ---- Phoneme output (worker) ------------------------------------------------------------

void ZPIInstance::copyPhonemeText() {
    if ((dialect_.code & 0x800) != 0) {
        std::memset(phoneme_buffer_, 0, phoneme_capacity_ + 2);
        auto* wide = reinterpret_cast<std::uint16_t*>(phoneme_buffer_);
        for (std::uint32_t i = 0; i < phoneme_length_ && 2 * i + 1 < phoneme_capacity_ + 2; ++i) {
            // The cast to an unsigned byte prevents sign extension: 0xE9 becomes 0x00E9, where a
            // signed char would give 0xFFE9.
            wide[i] = static_cast<std::uint8_t>(phoneme_internal_[i]);
        }
    } else {
        // phoneme_capacity_ is one less than the client's size, so this clears the whole buffer
        // and the copy below always leaves a closing NUL.
        std::memset(phoneme_buffer_, 0, phoneme_capacity_ + 1);
        std::memcpy(phoneme_buffer_, phoneme_internal_,
                    phoneme_length_ < phoneme_capacity_ ? phoneme_length_ : phoneme_capacity_);
    }
}

// Reads engine text until a read no longer fills the buffer. Each full load is copied and sent,
// and a shorter rest stays in phoneme_internal_, where the next call appends to it or
// flushPhonemeOutput sends it.
void ZPIInstance::readPhonemeOutput() {
    if (engine_ == nullptr || phoneme_buffer_ == nullptr || phoneme_internal_ == nullptr) return;
    std::uint32_t capacity = phoneme_capacity_;
    if ((dialect_.code & 0x800) != 0) capacity /= 2;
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
    // Tested after the read, so that a flush with no text left sends no empty event. The length
    // sent counts characters, also in the two-byte form.
    if (phoneme_buffer_ == nullptr || phoneme_length_ == 0) return;
    copyPhonemeText();
    sendEvent(kCbPhonemeText, static_cast<std::int32_t>(phoneme_length_));
    phoneme_length_ = 0;
}

}  // namespace lorvana
