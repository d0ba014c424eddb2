// The six entry points of the language record: each runs one entry
// procedure of the rule driver through its entry stub, with the context's
// region value (0 for null) as the only argument, and answers the
// procedure's result (0 succeeded, 94 failed; 0 after an abort that lands
// in the outermost dispatch).
//
// Threads: the thread of the engine method that calls them, which has set
// the language in force. No lock.
#pragma once

#include <cstdint>

namespace lorvana {

struct RuleContext;

std::int32_t entry_start(RuleContext* ctx);               // RuvelProc_start
std::int32_t entry_end(RuleContext* ctx);                 // RuvelProc_end
std::int32_t entry_flush(RuleContext* ctx);               // RuvelProc_flush
std::int32_t entry_process_sentences(RuleContext* ctx);   // RuvelProc_process_sentences
std::int32_t entry_process_remaining(RuleContext* ctx);   // RuvelProc_process_remaining
std::int32_t entry_main(RuleContext* ctx);                // RuvelProc_main

}  // namespace lorvana
