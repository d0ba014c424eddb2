// Output and event dispatch of the engine instance: the output modes, the
// output rate with its resampler and the wide band, the callbacks installed
// into the engine, marks timed by input characters, the end of a request
// and the once-only failure reporters.
#include <cstring>

#include "engine/devices/audio_device_thread.h"
#include "engine/engine_object/engine_object.h"
#include "engine/instance/output_rate.h"
#include "engine/instance/param_block.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"
#include "platform/containers/ring_queue.h"
#include "rules/runtime/output/output_record.h"
#include "synth/output_sink.h"
#include "synth/resampler.h"

namespace lorvana {
namespace {

// Carries the engine's samples and marks to the client. Samples enter at sampleHandler, pass
// through the resampler if there is one, and go to the device thread or are gathered into
// client-sized buffers. Marks are stored in slots, inserted into the engine's stream by
// insertSlot, come back through markReachedHandler and end in dispatchSlot. Events wait for audio
// blocks already posted, so the client sees sound and events in stream order. The setters for
// output and rate run under the instance mutex or before samples flow, since they replace the
// buffer, resampler and callbacks the handlers use.
constexpr std::int32_t kDefaultTag = 2;
constexpr std::int32_t kDefaultRate = 11025;
constexpr std::int32_t kDefaultBits = 16;

// A null format counts as all zeros, and each zero field takes its default on its own. A rate of
// 8000 with the other fields 0 gives tag 2, rate 8000 and 16 bits.
OutputFormat with_defaults(const OutputFormat* format) {
    OutputFormat f = format != nullptr ? *format : OutputFormat{0, 0, 0};
    if (f.tag == 0) f.tag = kDefaultTag;
    if (f.rate == 0) f.rate = kDefaultRate;
    if (f.bits == 0) f.bits = kDefaultBits;
    return f;
}

// Samples are 4 bytes each on this side of the buffer, so 11025 gives 44100 in the fourth field.
AudioFormat mono32(std::int32_t rate) { return AudioFormat{1, 1, rate, rate * 4, 4, 32, 0}; }

// The cast is unchecked: the user pointer must be the instance that was registered as `this` with
// the callback.
ZPIInstance* self(void* user) { return static_cast<ZPIInstance*>(user); }

}  // namespace

// ---- Events to the client ---------------------------------------------------

void ZPIInstance::postEvent(std::int32_t kind, std::int32_t value) {
    // Audio blocks posted earlier must finish first, or the event would overtake the sound it
    // follows.
    awaitAudioSend();
    if (hasCallback()) callbacks_->postCallback(kind, value);
}

void ZPIInstance::sendEvent(std::int32_t kind, std::int32_t value) {
    awaitAudioSend();
    if (hasCallback()) callbacks_->sendCallback(kind, value);
}

void ZPIInstance::awaitAudioSend() {
    // Without reserved blocks, buffers are sent directly from handOverBuffer, so nothing is
    // outstanding here.
    if (blocks_.ready()) blocks_.awaitAll();
}

void ZPIInstance::sendPartialBuffer() {
    // The wait comes before the empty check, so even with nothing gathered, blocks posted earlier
    // are done when this returns.
    awaitAudioSend();
    if (buffer_ == nullptr || buffer_fill_ == 0) return;
    handOverBuffer(false);
}

// Gathers into a block when blocks are reserved, otherwise straight into the client's buffer. The
// fill level is kept between calls, so one buffer can span many sample callbacks.
void ZPIInstance::bufferSamples(const std::int32_t* samples, std::int32_t count) {
    std::int16_t* gather = blocks_.ready() ? blocks_.gather() : buffer_;
    for (std::int32_t i = 0; i < count; ++i) {
        gather[buffer_fill_++] = static_cast<std::int16_t>(samples[i]);
        // The fill counts 16-bit samples and the size counts bytes: a buffer of 4096 bytes is
        // handed over at sample 2048. The test is for equality, which is why setAudioOutput
        // refuses odd and zero sizes.
        if (2 * buffer_fill_ == buffer_bytes_) {
            handOverBuffer(true);
            // Handing over may change which block is being filled, so the pointer is fetched again
            // before the next sample.
            if (blocks_.ready()) gather = blocks_.gather();
        }
    }
}

// A deferred hand-over posts the block and returns at once. The direct way waits for earlier
// blocks, copies the gathered samples into the client's buffer and calls the client. It also
// serves a full buffer when no blocks are reserved or no callback is registered.
void ZPIInstance::handOverBuffer(bool deferred) {
    const auto bytes = static_cast<std::int32_t>(2 * buffer_fill_);
    // Reset before any of the exits below, so gathering restarts at the front even when the
    // samples are dropped for want of a callback.
    buffer_fill_ = 0;
    if (deferred && blocks_.ready()) {
        const CallbackMailbox::Registration r = callbacks_->registration();
        if (r.callback != nullptr) {
            blocks_.post(buffer_, bytes, r);
            return;
        }
    }
    // The client may be reading its buffer until the blocks before are done.
    awaitAudioSend();
    // Without blocks the samples were gathered in the client's buffer itself, so there is nothing
    // to copy.
    if (blocks_.ready()) std::memcpy(buffer_, blocks_.gather(), static_cast<std::size_t>(bytes));
    if (!hasCallback()) return;
    callbacks_->sendCallback(kCbAudio, bytes);
}

void ZPIInstance::reserveBlocks(std::uint32_t size_bytes) {
    // Blocks of the right size are kept, so setting the same buffer size again costs no new
    // reservation.
    if (blocks_.ready() && blocks_.blockBytes() == size_bytes) return;
    blocks_.reserve(callbacks_, kCbAudio, size_bytes);
}

void ZPIInstance::freeBlocks() { blocks_.free(); }

// ---- Failure reporters (worker) -----------------------------------------------

void ZPIInstance::reportEngineFailure() {
    // Set on each failure, ahead of the once-only check, so a later request is also marked failed
    // although the client is told just once.
    request_failed_.store(1);
    if (engine_failure_reported_.load() != 0) return;
    postEvent(kCbEngineFailure, 0);
    engine_failure_reported_.store(1);
}

void ZPIInstance::reportRomanizerFailure(std::int32_t flag) {
    if (romanizer_failure_reported_.load() != 0) return;
    // Both kinds share one reported flag: whichever comes first suppresses the other.
    postEvent(flag != 0 ? kCbRomanizerFailureSwitch : kCbRomanizerFailure, 0);
    romanizer_failure_reported_.store(1);
}

// Has no once-only check of its own; sampleHandler and markReachedHandler test device_failed_
// before they use the device, and setting it here turns them away from it.
void ZPIInstance::reportDeviceFailure() {
    if (!mutex_.wait()) return;
    postEvent(kCbDeviceFailure, 0);
    if (device_thread_ != nullptr) deviceCmdStop(device_thread_);
    device_failed_.store(1);
    mutex_.release();
}

// ---- Output modes (client's thread) ------------------------------------------------

int ZPIInstance::addInternalText(const char* text) {
    if (engine_ == nullptr) return 0;
    internal_text_ = 1;
    return engine_->addTextAndFlush(text) != 0 ? 1 : 0;
}

// Switches buffer output on, or off when the buffer is null. The state checks come first, so even
// switching off is refused while the instance is busy or another output mode is active.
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
        freeBlocks();
    } else if (size_bytes == 0 || size_bytes % 2 != 0) {
        status = kZpiBadArgument;
    } else if (f.tag != kDefaultTag || f.bits != kDefaultBits || output_rate_effective(f.rate) == 0) {
        status = kZpiBadAudioFormat;
    } else {
        // Word callbacks stay off until setupOutputRate has sent its text too; otherwise this
        // internal text could use up input counts or queued marks that belong to the client's
        // text.
        clearWordCallbacks();
        backendCommand(back_end_, 17, f.rate);
        internal_text_ = 1;
        // Each step runs only if the one before it succeeded, so the romanizer parameter is set
        // only after the engine has taken both the callback and the text.
        if (engine_ != nullptr && engine_->setSampleCallback(&ZPIInstance::sampleHandler, this) == 0 &&
            engine_->addTextAndFlush("`esp1") == 0 && romanizer_ != nullptr) {
            romSetParam(romanizer_, 1000, 0);
        }
        internal_text_ = 0;
        buffer_ = buffer;
        buffer_bytes_ = size_bytes;
        buffer_fill_ = 0;
        reserveBlocks(size_bytes);
        const std::int32_t rate_status = setupOutputRate(&f);
        installWordCallbacks();
        // Any failure of the rate setup, lack of memory included, reaches the client as this one
        // status.
        if (rate_status != 0) status = kZpiEngineRefused;
    }
    mutex_.release();
    return status;
}

