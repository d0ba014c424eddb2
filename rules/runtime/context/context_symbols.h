// Small context operations that the rule program calls as runtime symbols,
// and the choice of the user dictionaries' stream.
//
// A cell is a variable's cell as the globals and locals lay it out:
// {i16 type, i16 short value, ...}; a token cell's type is its stream.
//
// Threads: the thread that runs the context's rules. No lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/core/rule_context.h"

namespace lorvana {

// Symbol 433: selects "inp" as the user dictionaries' stream, stores 0, 1
// and 2 into the short values of the three cells, answers 0.
std::int32_t init_user_dicts(RuleContext* ctx, void* a, void* b, void* c);

// Symbol 78: clears every stream's non-sequential flag and empties the
// list, then marks the streams named by up to n cells (n = the count
// cell's short value), stopping at a cell that is 0 or after `available`
// cells. A stream is named by the cell's short value when its type is -4,
// else by its type; numbers outside 0 to stream count - 1 are passed over.
// Answers 0.
std::int32_t setNonSequential(RuleContext* ctx, const void* count_cell, const std::uint32_t* stream_cells,
                              std::size_t available);

// The symbol-table form of setNonSequential: args[0] the context, args[1]
// the count cell's address, then the stream cells as region values. The
// caller pads the words after the last argument with 0, which ends the
// list; at most kNonSequentialCellWords cells are read.
inline constexpr std::size_t kNonSequentialCellWords = 23;
std::uint64_t setNonSequential_symbol(const std::uint64_t* args);

// Appends the stream to the non-sequential stream list unless it is there
// (the list ends with 255); empties the list.
void add_non_sequential(RuleContext* ctx, int stream);
void clear_non_sequential(RuleContext* ctx);

// Records the named stream in the output record as the stream whose text
// the user dictionaries look up: 0 when its descriptor has the text flag
// (inp and phone), 3 otherwise (the number stays recorded); 3 with nothing
// recorded for a null or empty name or one that no stream has.
std::int32_t setUserDictStream(RuleContext* ctx, const char* stream_name);

}  // namespace lorvana
