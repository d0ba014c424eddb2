/*
 * Passes audio from the worker to the client in reused messages. post marks a block busy and
 * queues it, execute copies its samples out, and the release that leaves only the ring's reference
 * clears the busy word and calls given_back. await_free sleeps on freed_ until then, with waiting_
 * telling the releasing thread that a signal is wanted. post ends by waiting for the following
 * block, so the worker can gather into it at once.
 */
#include "engine/instance/audio_block_ring.h"

#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {

AudioBlockMessage::AudioBlockMessage(CallbackMailbox* mailbox, std::int32_t kind, AudioBlockRing* ring,
                                     std::int16_t* samples)
    : CallbackMessage(mailbox, kind, 0), ring_(ring), samples_(samples) {}

AudioBlockMessage::~AudioBlockMessage() {
    if (samples_ != nullptr) ralMemFree(samples_);
}

void AudioBlockMessage::prepare(std::int16_t* target, std::int32_t bytes) {
    target_ = target;
    bytes_ = bytes;
    shown_ = false;
    setSecond(bytes);
}

void AudioBlockMessage::execute() {
    // Shown again after a "not yet", the client's buffer still holds it.
    if (!shown_) {
        std::memcpy(target_, samples_, static_cast<std::size_t>(bytes_));
        shown_ = true;
    }
    CallbackMessage::execute();
}

std::int32_t AudioBlockMessage::addRef() { return references_.fetch_add(1) + 1; }

std::int32_t AudioBlockMessage::release() {
    const std::int32_t count = references_.fetch_sub(1) - 1;
    if (count == 0) {
        destroy(1);
    } else if (count == 1 && busy()) {
        // Only the ring's reference is left: nobody else will touch the block.
        setBusy(false);
        ring_->given_back();
    }
    return count;
}

bool AudioBlockRing::reserve(CallbackMailbox* mailbox, std::int32_t kind, std::uint32_t bytes) {
    free();
    if (!freed_.made()) return false;
    for (AudioBlockMessage*& block : blocks_) {
        auto* samples = static_cast<std::int16_t*>(ralMemAlloc(bytes));
        if (samples == nullptr) break;
        block = message_new<AudioBlockMessage>(mailbox, kind, this, samples);
        if (block == nullptr) {
            // No message took the samples over, so no destructor will free them.
            ralMemFree(samples);
            break;
        }
        block->addRef();
    }
    // Blocks are made in order, so a null last one means the loop broke off.
    if (blocks_[kBlocks - 1] == nullptr) {
        free();
        return false;
    }
    mailbox_ = mailbox;
    bytes_ = bytes;
    next_ = 0;
    quiet_ = 0;
    wake_next_ = true;
    return true;
}

void AudioBlockRing::free() {
    for (AudioBlockMessage*& block : blocks_) {
        if (block != nullptr) block->release();
        block = nullptr;
    }
    mailbox_ = nullptr;
    bytes_ = 0;
    next_ = 0;
    quiet_ = 0;
    wake_next_ = true;
}

void AudioBlockRing::post(std::int16_t* target, std::int32_t bytes, const CallbackMailbox::Registration& r) {
    AudioBlockMessage* const block = blocks_[next_];
    block->prepare(target, bytes);
    // Set before the post, as the client may give the block back before postMessage returns; set
    // afterwards, the word could stay 1 for good.
    block->setBusy(true);
    // After a waking block, 15 go quietly and the 16th after it wakes again.
    const bool wake = wake_next_ || quiet_ + 1 >= kWakeEvery;
    if (block->mailbox()->postMessage(block, r, wake) != kMailboxDone) {
        // Not queued (a closed mailbox, a failure): nobody will give it back.
        block->setBusy(false);
    } else if (wake) {
        quiet_ = 0;
        wake_next_ = false;
    } else {
        ++quiet_;
    }
    next_ = next_ + 1 == kBlocks ? 0 : next_ + 1;
    await_free(blocks_[next_]);
}

void AudioBlockRing::awaitAll() {
    for (const AudioBlockMessage* block : blocks_) {
        if (block != nullptr) await_free(block);
    }
    wake_next_ = true;
}

void AudioBlockRing::wake_client() {
    if (quiet_ == 0 || mailbox_ == nullptr) return;
    quiet_ = 0;
    mailbox_->wake();
}

void AudioBlockRing::await_free(const AudioBlockMessage* block) {
    if (block->busy()) wake_client();
    // freed_ is shared by all the blocks, so a signal may be for another one and the busy word is
    // looked at again.
    while (block->busy()) {
        // Cleared before waiting_ is set; the other way round it could wipe out a signal just
        // given.
        freed_.unsignal();
        // Announced before the last look: a block given back after it sets
        // the event, one given back before it is seen here.
        waiting_.store(1);
        if (!block->busy()) {
            waiting_.store(0);
            return;
        }
        freed_.wait();
        waiting_.store(0);
    }
}

void AudioBlockRing::given_back() {
    if (waiting_.load() != 0) freed_.signal();
}

}  // namespace lorvana
