// The built-in language, Brazilian Portuguese, and the program's list of
// language records (null-ended; it holds this one record).
//
// Threads: the record is static and lives as long as the process. Its
// run-time fields are filled by init_language_record before the first
// lookup, on the main thread during the engine's global set-up, before any
// worker thread exists; afterwards every thread only reads it. No lock.
#pragma once

#include <cstdint>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

inline constexpr std::uint32_t kPtbrVersionCode = 0x70000;  // language 7, variant 0, dialect 0
inline constexpr std::uint32_t kProcedureCount = 785;
inline constexpr std::uint32_t kProcedureFrameSize = 504;

// The record itself, for the layers that install its tables and operations.
LanguageRecord& builtin_language();

// Fills the record's run-time fields (version code, engine name, context
// size, constant, procedure, global and character counts, configuration
// text and its length). Writes the same values on every call.
void init_language_record();

// The list of language records, ended by null. The first call fills the
// records (init_language_record, behind a once-flag).
const LanguageRecord* const* language_list();

// The record whose version code is `code`, or null.
const LanguageRecord* find_language(std::uint32_t code);
// 1 when a language with the code is listed, else 0.
int language_available(std::uint32_t code);
// The version code of the first listed language (0 when none is listed).
std::uint32_t default_language_code();

}  // namespace lorvana
