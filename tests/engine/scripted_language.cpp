/*
 * Supplies the engine tests with language records whose entry procedures follow a Script. A test
 * resets the scripts, fills one in and uses its record; when an entry such as scripted_sentences
 * is called, it passes its entry number and its script to run, which does the work. The second
 * script, record and set of wrappers are separate from the first, so two languages can be scripted
 * side by side.
 */
#include "scripted_language.h"

#include <thread>

#include "engine/engine_object/engine_object.h"
#include "rules/program/builtin_language.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/logical_files/text_buffer.h"
#include "rules/runtime/core/rule_abort.h"
#include "synth/output_sink.h"

namespace lorvana {
namespace {

Script g_script;
Script g_second_script;
LanguageRecord g_language;
LanguageRecord g_second_language;

// Something besides annotations (a backquote up to the next blank) and blanks.
bool has_plain_text(const std::string& input) {
    // A backquote opens an annotation and a blank closes it. An input of two annotations with a
    // blank between gives false; a word after that blank gives true at its first letter.
    bool in_annotation = false;
    for (const char c : input) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (c == '`') {
            in_annotation = true;
        } else if (blank) {
            in_annotation = false;
        } else if (!in_annotation) {
            return true;
        }
    }
    return false;
}

std::int32_t run(RuleContext* ctx, ScriptedEntry entry, Script& s) {
    // Counted before anything else, so a call that fails, aborts or loops is in the count too. The
    // start and end entries do nothing more than this and the answer at the bottom.
    ++s.calls[entry];
    if (entry == kEntrySentences || entry == kEntryRemaining || entry == kEntryFlush) {
        CommandRecord* command = command_of(ctx);
        std::string input;
        // Without an input pair the input stays empty, and a lone bar is still added to texts, so
        // the call leaves a trace.
        if (command->input_pair != nullptr) input = textbuf_data(command->input_pair->input);
        s.texts += input + "|";
        // Values 1 .. samples, in blocks of at most 64.
        const bool emits = (s.samples_entry < 0 || s.samples_entry == entry) &&
                           (!s.plain_text_only || has_plain_text(input));
        if (emits && s.samples > 0) ++s.runs;
        // With samples at 100 this sends two blocks: 64 samples with the values 1 to 64, then 36
        // with 65 to 100. The block points into a local array that is gone after each pass.
        for (int first = 0; emits && first < s.samples; first += 64) {
            std::int32_t samples[64];
            const int n = s.samples - first < 64 ? s.samples - first : 64;
            for (int i = 0; i < n; ++i) samples[i] = first + i + 1;
            const KlattSampleBlock block{n, samples};
            output_sink(ctx, &block);
        }
        if (entry == s.output_entry && !input.empty()) {
            if (!s.output_text.empty() && command->input_pair != nullptr) {
                textbuf_set_position(command->input_pair->output, -1);
                textbuf_put_string(command->input_pair->output, s.output_text.c_str(), 0);
            }
            for (int i = 0; i < s.phoneme_event_count; ++i) output_place_phoneme_mark(ctx, s.phoneme_events[i], 0);
        }
        // An input of three characters reports 4. An empty one gives 0, which makes no callback.
        const int word = s.word_is_input ? (input.empty() ? 0 : static_cast<int>(input.size()) + 1) : s.word;
        if (word != 0 && command->word_callback.function != nullptr) {
            command->word_callback.function(word, command->word_callback.user_data);
        }
        if (s.reenter != nullptr) {
            // The answer and the command's error code are kept at once, so the test can look at
            // them after the entry has returned.
            s.reentered_answer = s.reenter->addText("again");
            s.reentered_error = command->error_code;
        }
        if (s.loop_until_stop) {
            // Raised before the wait, so a test can watch for it and then request the stop.
            // Without that request the entry never returns.
            s.looping.store(true);
            while (ioStopRequested(ctx) == 0) std::this_thread::yield();
            s.looping.store(false);
        }
        if (s.abort_rules) set_abort_flag(ctx);
    }
    // Failure is decided last: a failing entry has already emitted its samples and made its
    // callbacks.
    return s.fail[entry] ? 94 : 0;
}

// The entry pointers take a RuleContext and nothing else, so the choice of script has to be built
// into the function. That is why there is one set of wrappers per script.
std::int32_t scripted_start(RuleContext* ctx) { return run(ctx, kEntryStart, g_script); }
std::int32_t scripted_end(RuleContext* ctx) { return run(ctx, kEntryEnd, g_script); }
std::int32_t scripted_flush(RuleContext* ctx) { return run(ctx, kEntryFlush, g_script); }
std::int32_t scripted_sentences(RuleContext* ctx) { return run(ctx, kEntrySentences, g_script); }
std::int32_t scripted_remaining(RuleContext* ctx) { return run(ctx, kEntryRemaining, g_script); }

std::int32_t second_start(RuleContext* ctx) { return run(ctx, kEntryStart, g_second_script); }
std::int32_t second_end(RuleContext* ctx) { return run(ctx, kEntryEnd, g_second_script); }
std::int32_t second_flush(RuleContext* ctx) { return run(ctx, kEntryFlush, g_second_script); }
std::int32_t second_sentences(RuleContext* ctx) { return run(ctx, kEntrySentences, g_second_script); }
std::int32_t second_remaining(RuleContext* ctx) { return run(ctx, kEntryRemaining, g_second_script); }

void reset(Script& s) {
    // Fields are reset one by one because the atomic member makes Script impossible to assign; a
    // field added to Script needs its own line here. The phoneme_events values may stay, since a
    // count of 0 keeps them from being read.
    for (int i = 0; i < kEntryCount; ++i) {
        s.calls[i] = 0;
        s.fail[i] = false;
    }
    s.texts.clear();
    s.samples = 0;
    s.samples_entry = -1;
    s.plain_text_only = false;
    s.runs = 0;
    s.word = 0;
    s.word_is_input = false;
    s.loop_until_stop = false;
    s.looping.store(false);
    s.reenter = nullptr;
    s.reentered_answer = -1;
    s.reentered_error = 0;
    s.abort_rules = false;
    s.output_text.clear();
    s.output_entry = kEntrySentences;
    s.phoneme_event_count = 0;
}

}  // namespace

Script& script() { return g_script; }
Script& second_script() { return g_second_script; }

void reset_script() {
    reset(g_script);
    reset(g_second_script);
}

const LanguageRecord* scripted_language() {
    // Must come before the copy below, which would otherwise take the run-time fields unfilled.
    language_list();
    // Works on a copy, so the built-in record keeps its own entries. The copy has static storage
    // and its pointer stays valid, but another call rewrites the same record.
    g_language = builtin_language();
    g_language.entry_start = &scripted_start;
    g_language.entry_end = &scripted_end;
    g_language.entry_flush = &scripted_flush;
    g_language.entry_process_sentences = &scripted_sentences;
    g_language.entry_process_remaining = &scripted_remaining;
    return &g_language;
}

const LanguageRecord* second_scripted_language(std::uint32_t code) {
    language_list();
    g_second_language = builtin_language();
    // The code tells this record from the first one. There is a single second record, so calling
    // again with another code also changes the one handed out before.
    g_second_language.version_code = code;
    g_second_language.entry_start = &second_start;
    g_second_language.entry_end = &second_end;
    g_second_language.entry_flush = &second_flush;
    g_second_language.entry_process_sentences = &second_sentences;
    g_second_language.entry_process_remaining = &second_remaining;
    return &g_second_language;
}

}  // namespace lorvana
