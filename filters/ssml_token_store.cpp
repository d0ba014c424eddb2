// The tokenizer's writes into the parse loop's buffers.
//
// The text buffer always holds a NUL within its capacity: character data is
// kept NUL-ended after every byte, and copies carry their own NUL.
#include <cstring>

#include "filters/ssml_tokenizer.h"
#include "platform/ral/ral.h"

namespace lorvana {

int token_put_char(SsmlTokenizer& t, char c) {
    TokenBuffers& b = *t.buffers;
    if (b.text_capacity - t.text_length < 2) return -1;
    b.text[t.text_length++] = c;
    b.text[t.text_length] = '\0';
    return 0;
}

const char* token_put_string(SsmlTokenizer& t, const char* s, std::size_t n) {
    TokenBuffers& b = *t.buffers;
    if (b.text_capacity - t.text_length < n + 1) return nullptr;
    char* copy = b.text + t.text_length;
    std::memcpy(copy, s, n);
    copy[n] = '\0';
    t.text_length += n + 1;
    return copy;
}

int attribute_push(SsmlTokenizer& t, const char* s, std::size_t n) {
    TokenBuffers& b = *t.buffers;
    if (t.attribute_count >= b.attribute_capacity) return -1;
    const char* copy = token_put_string(t, s, n);
    if (copy == nullptr) return -2;
    b.attributes[t.attribute_count++] = copy;
    return 0;
}

int element_push(SsmlTokenizer& t, const char* name, std::size_t n) {
    TokenBuffers& b = *t.buffers;
    if (b.name_capacity - t.name_length < n + 1) return -1;
    if (t.element_depth >= b.element_capacity) return -2;
    std::memcpy(b.names + t.name_length, name, n);
    b.names[t.name_length + n] = '\0';
    b.elements[t.element_depth++] = t.name_length;
    t.name_length += n + 1;
    return 0;
}

int element_pop(SsmlTokenizer& t, const char* name) {
    if (t.element_depth == 0) return -1;
    TokenBuffers& b = *t.buffers;
    const std::size_t top = b.elements[t.element_depth - 1];
    if (ralStrNICmp(0, b.names + top, name) != 0) return -1;
    --t.element_depth;
    t.name_length = top;
    return 0;
}

}  // namespace lorvana
