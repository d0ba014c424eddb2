// Filling a unit's value record from a `name` value, reading a field's value
// and naming it: the schema-only steps that unit creation, token variables
// and value printing share. They read nothing but the StreamDescriptor given.
//
// Threads: any; no lock. The descriptor must not change meanwhile (only its
// feature widths ever do, once, before any worker runs rules).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

// The record (unit_size bytes) := the stream's default unit; `name` := the
// value (the low bytes of name_value, by the field's width); then, when the
// stream has a feature table whose copy length is set and `name` is an
// enumeration, the first copy-length bytes of the name's feature row over
// the start of the record. A name value past the end of the value list
// takes no row (the table has no row for it).
void make_unit_record(const StreamDescriptor& stream, void* record, std::uint32_t name_value);

// The value of field k of a value record, widened by the field's type:
// unsigned for the enumerations, signed for the integers and fixed point;
// 0 for a field number the stream does not have.
std::int64_t read_field_value(const StreamDescriptor& stream, int field, const void* record);

// The name of a value of an enumerated field, or null when the field has no
// value names or the value lies outside its list. Never reads past the list.
const char* field_value_name(const FieldDescriptor& field, std::int64_t value);

// The value as text: its value name when it has one, else the number in
// decimal, written into the buffer (always NUL-ended when size > 0).
// Answers the text.
const char* field_value_text(const FieldDescriptor& field, std::int64_t value, char* buffer,
                             std::size_t size);

}  // namespace lorvana
