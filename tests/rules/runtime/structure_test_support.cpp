/*
 * Builds a small rule context for tests, reads its streams back as lists, and checks the whole
 * structure for consistency. StructureContext::create has to succeed before the other helpers are
 * used, since they start from the begin sync it makes. The validator first walks the streams and
 * collects the syncs and tokens it meets, then holds the sync flags, the sync chain and the block
 * counts against that collection. It reports the first disagreement as text, and an empty string
 * means that none was found.
 */
#include "rules/runtime/structure_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "rules/runtime/core/context_block.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/test_language.h"
#include "rules/runtime/structure/unit_pool.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana::test {

// Builds from the outside in: the context block, the status and rule state it refers to, the
// structure header, the pools, and last the begin and end syncs, which take their units from the
// pool. A failed ASSERT returns from here at once and leaves the later parts unbuilt.
void StructureContext::create() {
    install_test_language();
    // With the block header of a real context, so that the context's
    // language can be read from it.
    auto* header = static_cast<ContextBlockHeader*>(region_calloc(1, sizeof(ContextBlockHeader) + sizeof(RuleContext)));
    ASSERT_NE(header, nullptr);
    header->language = &test_language();
    // The context sits directly behind its block header in one allocation; destroy() steps back by
    // one header to free it.
    ctx = reinterpret_cast<RuleContext*>(header + 1);
    ctx->stream_count = kStreamCount;
    ctx->status = region_value(region_calloc(1, sizeof(StatusRecord)));
    auto* state = static_cast<RuleState*>(region_calloc(1, sizeof(RuleState)));
    ASSERT_NE(state, nullptr);
    state->sync_fwd_base = kStreamCount + 6;
    ctx->rule_state = region_value(state);
    ASSERT_EQ(ruvel_header_create(ctx), 0);
    RuvelHeader& h = ruvel_of(ctx);
    const std::int32_t sizes[kBsEntryKinds] = {50, 12, 12, 8, 8, 2};
    std::memcpy(h.entry_sizes, sizes, sizeof sizes);
    ASSERT_EQ(bs_pool_init(ctx, kBsBlockSize), 1);
    ASSERT_EQ(unit_pool_init(ctx, kUnitBlockSize), 1);
    ASSERT_EQ(stream_flag_arrays_create(ctx), 1);
    ASSERT_EQ(create_begin_end_syncs(ctx, 1), 1);
}

void StructureContext::destroy() {
    // Does nothing without a context. As ctx is cleared at the end, a second call returns here.
    if (ctx == nullptr) return;
    unit_pool_destroy(ctx);
    // The flag array and the two tables are found through the rule state and the structure header,
    // so they go before those. The context block goes last, because its fields lead to all the
    // rest.
    region_free(region_address(rule_state_of(ctx).nonseq_flags));
    region_free(region_address(ruvel_of(ctx).nonseq_list));
    region_free(region_address(ruvel_of(ctx).check_table));
    ruvel_header_free(ctx);
    region_free(region_address(ctx->rule_state));
    region_free(region_address(ctx->status));
    region_free(reinterpret_cast<ContextBlockHeader*>(ctx) - 1);
    ctx = nullptr;
}

// Follows the forward links of stream s and steps over tokens by their right sync, so begin,
// token, x, end gives begin, x, end. A link of 0 ends the walk early with the syncs found so far.
std::vector<std::uint32_t> stream_syncs(RuleContext* ctx, int s) {
    std::vector<std::uint32_t> out;
    const int n = ctx->stream_count;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    // The guard ends the walk on a stream that loops; the caller then gets a list with repeated
    // syncs instead of a hang.
    for (int guard = 0; u != 0 && guard < 1000000; ++guard) {
        if (is_sync(u)) {
            out.push_back(u);
            if (u == ruvel_of(ctx).end_sync) break;
            u = sync_view(u, n).fwd(s);
        } else {
            u = token_right(u);
        }
    }
    return out;
}

// A token is found as the unit right after its left sync, which is enough because two tokens never
// follow each other in a valid stream. A gap without a token adds nothing.
std::vector<std::uint32_t> stream_tokens(RuleContext* ctx, int s) {
    std::vector<std::uint32_t> out;
    const int n = ctx->stream_count;
    for (std::uint32_t x : stream_syncs(ctx, s)) {
        const std::uint32_t u = sync_view(x, n).fwd(s);
        if (is_token(u)) out.push_back(u);
    }
    return out;
}

namespace {

// Good for one run only, since the collected sets and the message text are not reset.
class Validator {
public:
    explicit Validator(RuleContext* ctx) : ctx_(ctx), n_(ctx->stream_count), h_(ruvel_of(ctx)) {}

    std::string run() {
        // The order matters: the stream walk relies on the begin and end syncs, and the three
        // later checks use the sets it fills. The first failure stops the rest, so the text holds
        // a single message.
        if (!check_ends() || !check_streams() || !check_syncs() || !check_chain() || !check_pool()) return out_.str();
        return {};
    }

private:
    bool fail(const std::string& what) {
        out_ << what;
        return false;
    }

