/*
 * Keeps the unreturned input in one growing buffer and cuts lines from it. The held bytes run from
 * first_ for held_ bytes, and search_ marks how far they have been scanned. A read searches them
 * first and goes to the descriptor only when they have no line feed: wait, then make_room, then
 * the system read, then another search. Steps that fail leave the reason in end_ and answer
 * Fill::none. When memory runs out the held bytes stay as they are, so skip can then discard that
 * line.
 */
#include "module/protocol/line_reader.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lorvana {
namespace {

bool is_transient(int error) { return error == EINTR || error == EAGAIN || error == EINPROGRESS; }

}  // namespace

Line::~Line() { std::free(bytes_); }

// The source is left null and empty, so its destructor frees nothing and the bytes have one owner.
Line::Line(Line&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), length_(std::exchange(other.length_, 0)) {}

Line& Line::operator=(Line&& other) noexcept {
    if (this != &other) {
        std::free(bytes_);
        bytes_ = std::exchange(other.bytes_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

LineReader::~LineReader() { std::free(buffer_); }

// Null brings back malloc or realloc. Blocks from either function end in std::free, so a
// replacement must return memory that free accepts.
void LineReader::set_allocators(Allocate copy, Reallocate grow) {
    allocate_ = copy;
    reallocate_ = grow;
}

// Held lines are answered before the descriptor is touched, even in polling mode. Last bytes
// without a line feed stay held at the end of the input and are not answered as a line.
Line LineReader::read(int descriptor, bool blocking) {
    for (;;) {
        const std::size_t end = first_ + held_;
        if (search_ < end) {
            const void* found = std::memchr(buffer_ + search_, '\n', end - search_);
            if (found) {
                const std::size_t length =
                    static_cast<std::size_t>(static_cast<const char*>(found) - (buffer_ + first_)) + 1;
                // One byte more for the NUL: "SET\n" has length 4 and takes 5 bytes. The copy
                // keeps the line valid when a later read moves or grows the buffer.
                char* copy = static_cast<char*>(allocate_ ? allocate_(length + 1) : std::malloc(length + 1));
                if (!copy) {
                    // Returns before first_, held_ and search_ change, so the whole line is still
                    // held.
                    end_ = LineEnd::no_memory;
                    return {};
                }
                std::memcpy(copy, buffer_ + first_, length);
                copy[length] = '\0';
                first_ += length;
                held_ -= length;
                if (held_ == 0) first_ = 0;
                search_ = first_;
                end_ = LineEnd::line;
                return Line(copy, length);
            }
        }
        // The bytes up to here have no line feed, so the next round scans only what the read adds.
        search_ = end;
        switch (wait_and_fill(descriptor, blocking)) {
            case Fill::read: break;
            case Fill::retry:
                // An interrupted poll is answered as not_yet, since looping here could delay a
                // caller that must not wait.
                if (!blocking) {
                    end_ = LineEnd::not_yet;
                    return {};
                }
                break;
            case Fill::none: return {};
        }
    }
}

// The outcome is in the answer's own end; after a dropped line end() still gives the earlier
// reason.
SkippedLine LineReader::skip(int descriptor) {
    SkippedLine skipped;
    // Counts each byte but stores only the first kHead: a line of 100 bytes gives length 100 and
    // 64 bytes in head, so whole() is false.
    const auto note = [&skipped](const char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, ++skipped.length) {
            if (skipped.length < SkippedLine::kHead) skipped.head[skipped.length] = bytes[i];
        }
    };
    for (;;) {
        if (held_ > 0) {
            const char* start = buffer_ + first_;
            const void* found = std::memchr(start, '\n', held_);
            const std::size_t taken =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) + 1 : held_;
            note(start, taken);
            first_ += taken;
            held_ -= taken;
            if (held_ == 0) first_ = 0;
            search_ = first_;
            if (found) return skipped;
        }
        // Nothing is held now.
        const Fill ready = wait(descriptor, true);
        if (ready == Fill::retry) continue;
        if (ready == Fill::none) {
            skipped.end = end_;
            return skipped;
        }
        if (capacity_ == 0) {
            // No buffer: one byte at a time, so that nothing after the
            // line feed is taken.
            char byte = 0;
            const Fill got = after_read(::read(descriptor, &byte, 1));
            if (got == Fill::none) {
                skipped.end = end_;
                return skipped;
            }
            if (got == Fill::retry) continue;
            note(&byte, 1);
            if (byte == '\n') return skipped;
            continue;
        }
        // With nothing held, first_ is 0 and the full capacity can be overwritten. Bytes after the
        // line feed stay held for the next read.
        const ssize_t got = ::read(descriptor, buffer_, capacity_);
        const Fill filled = after_read(got);
        if (filled == Fill::none) {
            skipped.end = end_;
            return skipped;
        }
        if (filled == Fill::read) held_ = static_cast<std::size_t>(got);
    }
}

// Step 2 of one round: wait until the descriptor is readable.
LineReader::Fill LineReader::wait(int descriptor, bool blocking) {
    // select cannot watch a descriptor outside its set.
    if (descriptor < 0 || descriptor >= FD_SETSIZE) {
        end_ = LineEnd::failed;
        return Fill::none;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(descriptor, &readable);
    timeval no_wait{0, 0};
    const int ready = select(descriptor + 1, &readable, nullptr, nullptr, blocking ? nullptr : &no_wait);
    if (ready < 0) {
        if (is_transient(errno)) return Fill::retry;
        std::perror("select on stdin");
        end_ = LineEnd::failed;
        return Fill::none;
    }
    if (ready == 0) {
        end_ = LineEnd::not_yet;
        return Fill::none;
    }
    return Fill::read;
}

// What a read of the descriptor answered: bytes, a retry, or the end.
LineReader::Fill LineReader::after_read(ssize_t got) {
    // Zero means the end only because callers ask for at least one byte. Negative results depend
    // on errno, so nothing may run between the read and this check.
    if (got == 0) {
        std::fputs("stdin over\n", stderr);
        end_ = LineEnd::ended;
        return Fill::none;
    }
    if (got < 0) {
        if (is_transient(errno)) return Fill::retry;
        std::perror("read on stdin");
        end_ = LineEnd::failed;
        return Fill::none;
    }
    return Fill::read;
}

// Steps 2 to 6 of one round: wait, make room, read.
LineReader::Fill LineReader::wait_and_fill(int descriptor, bool blocking) {
    const Fill ready = wait(descriptor, blocking);
    if (ready != Fill::read) return ready;
    // Must precede the read: with no free space the count would be 0, and the answer 0 would pass
    // for the end of the input.
    if (!make_room()) return Fill::none;

    const std::size_t end = first_ + held_;
    const ssize_t got = ::read(descriptor, buffer_ + end, capacity_ - end);
    const Fill filled = after_read(got);
    if (filled == Fill::read) held_ += static_cast<std::size_t>(got);
    return filled;
}

// When the buffer is full: reuse the returned bytes at its front, else
// double it. False with the reason in end_ when neither can be done; a
// failed growth is answered rather than retried, since in blocking mode a
// retry would spin for as long as memory stays short.
bool LineReader::make_room() {
    if (first_ + held_ < capacity_) return true;
    if (first_ > 0) {
        // With capacity 8, first_ 5 and held_ 3, the three bytes move to the front, search_ goes
        // from 8 to 3 and five bytes become free.
        std::memmove(buffer_, buffer_ + first_, held_);
        search_ -= first_;
        first_ = 0;
        return true;
    }
    if (capacity_ > SIZE_MAX / 2) {
        std::fputs("input line overflow\n", stderr);
        end_ = LineEnd::failed;
        return false;
    }
    // "STOP\n" arriving at once grows the buffer 2, 4, 8, taking 2, 2 and 1 bytes.
    const std::size_t grown = capacity_ == 0 ? 2 : capacity_ * 2;
    char* bigger = static_cast<char*>(reallocate_ ? reallocate_(buffer_, grown) : std::realloc(buffer_, grown));
    // buffer_ is replaced only after success, because a failed realloc leaves the old block valid.
    if (!bigger) {
        end_ = LineEnd::no_memory;
        return false;
    }
    buffer_ = bigger;
    capacity_ = grown;
    return true;
}

LineReader& standard_input_reader() {
    static LineReader reader;
    return reader;
}

// Held bytes belong to the shared reader, not to the descriptor, so a line already held is
// answered whichever descriptor is passed.
Line read_line(int descriptor, int blocking) {
    return standard_input_reader().read(descriptor, blocking != 0);
}

}  // namespace lorvana
