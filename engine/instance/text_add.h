// Adding text through the command interface: the text goes to the worker
// in pieces, cut at the parameter annotations found in it, which are
// applied as settings (param_set) in their place. The filter annotations
// of every language are applied before the filters run; the others after
// the filters of every language have run over the piece.
//
// Threads: the client's thread (cmd_add_text). Locks: the instance mutex
// inside each post, the filter manager's lock inside the filter run.
#pragma once

#include <cstdint>

#include "engine/instance/param_block.h"
#include "engine/instance/param_target.h"

namespace lorvana {

// What text_add hands to text_prescan; set on every call, no data kept
// between calls.
struct TextAddState {
    ParamBlock* block;
    ParamTarget* instance;
};

void text_add_state_init(TextAddState* state);
void text_add_state_fini(TextAddState* state);

// The text up to its NUL or `length` characters (a negative length: up to
// the NUL). `annotation_flag` set: annotations are applied. -8 for a
// nonzero reserved argument; else the status of the pieces' posts and
// settings. The caller's text is never written.
std::int32_t text_add(TextAddState* state, const char* text, std::int32_t length, std::int32_t unused,
                      std::int32_t annotation_flag, std::int32_t reserved, ParamBlock* block,
                      ParamTarget* instance);
// One piece [start, end): filtered (filters of every language), then
// posted as text between its annotations.
std::int32_t text_prescan(TextAddState* state, const char* start, const char* end, std::int32_t annotation_flag);

}  // namespace lorvana
