// The choice of a command-interface handle's dialect: the code asked for,
// or for code 0 the configuration's first section, then the lowest
// sections up to "[10.0]" until one can be selected.
//
// Threads: the client's thread (handle construction, cmd_set_dialect).
// Locks: as ZPIInstance::selectLanguage.
#pragma once

#include <cstdint>

namespace lorvana {

class ZPIInstance;

// `slot` holds the handle's DialectKey (ralMemAlloc, or null); it is freed
// and replaced by the key last selected. -2 without an instance, -14 for
// code 0 when the configuration has no section, else the status of the
// last ZPIInstance::selectLanguage. A nonzero code is selected alone; the
// search runs only for code 0 or when the key cannot be made.
std::int32_t dialect_select(void** slot, ZPIInstance* instance, std::uint32_t code);

}  // namespace lorvana
