// TextBuffer: a growable byte string with a cursor, kept in the engine
// arena and always followed by a zero byte. The logical files keep their
// line buffers in one, each buffer pair uses two (the text handed to the
// rules and the text they print), and the runtime keeps the rules' string
// values in them. Engine text is single-byte, so everything counts bytes.
//
// Storage: `characters` holds `capacity` bytes; the capacity is a multiple
// of 16 strictly above the longest length the text has needed, and it
// never shrinks while the buffer lives. A put that must grow the storage
// may move it, so a pointer from textbuf_data is good only until the next
// put.
//
// Failures: only growth can fail (the arena is full, or the size would not
// fit 32 bits). A failed put answers 0 and leaves text, length and
// position exactly as they were.
//
// Threads: no lock of its own; one thread at a time per buffer (the owner
// serialises). Creating, growing and freeing take the arena lock.
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

struct TextBuffer {
    char* characters;        // arena; `length` bytes, then a zero byte
    std::uint32_t capacity;  // bytes of `characters`; multiple of 16, > length
    std::uint32_t length;    // bytes before the terminator
    std::uint32_t position;  // cursor, 0..length: where bytes are read, put, deleted
};
// Lives in arena records that rule aborts jump over.
static_assert(std::is_trivially_destructible_v<TextBuffer>);

// An empty buffer with room for the hint: capacity 16 for a hint of 0 or
// -1, else (hint & ~15) + 16 taken as unsigned 32-bit. Null when that sum
// wraps to 0 (hints -16 to -2) or the arena refuses; nothing then stays
// allocated.
TextBuffer* textbuf_create(std::int32_t size_hint);
// Gives the text and the record back to the arena; null is ignored.
// Answers null, for `buffer = textbuf_free(buffer)`.
TextBuffer* textbuf_free(TextBuffer* buffer);
// Empties the text (length and position 0), keeping the storage.
TextBuffer* textbuf_clear(TextBuffer* buffer);

// Puts at the position and advances it past what was put. With `insert`
// nonzero the text from the position on moves right; with 0 it is
// overwritten, and the text grows where the put runs past its end.
// Appending is an overwrite with the position at the end.
// Each answers 1, or 0 when growth fails.
int textbuf_put_char(TextBuffer* buffer, std::uint8_t c, int insert);
int textbuf_put_string(TextBuffer* buffer, const char* s, int insert);
// The number as "%d".
int textbuf_put_number(TextBuffer* buffer, std::int32_t n, int insert);
// All `length` bytes of the source (zero bytes included). The source may be
// the buffer itself.
int textbuf_put_buffer(TextBuffer* buffer, const TextBuffer* source, int insert);

// Removes up to `count` bytes at the position (the rest of the text when
// fewer follow); the position stays.
void textbuf_delete(TextBuffer* buffer, std::uint32_t count);

std::uint32_t textbuf_length(const TextBuffer* buffer);
// Moves the position by `amount`, stopping at 0 and at the length; answers
// the new position.
std::uint32_t textbuf_move(TextBuffer* buffer, std::int32_t amount);
// A negative position stands for the end; one beyond the length also stops
// at the end. Answers the position stored.
std::uint32_t textbuf_set_position(TextBuffer* buffer, std::int32_t position);
// 1 when the position is at the end, else 0.
int textbuf_at_end(const TextBuffer* buffer);
// The byte at the index for 0 <= index <= length (the terminator at the
// length), 0 for any other index.
std::uint8_t textbuf_char_at(const TextBuffer* buffer, std::int32_t index);
// The byte at the position (0 at the end); with `advance` nonzero the
// position then moves one on, unless it is at the end.
std::uint8_t textbuf_read_char(TextBuffer* buffer, int advance);
// The text itself; valid until the next put.
char* textbuf_data(TextBuffer* buffer);
// Copies at most `count` bytes from `start` (fewer when the text ends
// first) into `destination` and a zero byte after them: the destination
// must hold count + 1 bytes. Answers the destination, or null (nothing
// written) when the start is negative or beyond the length.
char* textbuf_copy_out(const TextBuffer* buffer, std::int32_t start, char* destination,
                       std::uint32_t count);

}  // namespace lorvana
