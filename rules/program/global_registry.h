// The registry of the rule program's globals: for each of the 771, its
// declaration number (its place in the layout string), kind, n-th of its
// kind, offset in the engine context, canonical name and the other names
// rule families use for it. The source is globals.def; the offsets come
// from the layout (global_layout.h), so the two cannot drift apart.
//
// Rule bodies name a global by its canonical name: `global::word_start` is
// the registry entry, `global::word_start.offset` its cell in the context.
// A global may also be named as a rule family names it, in the family's
// namespace: `global::text::chars_read` is the entry
// `global::char_count_value` itself. The build generates those namespaces
// from globals.def (global_families.h of the build tree, included at the
// end of this header); a family's name that is a C++ keyword takes a
// trailing underscore.
//
// Static, read-only data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/program/global_layout.h"

namespace lorvana {

enum class GlobalKind : std::uint8_t {
    Short = kGlobalInt16,
    Pointer = kGlobalUnitRef,
    Fixed = kGlobalFixed,
    Token = kGlobalToken,
    Int = kGlobalInt32,
};

struct GlobalEntry {
    std::uint16_t declaration;  // place in the layout string, from 0
    GlobalKind kind;
    std::uint16_t nth;          // n-th global of its kind, from 0
    std::uint32_t offset;       // first byte of its cell in the engine context
    std::string_view name;      // canonical name
    std::string_view aliases;   // "family:name ..." as other rule families say it
};

namespace global {
#define LORVANA_GLOBAL(decl, kind, nth, name, aliases) \
    inline constexpr GlobalEntry name = {decl, GlobalKind::kind, nth, kGlobalPlaces[decl].offset, #name, aliases};
#include "rules/program/globals.def"
#undef LORVANA_GLOBAL
}  // namespace global

inline constexpr std::array<GlobalEntry, kGlobalCount> kGlobalRegistry = {{
#define LORVANA_GLOBAL(decl, kind, nth, name, aliases) global::name,
#include "rules/program/globals.def"
#undef LORVANA_GLOBAL
}};

// The registry agrees with the layout: one entry per declaration in order,
// each of the layout's kind and numbered within its kind.
consteval bool registry_matches_layout() {
    std::array<std::uint16_t, 256> seen{};
    for (std::size_t d = 0; d < kGlobalCount; ++d) {
        const GlobalEntry& e = kGlobalRegistry[d];
        const auto code = static_cast<std::uint8_t>(e.kind);
        if (e.declaration != d || code != kGlobalLayout[d] || e.nth != seen[code]++) return false;
    }
    return true;
}
static_assert(registry_matches_layout(), "globals.def must follow the layout string");

// The global of kind `kind` numbered `nth` within it, or null.
const GlobalEntry* global_of_kind(GlobalKind kind, std::uint16_t nth);
// The global whose canonical name is `name`, or null.
const GlobalEntry* global_named(std::string_view name);
// The global that rule family `family` calls `name` (its canonical name
// or one of its aliases), or null.
const GlobalEntry* global_called(std::string_view family, std::string_view name);

}  // namespace lorvana

#include "rules/program/global_families.h"
