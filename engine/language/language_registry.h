// The engine's access to the registered language records: the built-in
// language, registered once, and lookup by code. The context blocks that
// remember their record are in rules/runtime/core/context_block.h.
//
// Threads: the first call happens during the engine's global set-up on
// the main thread, before any worker exists; afterwards only reads. No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

// Registers the built-in language (fills its run-time fields) once.
void language_registry_init();
// The registered record whose code is `code`, or null.
const LanguageRecord* language_record_find(std::uint32_t code);

}  // namespace lorvana
