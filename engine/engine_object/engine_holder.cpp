/*
 * Hands out one engine per language code, creating and starting it when a code is first asked for.
 * Queries for an engine or its callback flags go through get_engine_holder, which finds the cell
 * or has engine_holder_make fill it, so even a plain query can start an engine. The two settings
 * readers look only in the table's configuration and touch no engine.
 */
#include "engine/engine_object/engine_holder.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/engine_object/engine_factory.h"
#include "engine/engine_object/engine_object.h"
#include "engine/language/language_registry.h"
#include "platform/ral/ral.h"
#include "platform/threads/thread_runtime.h"

namespace lorvana {

EngineHolder::EngineHolder() {
    factory = &engine_object_create;
    void* made = nullptr;
    factory(2, &made);
    engine = static_cast<EngineObject*>(made);
    // start can fail after the object exists, so it is given up here; close comes first because
    // Release may free the object.
    if (engine != nullptr && engine->start() != 0) {
        engine->close();
        engine->Release();
        engine = nullptr;
        factory = nullptr;
    }
}

EngineHolder::~EngineHolder() {
    if (engine != nullptr) {
        engine->close();
        engine->Release();
        engine = nullptr;
    }
    factory = nullptr;
}

EngineHolder* engine_holder_make(LanguageTable* table, std::uint32_t code, const LanguageRecord* language) {
    void* memory = ralMemAlloc(sizeof(EngineHolder));
    if (memory == nullptr) return nullptr;
    const LanguageRecord* saved = language_in_force();
    // The EngineObject constructor creates its context for the language in force, so this must
    // precede the holder's construction; the saved record goes back on success and failure alike.
    set_language_in_force(language);
    auto* holder = new (memory) EngineHolder;
    if (language_table_put(table, code, holder) == 0) {
        language_cell_delete(holder);
        holder = nullptr;
    }
    set_language_in_force(saved);
    return holder;
}

EngineHolder* get_engine_holder(LanguageTable* table, std::uint32_t code) {
    if (auto* held = dynamic_cast<EngineHolder*>(language_table_get(table, code))) return held;
    const LanguageRecord* language = language_record_find(code);
    if (language == nullptr) return nullptr;
    return engine_holder_make(table, code, language);
}

EngineObject* engine_for_language(LanguageTable* table, std::uint32_t code) {
    EngineHolder* holder = get_engine_holder(table, code);
    return holder != nullptr ? holder->engine : nullptr;
}

std::uint32_t callback_flags_for_language(LanguageTable* table, std::uint32_t code) {
    EngineHolder* holder = get_engine_holder(table, code);
    return holder != nullptr ? holder->callback_flags : 63;
}

void release_engine_holder(LanguageTable* table, std::uint32_t code) {
    auto* holder = dynamic_cast<EngineHolder*>(language_table_get(table, code));
    // A cell without an EngineHolder goes to removal too; a count of 1 or more keeps the holder.
    if (holder == nullptr || holder->dictionary_count < 1) language_table_remove(table, code);
}

std::uint32_t corpora_for_language(LanguageTable* table, std::uint32_t code) {
    const DialectKey key = dialect_key_of(code);
    char* value = config_get_value(&table->reader, key.text, "Corpora");
    if (value == nullptr) return 0;
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Parts that sscanf does not reach stay 0, and each part keeps its low 8 bits: "3.2" gives
    // 0x03020000, and a part of 256 counts as 0.
    std::sscanf(value, "%u.%u.%u.%u", &a, &b, &c, &d);
    ralMemFree(value);
    return (a & 0xFF) << 24 | (b & 0xFF) << 16 | (c & 0xFF) << 8 | (d & 0xFF);
}

std::int32_t concatenative_setting(LanguageTable* table, std::uint32_t code) {
    const DialectKey key = dialect_key_of(code);
    char* value = config_get_value(&table->reader, key.text, "Concatenative");
    if (value == nullptr) return 0;
    // Text that does not begin with a number gives 0, the same as a missing value.
    const std::int32_t setting = static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
    ralMemFree(value);
    return setting;
}

}  // namespace lorvana
