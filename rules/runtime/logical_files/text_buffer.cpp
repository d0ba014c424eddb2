/*
 * Edits a growable byte text in place through one cursor. Strings, numbers and whole buffers go
 * through put_bytes, while single bytes have their own path in textbuf_put_char; both ask reserve
 * for room before they write anything, so a failed put leaves the text intact. Two rules hold
 * between calls: position <= length, so length - position cannot wrap, and length < capacity, so
 * the terminator has a place. Apart from textbuf_free, the functions take a non-null buffer for
 * granted.
 */
#include "rules/runtime/logical_files/text_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/region/region.h"

namespace lorvana {
namespace {

constexpr std::uint64_t kLargestStorage = std::numeric_limits<std::uint32_t>::max();

// Storage for a text of `length` bytes and its terminator: the next
// multiple of 16 above the length; 0 when that does not fit 32 bits.
std::uint32_t storage_for(std::uint64_t length) {
    // Adding 16 after rounding down leaves at least one byte for the terminator: 15 gives 16, and
    // 16 gives 32. The sum is made in 64 bits, so 0xFFFFFFF0 gives 2^32, which the next line turns
    // into 0.
    const std::uint64_t size = (length & ~std::uint64_t{15}) + 16;
    return size > kLargestStorage ? 0 : static_cast<std::uint32_t>(size);
}

// Makes room for a text of `length` bytes; the text, its length and the
// position stay as they are. false when the arena refuses or the size does
// not fit 32 bits (nothing changes then).
bool reserve(TextBuffer* buffer, std::uint64_t length) {
    // Strictly less, because the terminator needs the byte at `length`: capacity 16 holds a text
    // of 15 bytes, and 16 bytes make it grow to 32.
    if (length < buffer->capacity) return true;
    const std::uint32_t size = storage_for(length);
    if (size == 0) return false;
    void* const grown = region_realloc(buffer->characters, size);
    if (grown == nullptr) return false;
    buffer->characters = static_cast<char*>(grown);
    buffer->capacity = size;
    return true;
}

// Where `bytes` lies inside the buffer's own storage, as an offset, or -1
// when it lies elsewhere. Growth may move the storage, so a source inside
// it is found again by its offset afterwards.
std::int64_t own_offset(const TextBuffer* buffer, const char* bytes) {
    // std::less orders pointers into different objects too, where the built-in < gives no
    // specified result.
    const std::less<const char*> below;
    const char* const start = buffer->characters;
    if (start == nullptr || below(bytes, start) || !below(bytes, start + buffer->capacity)) return -1;
    return bytes - start;
}

int put_bytes(TextBuffer* buffer, const char* bytes, std::uint32_t n, int insert) {
    // Taken before reserve: once the storage has moved, `bytes` can no longer be compared with it.
    const std::int64_t own = own_offset(buffer, bytes);
    const std::uint32_t at = buffer->position;
    const std::uint32_t old_length = buffer->length;
    if (insert == 0) {
        // With length 10 and position 8, 2 bytes fit without growth and 5 bytes give length 13.
        // The terminator at at + n lies beyond the old text, so writing it before the copy does
        // not damage a source inside that text.
        if (old_length - at < n) {
            if (!reserve(buffer, std::uint64_t{at} + n)) return 0;
            buffer->length = at + n;
            buffer->characters[buffer->length] = '\0';
        }
        const char* const source = own >= 0 ? buffer->characters + own : bytes;
        // memmove, because a source inside the buffer may overlap the place it is put.
        std::memmove(buffer->characters + at, source, n);
    } else {
        if (n == 0) return 1;
        if (!reserve(buffer, std::uint64_t{old_length} + n)) return 0;
        char* const text = buffer->characters;
        std::memmove(text + at + n, text + at, old_length - at);
        if (own < 0) {
            std::memcpy(text + at, bytes, n);
        } else {
            // The source's bytes before the position stayed; those from the
            // position on now stand n places further right.
            const std::uint64_t from = static_cast<std::uint64_t>(own);
            // Inserting "abcdef" into itself at position 3: n is 6, from is 0 and before is 3.
            // After the shift `abc` stands at 0 and `def` at 9, so the two copies give
            // "abcabcdefdef". A source that starts at or after the position has before 0.
            const std::uint64_t before = from >= at ? 0 : std::min<std::uint64_t>(n, at - from);
            std::memcpy(text + at, text + from, before);
            std::memcpy(text + at + before, text + std::max<std::uint64_t>(from, at) + n, n - before);
        }
        buffer->length = old_length + n;
        text[buffer->length] = '\0';
    }
    buffer->position = at + n;
    return 1;
}

}  // namespace

TextBuffer* textbuf_create(std::int32_t size_hint) {
    const std::uint32_t hint = static_cast<std::uint32_t>(size_hint);
    // -1 is singled out because its sum would wrap to 0 and be refused below. Other hints round as
    // in storage_for: 20 gives 32.
    const std::uint32_t capacity =
        size_hint == 0 || size_hint == -1 ? 16 : (hint & ~std::uint32_t{15}) + 16;
    if (capacity == 0) return nullptr;
    auto* const buffer = static_cast<TextBuffer*>(region_malloc(sizeof(TextBuffer)));
    if (buffer == nullptr) return nullptr;
    auto* const characters = static_cast<char*>(region_malloc(capacity));
    if (characters == nullptr) {
        region_free(buffer);
        return nullptr;
    }
    characters[0] = '\0';
    *buffer = TextBuffer{characters, capacity, 0, 0};
    return buffer;
}

TextBuffer* textbuf_free(TextBuffer* buffer) {
    if (buffer != nullptr) {
        // The characters go first, since their address is read from the record.
        region_free(buffer->characters);
        region_free(buffer);
    }
    return nullptr;
}

TextBuffer* textbuf_clear(TextBuffer* buffer) {
    buffer->length = 0;
    buffer->position = 0;
    buffer->characters[0] = '\0';
    return buffer;
}

int textbuf_put_char(TextBuffer* buffer, std::uint8_t c, int insert) {
    const std::uint32_t at = buffer->position;
    // Overwriting inside the text needs no room and keeps the length; the other cases lengthen it
    // by one. On an append the move below carries just the terminator.
    if (insert != 0 || at == buffer->length) {
        if (!reserve(buffer, std::uint64_t{buffer->length} + 1)) return 0;
        char* const text = buffer->characters;
        // From the end backwards, terminator included (nothing to move when
        // appending).
        std::memmove(text + at + 1, text + at, buffer->length - at + 1);
        ++buffer->length;
    }
    buffer->characters[at] = static_cast<char>(c);
    buffer->position = at + 1;
    return 1;
}

int textbuf_put_string(TextBuffer* buffer, const char* s, int insert) {
    const std::size_t n = std::strlen(s);
    // Tested before the narrowing to 32 bits, which would otherwise put only a part of a longer
    // string.
    if (n > kLargestStorage) return 0;
    return put_bytes(buffer, s, static_cast<std::uint32_t>(n), insert);
}

int textbuf_put_number(TextBuffer* buffer, std::int32_t n, int insert) {
    // The longest result, -2147483648, takes 11 characters and a terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", n);
    return textbuf_put_string(buffer, digits, insert);
}

int textbuf_put_buffer(TextBuffer* buffer, const TextBuffer* source, int insert) {
    // The source's length is passed by value, so when the source is the buffer itself its growth
    // does not change how many bytes are put.
    if (put_bytes(buffer, source->characters, source->length, insert) == 0) return 0;
    buffer->characters[buffer->length] = '\0';
    return 1;
}

void textbuf_delete(TextBuffer* buffer, std::uint32_t count) {
    const std::uint32_t at = buffer->position;
    // Compared with the bytes that follow, not as at + count, which could wrap for a large count.
    if (count >= buffer->length - at) {
        buffer->length = at;
        buffer->characters[at] = '\0';
        return;
    }
    if (count == 0) return;
    char* const text = buffer->characters;
    // The + 1 brings the terminator along: deleting 2 bytes at position 1 of "abcde" moves `de`
    // and the zero byte and leaves "ade".
    std::memmove(text + at, text + at + count, buffer->length - at - count + 1);
    buffer->length -= count;
}

std::uint32_t textbuf_length(const TextBuffer* buffer) { return buffer->length; }

std::uint32_t textbuf_move(TextBuffer* buffer, std::int32_t amount) {
    // Added in 64 bits, so a large amount in either direction is clamped instead of wrapping.
    const std::int64_t moved = std::int64_t{buffer->position} + amount;
    buffer->position = moved < 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(moved, buffer->length));
    return buffer->position;
}

