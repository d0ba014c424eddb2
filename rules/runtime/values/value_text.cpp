/*
 * Translates field values to display text and back, guided by each field's descriptor. Display
 * reads a record's value and formats it into one shared buffer. Parsing reads integers as numbers
 * and enumerations as name prefixes, then leaves the result in a static slot for its type, to
 * which the caller gets a pointer. Listing walks the names that match a prefix, keeping its
 * position in the context between calls. Returned buffers and slots are overwritten by later
 * calls, so a caller must use or copy them first.
 */
#include "rules/runtime/values/value_text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/structure/unit_record.h"

namespace lorvana {

namespace {

// The value text buffer and the parse result slots (see the header).
char g_value_text[kValueTextSize];
// Parsing hands out the address of one of these slots, so a result lasts only until the next parse
// of a field of the same type, whichever context makes it.
std::int32_t g_short_slot;   // -4: the field keeps the low 16 bits
std::int64_t g_long_slot;    // -3: the field keeps the low 32 bits
std::uint16_t g_word_slot;   // -2
std::uint8_t g_byte_slot;    // -1

constexpr char kUndefinedName[] = "undefined";
constexpr char kUndefinedShown[] = "---";

bool is_enumerated(std::int16_t type) { return type == kTypeByteEnum || type == kTypeWordEnum; }

// Empty text does not count as dashes, so an empty prefix does not take the special path for
// "undefined".
bool all_dashes(const char* text) {
    if (*text == 0) return false;
    for (; *text != 0; ++text) {
        if (*text != '-') return false;
    }
    return true;
}

// An empty prefix matches every name, which lets an iteration without a prefix list them all.
bool begins_with(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Text longer than the buffer is cut to fit and still ends in a null.
const char* put_text(const char* text) {
    std::snprintf(g_value_text, sizeof g_value_text, "%s", text);
    return g_value_text;
}

// The whole text as a 32-bit number read with base 0.
bool read_number(const char* text, std::int64_t* value) {
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the notation from the prefix: "0x10" is 16, "010" is 8 and "10" is 10. The end
    // check below rejects "12a".
    const long x = std::strtol(text, &end, 0);
    if (errno == ERANGE || end == text || *end != 0) return false;
    // long has 64 bits on some platforms, where strtol accepts numbers that do not fit a 32-bit
    // field.
    if (x < INT32_MIN || x > INT32_MAX) return false;
    *value = x;
    return true;
}

struct ParseResult {
    std::int64_t value;
    const char* name;  // the value name of an enumeration, else null
};

// The value the text names; how many names it could also mean goes to
// *matches (a second match stops the count at 2).
bool parse_core(const FieldDescriptor& f, const char* text, ParseResult* out, int* matches) {
    *matches = 0;
    if (text == nullptr || *text == 0) return false;
    if (is_integer_type(f.type)) {
        if (!read_number(text, &out->value)) return false;
        out->name = nullptr;
        *matches = 1;
        return true;
    }
    if (!is_enumerated(f.type) || f.value_names == nullptr) return false;
    std::int64_t index = -1;
    // Dashes are how "undefined" is displayed, so any run of them leads back to that name. Only if
    // the list lacks it are the dashes tried as an ordinary prefix.
    if (all_dashes(text)) {
        for (std::uint32_t v = 0; v < f.value_count; ++v) {
            if (f.value_names[v] == nullptr || std::strcmp(f.value_names[v], kUndefinedName) != 0) continue;
            if (index < 0) index = v;
            ++*matches;
        }
    }
    if (index < 0) {
        for (std::uint32_t v = 0; v < f.value_count; ++v) {
            if (f.value_names[v] == nullptr || !begins_with(f.value_names[v], text)) continue;
            // The first match in list order supplies the value while the count goes on. For "s"
            // against "sg", "pl", "sup", the index is 0 and *matches is 2.
            if (index < 0) index = v;
            ++*matches;
        }
    }
    if (index < 0) return false;
    out->value = index;
    out->name = f.value_names[index];
    return true;
}

int parse_into_slots(RuleContext* ctx, int s, int k, const char* text, const char** out_text,
                     const void** out_value, bool unique) {
    const FieldDescriptor* f = field_descriptor(s, k);
    if (f == nullptr) return 0;
    ParseResult r{};
    int matches = 0;
    if (!parse_core(*f, text, &r, &matches)) return 0;
    // A prefix shared by several names is refused here, whereas the plain variant takes the first
    // of them.
    if (unique && matches > 1) return 0;
    const void* value = nullptr;
    switch (f->type) {
        case kTypeInt16:
            g_short_slot = static_cast<std::int32_t>(r.value);
            value = &g_short_slot;
            break;
        case kTypeInt32:
            g_long_slot = r.value;
            value = &g_long_slot;
            break;
        case kTypeWordEnum:
            g_word_slot = static_cast<std::uint16_t>(r.value);
            value = &g_word_slot;
            break;
        // Only byte enumerations arrive here, since parse_core has already refused every type
        // without a slot.
        default:
            g_byte_slot = static_cast<std::uint8_t>(r.value);
            value = &g_byte_slot;
            break;
    }
    // For an integer the caller gets its own text pointer back, not a copy.
    const char* shown = text;
    if (r.name != nullptr) {
        shown = r.name;
        if (std::strcmp(r.name, kUndefinedName) == 0) {
            // The context may carry its own text for "undefined"; without one, the dashes are
            // used.
            const char* copy = ctx->ruvel != 0 ? static_cast<const char*>(region_address(ruvel_of(ctx).undefined_text))
                                               : nullptr;
            shown = copy != nullptr ? copy : kUndefinedShown;
        }
    }
    if (out_text != nullptr) *out_text = shown;
    if (out_value != nullptr) *out_value = value;
    return 1;
}

// The name iterator's state inside the RuvelHeader's 20 bytes.
struct NameIterator {
    std::int8_t stream;
    std::int8_t field;
    std::uint8_t dashes;   // the prefix is all dashes: "undefined" matches too
    std::uint8_t reserved;
    std::int32_t index;    // next value to look at
    const char* prefix;
};
static_assert(sizeof(NameIterator) <= sizeof(RuvelHeader::name_iterator));
static_assert(std::is_trivially_copyable_v<NameIterator>);

// Copied with memcpy because the header holds the state as raw bytes, not as a NameIterator
// object.
NameIterator load_iterator(RuleContext* ctx) {
    NameIterator it;
    std::memcpy(&it, ruvel_of(ctx).name_iterator, sizeof it);
    return it;
}

void store_iterator(RuleContext* ctx, const NameIterator& it) {
    std::memcpy(ruvel_of(ctx).name_iterator, &it, sizeof it);
}

}  // namespace

const char* record_value_text(int s, const void* record, int k) {
    const FieldDescriptor* f = field_descriptor(s, k);
    if (f == nullptr || record == nullptr) return put_text("???");
    const std::int64_t v = read_field_value(required_language().streams[s], k, record);
    switch (f->type) {
        case kTypeByteEnum:
        case kTypeWordEnum: {
            const char* name = field_value_name(*f, v);
            if (name == nullptr) {
                // A value outside its list prints as its number.
                std::snprintf(g_value_text, sizeof g_value_text, "%d", static_cast<int>(v));
                return g_value_text;
            }
            if (std::strcmp(name, kUndefinedName) == 0) return put_text(kUndefinedShown);
            // Quoted so that a blank name can be seen in the output.
            if (std::strcmp(name, " ") == 0) return put_text("' '");
            return put_text(name);
        }
        case kTypeInt16:
            // The reserved number reads as "GAP" only in a field with key_flag set; elsewhere the
            // same number is printed as it is.
            if (f->key_flag != 0 && v == kUndefinedInt16) return put_text("GAP");
            break;
        case kTypeInt32:
            if (f->key_flag != 0 && v == kUndefinedInt32) return put_text("GAP");
            break;
        default:
            return put_text("???");
    }
    // Every integer field prints with "%d"; the format is not taken from
    // the table, so that no table can steer the formatting.
    std::snprintf(g_value_text, sizeof g_value_text, "%d", static_cast<int>(v));
    return g_value_text;
}

const char* value_text(int s, std::uint32_t unit, int k) {
    if (!is_token(unit)) return put_text("???");
    return record_value_text(s, token_data(unit), k);
}

int parse_field_value(RuleContext* ctx, int s, int k, const char* text, const char** out_text,
                      const void** out_value) {
    return parse_into_slots(ctx, s, k, text, out_text, out_value, false);
}

int parse_field_value_unique(RuleContext* ctx, int s, int k, const char* text, const char** out_text,
                             const void** out_value) {
    return parse_into_slots(ctx, s, k, text, out_text, out_value, true);
}

// An ambiguous prefix counts as valid too, because the number of matches is not looked at.
int value_text_valid(int s, int k, const char* text) {
    const FieldDescriptor* f = field_descriptor(s, k);
    if (f == nullptr) return 0;
    ParseResult r{};
    int matches = 0;
    return parse_core(*f, text, &r, &matches) ? 1 : 0;
}

// Overwrites any walk in progress, so a context can run only one at a time.
const char* value_names_first(RuleContext* ctx, int s, int k, const char* prefix) {
    NameIterator it{static_cast<std::int8_t>(s), static_cast<std::int8_t>(k), 0, 0, 0, prefix != nullptr ? prefix : ""};
    it.dashes = all_dashes(it.prefix) ? 1 : 0;
    store_iterator(ctx, it);
    return value_names_next(ctx);
}

const char* value_names_next(RuleContext* ctx) {
    NameIterator it = load_iterator(ctx);
    const FieldDescriptor* f = field_descriptor(it.stream, it.field);
    if (f == nullptr || !is_enumerated(f->type) || f->value_names == nullptr || it.prefix == nullptr) return nullptr;
    const char* found = nullptr;
    while (found == nullptr && it.index >= 0 && static_cast<std::uint32_t>(it.index) < f->value_count) {
        // The index moves on before the name is tested, so the next call resumes after a match.
        // With "sg", "pl", "sup" and prefix "s", the calls give "sg", "sup" and then null, and
        // null again after that.
        const char* name = f->value_names[it.index++];
        if (name == nullptr) continue;
        if (begins_with(name, it.prefix) || (it.dashes != 0 && std::strcmp(name, kUndefinedName) == 0)) found = name;
    }
    store_iterator(ctx, it);
    return found;
}

}  // namespace lorvana
