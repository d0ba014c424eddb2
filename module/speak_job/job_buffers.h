// The working records of one speech job: the byte buffer that collects
// the SSML text, the key text and the engine text, the list of segments a
// message becomes, and the small growable arrays of mark placements and
// pending marks. They live on the ordinary heap, grow by doubling, and
// report lack of memory as an answer.
//
// Threads: main thread only (the speech job's); no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace lorvana {

// Bytes, always NUL-terminated once anything was added; capacity 256 at
// first (512 and doubling when the first addition is larger), doubling.
struct JobBytes {
    char* bytes = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

inline constexpr std::size_t kJobBytesStart = 256;

// Appends bytes[0..count): 0, or -1 when memory ran out (nothing changes).
int buffer_append(JobBytes& buffer, const char* bytes, std::size_t count);
void buffer_clear(JobBytes& buffer);  // count 0, memory kept
void buffer_free(JobBytes& buffer);

enum class SegmentKind : int { text = 0, mark = 1 };

struct Segment {
    SegmentKind kind;
    char* text;  // a private NUL-terminated copy
    std::size_t length;
};

struct SegmentList {
    Segment* items = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

inline constexpr std::size_t kSegmentsStart = 16;

// Appends a segment with a copy of text[0..length): 0, or -1.
int segments_push(SegmentList& list, SegmentKind kind, const char* text, std::size_t length);
// Frees every segment's text and the list.
void segments_free(SegmentList& list);

// A growable array of trivially copyable records that starts at `start`
// entries and doubles.
template <typename T, std::size_t start>
struct JobArray {
    static_assert(std::is_trivially_copyable_v<T>);
    T* items = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;

    // 0, or -1 when memory ran out.
    int push(const T& value) {
        if (count == capacity) {
            const std::size_t bigger = capacity == 0 ? start : capacity * 2;
            if (bigger > SIZE_MAX / sizeof(T)) return -1;
            T* grown = static_cast<T*>(std::realloc(items, bigger * sizeof(T)));
            if (!grown) return -1;
            items = grown;
            capacity = bigger;
        }
        items[count++] = value;
        return 0;
    }
    void release() {
        std::free(items);
        *this = JobArray{};
    }
};

// Where a mark goes in the engine text.
struct MarkPlacement {
    std::uint64_t offset;  // bytes into the engine text
    std::uint32_t number;  // the mark's number in the MarkTable
};

using MarkPlacements = JobArray<MarkPlacement, 16>;
using PendingMarks = JobArray<std::uint32_t, 8>;  // numbers waiting for the next text

}  // namespace lorvana
