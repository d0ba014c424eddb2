// A language record for the engine tests: the built-in language's tables
// with scripted entry procedures in place of the rule driver's. Each entry
// counts its calls and answers 94 when asked to fail; the text entries
// record the text the input buffer holds, emit samples through the sample
// sink, write output text, place phoneme events, call the word callback,
// call back into an engine object, or loop until the stop word is set.
//
// Threads: the script is written by the test before the entries run and
// read by the thread that runs them; `looping` is read by the test thread
// while a worker loops.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

class EngineObject;

enum ScriptedEntry { kEntryStart, kEntryEnd, kEntryFlush, kEntrySentences, kEntryRemaining, kEntryCount };

struct Script {
    int calls[kEntryCount] = {};
    bool fail[kEntryCount] = {};
    std::string texts;             // every text an entry found, each followed by "|"
    int samples = 0;               // samples to emit, values 1 .. samples, in blocks of 64
    int samples_entry = -1;        // the one entry that emits samples; -1: every text entry
    bool plain_text_only = false;  // no samples for an input made only of annotations and blanks
    int runs = 0;                  // entry calls that emitted samples
    int word = 0;                  // passed to the word callback when nonzero
    bool word_is_input = false;    // the word callback reports the input's length + 1 instead
    bool loop_until_stop = false;  // loop until the stop-request word is set
    std::atomic<bool> looping{false};
    EngineObject* reenter = nullptr;  // calls its addText from inside
    int reentered_answer = -1;
    int reentered_error = 0;
    bool abort_rules = false;      // sets the abort flag and answers 0
    // The output entry, when it finds input, also writes this as its output
    // text (what phoneme output reads), and places these phoneme events
    // (name words) after its samples.
    std::string output_text;
    int output_entry = kEntrySentences;
    std::int32_t phoneme_events[4] = {};
    int phoneme_event_count = 0;
};

Script& script();
// The second language's script.
Script& second_script();
// Both scripts.
void reset_script();

// The scripted record; the built-in record's run-time fields are filled
// first.
const LanguageRecord* scripted_language();
// A second scripted record, of the code, whose entries follow
// second_script(): for switching between two languages.
const LanguageRecord* second_scripted_language(std::uint32_t code);

}  // namespace lorvana
