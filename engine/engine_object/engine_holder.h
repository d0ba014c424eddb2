// EngineHolder: the engine of one language and dialect, made and started
// on first use and kept in the instance's LanguageTable; and the table
// operations that hand engines out by language code.
//
// Threads: every caller holds the instance mutex or runs on the instance's
// worker. No lock here.
#pragma once

#include <cstdint>

#include "engine/language/language_table.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana {

class EngineObject;

using EngineCreateFunction = int (*)(std::int32_t kind, void** out);

class EngineHolder : public LanguageCell {
public:
    // Records engine_object_create, asks it for kind 2 and starts what came
    // back; a failed start closes and releases the engine again, leaving a
    // holder with no engine. Runs for the language in force.
    EngineHolder();
    // Closes and releases a held engine.
    ~EngineHolder() override;
    void set_callback_flags(std::uint32_t flags) override { callback_flags = flags; }

    std::uint32_t callback_flags = 63;  // the section's CallbackFlag; 63 when missing
    std::uint32_t unused = 0;
    EngineObject* engine = nullptr;     // null when making or starting it failed
    EngineCreateFunction factory = nullptr;
    void* active_dictionary = nullptr;  // the language's user dictionary in use
    std::int32_t dictionary_count = 0;  // user dictionaries made for the language
};

// A holder for `language` (installed as the language in force while it is
// made) stored in the code's cell; null when the arena refuses or the code
// names no cell (the holder is deleted again).
EngineHolder* engine_holder_make(LanguageTable* table, std::uint32_t code, const LanguageRecord* language);
// The code's holder, made on first use for the registered language of the
// code; null when no language has the code. A holder whose engine failed
// to start stays, so the start is not tried again.
EngineHolder* get_engine_holder(LanguageTable* table, std::uint32_t code);
// The holder's engine, null when none.
EngineObject* engine_for_language(LanguageTable* table, std::uint32_t code);
// The holder's callback flag word; 63 without a holder.
std::uint32_t callback_flags_for_language(LanguageTable* table, std::uint32_t code);
// Removes the code's holder (releasing its engine) unless it has user
// dictionaries.
void release_engine_holder(LanguageTable* table, std::uint32_t code);
// The section's "Corpora" a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d;
// 0 when missing.
std::uint32_t corpora_for_language(LanguageTable* table, std::uint32_t code);
// The section's "Concatenative" value as a number; 0 when missing.
std::int32_t concatenative_setting(LanguageTable* table, std::uint32_t code);

}  // namespace lorvana
