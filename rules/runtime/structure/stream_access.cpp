/*
 * Answers questions about streams and their fields from the descriptor tables of the language in
 * force. Lookups by stream number go through descriptor_of, and those by field number through
 * field_descriptor as well, so an out-of-range number is caught before a table is indexed. Only
 * time_unit_value also reads a token's data.
 */
#include "rules/runtime/structure/stream_access.h"

#include <cstring>

#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

namespace {

const StreamDescriptor* descriptor_of(int s) {
    const LanguageRecord& language = required_language();
    if (s < 0 || s >= kStreamCount || language.streams == nullptr) return nullptr;
    return &language.streams[s];
}

bool is_enumerated(std::int16_t type) { return type == kTypeByteEnum || type == kTypeWordEnum; }

}  // namespace

int stream_count(RuleContext* ctx) { return ctx->stream_count; }

const char* stream_name(int s) {
    const StreamDescriptor* d = descriptor_of(s);
    return d != nullptr ? d->name : nullptr;
}

const FieldDescriptor* field_descriptor(int s, int k) {
    const StreamDescriptor* d = descriptor_of(s);
    // With a field_count of 4, k may run from 0 to 3.
    if (d == nullptr || k < 0 || static_cast<std::uint32_t>(k) >= d->field_count) return nullptr;
    return &d->fields[k];
}

const char* field_name(int s, int k) {
    const FieldDescriptor* f = field_descriptor(s, k);
    return f != nullptr ? f->name : nullptr;
}

int field_count(int s) {
    const StreamDescriptor* d = descriptor_of(s);
    return d != nullptr ? static_cast<int>(d->field_count) : 0;
}

int stream_text_flag(int s) {
    const StreamDescriptor* d = descriptor_of(s);
    return d != nullptr && d->text_flag != 0 ? 1 : 0;
}

int stream_time_flag(int s) {
    const StreamDescriptor* d = descriptor_of(s);
    return d != nullptr && d->time_flag != 0 ? 1 : 0;
}

int field_is_enumerated(int s, int k) {
    const FieldDescriptor* f = field_descriptor(s, k);
    return f != nullptr && is_enumerated(f->type) ? 1 : 0;
}

std::int32_t time_unit_value(int s, std::uint32_t unit) {
    const StreamDescriptor* d = descriptor_of(s);
    // The getter reads the unit's data as a record of this stream, so the unit has to be known as
    // a token first.
    if (d == nullptr || d->time_flag == 0 || !is_token(unit)) return -1;
    const TypedValue v{d->getters[0](token_data(unit)), d->fields[0].type, 0};
    if (!is_integer_type(v.type)) return -1;
    return integer_value(v);
}

int char_may_start_value(int s, int k, int c) {
    const FieldDescriptor* f = field_descriptor(s, k);
    if (f == nullptr) return 0;
    if (is_integer_type(f->type)) return c == '-' || (c >= '0' && c <= '9') ? 1 : 0;
    if (!is_enumerated(f->type) || f->value_names == nullptr) return 0;
    for (std::uint32_t v = 0; v < f->value_count; ++v) {
        const char* name = f->value_names[v];
        if (name == nullptr) continue;
        // A '-' is accepted for the value name "undefined" although that name begins with 'u'.
        if (c == '-' && std::strcmp(name, "undefined") == 0) return 1;
        // Comparing as unsigned char lets a name that starts with byte 0xE9 match whether c
        // arrives as 233 or as -23. The test for 0 keeps an empty name from matching through its
        // terminator.
        if (static_cast<unsigned char>(name[0]) == static_cast<unsigned char>(c) && c != 0) return 1;
    }
    return 0;
}

}  // namespace lorvana
