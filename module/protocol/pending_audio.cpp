#include "module/protocol/pending_audio.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <mutex>

#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"

namespace lorvana {
namespace {

constexpr int kOutput = 1;  // standard output
constexpr int kInput = 0;   // standard input

// Blocks are small next to the room, so a few dozen fill it; a run of tiny
// ones (the part-filled buffers before marks) sends early instead.
constexpr std::size_t kMaxBlocks = 64;

struct PendingAudio {
    unsigned char bytes[kPendingAudioBytes];
    std::size_t length = 0;  // whole blocks
    std::size_t sent = 0;    // written of them
    std::size_t starts[kMaxBlocks] = {};  // where each block begins
    std::size_t blocks = 0;
    bool held = false;
    bool sending = false;  // inside send_pending_audio
    // The output takes writes that never wait (pwritev2 with RWF_NOWAIT:
    // pipes and sockets on Linux). Without them, the module waits for room
    // first and then writes at most PIPE_BUF bytes, which a pipe with room
    // takes without waiting.
    bool nowait = true;
};

PendingAudio& pending() {
    static PendingAudio audio;
    return audio;
}

void forget(PendingAudio& p) {
    p.length = 0;
    p.sent = 0;
    p.blocks = 0;
}

bool unsupported(int error) { return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL; }

// One write of what waits before `end`: the bytes written, 0 when the
// output has no room now, -1 when it failed.
ssize_t write_some(PendingAudio& p, std::size_t end) {
    std::lock_guard<std::mutex> hold(output_mutex());
    for (;;) {
        const std::size_t rest = (end < p.length ? end : p.length) - p.sent;
        ssize_t n = 0;
        if (p.nowait) {
            iovec piece{p.bytes + p.sent, rest};
            n = pwritev2(kOutput, &piece, 1, -1, RWF_NOWAIT);
            if (n < 0 && unsupported(errno)) {
                p.nowait = false;
                return 0;  // wait for room first, then write in the plain way
            }
        } else {
            n = write(kOutput, p.bytes + p.sent, rest < PIPE_BUF ? rest : PIPE_BUF);
        }
        if (n > 0) return n;
        if (n == 0) return -1;  // a write of bytes that takes none cannot go on
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

// Waits until the output has room; with read_commands, the commands that
// arrive meanwhile are read and run.
void wait_for_room(bool read_commands) {
    pollfd watched[2] = {{kOutput, POLLOUT, 0}, {kInput, POLLIN, 0}};
    const nfds_t count = read_commands ? 2 : 1;
    if (poll(watched, count, -1) < 0) return;  // interrupted: the caller tries again
    // A closed or failed output shows in the next write; a closed input
    // ends the job in the command loop.
    if (read_commands && watched[1].revents != 0) process_commands(kInput, 0);
}

// Writes what waits up to `end`, or to its end when that comes first. The
// commands read while waiting may drop blocks, or write the rest of the
// block in hand themselves: the state is read again each time.
void write_up_to(PendingAudio& p, std::size_t end, bool read_commands) {
    while (p.sent < end && p.sent < p.length) {
        if (output_lost()) break;
        if (!p.nowait) wait_for_room(read_commands);
        if (p.sent >= end || p.sent >= p.length) break;
        const ssize_t n = write_some(p, end);
        if (n > 0) {
            p.sent += static_cast<std::size_t>(n);
        } else if (n == 0) {
            if (p.nowait) wait_for_room(read_commands);
        } else {
            note_output_lost();
        }
    }
}

// Where the block being written ends; `sent` itself when none is begun.
std::size_t end_of_block_in_hand(const PendingAudio& p) {
    for (std::size_t i = 0; i < p.blocks; ++i) {
        if (p.starts[i] > p.sent) return p.starts[i];
        if (p.starts[i] == p.sent) return p.sent;
    }
    return p.length;
}

}  // namespace

unsigned char* pending_audio_room(std::size_t bytes) {
    PendingAudio& p = pending();
    if (p.length + bytes > kPendingAudioBytes || p.blocks == kMaxBlocks) send_pending_audio();
    return p.bytes + p.length;
}

void pending_audio_add(std::size_t bytes) {
    PendingAudio& p = pending();
    p.starts[p.blocks++] = p.length;
    p.length += bytes;
    if (!p.held) send_pending_audio();
}

void hold_pending_audio(bool on) { pending().held = on; }

bool pending_audio_held() { return pending().held; }

void send_pending_audio() {
    PendingAudio& p = pending();
    const bool outermost = !p.sending;
    p.sending = true;
    write_up_to(p, p.length, outermost && speech_job_running());
    forget(p);
    if (outermost) p.sending = false;
}

void finish_pending_block() {
    PendingAudio& p = pending();
    write_up_to(p, end_of_block_in_hand(p), false);
    if (p.sent == p.length && !p.sending) forget(p);
}

void drop_pending_audio() {
    PendingAudio& p = pending();
    std::size_t kept = 0;
    while (kept < p.blocks && p.starts[kept] < p.sent) ++kept;
    if (kept < p.blocks) p.length = p.starts[kept];
    p.blocks = kept;
    if (p.sent == p.length && !p.sending) forget(p);
}

std::size_t pending_audio_bytes() {
    const PendingAudio& p = pending();
    return p.length - p.sent;
}

}  // namespace lorvana
