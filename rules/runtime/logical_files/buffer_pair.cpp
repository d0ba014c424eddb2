/*
 * Creates, fills, drains and frees the engine's text pairs. Filling replaces the input from its
 * start and draining removes from the front of the output; both set the buffer's position first,
 * because puts and deletes work from it.
 */
#include "rules/runtime/logical_files/buffer_pair.h"

#include <cstring>

#include "platform/region/region.h"

namespace lorvana {

BufferPair* createBufferPair() {
    auto* pair = static_cast<BufferPair*>(region_calloc(1, sizeof(BufferPair)));
    if (pair == nullptr) return nullptr;
    pair->input = textbuf_create(0);
    pair->output = pair->input != nullptr ? textbuf_create(0) : nullptr;
    // The output is null whichever creation failed, so one test covers both.
    if (pair->output == nullptr) return freeBufferPair(pair);
    return pair;
}

BufferPair* freeBufferPair(BufferPair* pair) {
    if (pair == nullptr) return nullptr;
    textbuf_free(pair->input);
    textbuf_free(pair->output);
    region_free(pair);
    return nullptr;
}

int setBufferText(BufferPair* pair, const char* text) {
    if (pair == nullptr || text == nullptr) return 1;
    TextBuffer* in = pair->input;
    // Written over the old text from the start, so that a put that cannot
    // grow leaves the old text whole; the rest is cut off after it.
    textbuf_set_position(in, 0);
    if (textbuf_put_string(in, text, 0) == 0) return 0;
    // The whole length is more than enough: after "abc" over "hello" the position is 3 and two
    // characters remain.
    textbuf_delete(in, textbuf_length(in));
    textbuf_set_position(in, 0);
    return 1;
}

int takeBufferText(BufferPair* pair, char* destination, std::uint32_t count, std::uint32_t* taken) {
    if (pair == nullptr || pair->output == nullptr) return 0;
    TextBuffer* out = pair->output;
    // A count of 10 with 4 characters held takes 4.
    const std::uint32_t n = count < textbuf_length(out) ? count : textbuf_length(out);
    textbuf_copy_out(out, 0, destination, n);
    if (taken != nullptr) *taken = n;
    textbuf_set_position(out, 0);
    textbuf_delete(out, n);
    textbuf_set_position(out, -1);
    return 1;
}

}  // namespace lorvana
