// Test support for the multi-stream structure: a context with the parts the
// structure uses, set up as the engine's start sets it up, and a validator
// that walks a structure and checks every invariant of it and of the unit
// pool. Later tests of the runtime reuse both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/runtime/core/rule_context.h"

namespace lorvana::test {

// A context in the region with a status record, a rule state (nine
// streams, non-sequential flags all clear), a RuvelHeader, the
// backtracking stack's block, the unit pool and the begin and end syncs.
struct StructureContext {
    RuleContext* ctx = nullptr;

    // Installs the test language; fails the running test when the set-up
    // fails.
    void create();
    void destroy();
};

// Empty when the structure is consistent, else what is wrong first:
//  - the begin and end syncs are on every stream; every stream runs from
//    the begin to the end sync, linked both ways, syncs and tokens
//    alternating at most (at most one token between two syncs), every
//    token's syncs on its stream;
//  - a sync's links of the streams it is not on name no unit; its flag word
//    is the sync bit, its check word, work marks and walk link are clear;
//  - single and non-sequential flags agree with the sync's streams;
//  - while the sync chain is kept: it runs from the begin to the end sync
//    both ways and holds exactly the syncs of the streams; with no sync
//    floating, in the order of every stream;
//  - every unit's block is in the unit chain and each block's count is the
//    number of live units in it; the chain's links agree, the current block
//    is its last; the free-block cache holds free_count blocks (at most ten),
//    none of them in the chain.
std::string validate_structure(RuleContext* ctx);

// The syncs of stream s from the begin sync to the end sync, and the
// tokens between them.
std::vector<std::uint32_t> stream_syncs(RuleContext* ctx, int s);
std::vector<std::uint32_t> stream_tokens(RuleContext* ctx, int s);

// Ms tokens of the given lengths from the begin to the end sync, with the
// syncs between them inserted; answers the syncs, begin and end included.
std::vector<std::uint32_t> fill_ms(RuleContext* ctx, const std::vector<std::int16_t>& lengths);

// The names of the tokens of s (their field 0 as text), each followed by
// `separator`.
std::string token_names(RuleContext* ctx, int s, const char* separator);

}  // namespace lorvana::test
