/*
 * Stores nested settings so that each pop gives back what the enclosing level had. The voice-like
 * and language stacks share the rl_ templates, which work on two parallel arrays: values holds the
 * distinct entries and repeats says how often each was pushed in a row. The text stack has no such
 * merging and owns one heap copy per push. Null arrays mark a stack as unusable, and the push, pop
 * and top functions test for them before touching an entry.
 */
#include "filters/ssml_stacks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lorvana {
namespace {

// The run-length scheme over any value type: `Same` says whether a pushed
// value only counts up the top entry.
template <typename Stack, typename Value, typename Same>
bool rl_push(Stack* s, Value value, Same same) {
    if (s == nullptr || s->values == nullptr || s->repeats == nullptr) return false;
    // Pushing 5, 5, 7 leaves values {5, 7}, repeats {2, 1}, top 1 and count 3.
    if (s->top >= 0 && same(s->values[s->top], value)) {
        ++s->repeats[s->top];
        ++s->count;
        return true;
    }
    // top + 1 entries are in use, so with capacity 20 the 21st distinct entry grows the arrays to
    // 40.
    if (s->top + 1 >= s->capacity) {
        const std::int32_t grown = s->capacity * 2;
        auto* values = static_cast<Value*>(std::malloc(sizeof(Value) * static_cast<std::size_t>(grown)));
        auto* repeats = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(grown)));
        // Both new arrays must exist before an old one is released; on failure the stack keeps its
        // contents and stays usable.
        if (values == nullptr || repeats == nullptr) {
            std::free(values);
            std::free(repeats);
            return false;
        }
        std::memcpy(values, s->values, sizeof(Value) * static_cast<std::size_t>(s->capacity));
        std::memcpy(repeats, s->repeats, sizeof(std::int32_t) * static_cast<std::size_t>(s->capacity));
        std::free(s->values);
        std::free(s->repeats);
        s->values = values;
        s->repeats = repeats;
        s->capacity = grown;
    }
    ++s->top;
    s->values[s->top] = value;
    s->repeats[s->top] = 1;
    ++s->count;
    return true;
}

// Pop and top both ask this first, because top is used as an index and is -1 when the stack is
// empty.
template <typename Stack>
bool rl_holds(const Stack* s) {
    return s != nullptr && s->values != nullptr && s->repeats != nullptr && s->top >= 0;
}

// Overwrites the array pointers without freeing them, so a stack already in use must go through
// rl_free first. If either array is missing, both end up null, so later pushes are refused.
template <typename Stack, typename Value>
bool rl_make(Stack* s) {
    s->top = -1;
    s->count = 0;
    s->capacity = kStackInitialCapacity;
    s->values = static_cast<Value*>(std::malloc(sizeof(Value) * kStackInitialCapacity));
    s->repeats = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * kStackInitialCapacity));
    if (s->values == nullptr || s->repeats == nullptr) {
        std::free(s->values);
        std::free(s->repeats);
        s->values = nullptr;
        s->repeats = nullptr;
        s->capacity = 0;
        return false;
    }
    return true;
}

// Leaves null arrays and capacity 0, so a second call does no harm, but pushes fail until the
// stack is made again.
template <typename Stack>
void rl_free(Stack* s) {
    if (s == nullptr) return;
    std::free(s->values);
    std::free(s->repeats);
    s->values = nullptr;
    s->repeats = nullptr;
    s->top = -1;
    s->count = 0;
    s->capacity = 0;
}

// Lowers the top's repeat count, dropping the entry at 0.
template <typename Stack>
void rl_drop_one(Stack* s) {
    --s->count;
    // Needs a non-empty stack. From values {5, 7} and repeats {2, 1}, the first drop lowers top to
    // 0, the second lowers the count of 5 to 1, and the third brings top to -1.
    if (--s->repeats[s->top] == 0) --s->top;
}

}  // namespace

bool run_length_stack_make(RunLengthStack* stack) { return rl_make<RunLengthStack, std::int32_t>(stack); }

void run_length_stack_free(RunLengthStack* stack) { rl_free(stack); }

bool run_length_stack_push(RunLengthStack* stack, std::int32_t value) {
    return rl_push(stack, value, [](std::int32_t a, std::int32_t b) { return a == b; });
}

std::int32_t run_length_stack_pop(RunLengthStack* stack) {
    if (!rl_holds(stack)) return -1;
    // Read before the drop, which may move top to the entry below.
    const std::int32_t value = stack->values[stack->top];
    rl_drop_one(stack);
    return value;
}

