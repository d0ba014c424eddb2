/*
 * Cuts a byte stream into lines that own their bytes. LineReader::read first searches what is
 * already held, and only when no line feed is there does it call wait_and_fill, which waits, has
 * make_room free some space and reads once. The held bytes lie at first_ to first_ + held_ in one
 * buffer, and search_ marks how far they were searched. Bytes read past one line stay held for the
 * next call, so a descriptor must not be read by other means in between.
 */
#include "module/line_reader.h"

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

Line LineReader::read(int descriptor, bool blocking) {
    for (;;) {
        const std::size_t end = first_ + held_;
        if (search_ < end) {
            const void* found = std::memchr(buffer_ + search_, '\n', end - search_);
            if (found) {
                const std::size_t length =
                    static_cast<std::size_t>(static_cast<const char*>(found) - (buffer_ + first_)) + 1;
                char* copy = static_cast<char*>(std::malloc(length + 1));
                // Leaves first_, held_ and search_ untouched, so the next call finds the same line
                // again.
                if (!copy) return {};
                std::memcpy(copy, buffer_ + first_, length);
                copy[length] = '\0';
                first_ += length;
                held_ -= length;
                if (held_ == 0) first_ = 0;
                search_ = first_;
                return Line(copy, length);
            }
        }
        // Everything held has been searched, so the next round looks only at new bytes and a long
        // line is not rescanned after each read.
        search_ = end;
        switch (wait_and_fill(descriptor, blocking)) {
            case Fill::read: break;
            case Fill::retry:
                // When polling, a signal or a descriptor that is not ready counts as no line now;
                // when blocking, the loop waits again.
                if (!blocking) return {};
                break;
            case Fill::none: return {};
        }
    }
}

// Steps 2 to 6 of one round: wait, make room, read.
LineReader::Fill LineReader::wait_and_fill(int descriptor, bool blocking) {
    // select cannot watch a descriptor outside its set.
    if (descriptor < 0 || descriptor >= FD_SETSIZE) return Fill::none;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(descriptor, &readable);
    timeval no_wait{0, 0};
    const int ready = select(descriptor + 1, &readable, nullptr, nullptr, blocking ? nullptr : &no_wait);
    if (ready < 0) {
        if (is_transient(errno)) return Fill::retry;
        std::perror("select on stdin");
        return Fill::none;
    }
    if (ready == 0) return Fill::none;

    Fill failed = Fill::none;
    if (!make_room(blocking, failed)) return failed;

    const std::size_t end = first_ + held_;
    const ssize_t got = ::read(descriptor, buffer_ + end, capacity_ - end);
    // make_room left at least one free byte, so zero means the end of the input and not an empty
    // request. A last line without a line feed stays held and is not returned.
    if (got == 0) {
        std::fputs("stdin over\n", stderr);
        return Fill::none;
    }
    if (got < 0) {
        if (is_transient(errno)) return Fill::retry;
        std::perror("read on stdin");
        return Fill::none;
    }
    held_ += static_cast<std::size_t>(got);
    return Fill::read;
}

// When the buffer is full: reuse the returned bytes at its front, else
// double it. False with the answer in `failed` when neither can be done.
bool LineReader::make_room(bool blocking, Fill& failed) {
    if (first_ + held_ < capacity_) return true;
    if (first_ > 0) {
        std::memmove(buffer_, buffer_ + first_, held_);
        // search_ equals the end of the held bytes here, so it is at least first_ and the
        // subtraction cannot wrap.
        search_ -= first_;
        first_ = 0;
        return true;
    }
    if (capacity_ > SIZE_MAX / 2) {
        std::fputs("input line overflow\n", stderr);
        failed = Fill::none;
        return false;
    }
    // With nothing returned yet, "INIT\n" grows the buffer from 2 to 4 to 8 bytes before its line
    // feed is read.
    const std::size_t grown = capacity_ == 0 ? 2 : capacity_ * 2;
    char* bigger = static_cast<char*>(std::realloc(buffer_, grown));
    if (!bigger) {
        // A failed realloc keeps the old buffer and its bytes, so a blocking read can try again
        // until memory is found.
        failed = blocking ? Fill::retry : Fill::none;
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

Line read_line(int descriptor, int blocking) {
    return standard_input_reader().read(descriptor, blocking != 0);
}

}  // namespace lorvana