    bool check_ends() {
        if (!is_sync(h_.begin_sync) || !is_sync(h_.end_sync)) return fail("begin or end is not a sync");
        for (int s = 0; s < n_; ++s) {
            // Every stream is walked from the begin sync to the end sync, so both have to be on
            // all of them.
            if (!sync_view(h_.begin_sync, n_).on(s) || !sync_view(h_.end_sync, n_).on(s))
                return fail("begin or end sync not on stream " + std::to_string(s));
        }
        return true;
    }

    bool check_streams() {
        // Bounds the walk at 1048576 steps, so links that form a loop are reported instead of
        // hanging the test.
        const std::size_t limit = 4 * 4096 * 64;
        for (int s = 0; s < n_; ++s) {
            std::uint32_t at = h_.begin_sync;
            std::size_t steps = 0;
            std::vector<std::uint32_t> order;
            while (at != h_.end_sync) {
                if (++steps > limit) return fail("stream " + std::to_string(s) + " does not end");
                const SyncView v = sync_view(at, n_);
                syncs_.insert(at);
                order.push_back(at);
                const std::uint32_t u = v.fwd(s);
                if (u == 0) return fail("stream " + std::to_string(s) + " breaks off");
                // Two syncs with no token between them must name each other directly.
                if (is_sync(u)) {
                    if (!sync_view(u, n_).on(s)) return fail("forward link to a sync off the stream");
                    if (sync_view(u, n_).back(s) != at) return fail("back link does not answer a forward link");
                    at = u;
                    continue;
                }
                // For begin, token, x, the token must name begin and x, and x's back link must
                // name the token, not begin.
                if (token_left(u) != at) return fail("token's left sync is not the sync before it");
                const std::uint32_t r = token_right(u);
                if (!is_sync(r)) return fail("token followed by a token in stream " + std::to_string(s));
                if (!sync_view(r, n_).on(s)) return fail("token's right sync is off its stream");
                if (sync_view(r, n_).back(s) != u) return fail("right sync's back link does not name the token");
                // The set is shared by all streams, so this also catches a token that is reachable
                // from two of them.
                if (!tokens_.insert(u).second) return fail("token in two places");
                at = r;
            }
            // The loop stops on reaching the end sync without recording it.
            syncs_.insert(at);
            order.push_back(at);
            stream_order_.push_back(order);
        }
        return true;
    }

    bool check_syncs() {
        const auto* flags = static_cast<const std::uint8_t*>(region_address(rule_state_of(ctx_).nonseq_flags));
        for (std::uint32_t x : syncs_) {
            const SyncView v = sync_view(x, n_);
            if (v.flag_word() != kSyncBit) return fail("flag word is not the sync bit");
            if (v.check_word() != 0) return fail("check word not clear");
            // Only the floating flag may outlast an operation. Other bits here or in the walk word
            // are marks that a search should have cleared, and they could mislead the next one.
            if ((v.chain_word() & ~kFloatingFlag) != 0 || v.walk_word() != 0) return fail("search marks left behind");
            int k = 0;
            int j = 0;
            // k counts the streams the sync is on, j those of them flagged non-sequential. On
            // three streams with two flagged, k = 3 and j = 2, so the sync must not be marked
            // non-sequential. Without a flag array j stays 0.
            for (int s = 0; s < n_; ++s) {
                if (v.on(s)) {
                    ++k;
                    if (flags != nullptr && flags[s] != 0) ++j;
                } else if (v.back(s) != 0 || v.fwd(s) != 0) {
                    return fail("links of a stream the sync is not on name a unit");
                }
            }
            if (k == 0) return fail("a sync on no stream");
            const bool end = x == h_.begin_sync || x == h_.end_sync;
            if (!end && v.single() != (k == 1)) return fail("single flag disagrees with the streams");
            if (end && v.single()) return fail("single flag on the begin or end sync");
            if (v.nonseq() != (j == k)) return fail("non-sequential flag disagrees with the streams");
        }
        return true;
    }

