// What the runtime and the engine know of a compiled rule program: its
// LanguageRecord. The program layer owns the record (one static record per
// language, in a null-ended list); the runtime reads it through the
// thread's language in force (platform/threads/thread_runtime.h).
//
// Fields keep the record's order. Those marked "run time" are filled by the
// program's init_language_record; the rest are static data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

struct RuleContext;       // the engine context, defined by the runtime
struct ProcedureRecord;   // one rule procedure of the procedure table

// A runtime symbol's function, reached through its typed adapter: the
// arguments arrive in argument order, already turned into pointers where
// the symbol's mask says so, and the answer is a 64-bit word.
using SymbolFunction = std::uint64_t (*)(const std::uint64_t* args);

// A compiled rule body: (context, argument words in argument order, count)
// answering 0 (succeeded) or 94 (failed).
using BodyFunction = std::int32_t (*)(RuleContext* ctx, const std::uint32_t* args,
                                      std::int32_t count);

// One slot of a compiled-body bucket; a bucket ends with index 0xffffffff.
struct BodySlot {
    std::uint64_t index;
    BodyFunction body;
};

// One store of language data: {data, size}; a list ends with null data.
struct StoreSource {
    const void* data;
    std::uint64_t size;
};

// {code point, engine byte, reserved}: maps a code point before the default
// text conversion.
struct CharacterMapEntry {
    std::uint32_t code_point;
    std::uint8_t byte;
    std::uint8_t reserved[3];
};

// {key text, value text}, sorted by byte-wise key order.
struct LexiconEntry {
    const char* key;
    const char* value;
};

// Row 0: word -> value text; row 1: word set; row 2 unused. With the
// splitting flag set, a mixed-case word of row 0's lookups may be split
// into its parts, unless it begins with one of the prefixes (a null-ended
// list, or null) followed by a capital.
struct BuiltinLexicon {
    const LexiconEntry* rows[3];
    std::int32_t counts[3];
    std::int32_t split_mixed_case;
    const char* const* prefixes;
};

// {stream number, unit size} of one token variable, in layout order.
struct TokenVariableEntry {
    std::uint32_t stream;
    std::uint32_t unit_size;
};

struct LanguageRecord {
    const char* language_code;          // "ptbr"
    const char* language_name;          // "Brazilian Portuguese"
    std::uint32_t version_code;         // run time: 0x70000
    std::uint32_t reserved0;
    const char* engine_name;            // run time: "Static Engine PTB"
    std::uint32_t context_size;         // run time: bytes of the engine context
    std::uint32_t reserved1;
    const void* reserved_refs[3];
    const SymbolFunction* symbol_functions;   // by symbol number
    const std::uint32_t* program_image;       // starts with the symbol masks
    const char* const* symbol_names;          // by symbol number
    const std::uint8_t* const* constants;     // the constant strings, by index
    std::uint32_t constant_count;       // run time
    std::uint32_t reserved2;
    const ProcedureRecord* procedures;  // by procedure index
    std::uint32_t procedure_count;      // run time
    std::uint32_t reserved3;            // run time: 0
    std::uint32_t frame_size;           // 504
    std::uint32_t reserved4;
    const BodySlot* const* body_buckets;  // null-ended list of buckets
    BodyFunction** body_cache;          // cell of the per-language cache, null until the first dispatch
    const StoreSource* first_stores;
    const StoreSource* second_stores;
    const CharacterMapEntry* character_map;
    std::uint32_t character_count;      // run time
    std::uint32_t reserved5;
    std::uint32_t** constant_values;    // cell of the constants' region values, null until the first context
    StreamDescriptor* streams;          // kStreamCount descriptors
    void (*stream_setup)();             // init_stream_feature_columns
    const std::uint8_t* global_layout;  // one type code per global
    std::uint32_t global_count;         // run time
    std::uint32_t reserved6;
    const TokenVariableEntry* token_variables;
    std::int32_t (*context_setup)(RuleContext*);   // init_program_context: 1 done, 0 no memory
    void (*context_teardown)(RuleContext*);        // term_program_context
    void (*first_store_setup)(RuleContext*);       // init_dict_store1
    void (*first_store_teardown)(RuleContext*);    // term_dict_store1
    void (*second_store_setup)(RuleContext*);      // init_dict_store2
    void (*second_store_teardown)(RuleContext*);   // term_dict_store2
    std::int32_t (*entry_start)(RuleContext*);
    std::int32_t (*entry_end)(RuleContext*);
    std::int32_t (*entry_flush)(RuleContext*);
    std::int32_t (*entry_process_sentences)(RuleContext*);
    std::int32_t (*entry_process_remaining)(RuleContext*);
    std::int32_t (*entry_main)(RuleContext*);
    const char* config_text;            // run time
    std::uint32_t config_length;        // run time
    std::uint32_t changed_only_flag;    // 1
    const BuiltinLexicon* lexicon;
    const void* reserved7;
};

// The thread's language in force stands in platform/threads/thread_runtime.h.

}  // namespace lorvana
