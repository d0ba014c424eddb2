// The language data that the engine copies into the region: the rule
// program's constant strings (one store), the set- and action-dictionary
// stores with their reference tables and rows, and the two optional tables
// (character map, built-in lexicon) that this language leaves empty.
//
// Formats and sizes are final. The contents (constant strings and dictionary
// keys, strings of value numbers of the streams' value lists) are compiled
// from the sources in rules/data by ferramentas/compilar_dados_regras into
// the library lorvana_rules_data, which defines the stores, reference tables
// and rows declared here. Each store keeps its full size whatever the data
// takes: zeros follow the data. A constant that no source defines is null;
// a dictionary that no source defines is empty.
//
// All of it is static, read-only data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

inline constexpr std::uint32_t kConstantCount = 1503;
inline constexpr std::size_t kConstantStoreSize = 5390;

inline constexpr std::size_t kSetDictionaryCount = 92;
inline constexpr std::size_t kSetDictionaryStoreSize = 20016;
inline constexpr std::size_t kActionDictionaryCount = 7;
inline constexpr std::size_t kActionDictionaryStoreSize = 6288;

// Dictionary rows as the context's dictionary tables hold them (the data's
// region value, the width and the undefined bytes are filled there).
inline constexpr std::size_t kSetDictionaryRowSize = 36;
inline constexpr std::size_t kActionDictionaryRowSize = 40;
inline constexpr std::size_t kDictionaryRowStream = 8;      // u32: stream of the keys
inline constexpr std::size_t kDictionaryRowKeyCount = 12;   // u32
inline constexpr std::size_t kDictionaryRowKeyLength = 16;  // u32: values with terminators
inline constexpr std::size_t kDictionaryRowPosition = 20;   // u32: place in the packed store

// The constant strings, by constant number; null for a constant that has no
// string (the region table then holds 0 for it).
extern const std::uint8_t* const kConstants[kConstantCount];
extern const std::uint8_t kConstantStore[kConstantStoreSize];

// Store lists, each ended by {null, 0}: the first is empty, the second holds
// the constant strings.
extern const StoreSource kFirstStoreList[];
extern const StoreSource kSecondStoreList[];

// Set dictionaries 0 to 91 and action dictionaries 0 to 6: the data, one
// reference into it per dictionary, and the language's rows.
using DictionaryRef = const std::uint8_t*;
template <std::size_t RowSize>
using DictionaryRow = std::array<std::uint8_t, RowSize>;

extern const std::uint8_t kSetDictionaryStore[kSetDictionaryStoreSize];
extern const std::array<DictionaryRef, kSetDictionaryCount> kSetDictionaryRefs;
extern const std::array<DictionaryRow<kSetDictionaryRowSize>, kSetDictionaryCount> kSetDictionaryRows;
extern const std::uint8_t kActionDictionaryStore[kActionDictionaryStoreSize];
extern const std::array<DictionaryRef, kActionDictionaryCount> kActionDictionaryRefs;
extern const std::array<DictionaryRow<kActionDictionaryRowSize>, kActionDictionaryCount> kActionDictionaryRows;

// One entry of zeros; the record's character count is 0.
extern const CharacterMapEntry kCharacterMap[1];
// Every row empty (counts 0).
extern const BuiltinLexicon kBuiltinLexicon;

}  // namespace lorvana