std::int32_t run_length_stack_top(const RunLengthStack* stack) {
    // A stored -1 looks the same as an empty stack; a caller that must tell them apart has to
    // check top itself.
    return rl_holds(stack) ? stack->values[stack->top] : -1;
}

bool run_length_stack_valid(const RunLengthStack* stack) {
    return stack != nullptr && stack->values != nullptr && stack->repeats != nullptr;
}

// The mask clears bits 8 to 15: 0x00060100 and 0x00060200 match, while 0x00060100 and 0x00060101
// do not.
bool language_same_dialect(std::uint32_t a, std::uint32_t b) { return (a & ~0xff00u) == (b & ~0xff00u); }

void language_text(std::uint32_t code, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    // 0x00060001 gives "6.1". The longest result, "255.255", takes 8 bytes with its terminator.
    std::snprintf(out, size, "%u.%u", (code >> 16) & 0xffu, code & 0xffu);
}

bool language_stack_make(LanguageStack* stack) { return rl_make<LanguageStack, SsmlLanguage>(stack); }

void language_stack_free(LanguageStack* stack) { rl_free(stack); }

bool language_stack_push(LanguageStack* stack, SsmlLanguage language) {
    // A merge keeps the top entry, so it must not change whether speech is
    // wanted: only a language of the same dialect and flag merges.
    return rl_push(stack, language, [](const SsmlLanguage& a, const SsmlLanguage& b) {
        // The variant byte of a merged language is lost: after pushing 0x00060100 and then
        // 0x00060200 with equal flags, both pops give 0x00060100.
        return language_same_dialect(a.code, b.code) && a.flag == b.flag;
    });
}

SsmlLanguage language_stack_pop(LanguageStack* stack) {
    if (!rl_holds(stack)) return SsmlLanguage{0, 0};
    const SsmlLanguage value = stack->values[stack->top];
    rl_drop_one(stack);
    return value;
}

SsmlLanguage language_stack_top(const LanguageStack* stack) {
    return rl_holds(stack) ? stack->values[stack->top] : SsmlLanguage{0, 0};
}

bool language_stack_valid(const LanguageStack* stack) {
    return stack != nullptr && stack->values != nullptr && stack->repeats != nullptr;
}

bool string_stack_make(StringStack* stack) {
    stack->count = 0;
    stack->capacity = kStackInitialCapacity;
    stack->texts = static_cast<char**>(std::malloc(sizeof(char*) * kStackInitialCapacity));
    if (stack->texts == nullptr) {
        stack->capacity = 0;
        return false;
    }
    return true;
}

void string_stack_free(StringStack* stack) {
    if (stack == nullptr) return;
    if (stack->texts != nullptr) {
        // Stops at count because slots above it are unset or hold texts already handed to a caller
        // by a pop.
        for (std::int32_t i = 0; i < stack->count; ++i) std::free(stack->texts[i]);
    }
    std::free(stack->texts);
    stack->texts = nullptr;
    stack->count = 0;
    stack->capacity = 0;
}

bool string_stack_push(StringStack* stack, const char* text) {
    if (stack == nullptr || stack->texts == nullptr) return false;
    if (text == nullptr) text = "";
    if (stack->count >= stack->capacity) {
        const std::int32_t grown = stack->capacity * 2;
        auto* texts = static_cast<char**>(std::realloc(stack->texts, sizeof(char*) * static_cast<std::size_t>(grown)));
        // A failed realloc leaves the old array valid, so the stack is unchanged.
        if (texts == nullptr) return false;
        stack->texts = texts;
        stack->capacity = grown;
    }
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, text, length + 1);
    // count rises only once the copy exists, so a failed push can at most leave a larger array
    // behind.
    stack->texts[stack->count++] = copy;
    return true;
}

char* string_stack_pop(StringStack* stack) {
    if (stack == nullptr || stack->texts == nullptr || stack->count == 0) return nullptr;
    // Lowering count is what passes ownership on: string_stack_free no longer reaches this text.
    return stack->texts[--stack->count];
}

const char* string_stack_top(const StringStack* stack) {
    if (stack == nullptr || stack->texts == nullptr || stack->count == 0) return nullptr;
    // The text still belongs to the stack, so the caller must not free it.
    return stack->texts[stack->count - 1];
}

const char* string_stack_get(const StringStack* stack, std::int32_t i) {
    // Positions start at 1: with three texts, 1 is the oldest, 3 is the top, and 0 or 4 gives
    // null.
    if (stack == nullptr || stack->texts == nullptr || i < 1 || i > stack->count) return nullptr;
    return stack->texts[i - 1];
}

bool string_stack_valid(const StringStack* stack) { return stack != nullptr && stack->texts != nullptr; }

}  // namespace lorvana
