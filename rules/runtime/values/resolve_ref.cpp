/*
 * Finds the storage behind a token variable from its stream type and field selector; a type
 * outside the streams or a selector past the fields gives null data.
 */
#include "rules/runtime/values/resolve_ref.h"

#include <cstring>

#include "rules/runtime/language/language_streams.h"

namespace lorvana {

TypedValue resolve_token_ref(void* cell) {
    auto* bytes = static_cast<std::uint8_t*>(cell);
    const std::int16_t type = cell_type(cell);
    if (type < 0 || type >= kStreamCount) return TypedValue{nullptr, type, 0};
    std::int16_t selector;
    std::memcpy(&selector, bytes + kCellShortAt, 2);
    void* unit = bytes + kCellUnitDataAt;
    if (selector < 0) return TypedValue{unit, type, 0};
    const StreamDescriptor& d = stream_descriptor(type);
    if (static_cast<std::uint32_t>(selector) >= d.field_count) return TypedValue{nullptr, type, 0};
    const FieldDescriptor& f = d.fields[selector];
    // Getter and descriptor share the selector as index; the type answered is the field's, not the
    // stream's.
    return TypedValue{d.getters[selector](unit), f.type, static_cast<std::uint8_t>(f.key_flag)};
}

}  // namespace lorvana