    bool check_chain() {
        // The chain order is promised only while sync_order_kept is set, so there is nothing to
        // check otherwise.
        if (rule_state_of(ctx_).sync_order_kept == 0) return true;
        std::map<std::uint32_t, std::size_t> place;
        std::uint32_t prev = 0;
        std::uint32_t u = h_.begin_sync;
        while (u != 0) {
            if (place.size() > syncs_.size()) return fail("sync chain longer than the syncs");
            if (!place.emplace(u, place.size()).second) return fail("sync chain loops");
            const SyncView v = sync_view(u, n_);
            // prev starts at 0, so the begin sync must have no previous link.
            if (v.prev() != prev) return fail("previous link does not answer a next link");
            if (syncs_.count(u) == 0) return fail("sync chain holds a sync of no stream");
            prev = u;
            if (u == h_.end_sync) break;
            u = v.next();
        }
        if (u != h_.end_sync) return fail("sync chain does not reach the end sync");
        // The chain's syncs are distinct and all known from the streams, so equal counts mean that
        // both hold the same syncs.
        if (place.size() != syncs_.size()) return fail("sync chain misses syncs");
        // A sync placed beside a floating one may stand out of place with
        // it; with nothing floating the chain is in sentence order.
        for (std::uint32_t x : syncs_) {
            if (sync_view(x, n_).floating()) return true;
        }
        for (std::size_t s = 0; s < stream_order_.size(); ++s) {
            std::size_t last = 0;
            for (std::uint32_t x : stream_order_[s]) {
                // Places along a stream must not fall: 0, 4, 2 fails at 2. Gaps are normal, since
                // syncs of other streams stand between.
                if (place[x] < last) {
                    return fail("fixed syncs of stream " + std::to_string(s) + " out of chain order (place " +
                                std::to_string(place[x]) + " after " + std::to_string(last) + ")");
                }
                last = place[x];
            }
        }
        return true;
    }

    bool check_pool() {
        std::map<std::uint32_t, std::int32_t> chain;
        std::uint32_t prev = 0;
        std::uint32_t last = 0;
        for (std::uint32_t b = h_.unit_first; b != 0; b = block_at(b)->next) {
            if (chain.size() > 100000) return fail("unit chain loops");
            if (block_at(b)->prev != prev) return fail("unit chain's prev link disagrees");
            chain.emplace(b, 0);
            prev = b;
            last = b;
        }
        // New units' current block has to be the tail of the chain; with an empty chain both are
        // 0.
        if (last != h_.unit_current) return fail("current block is not the chain's last");
        std::int32_t cached = 0;
        for (std::uint32_t b = h_.free_blocks; b != 0; b = block_at(b)->next) {
            // The limit also ends the walk if the cached list loops.
            if (++cached > kFreeBlockCacheMax) return fail("more than ten cached blocks");
            if (chain.count(b) != 0) return fail("cached block still in the chain");
        }
        if (cached != h_.free_count) return fail("free_count disagrees with the cache");
        auto count = [&](std::uint32_t unit) {
            // The word just before a unit names the block it lies in.
            const std::uint32_t b = unit_words(unit - 4)[0];
            auto it = chain.find(b);
            if (it == chain.end()) return false;
            ++it->second;
            return true;
        };
        // The set holds a sync once however many streams it is on, so it counts as one unit of its
        // block.
        for (std::uint32_t x : syncs_) {
            if (!count(x)) return fail("a sync's block is not in the unit chain");
        }
        for (std::uint32_t t : tokens_) {
            if (!count(t)) return fail("a token's block is not in the unit chain");
        }
        for (const auto& [b, live] : chain) {
            // A unit that no stream reaches but its block still counts shows up here, as does a
            // block that counts too few. With only begin, end and one token in a block, the count
            // must be 3.
            if (block_at(b)->units != live) {
                return fail("block counts " + std::to_string(block_at(b)->units) + " units, " +
                            std::to_string(live) + " are live");
            }
        }
        return true;
    }

    RuleContext* ctx_;
    int n_;
    // A reference into the context's structure header, so the context must outlive the validator.
    const RuvelHeader& h_;
    std::set<std::uint32_t> syncs_;
    std::set<std::uint32_t> tokens_;
    std::vector<std::vector<std::uint32_t>> stream_order_;
    std::ostringstream out_;
};

}  // namespace

std::string validate_structure(RuleContext* ctx) { return Validator(ctx).run(); }

// Makes one token per length and answers the syncs around them. Lengths 30 and 50 need one
// inserted sync and give begin, that sync and end; an empty list gives just begin and end.
std::vector<std::uint32_t> fill_ms(RuleContext* ctx, const std::vector<std::int16_t>& lengths) {
    const std::uint32_t begin = ruvel_of(ctx).begin_sync;
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::vector<std::uint32_t> at{begin};
    for (std::size_t i = 1; i < lengths.size(); ++i) at.push_back(insert_sync(ctx, kStreamMs, at.back(), end));
    at.push_back(end);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // A local copy, because the value needs a pointer to writable data and lengths is const.
        std::int16_t v = lengths[i];
        EXPECT_EQ(create_token(ctx, kStreamMs, at[i], at[i + 1], TypedValue{&v, kTypeInt16, 1}), 1);
    }
    return at;
}

// The separator follows every name, the last one too: names a and b with "-" give "a-b-".
std::string token_names(RuleContext* ctx, int s, const char* separator) {
    std::string out;
    for (std::uint32_t t : stream_tokens(ctx, s)) out += std::string(value_text(s, t, 0)) + separator;
    return out;
}

}  // namespace lorvana::test
