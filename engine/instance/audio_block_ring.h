// AudioBlockRing: full audio buffers on their way to the client, so that
// the worker can go on speaking while the client is still busy with the
// last ones instead of waiting for each in turn.
//
// Each block is a callback message the ring keeps for good, with samples
// of its own. The worker gathers into the current block and posts it; the
// client's thread copies the samples into the client's buffer when it runs
// the message for the first time, just before the callback, so the client
// sees each block in its buffer exactly as a synchronous send would show
// it, also when it leaves one for later. A block is the worker's again once
// the client let go of it (completed, or flushed by a stop): its reference
// count is back at the ring's one.
//
// The client's thread is woken for the first block after the ring was
// waited empty (the start of a command's audio: its latency) and then for
// every kWakeEvery-th block; the blocks between are posted quietly, for
// the client's next poll, so that a client polling at its own period is
// not woken for each block. Before the worker waits for a block to be given
// back it wakes the client for what it posted quietly, so a waiting client
// never misses a block the worker waits for.
//
// Threads: gather, post, awaitAll, reserve and free on the worker's side
// (reserve and free while no block is on its way); the release that gives
// a block back on whichever thread drops it. The busy words are atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/messages/callback_mailbox.h"
#include "platform/sync/qrn_event.h"

namespace lorvana {

class AudioBlockRing;

class AudioBlockMessage final : public CallbackMessage {
public:
    AudioBlockMessage(CallbackMailbox* mailbox, std::int32_t kind, AudioBlockRing* ring, std::int16_t* samples);

    // Before a post: the block's byte count and the buffer it is shown in.
    void prepare(std::int16_t* target, std::int32_t bytes);
    // The first run copies the samples into the client's buffer.
    void execute() override;
    // A block's references are counted in an atomic word, not under the
    // message's lock: a block changes hands twice for every 512 samples,
    // and the count is all the lock would guard. (MessageBase's
    // referenceCount, a diagnostic, does not see this count.)
    std::int32_t addRef() override;
    // Back at the ring's reference: the ring is told the block is free.
    std::int32_t release() override;

    std::int16_t* samples() const { return samples_; }
    bool busy() const { return busy_.load() != 0; }
    void setBusy(bool on) { busy_.store(on ? 1 : 0); }

protected:
    ~AudioBlockMessage() override;

private:
    AudioBlockRing* ring_;
    std::int16_t* samples_;  // arena, the ring's block size
    std::int16_t* target_ = nullptr;
    std::int32_t bytes_ = 0;
    bool shown_ = false;  // client's thread, from the first run to the next prepare
    std::atomic<std::uint32_t> busy_{0};  // 1 from the post until given back
    std::atomic<std::int32_t> references_{0};
};

class AudioBlockRing {
public:
    static constexpr int kBlocks = 32;
    static constexpr int kWakeEvery = kBlocks / 2;

    AudioBlockRing() = default;
    AudioBlockRing(const AudioBlockRing&) = delete;
    AudioBlockRing& operator=(const AudioBlockRing&) = delete;

    // Blocks of `bytes` for callbacks of `kind` through the mailbox; false,
    // with none kept, when memory or a lock could not be had.
    bool reserve(CallbackMailbox* mailbox, std::int32_t kind, std::uint32_t bytes);
    void free();
    bool ready() const { return blocks_[0] != nullptr; }
    std::uint32_t blockBytes() const { return bytes_; }

    // Where the worker gathers the next block (a free one).
    std::int16_t* gather() const { return blocks_[next_]->samples(); }
    // Posts the gathered block, shown in `target` with `bytes`, with the
    // post arguments of `r`, and waits until the block after it is free.
    void post(std::int16_t* target, std::int32_t bytes, const CallbackMailbox::Registration& r);
    // Waits until the client let go of every block.
    void awaitAll();

    // From a block's release.
    void given_back();

private:
    void await_free(const AudioBlockMessage* block);

    // Wakes the client for the blocks posted quietly.
    void wake_client();

    AudioBlockMessage* blocks_[kBlocks] = {};
    CallbackMailbox* mailbox_ = nullptr;
    std::uint32_t bytes_ = 0;
    int next_ = 0;
    int quiet_ = 0;          // blocks posted quietly since the last wake
    bool wake_next_ = true;  // the next block wakes the client
    QRNEvent freed_{0};
    std::atomic<std::uint32_t> waiting_{0};  // the worker sleeps on freed_
};

}  // namespace lorvana
