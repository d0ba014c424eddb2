/*
 * Grows and frees the heap memory behind a speech job's text and segments. Both growing functions
 * work out a larger size, call realloc into a temporary, and store the new pointer and capacity
 * only on success, so a -1 leaves the earlier contents usable. The free functions reset the record
 * to its empty state, ready for another job.
 */
#include "module/speak_job/job_buffers.h"

#include <cstring>

namespace lorvana {

int buffer_append(JobBytes& buffer, const char* bytes, std::size_t count) {
    if (count > SIZE_MAX - buffer.count - 1) return -1;
    // A first addition of 300 bytes needs 301, so the capacity goes from 256 to 512.
    const std::size_t needed = buffer.count + count + 1;  // and the NUL
    if (needed > buffer.capacity) {
        std::size_t capacity = buffer.capacity == 0 ? kJobBytesStart : buffer.capacity;
        while (capacity < needed) {
            if (capacity > SIZE_MAX / 2) return -1;
            capacity *= 2;
        }
        char* grown = static_cast<char*>(std::realloc(buffer.bytes, capacity));
        if (!grown) return -1;
        buffer.bytes = grown;
        buffer.capacity = capacity;
    }
    // Adding zero bytes still allocates and terminates the buffer; only the copy is skipped, since
    // the source may then be null.
    if (count > 0) std::memcpy(buffer.bytes + buffer.count, bytes, count);
    buffer.count += count;
    buffer.bytes[buffer.count] = '\0';
    return 0;
}

void buffer_clear(JobBytes& buffer) {
    buffer.count = 0;
    if (buffer.bytes) buffer.bytes[0] = '\0';
}

void buffer_free(JobBytes& buffer) {
    std::free(buffer.bytes);
    buffer = JobBytes{};
}

int segments_push(SegmentList& list, SegmentKind kind, const char* text, std::size_t length) {
    if (list.count == list.capacity) {
        const std::size_t bigger = list.capacity == 0 ? kSegmentsStart : list.capacity * 2;
        if (bigger > SIZE_MAX / sizeof(Segment)) return -1;
        auto* grown = static_cast<Segment*>(std::realloc(list.items, bigger * sizeof(Segment)));
        if (!grown) return -1;
        list.items = grown;
        list.capacity = bigger;
    }
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return -1;
    if (length > 0) std::memcpy(copy, text, length);
    copy[length] = '\0';
    // The count moves only once the copy exists, so segments_free never meets an unfilled entry.
    list.items[list.count++] = Segment{kind, copy, length};
    return 0;
}

void segments_free(SegmentList& list) {
    for (std::size_t i = 0; i < list.count; ++i) std::free(list.items[i].text);
    std::free(list.items);
    list = SegmentList{};
}

}  // namespace lorvana