// ---- Output rate ---------------------------------------------------------------------

void ZPIInstance::freeResampler() {
    if (resampler_ == nullptr) return;
    resampler_free(*resampler_);
    ralMemFree(resampler_);
    // sampleHandler takes a null pointer to mean that samples pass through unchanged.
    resampler_ = nullptr;
}

// Picks the rate the engine runs at, sets up a resampler if the client asked for another, then
// tells the engine. Without an engine, the resampler and format are still prepared.
std::int32_t ZPIInstance::setupOutputRate(const OutputFormat* format) {
    const OutputFormat f = with_defaults(format);
    const std::int32_t requested = f.rate;
    const std::int32_t effective = output_rate_effective(requested);
    if (effective == 0) return kZpiRateNotSupported;
    // If the effective rate for a requested 22050 is 11025, wide band runs the engine at 22050
    // with no resampler; without wide band the engine stays at 11025 and the resampler makes up
    // the difference. A request for exactly 11025 is never wide.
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
        // The condition groups as (default rate or wide) ? 0 : effective, so 8000 is passed as
        // 8000 and 11025 as 0.
        output_set_rate(ctx, effective == kDefaultRate || wide ? 0 : effective);
        output_set_wide_band(ctx, wide ? 1 : 0);
    }
    // Stored only after every step has succeeded, so a failed call leaves the earlier format on
    // record.
    output_format_ = f;
    return 0;
}

