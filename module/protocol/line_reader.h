// The protocol's line reader: whole lines from a descriptor, byte for byte,
// whatever way the input is split into reads. It waits with select (no
// limit when blocking, a zero limit when polling) and reads with read into
// a buffer that starts at 2 bytes and doubles; bytes before the first
// unreturned one are reused before the buffer grows.
//
// Diagnostics go to the standard error stream: "stdin over" at the end of
// the input, "select on stdin: ..." and "read on stdin: ..." for failures,
// "input line overflow" when the buffer cannot double any more.
//
// An empty answer says why through end(): the end of the input and a
// failure of the input end the protocol; no memory does not, and the line
// it hit can still be dropped with skip(), which needs no memory.
//
// Threads: no lock; one reader per descriptor, used by one thread. The
// module's reader of standard input is used on the main thread only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace lorvana {

// One line with its line feed, NUL-terminated after it; owns its bytes.
class Line {
public:
    Line() = default;
    Line(char* bytes, std::size_t length) : bytes_(bytes), length_(length) {}
    ~Line();
    Line(Line&& other) noexcept;
    Line& operator=(Line&& other) noexcept;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    std::string_view view() const { return {bytes_, length_}; }
    const char* c_str() const { return bytes_; }
    // The bytes themselves, for a reader that cuts the line in place.
    char* data() { return bytes_; }
    std::size_t size() const { return length_; }

private:
    char* bytes_ = nullptr;
    std::size_t length_ = 0;
};

// Why a read answered no line.
enum class LineEnd {
    line,       // a line was answered
    not_yet,    // polling: no complete line now
    ended,      // the end of the input
    failed,     // select or read failed, or the descriptor cannot be watched
    no_memory,  // the line could not be copied, or the buffer could not grow
};

// A line dropped by LineReader::skip: its length and its first bytes.
struct SkippedLine {
    static constexpr std::size_t kHead = 64;
    LineEnd end = LineEnd::line;  // line when a whole line was dropped
    std::size_t length = 0;       // with its line feed
    char head[kHead] = {};

    // True when the whole line is in head.
    bool whole() const { return end == LineEnd::line && length <= kHead; }
    std::string_view view() const { return {head, length < kHead ? length : kHead}; }
};

class LineReader {
public:
    // The allocators of the line copies and of the buffer: malloc and
    // realloc unless a test puts its own (a Line frees with free).
    using Allocate = void* (*)(std::size_t size);
    using Reallocate = void* (*)(void* block, std::size_t size);

    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next complete line, or an empty Line when there is none, with
    // the reason in end(): in polling mode when no complete line is
    // available now; in both modes at the end of the input, on a failure,
    // or when no memory is left for the copy or for a longer buffer (the
    // bytes then stay held). Blocking mode waits without limit; polling
    // mode never waits.
    Line read(int descriptor, bool blocking);

    // Why the last read answered no line (line after a line).
    LineEnd end() const { return end_; }

    // Drops the next line, waiting for it as blocking mode does: the held
    // bytes up to the first line feed, reading on (into the buffer as it
    // is, or byte by byte when there is none) until one comes. Allocates
    // nothing, so it also drops a line that read could not answer for lack
    // of memory.
    SkippedLine skip(int descriptor);

    std::size_t capacity() const { return capacity_; }

    void set_allocators(Allocate copy, Reallocate grow);

private:
    enum class Fill { read, none, retry };
    Fill wait(int descriptor, bool blocking);
    Fill wait_and_fill(int descriptor, bool blocking);
    bool make_room();
    Fill after_read(ssize_t got);

    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t first_ = 0;   // first byte not yet returned
    std::size_t held_ = 0;    // bytes held from first_
    std::size_t search_ = 0;  // first byte not yet searched for a line feed
    LineEnd end_ = LineEnd::line;
    Allocate allocate_ = nullptr;    // null: malloc
    Reallocate reallocate_ = nullptr;  // null: realloc
};

// The module's one reader of standard input (main thread only): every
// command, data and settings line comes through it, also from the nested
// polls.
LineReader& standard_input_reader();

// The protocol's `read_line`: the next line from the module's reader.
Line read_line(int descriptor, int blocking);

}  // namespace lorvana
