/*
 * Builds the program's one language record and answers look-ups by version code. The tables and
 * function pointers are set at compile time, while the counts, names and configuration text are
 * written by init_language_record. Look-ups reach the record through language_list, whose first
 * call fills it, hands the list to the runtime and then raises a flag. The body cache and constant
 * values start as null words that the record reaches by address.
 */
#include "rules/program/builtin_language.h"

#include <atomic>

#include "rules/program/body_table.h"
#include "rules/program/engine_config_text.h"
#include "rules/program/entry_points.h"
#include "rules/program/global_layout.h"
#include "rules/program/language_stores.h"
#include "rules/program/procedure_table.h"
#include "rules/program/program_context.h"
#include "rules/program/stream_schema.h"
#include "rules/program/symbol_table.h"
#include "rules/runtime/language/config_text.h"

namespace lorvana {
namespace {

// Compiled-body cache and constant values: per-language words written once
// (first dispatch, first context) and read by every rule afterwards.
BodyFunction* g_body_cache = nullptr;
// The record holds the address of this pointer, so an array put here later is seen through the
// record without changing the record.
std::uint32_t* g_constant_values = nullptr;

// The one language of the program. Process-wide because the runtime reaches
// it through each thread's language in force for the life of the process.
constinit LanguageRecord g_ptbr = {
    .language_code = "ptbr",
    .language_name = "Brazilian Portuguese",
    .version_code = 0,  // the run-time fields are filled by init_language_record
    .reserved0 = 0,
    .engine_name = nullptr,
    .context_size = 0,
    .reserved1 = 0,
    .reserved_refs = {nullptr, nullptr, nullptr},
    .symbol_functions = kSymbolArrays.functions,
    .program_image = kSymbolArrays.program_image,
    .symbol_names = kSymbolArrays.names,
    .constants = kConstants,
    .constant_count = 0,
    .reserved2 = 0,
    .procedures = kProcedureTable.data(),
    .procedure_count = 0,
    .reserved3 = 0,
    .frame_size = kProcedureFrameSize,
    .reserved4 = 0,
    .body_buckets = kBucketList.buckets,
    .body_cache = &g_body_cache,
    .first_stores = kFirstStoreList,
    .second_stores = kSecondStoreList,
    .character_map = kCharacterMap,
    .character_count = 0,
    .reserved5 = 0,
    .constant_values = &g_constant_values,
    .streams = g_program_streams,
    .stream_setup = &init_stream_feature_columns,
    .global_layout = kGlobalLayout.data(),
    .global_count = 0,
    .reserved6 = 0,
    .token_variables = kTokenVariables,
    // The context and store set-ups and tear-downs, and the six entry
    // points that run the rule driver's procedures.
    .context_setup = &init_program_context,
    .context_teardown = &term_program_context,
    .first_store_setup = &init_dict_store1,
    .first_store_teardown = &term_dict_store1,
    .second_store_setup = &init_dict_store2,
    .second_store_teardown = &term_dict_store2,
    .entry_start = &entry_start,
    .entry_end = &entry_end,
    .entry_flush = &entry_flush,
    .entry_process_sentences = &entry_process_sentences,
    .entry_process_remaining = &entry_process_remaining,
    .entry_main = &entry_main,
    .config_text = nullptr,
    .config_length = 0,
    .changed_only_flag = 1,
    .lexicon = &kBuiltinLexicon,
    .reserved7 = nullptr,
};

// The closing null stops the loop in find_language. A further record goes before it and needs its
// own fields filled, since init_language_record writes only g_ptbr.
const LanguageRecord* const g_language_list[] = {&g_ptbr, nullptr};

// This is not a lock: two first calls at once would both see false and both fill and register, so
// the first must finish before other threads look up.
std::atomic<bool> g_languages_filled{false};

}  // namespace

// Does not fill the record; until init_language_record has run, the version code and counts read
// 0.
LanguageRecord& builtin_language() { return g_ptbr; }

void init_language_record() {
    g_ptbr.version_code = kPtbrVersionCode;
    g_ptbr.engine_name = "Static Engine PTB";
    g_ptbr.context_size = kContextSize;
    g_ptbr.constant_count = kConstantCount;
    g_ptbr.procedure_count = kProcedureCount;
    g_ptbr.reserved3 = 0;
    g_ptbr.global_count = kGlobalCount;
    g_ptbr.character_count = 0;
    g_ptbr.config_text = kEngineConfigText;
    // The length must travel with the text because the text has NUL bytes inside: strlen would
    // stop at 21, after the first line, instead of 2280.
    g_ptbr.config_length = static_cast<std::uint32_t>(kEngineConfigTextSize);
}

const LanguageRecord* const* language_list() {
    if (!g_languages_filled.load(std::memory_order_acquire)) {
        // The record is complete before the list is registered, and the flag goes up last, so a
        // thread that reads true also sees the filled fields.
        init_language_record();
        register_language_list(g_language_list);
        g_languages_filled.store(true, std::memory_order_release);
    }
    return g_language_list;
}

const LanguageRecord* find_language(std::uint32_t code) {
    for (const LanguageRecord* const* l = language_list(); *l != nullptr; ++l) {
        // The match is exact, with no fallback to a near dialect: 0x70000 finds the record,
        // 0x70001 gives null.
        if ((*l)->version_code == code) return *l;
    }
    return nullptr;
}

int language_available(std::uint32_t code) { return find_language(code) != nullptr ? 1 : 0; }

std::uint32_t default_language_code() {
    const LanguageRecord* first = language_list()[0];
    return first != nullptr ? first->version_code : 0;
}

}  // namespace lorvana
