/*
 * Keeps two choices that the rule program makes about streams: which ones are non-sequential, and
 * which one the user dictionaries read. The non-sequential choice is held twice, as one flag per
 * stream and as a list of stream numbers, and setNonSequential empties and refills both together.
 * The dictionary choice is found by name in the language's stream table and stored in the output
 * record.
 */
#include "rules/runtime/context/context_symbols.h"

#include <cstring>

#include "rules/runtime/core/context_block.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/language/stream_descriptor.h"
#include "rules/runtime/dispatch/symbol_adapter.h"

namespace lorvana {
namespace {

// Ends the list, so 255 cannot serve as a stream number in it.
constexpr std::uint8_t kListEnd = 255;

std::int16_t cell_type(const void* cell) {
    std::int16_t v;
    std::memcpy(&v, cell, 2);
    return v;
}
std::int16_t cell_short(const void* cell) {
    std::int16_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + 2, 2);
    return v;
}
void set_cell_short(void* cell, std::int16_t v) { std::memcpy(static_cast<std::uint8_t*>(cell) + 2, &v, 2); }

std::uint8_t* nonseq_list_of(RuleContext* ctx) {
    return static_cast<std::uint8_t*>(region_address(ruvel_of(ctx).nonseq_list));
}

}  // namespace

// The three numbers are stored whether or not the stream was found, since the answer of
// setUserDictStream is not used.
std::int32_t init_user_dicts(RuleContext* ctx, void* a, void* b, void* c) {
    setUserDictStream(ctx, "inp");
    set_cell_short(a, 0);
    set_cell_short(b, 1);
    set_cell_short(c, 2);
    return 0;
}

// Appending 5 to {2, 255} gives {2, 5, 255}. The stream is not range-checked here;
// setNonSequential does that before calling.
void add_non_sequential(RuleContext* ctx, int stream) {
    std::uint8_t* list = nonseq_list_of(ctx);
    if (list == nullptr) return;
    int i = 0;
    // The list holds each stream at most once, so it ends within the
    // stream count.
    while (i < ctx->stream_count && list[i] != kListEnd) {
        if (list[i] == stream) return;
        ++i;
    }
    if (i >= ctx->stream_count) return;
    list[i] = static_cast<std::uint8_t>(stream);
    // A list that holds every stream has no room for the end mark, so a reader must also stop at
    // the stream count.
    if (i + 1 < ctx->stream_count) list[i + 1] = kListEnd;
}

void clear_non_sequential(RuleContext* ctx) {
    std::uint8_t* list = nonseq_list_of(ctx);
    // One byte is enough: whatever follows the end mark is not part of the list.
    if (list != nullptr) list[0] = kListEnd;
}

std::int32_t setNonSequential(RuleContext* ctx, const void* count_cell, const std::uint32_t* stream_cells,
                              std::size_t available) {
    std::uint8_t* flags = nonseq_flags_of(ctx);
    if (flags != nullptr) std::memset(flags, 0, ctx->stream_count);
    clear_non_sequential(ctx);
    const std::int16_t n = cell_short(count_cell);
    // A count of 0 or less marks nothing, which leaves every stream sequential.
    for (std::size_t i = 0; i < available && static_cast<std::int32_t>(i) < n; ++i) {
        if (stream_cells[i] == 0) break;
        const void* cell = region_address(stream_cells[i]);
        const std::int16_t type = cell_type(cell);
        const int stream = type == kTypeInt16 ? cell_short(cell) : type;
        // Also drops negative types other than kTypeInt16, since they are no stream numbers.
        // Unlike a 0 cell, such a cell does not end the loop.
        if (stream < 0 || stream >= ctx->stream_count) continue;
        if (flags != nullptr) flags[stream] = 1;
        add_non_sequential(ctx, stream);
    }
    return 0;
}

std::uint64_t setNonSequential_symbol(const std::uint64_t* args) {
    auto* ctx = symbol_argument<RuleContext*>(args[0]);
    const void* count_cell = symbol_argument<const void*>(args[1]);
    std::uint32_t cells[kNonSequentialCellWords];
    // Reads args[2] to args[24] whatever the count says, so the caller's array needs 25 words. The
    // cast keeps the low 32 bits, which hold the region value.
    for (std::size_t i = 0; i < kNonSequentialCellWords; ++i) cells[i] = static_cast<std::uint32_t>(args[2 + i]);
    return symbol_answer(setNonSequential(ctx, count_cell, cells, kNonSequentialCellWords));
}

std::int32_t setUserDictStream(RuleContext* ctx, const char* stream_name) {
    const LanguageRecord* language = context_language(ctx);
    if (stream_name == nullptr || stream_name[0] == '\0' || language == nullptr || language->streams == nullptr) {
        return 3;
    }
    for (int s = 0; s < ctx->stream_count; ++s) {
        const char* name = language->streams[s].name;
        if (name == nullptr || std::strcmp(name, stream_name) != 0) continue;
        // Without an output record nothing is stored, yet the answer still follows the text flag.
        if (OutputRecord* output = output_of(ctx)) output->user_dict_stream = s;
        return language->streams[s].text_flag != 0 ? 0 : 3;
    }
    return 3;
}

}  // namespace lorvana
