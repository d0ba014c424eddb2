/*
 * Builds and releases the language's own part of an engine context. Set-up takes the fence arrays
 * first, then fills in the name tables and counts, and last takes the dictionary row tables; a
 * failure on the way goes through the tear-down. The context holds its blocks as 32-bit region
 * words in which 0 means no block, and this lets one tear-down serve both a full and a half-built
 * context. The dictionary data words are set and cleared by separate calls.
 */
#include "rules/program/program_context.h"

#include <cstring>

#include "rules/program/language_stores.h"
#include "rules/runtime/language/language_data_stores.h"
#include "rules/runtime/logical_files/logical_file_table.h"

namespace lorvana {

constinit const char kStandardLogicalFileNames[kStandardLogicalFileCount][kLogicalFileNameWidth] = {
    "pgmin", "pgmout", "cmdin",   "cmdout",    "prompt",   "prmout",
    "wordsin", "cmdfile", "sprout", "consprout", "execfile", "errorout",
};
// The runtime reads the names at this width.
static_assert(kLogicalFileNameWidth == kLogicalNameBytes);
constinit const char kDictionaryFileName[8] = "ptb.ddl";

namespace {

void give_back(std::uint32_t& word) {
    // Zeroing the word after the free makes a second call harmless.
    if (word == 0) return;
    region_free(region_address(word));
    word = 0;
}

std::uint32_t take(std::size_t bytes) { return region_value(region_malloc(bytes)); }

// Rows of the language at the start of a table with room for more; the
// room after them is cleared.
template <std::size_t Count, std::size_t RowSize>
void copy_rows(std::uint32_t table, const std::array<DictionaryRow<RowSize>, Count>& rows, std::size_t room) {
    // Needs room >= Count, or the subtraction wraps. For the set dictionaries 92 rows of 36 bytes
    // are copied (3312) and the 23 spare rows (828 bytes) are cleared.
    auto* out = static_cast<std::uint8_t*>(region_address(table));
    std::memcpy(out, rows.data(), Count * RowSize);
    std::memset(out + Count * RowSize, 0, (room - Count) * RowSize);
}

void clear_fences(RuleContext* ctx) {
    ctx->fence_list = ctx->fence_map = ctx->pass_flags = 0;
}

}  // namespace

std::int32_t init_program_context(RuleContext* ctx) {
    ctx->proc_entry_size = kProcedureEntrySize;
    ctx->outer_fence_list = take(kProgramStreamCount);
    ctx->fence_list = ctx->outer_fence_list;
    // Nothing has been taken yet, so there is nothing to give back. The later failures call
    // term_program_context, which also looks at words not yet set here, so those must be 0 on
    // entry.
    if (ctx->outer_fence_list == 0) return 0;
    ctx->outer_fence_map = take(kProgramStreamCount);
    ctx->fence_map = ctx->outer_fence_map;
    if (ctx->outer_fence_map == 0) {
        term_program_context(ctx);
        return 0;
    }
    // One byte more than the two fence arrays: 10 for 9 streams.
    ctx->outer_pass_flags = take(kProgramStreamCount + 1);
    ctx->pass_flags = ctx->outer_pass_flags;
    if (ctx->outer_pass_flags == 0) {
        term_program_context(ctx);
        return 0;
    }
    ctx->stream_count = kProgramStreamCount;
    ctx->logical_file_names =
        region_value(store_table_copy(kStandardLogicalFileNames, sizeof kStandardLogicalFileNames));
    ctx->logical_file_name_count = kStandardLogicalFileCount;
    // The counts cover the filled rows only, 92 and 7, not the room of 115 and 8.
    ctx->set_dict_count = static_cast<std::int16_t>(kSetDictionaryCount);
    ctx->dict_file_name = region_value(store_table_copy(kDictionaryFileName, sizeof kDictionaryFileName));
    ctx->action_dict_count = static_cast<std::int16_t>(kActionDictionaryCount);
    ctx->set_dict_rows = take(kSetDictionaryRowRoom * kSetDictionaryRowSize);
    if (ctx->set_dict_rows == 0) {
        term_program_context(ctx);
        return 0;
    }
    copy_rows(ctx->set_dict_rows, kSetDictionaryRows, kSetDictionaryRowRoom);
    ctx->action_dict_rows = take(kActionDictionaryRowRoom * kActionDictionaryRowSize);
    if (ctx->action_dict_rows == 0) {
        term_program_context(ctx);
        return 0;
    }
    copy_rows(ctx->action_dict_rows, kActionDictionaryRows, kActionDictionaryRowRoom);
    return 1;
}

void term_program_context(RuleContext* ctx) {
    if (ctx == nullptr) return;
    give_back(ctx->outer_fence_map);
    give_back(ctx->outer_fence_list);
    give_back(ctx->outer_pass_flags);
    give_back(ctx->set_dict_rows);
    give_back(ctx->action_dict_rows);
    // The fences in force were the outermost ones.
    clear_fences(ctx);
}

void init_dict_store1(RuleContext* ctx) {
    store_copy_checked(kSetDictionaryStore, kSetDictionaryStoreSize);
    // The size is in bytes: 92 whole pointers, not 92 entries.
    ctx->set_dict_data = region_value(store_table_copy(kSetDictionaryRefs.data(), sizeof kSetDictionaryRefs));
}

void init_dict_store2(RuleContext* ctx) {
    store_copy_checked(kActionDictionaryStore, kActionDictionaryStoreSize);
    ctx->action_dict_data =
        region_value(store_table_copy(kActionDictionaryRefs.data(), sizeof kActionDictionaryRefs));
}

void term_dict_store1(RuleContext* ctx) {
    if (ctx != nullptr) ctx->set_dict_data = 0;
}

void term_dict_store2(RuleContext* ctx) {
    if (ctx != nullptr) ctx->action_dict_data = 0;
}

}  // namespace lorvana
