// The stream schema as the runtime sees it: a language describes each of its
// streams by a StreamDescriptor, and the runtime reaches unit fields only
// through these records (by stream number and field number).
//
// The records keep the language's field order; the program layer fills them.
#pragma once

#include <cstdint>

namespace lorvana {

// ValueType: the signed 16-bit type code of a rule value; n >= 0 is a token
// of stream n.
inline constexpr std::int16_t kTypeByteEnum = -1;   // unsigned byte enumeration
inline constexpr std::int16_t kTypeWordEnum = -2;   // 16-bit enumeration
inline constexpr std::int16_t kTypeInt32 = -3;
inline constexpr std::int16_t kTypeInt16 = -4;
inline constexpr std::int16_t kTypeFixed = -5;      // value times 10000, in 32 bits
inline constexpr std::int16_t kTypeUnitRef = -6;    // region value of a unit

// Stream numbers; field 0 of every stream is `name`.
inline constexpr int kStreamCharCount = 0;
inline constexpr int kStreamInp = 1;
inline constexpr int kStreamWord = 2;
inline constexpr int kStreamMorph = 3;
inline constexpr int kStreamPhone = 4;
inline constexpr int kStreamIntonPhr = 5;
inline constexpr int kStreamKlatt = 6;
inline constexpr int kStreamSyllable = 7;
inline constexpr int kStreamMs = 8;
inline constexpr int kStreamCount = 9;

// A getter answers the field's address inside a unit's value record; a
// setter copies the field's width from `value` into the record. Neither
// checks anything.
using FieldGetter = void* (*)(void* record);
using FieldSetter = void (*)(void* record, const void* value);

struct FieldDescriptor {
    const char* name;
    const char* format;               // "%d", or "%g" for fixed point
    const char* const* value_names;   // by value; null for a numeric field
    std::uint32_t reserved0;
    std::uint16_t value_count;        // 0 for a numeric field
    std::int16_t type;                // kTypeByteEnum, kTypeInt16 or kTypeFixed
    std::uint32_t key_flag;           // 1 on field 0 only
    std::uint32_t reserved1;
};

struct StreamDescriptor {
    const char* name;
    const FieldDescriptor* fields;    // field_count entries
    const FieldGetter* getters;       // by field number
    const FieldSetter* setters;       // by field number
    const std::uint8_t* feature_table;  // rows by `name` value, or null
    const std::uint8_t* default_unit;   // unit_size bytes
    std::uint32_t initial_unit_flag;  // 0 in every stream of the built-in language
    std::uint32_t reserved0;
    std::uint32_t field_count;
    std::uint32_t unit_size;          // bytes of a unit's value record
    std::uint32_t feature_row_width;  // 0 until the stream set-up has run
    std::uint32_t feature_copy_length;  // 0 until the stream set-up has run
    std::uint32_t text_flag;          // 1: a space belongs to a value read from text
    char open_quote;
    char close_quote;
    std::uint8_t time_flag;           // 1 only for Ms
    std::uint8_t reserved1;
    std::uint32_t stream_word;        // 1 in every stream
    std::uint32_t reserved2;
};

}  // namespace lorvana
