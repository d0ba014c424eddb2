// The engine-context block: the language's context size behind a 16-byte
// header that holds the context's LanguageRecord for the block's whole
// life. The block is not cleared; context_create sets every field before it
// is read.
//
// Threads: any thread; the arena calls take the arena lock (innermost).
#pragma once

#include <cstdint>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

struct ContextBlockHeader {
    const LanguageRecord* language;
    std::uint64_t reserved;          // 0
};
static_assert(sizeof(ContextBlockHeader) == 16);

// A new block for the language, answered as the address just past its
// header; null for a null language or when the arena refuses. The first
// call of the process builds the combined configuration text.
void* context_alloc(const LanguageRecord* language);
// Gives the whole block back, header included; null is ignored.
void context_free(void* ctx);
// The language in the block's header; null for a null context. Inline:
// every dispatch reads it.
inline const LanguageRecord* context_language(const void* ctx) {
    return ctx == nullptr ? nullptr : (static_cast<const ContextBlockHeader*>(ctx) - 1)->language;
}

}  // namespace lorvana
