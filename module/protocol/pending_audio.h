// Audio blocks on their way to the server. While a speech job polls the
// engine, the "705" blocks it has ready wait here and leave together, in
// one write where the pipe takes them at once. Where it does not (the
// server reads at the pace of its sound device), the module writes what
// the pipe takes and reads its commands while it waits for room, so that
// a STOP or PAUSE arriving meanwhile is read at once: the block being
// written is finished, so the stream stays whole, and the blocks not yet
// begun are dropped with the rest of the utterance. Nothing of a block
// leaves before the block is whole here.
//
// The events of the utterance go after all the audio that waits. A reply
// to a command goes after the block being written, ahead of the blocks
// not yet begun, as if the command had been read right after that block:
// it never waits for them, and it reads no command while it waits for
// room, so the lines behind its command (the data lines of SET, a STOP)
// are read by the command loop in their order, and a STOP there still
// finds the blocks to drop (protocol_output.h).
//
// Threads: main thread only (the command loop, the speech job and the
// engine callback all run there). Each write takes the output mutex; it is
// never held while the module waits for room or reads its commands.
#pragma once

#include <cstddef>

namespace lorvana {

// The most a block may take here: the module's blocks of 512 samples take
// little more than 1 KiB, the protocol's largest of 5000 about 20 KiB.
inline constexpr std::size_t kPendingAudioBytes = 64 * 1024;

// Room for one block of at most `bytes` (at most kPendingAudioBytes) at
// the end of the waiting audio; what waits is sent first when it does not
// fit. The block is written there and then added.
unsigned char* pending_audio_room(std::size_t bytes);
// Adds the block of `bytes` just written into the room. Unless the audio
// is held, it is sent at once.
void pending_audio_add(std::size_t bytes);

// While held, added blocks wait for send_pending_audio. The speech job
// holds the audio while it polls the engine, and sends it after the poll.
void hold_pending_audio(bool on);
bool pending_audio_held();

// Sends every waiting byte. While the output is full it waits for room,
// and, while a speech job runs, reads the commands that arrive (a STOP or
// PAUSE may drop blocks meanwhile). The commands read there reply through
// finish_pending_block, which reads none, so the reading is never nested.
// A failed write marks the output lost and drops the rest.
void send_pending_audio();

// Sends the rest of the block being written, if one is begun, and nothing
// more: for a reply, which goes between it and the blocks not yet begun.
// It waits for room without reading commands.
void finish_pending_block();

// Drops the waiting blocks not yet begun; the rest of a block being
// written still leaves. For STOP, and PAUSE that stops at once.
void drop_pending_audio();

// The bytes waiting, including a block being written.
std::size_t pending_audio_bytes();

}  // namespace lorvana
