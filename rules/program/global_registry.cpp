/*
 * Finds entries of the static global registry by linear scan, whether by kind and number,
 * canonical name or a family's alias, and returns a pointer into that table or null.
 */
#include "rules/program/global_registry.h"

namespace lorvana {
namespace {

// True when the space-separated alias list holds "family:name".
bool aliases_hold(std::string_view aliases, std::string_view family, std::string_view name) {
    while (!aliases.empty()) {
        const std::size_t space = aliases.find(' ');
        const std::string_view alias = aliases.substr(0, space);
        // The length test comes first, so alias[family.size()] is in range. For "text" and
        // "chars_read" an alias must have 4 + 1 + 10 = 15 characters.
        if (alias.size() == family.size() + 1 + name.size() && alias.starts_with(family) &&
            alias[family.size()] == ':' && alias.ends_with(name)) {
            return true;
        }
        // npos + 1 wraps to 0, so without this break the last alias would be tried forever.
        if (space == std::string_view::npos) break;
        aliases.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace

const GlobalEntry* global_of_kind(GlobalKind kind, std::uint16_t nth) {
    for (const GlobalEntry& e : kGlobalRegistry) {
        if (e.kind == kind && e.nth == nth) return &e;
    }
    return nullptr;
}

const GlobalEntry* global_named(std::string_view name) {
    for (const GlobalEntry& e : kGlobalRegistry) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const GlobalEntry* global_called(std::string_view family, std::string_view name) {
    for (const GlobalEntry& e : kGlobalRegistry) {
        if (aliases_hold(e.aliases, family, name)) return &e;
    }
    return nullptr;
}

}  // namespace lorvana
