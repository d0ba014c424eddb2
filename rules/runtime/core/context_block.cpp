/*
 * Hands out blocks whose callers see only the address past the header, so context_free needs
 * exactly the pointer that context_alloc answered.
 */
#include "rules/runtime/core/context_block.h"

#include "platform/region/region.h"
#include "rules/runtime/language/config_text.h"

namespace lorvana {

namespace {

// Steps back one header, 16 bytes; callers rule out null first, since the subtraction would make
// an invalid address of it.
ContextBlockHeader* header_of(const void* ctx) {
    return static_cast<ContextBlockHeader*>(const_cast<void*>(ctx)) - 1;
}

}  // namespace

void* context_alloc(const LanguageRecord* language) {
    if (language == nullptr) return nullptr;
    config_text_build(language);
    auto* header = static_cast<ContextBlockHeader*>(region_malloc(sizeof(ContextBlockHeader) + language->context_size));
    if (header == nullptr) return nullptr;
    header->language = language;
    header->reserved = 0;
    return header + 1;
}

void context_free(void* ctx) {
    if (ctx == nullptr) return;
    region_free(header_of(ctx));
}

}  // namespace lorvana