// ---- Callbacks into the engine --------------------------------------------------------

void ZPIInstance::clearWordCallbacks() {
    if (engine_ == nullptr) return;
    // Queued marks win when both flags are set; installWordCallbacks and wireCallbacks test in the
    // same order, so they must change together.
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        engine_->setAuxCallback2(nullptr, nullptr);
        backendSetCallback(back_end_, 4, nullptr, nullptr);
    } else if ((callback_flags_ & kCallbackFlagWordTiming) != 0) {
        engine_->setWordCallback(nullptr, nullptr);
        backendSetCallback(back_end_, 2, nullptr, nullptr);
    }
}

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
        // The call stands left of `&& ok` here and below, so every setter still runs after an
        // earlier one has failed.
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

int ZPIInstance::sampleHandler(std::int32_t count, std::int32_t* samples, void* user) {
    ZPIInstance* z = self(user);
    // Counts are in samples and the resampler works in bytes, hence the factor 4 both ways. From
    // here on, samples and count describe the resampled output.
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
    if (z->buffer_ != nullptr) z->bufferSamples(samples, count);
    return 1;
}

// With a working device the slot joins the device thread's commands behind the samples already
// written. Otherwise it is dispatched here, after the gathered audio and phonemes. Slot 0 carries
// no mark but still flushes them.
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

void ZPIInstance::inputWordHandler(int count, void* user) { self(user)->consumeMarks(count); }

