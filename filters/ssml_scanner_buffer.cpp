// The tokenizer's scanner buffer, its input routine and its life.
//
// Refilling moves the unread part to the front only when it is not there
// yet, and the buffer doubles when a token fills it, so a long token (a long
// attribute value, a long run of name characters) costs time in proportion
// to its length.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filters/ssml_scanner_buffer.h"
#include "filters/ssml_tokenizer.h"

namespace lorvana {
namespace {

// Gives the scanner buffer room for more input; false when it cannot grow.
bool make_room(SsmlTokenizer& t) {
    if (t.position > 0) {
        const std::size_t unread = t.buffer_filled - t.position;
        std::memmove(t.buffer, t.buffer + t.position, unread);
        t.buffer_filled = unread;
        t.position = 0;
    }
    if (t.buffer_filled < t.buffer_capacity) return true;
    const std::size_t capacity = t.buffer_capacity * 2;
    auto* grown = static_cast<char*>(std::realloc(t.buffer, capacity));
    if (grown == nullptr) {
        scanner_fatal_error(t, "ssml scanner: no memory to grow the input buffer");
        return false;
    }
    t.buffer = grown;
    t.buffer_capacity = capacity;
    return true;
}

// The input routine: at most kScannerReadSize bytes, at most the free room.
void read_input(SsmlTokenizer& t) {
    std::size_t n = t.input_length - t.input_read;
    if (n > kScannerReadSize) n = kScannerReadSize;
    const std::size_t room = t.buffer_capacity - t.buffer_filled;
    if (n > room) n = room;
    std::memcpy(t.buffer + t.buffer_filled, t.input + t.input_read, n);
    t.buffer_filled += n;
    t.input_read += n;
}

}  // namespace

// The tokenizer of the system: process-wide because the parse loop and the
// scanner share it across calls (guarded by ssml_mutex()).
SsmlTokenizer& ssml_tokenizer() {
    static SsmlTokenizer tokenizer{.input = nullptr,
                                   .input_length = 0,
                                   .input_read = 0,
                                   .buffer = nullptr,
                                   .buffer_capacity = 0,
                                   .buffer_filled = 0,
                                   .position = 0,
                                   .state = ScanState::kInitial,
                                   .buffers = nullptr,
                                   .text_length = 0,
                                   .name_length = 0,
                                   .element_depth = 0,
                                   .attribute_count = 0,
                                   .element_name = nullptr,
                                   .entity_flag = 1,
                                   .error = false,
                                   .reinitialise = true};
    return tokenizer;
}

void scanner_fatal_error(SsmlTokenizer& t, const char* message) {
    std::fprintf(stderr, "%s\n", message);
    t.error = true;
}

void scanner_reset(SsmlTokenizer& t) {
    std::free(t.buffer);
    t.buffer = nullptr;
    t.buffer_capacity = 0;
    t.buffer_filled = 0;
    t.position = 0;
    t.reinitialise = true;
}

bool scanner_buffer_ready(SsmlTokenizer& t) {
    if (!t.reinitialise) return true;
    if (t.buffer == nullptr) {
        t.buffer = static_cast<char*>(std::malloc(kScannerBufferSize));
        if (t.buffer == nullptr) {
            scanner_fatal_error(t, "ssml scanner: no memory for a new input buffer");
            return false;
        }
        t.buffer_capacity = kScannerBufferSize;
    }
    t.buffer_filled = 0;
    t.position = 0;
    t.reinitialise = false;
    return true;
}

std::size_t scanner_lookahead(SsmlTokenizer& t, std::size_t need) {
    while (t.buffer_filled - t.position < need && t.input_read < t.input_length) {
        if (!make_room(t)) break;
        read_input(t);
    }
    const std::size_t there = t.buffer_filled - t.position;
    return there < need ? there : need;
}

void ssml_tokenizer_begin(SsmlTokenizer& t, TokenBuffers* buffers, const char* escaped,
                          std::size_t length, std::uint8_t entity_flag) {
    t.input = escaped;
    t.input_length = escaped == nullptr ? 0 : length;
    t.input_read = 0;
    t.buffer_filled = 0;
    t.position = 0;
    t.state = ScanState::kInitial;
    t.buffers = buffers;
    t.text_length = 0;
    t.name_length = 0;
    t.element_depth = 0;
    t.attribute_count = 0;
    t.element_name = nullptr;
    t.entity_flag = entity_flag;
    t.error = false;  // one bad document must not end SSML for the process
    if (buffers != nullptr && buffers->text != nullptr && buffers->text_capacity > 0) {
        buffers->text[0] = '\0';
    }
}

void ssml_tokenizer_end(SsmlTokenizer& t) {
    t.input = nullptr;
    t.input_length = 0;
    t.input_read = 0;
    t.buffer_filled = 0;
    t.position = 0;
    t.buffers = nullptr;
    t.element_name = nullptr;
}

}  // namespace lorvana
