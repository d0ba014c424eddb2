/*
 * Reads and changes single flag bits directly in the words of a unit, and answers small questions
 * about links, stream names, the status record and the pair of end syncs.
 */
#include "rules/runtime/structure/unit_flag_accessors.h"

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {

namespace {

// The same bits as kSingleFlag and kNonSeqFlag in a sync's previous link.
constexpr std::uint32_t kFlag0 = 1;
constexpr std::uint32_t kFlag1 = 2;

// Setting a flag is meant for syncs: a token's second word is its right sync as a plain value,
// read elsewhere without masking.
std::uint32_t& second_word(std::uint32_t unit) { return unit_words(unit)[kSyncPrevWord]; }
// Holds for syncs only, as a token's third word already belongs to its field values.
std::uint32_t& chain_word(std::uint32_t sync) { return unit_words(sync)[kSyncChainWord]; }

}  // namespace

std::int32_t sync_flag0(std::uint32_t unit) { return (second_word(unit) & kFlag0) != 0 ? 1 : 0; }
std::int32_t sync_flag1(std::uint32_t unit) { return (second_word(unit) & kFlag1) != 0 ? 1 : 0; }
void sync_set_flag0(std::uint32_t unit) { second_word(unit) |= kFlag0; }
void sync_clear_flag0(std::uint32_t unit) { second_word(unit) &= ~kFlag0; }
void sync_mark_flag1(std::uint32_t unit) { second_word(unit) |= kFlag1; }
void sync_clear_flag1(std::uint32_t unit) { second_word(unit) &= ~kFlag1; }

std::int32_t sync_aux_flag(std::uint32_t sync) { return (chain_word(sync) & kFloatingFlag) != 0 ? 1 : 0; }
void sync_aux_flag_set(std::uint32_t sync) { chain_word(sync) |= kFloatingFlag; }
void sync_clear_aux_flag(std::uint32_t sync) { chain_word(sync) &= ~kFloatingFlag; }

void* token_values(std::uint32_t token) { return token_data(token); }

const char* stream_name_get(std::int32_t s) {
    if (s < 0 || s >= kStreamCount) return nullptr;
    return stream_descriptor(s).name;
}

// The wide result keeps -1 apart from every 32-bit unit value. A link of 258 gives 256, and a link
// of 3 gives -1.
std::int64_t link_value(std::uint32_t link) {
    const std::uint32_t unit = link_unit(link);
    return unit == 0 ? -1 : static_cast<std::int64_t>(unit);
}

std::int32_t pass_through(std::int32_t value) { return value; }

std::int32_t status_clear(RuleContext* ctx) {
    StatusRecord& status = status_of(ctx);
    status.reader_word = 0;
    status.reader_flag = 0;
    return 1;
}

std::int32_t sync_pair_open(RuleContext* ctx, std::uint32_t a, std::uint32_t b) {
    // Equal syncs are answered here, before the ends are compared.
    if (rule_state_of(ctx).sync_context_check == 0 || a == b) return 1;
    const std::uint32_t first = first_sync(ctx);
    const std::uint32_t last = last_sync(ctx);
    return (a == first && b == last) || (a == last && b == first) ? 0 : 1;
}

}  // namespace lorvana
