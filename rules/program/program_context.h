// The built-in language's part of an engine context: its set-up and
// tear-down (fence arrays, stream count, logical-file names, dictionary
// rows) and the set-ups of its two dictionary stores. The LanguageRecord
// holds them; context creation and destruction run them.
//
// Threads: the thread that creates or destroys the context. The arena calls
// take the arena lock (innermost); the store copies are process-wide and
// unlocked (see rules/runtime/language/language_data_stores.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

inline constexpr std::uint8_t kProcedureEntrySize = 49;
inline constexpr std::uint8_t kProgramStreamCount = 9;
inline constexpr std::size_t kSetDictionaryRowRoom = 115;
inline constexpr std::size_t kActionDictionaryRowRoom = 8;

// The language's standard logical-file names, by row, one per 20 bytes
// (names are shorter than 20 characters, NUL-padded); the context keeps a
// region copy.
inline constexpr int kStandardLogicalFileCount = 12;
inline constexpr std::size_t kLogicalFileNameWidth = 20;
extern const char kStandardLogicalFileNames[kStandardLogicalFileCount][kLogicalFileNameWidth];
// The language's dictionary file name, 8 bytes with its terminator.
extern const char kDictionaryFileName[8];

// 1 when done; 0 when an allocation failed, with every block it took given
// back and its word cleared.
std::int32_t init_program_context(RuleContext* ctx);
// Gives back the outermost fence map, fence list and pass flags and the two
// dictionary tables, clearing each word (0 words are skipped); null ignored.
void term_program_context(RuleContext* ctx);
// Copy the set (action) dictionary store into the region once per process
// and point the context's data table at the copy of its references.
void init_dict_store1(RuleContext* ctx);
void init_dict_store2(RuleContext* ctx);
// Clear the context's data table word; null ignored. The copies stay.
void term_dict_store1(RuleContext* ctx);
void term_dict_store2(RuleContext* ctx);

}  // namespace lorvana