std::uint32_t textbuf_set_position(TextBuffer* buffer, std::int32_t position) {
    // Beyond the end would break the cursor's range: it stops at the end.
    const bool at_end = position < 0 || static_cast<std::uint32_t>(position) > buffer->length;
    buffer->position = at_end ? buffer->length : static_cast<std::uint32_t>(position);
    return buffer->position;
}

int textbuf_at_end(const TextBuffer* buffer) { return buffer->position == buffer->length ? 1 : 0; }

std::uint8_t textbuf_char_at(const TextBuffer* buffer, std::int32_t index) {
    if (index < 0 || static_cast<std::uint32_t>(index) > buffer->length) return 0;
    return static_cast<std::uint8_t>(buffer->characters[index]);
}

std::uint8_t textbuf_read_char(TextBuffer* buffer, int advance) {
    const auto c = static_cast<std::uint8_t>(buffer->characters[buffer->position]);
    if (advance != 0 && buffer->position < buffer->length) ++buffer->position;
    return c;
}

char* textbuf_data(TextBuffer* buffer) { return buffer->characters; }

char* textbuf_copy_out(const TextBuffer* buffer, std::int32_t start, char* destination,
                       std::uint32_t count) {
    if (start < 0 || static_cast<std::uint32_t>(start) > buffer->length) return nullptr;
    const std::uint32_t from = static_cast<std::uint32_t>(start);
    // A start equal to the length gives n = 0, and the destination becomes an empty string.
    const std::uint32_t n = std::min(count, buffer->length - from);
    std::memcpy(destination, buffer->characters + from, n);
    destination[n] = '\0';
    return destination;
}

}  // namespace lorvana
