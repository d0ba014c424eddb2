// The stacks of the SSML parse state: the settings of the enclosing
// elements, restored one by one as the elements close.
//
// RunLengthStack holds 32-bit values run-length encoded (a value pushed
// on an equal top only counts up); LanguageStack the same for languages,
// a pushed language merging with a top of the same dialect and flag;
// StringStack owned text copies. Arrays live on the ordinary heap and
// double when full. A stack whose arrays could not be made (or grown) is
// damaged: make/push answer false and nothing changes.
//
// Threads: a stack belongs to one SsmlState, used under the SSML Mutex or by
// one caller at a time; no lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

inline constexpr std::int32_t kStackInitialCapacity = 20;

struct RunLengthStack {
    std::int32_t top;        // index of the top entry, -1 when empty
    std::int32_t capacity;   // entries the arrays hold
    std::int32_t count;      // values held, repeats included
    std::int32_t* values;    // heap
    std::int32_t* repeats;   // heap
};

// Empty with the initial capacity; false (damaged) when there is no memory.
bool run_length_stack_make(RunLengthStack* stack);
void run_length_stack_free(RunLengthStack* stack);
bool run_length_stack_push(RunLengthStack* stack, std::int32_t value);
// The top value, removed / kept; -1 for an empty or damaged stack.
std::int32_t run_length_stack_pop(RunLengthStack* stack);
std::int32_t run_length_stack_top(const RunLengthStack* stack);
// Arrays present.
bool run_length_stack_valid(const RunLengthStack* stack);

// A language of the document: a dialect code and whether speech in it is
// wanted (flag 1) or not (0).
struct SsmlLanguage {
    std::uint32_t code;
    std::uint32_t flag;
};

// Codes equal ignoring the variant byte (bits 8 to 15).
bool language_same_dialect(std::uint32_t a, std::uint32_t b);
// The "%u.%u" text of language and dialect bytes (bits 16 to 23, 0 to 7)
// into at least 8 bytes.
void language_text(std::uint32_t code, char* out, std::size_t size);

struct LanguageStack {
    std::int32_t top;
    std::int32_t capacity;
    std::int32_t count;
    SsmlLanguage* values;
    std::int32_t* repeats;
};

bool language_stack_make(LanguageStack* stack);
void language_stack_free(LanguageStack* stack);
bool language_stack_push(LanguageStack* stack, SsmlLanguage language);
// Code 0 and flag 0 for an empty or damaged stack.
SsmlLanguage language_stack_pop(LanguageStack* stack);
SsmlLanguage language_stack_top(const LanguageStack* stack);
bool language_stack_valid(const LanguageStack* stack);

struct StringStack {
    std::int32_t count;
    std::int32_t capacity;
    char** texts;  // heap array of heap copies
};

bool string_stack_make(StringStack* stack);
// Frees every text and the array.
void string_stack_free(StringStack* stack);
// Stores a copy of the text (null is taken as empty).
bool string_stack_push(StringStack* stack, const char* text);
// The top text, now the caller's (free it with std::free); null when empty.
char* string_stack_pop(StringStack* stack);
const char* string_stack_top(const StringStack* stack);
// The i-th text from the bottom, 1 to count; null outside.
const char* string_stack_get(const StringStack* stack, std::int32_t i);
bool string_stack_valid(const StringStack* stack);

}  // namespace lorvana