void ZPIInstance::queuedMarkHandler(void* user, int) {
    ZPIInstance* z = self(user);
    void* element = nullptr;
    if (z->mark_queue_ == nullptr || z->mark_queue_->pop(&element) == 0) return;
    const auto* record = static_cast<const MarkPayload*>(element);
    // The queue record holds its two fields swapped, and this swaps them back: kind k with value 7
    // was stored as kind 7, value k, and the slot gets {k, 7}.
    const std::int32_t slot = z->mark_slot_take({record->value, record->kind});
    // The handler owns the popped record, and the slot was taken from its contents, so it can go
    // now.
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

void ZPIInstance::dispatchSlot(std::int32_t slot) {
    // A copy of the payload, so the slot can be given back at the end whatever the kind, unknown
    // kinds included.
    const MarkPayload mark = mark_slot_payload(slot);
    const auto value = static_cast<std::int32_t>(mark.value);
    switch (mark.kind) {
        case kMarkIndex:
            postEvent(kCbIndexMark, value);
            break;
        case kMarkPhonemeEvent:
            postPhonemeEvent(value);
            break;
        case kMarkDeviceDrain:
            // Wakes whoever waits for the device to drain; the client gets no event for this mark.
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

// Places a client mark. With queued marks it goes into the queue for queuedMarkHandler; otherwise
// it takes a slot and is inserted at once if no input is outstanding, or waits in marks_ until the
// characters before it are consumed.
void ZPIInstance::markHandler(std::uint32_t kind, std::uint32_t value) {
    if ((callback_flags_ & kCallbackFlagQueuedMarks) != 0) {
        auto* record = static_cast<MarkPayload*>(ralMemAlloc(sizeof(MarkPayload)));
        if (record != nullptr) {
            // {value, kind}, as the queued-mark handler reads it back.
            *record = {value, kind};
            if (mark_queue_ == nullptr || mark_queue_->push(record) == 0) {
                // A record that was not queued still belongs to this method.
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
            // No characters are outstanding, so there is nothing for the mark to wait for.
            insertSlot(slot);
        } else if (marks_.append(static_cast<std::uint32_t>(slot),
                                 static_cast<std::uint32_t>(input_count_ - last_mark_input_count_)) == 0) {
            mark_slot_give_back(slot);
            postEvent(kCbNoSlot, 0);
        }
        last_mark_input_count_ = input_count_;
    }
    // Reached on every path, so a mark that could not be placed is also counted as handled.
    lowerPending(1);
}

void ZPIInstance::consumeMarks(std::int32_t n) {
    // Clamped to 0..input_count_, so a report larger than the outstanding input cannot drive the
    // count negative.
    std::int32_t c = n < input_count_ ? n : input_count_;
    if (c < 0) c = 0;
    // Keeps the last mark's position relative to the remaining input, so the next difference in
    // markHandler stays right.
    last_mark_input_count_ = last_mark_input_count_ > c ? last_mark_input_count_ - c : 0;
    input_count_ -= c;
    // Entries whose count reaches 0 are inserted at once, also when the
    // characters are used up, so two marks at one place both go in.
    while (!marks_.isEmpty()) {
        if (CountedList::countOf(marks_.head()) > 0) {
            if (c == 0) break;
            // With stored counts 5 and 3, consuming 6 uses 5 on the first mark, which is inserted,
            // and 1 on the second, which keeps 2 and ends the loop.
            c -= static_cast<std::int32_t>(marks_.consume(static_cast<std::uint32_t>(c)));
            if (CountedList::countOf(marks_.head()) > 0) break;
        }
        insertSlot(static_cast<std::int32_t>(marks_.pop()));
    }
}

// ---- The end of a request (worker) -------------------------------------------------------

void ZPIInstance::finishOutput() {
    // Comes before the zeros, so that samples held for the wide band enter the resampler ahead of
    // the silence.
    if (engine_ != nullptr) output_wide_flush(engine_->context());
    if (resampler_ != nullptr) {
        std::int32_t zeros[256] = {};
        // Pushes the resampler's delayed tail out with silence, through the normal sample path: a
        // latency of 600 is fed as 256, 256 and 88. A partly filled buffer is left for
        // sendPartialBuffer.
        for (std::int32_t left = resampler_latency(*resampler_); left > 0; left -= 256) {
            sampleHandler(left < 256 ? left : 256, zeros, this);
        }
        // Clears the silence and history so that they do not run into the next request.
        resampler_reset(*resampler_);
    }
}

void ZPIInstance::afterRequest() {
    if (!mutex_.wait()) return;
    if (pending_count_ == 0) {
        // With both counts at 0, a mark that comes before new text is inserted at once.
        input_count_ = 0;
        last_mark_input_count_ = 0;
        if (device_thread_ != nullptr && device_failed_.load() == 0) drainDevice();
    }
    mutex_.release();
    // Runs after the mutex is released, because it can call the client, and setAudioOutput takes
    // the same mutex.
    sendPartialBuffer();
    if (phoneme_buffer_ != nullptr) flushPhonemeOutput();
}

}  // namespace lorvana
