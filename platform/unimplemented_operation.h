// The operation that stands in every table slot a class leaves to its
// subclasses. No working object carries such a slot, so reaching one is a
// programming error: the process ends at once (abort), printing nothing.
#pragma once

namespace lorvana {

[[noreturn]] void unimplemented_operation();

}  // namespace lorvana
