/*
 * Builds and reads value records purely from a stream's descriptor. make_unit_record layers a
 * record from defaults, the name and the name's feature row, in that order; read_field_value goes
 * back through the getters, and the last two functions turn such a value into text.
 */
#include "rules/runtime/structure/unit_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace lorvana {

void make_unit_record(const StreamDescriptor& stream, void* record, std::uint32_t name_value) {
    std::memcpy(record, stream.default_unit, stream.unit_size);
    stream.setters[0](record, &name_value);  // little-endian: the low bytes go in

    if (stream.feature_table == nullptr || stream.feature_copy_length == 0) return;
    const FieldDescriptor& name = stream.fields[0];
    // The row is taken from the record, not from name_value, because the setter may have kept only
    // the low bytes.
    std::uint32_t row;
    if (name.type == kTypeByteEnum) {
        row = *static_cast<const std::uint8_t*>(stream.getters[0](record));
    } else if (name.type == kTypeWordEnum) {
        std::uint16_t v;
        std::memcpy(&v, stream.getters[0](record), sizeof v);
        row = v;
    } else {
        return;
    }
    if (row >= name.value_count) return;
    std::memcpy(record, stream.feature_table + std::size_t{row} * stream.feature_row_width,
                stream.feature_copy_length);
}

std::int64_t read_field_value(const StreamDescriptor& stream, int field, const void* record) {
    if (field < 0 || static_cast<std::uint32_t>(field) >= stream.field_count) return 0;
    // The cast only satisfies the getter's signature; the record is just read here.
    const void* at = stream.getters[field](const_cast<void*>(record));
    switch (stream.fields[field].type) {
        case kTypeByteEnum:
            return *static_cast<const std::uint8_t*>(at);
        case kTypeWordEnum: {
            std::uint16_t v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        // Signedness follows the type: bytes FF FF read as -1 here but as 65535 for a word
        // enumeration.
        case kTypeInt16: {
            std::int16_t v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        default: {  // kTypeInt32, kTypeFixed, kTypeUnitRef: 32 bits
            std::int32_t v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
    }
}

const char* field_value_name(const FieldDescriptor& field, std::int64_t value) {
    if (field.value_names == nullptr || value < 0 || value >= field.value_count) return nullptr;
    return field.value_names[value];
}

const char* field_value_text(const FieldDescriptor& field, std::int64_t value, char* buffer,
                             std::size_t size) {
    // A named value leaves the buffer untouched, so callers must use the returned pointer.
    if (const char* name = field_value_name(field, value)) return name;
    if (size > 0) std::snprintf(buffer, size, "%" PRId64, value);
    return buffer;
}

}  // namespace lorvana
