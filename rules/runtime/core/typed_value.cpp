#include "rules/runtime/core/typed_value.h"

#include <cstring>

namespace lorvana {

void typed_add(const TypedValue& a, const TypedValue& b) {
    if (!is_integer_type(a.type) || !is_integer_type(b.type)) return;
    // Sums wrap at the destination's width (unsigned arithmetic, no overflow).
    const auto sum = static_cast<std::uint32_t>(integer_value(a)) + static_cast<std::uint32_t>(integer_value(b));
    set_integer_value(a, static_cast<std::int32_t>(sum));
}

}  // namespace lorvana
