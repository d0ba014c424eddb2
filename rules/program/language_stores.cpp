#include "rules/program/language_stores.h"

namespace lorvana {

// The constant strings and the dictionary stores, with their reference
// tables and rows, are compiled from rules/data into lorvana_rules_data.

constinit const StoreSource kFirstStoreList[] = {{nullptr, 0}};
constinit const StoreSource kSecondStoreList[] = {{kConstantStore, kConstantStoreSize}, {nullptr, 0}};

constinit const CharacterMapEntry kCharacterMap[1] = {{0, 0, {0, 0, 0}}};
constinit const BuiltinLexicon kBuiltinLexicon = {{nullptr, nullptr, nullptr}, {0, 0, 0}, 0, nullptr};

}  // namespace lorvana
