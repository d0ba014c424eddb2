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
// Threads: no lock; one reader per descriptor, used by one thread. The
// module's reader of standard input is used on the main thread only.
#pragma once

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
    std::size_t size() const { return length_; }

private:
    char* bytes_ = nullptr;
    std::size_t length_ = 0;
};

class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next complete line, or an empty Line when there is none: in
    // polling mode when no complete line is available now; in both modes
    // at the end of the input, on a failure, or when no memory is left for
    // the copy (the line then stays held). Blocking mode waits without
    // limit; polling mode never waits.
    Line read(int descriptor, bool blocking);

    std::size_t capacity() const { return capacity_; }

private:
    enum class Fill { read, none, retry };
    Fill wait_and_fill(int descriptor, bool blocking);
    bool make_room(bool blocking, Fill& failed);

    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t first_ = 0;   // first byte not yet returned
    std::size_t held_ = 0;    // bytes held from first_
    std::size_t search_ = 0;  // first byte not yet searched for a line feed
};

// The module's one reader of standard input (main thread only): every
// command, data and settings line comes through it, also from the nested
// polls.
LineReader& standard_input_reader();

// The protocol's `read_line`: the next line from the module's reader.
Line read_line(int descriptor, int blocking);

}  // namespace lorvana
