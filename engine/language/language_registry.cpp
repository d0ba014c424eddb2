/*
 * Finds a language record by its code, running the list set-up first so lookup needs no separate
 * call.
 */
#include "engine/language/language_registry.h"

#include "rules/program/builtin_language.h"

namespace lorvana {

void language_registry_init() { language_list(); }

const LanguageRecord* language_record_find(std::uint32_t code) {
    language_registry_init();
    return find_language(code);
}

}  // namespace lorvana
