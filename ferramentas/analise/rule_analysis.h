// Runs a text through the rule program of the built-in language the way
// the engine runs it for the module: an engine object of the language,
// started, handed the text (UTF-8 turned into the engine's one-byte text as
// the engine turns it) and then the end of the input, so that the rules'
// own reading, sentence loop and speech rules do all the work. At the end
// of each sentence, while its units are still in the structure, the
// sentence is read (sentence_reading.h).
//
// The end of a sentence is the sentence mark that the rules place as a
// phoneme event when a range closes the sentence (PhonemeIndex), so the
// engine's phoneme events are switched on. No samples are made: the
// synthesis operations installed for the process keep the parameter tracks
// as the rules wrote them, so that a sentence's F0 track is still whole at
// its end. The rules never read their tracks back, so what they make is
// the same as when the synthesizer speaks.
//
// Threads: one thread. The synthesis operations are process-wide, so a
// process that analyses does not speak; an analysis lives on the thread
// that made it (the language in force is set there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ferramentas/analise/sentence_reading.h"

namespace lorvana {
class EngineObject;
}

namespace lorvana::analise {

class RuleAnalysis {
public:
    // Installs the track-keeping synthesis (once per process) and makes and
    // starts an engine of the built-in language; ready() tells whether it
    // could.
    RuleAnalysis();
    ~RuleAnalysis();
    RuleAnalysis(const RuleAnalysis&) = delete;
    RuleAnalysis& operator=(const RuleAnalysis&) = delete;

    bool ready() const { return engine_ != nullptr; }

    // The sentences of `text` (UTF-8), each as the rules left it at its end.
    // False with *error set when the text is not UTF-8, holds a backquote
    // (the engine's annotation sign: the text would give the engine
    // commands) or a control character, or when the engine failed.
    bool analyse(std::string_view text, std::vector<SentenceReading>* sentences, std::string* error);

    // The sentences of the engine text that the module hands its instance
    // for a message, chunk by chunk (one-byte engine text, as
    // speak_job_engine_text gives it): each chunk goes to the engine as the
    // instance's worker hands on a text the module adds, mapped and
    // escaped by the romanizer host's default path, and then the end of
    // the input. False with *error set when the engine failed.
    bool analyse_engine_chunks(const std::vector<std::string>& chunks, std::vector<SentenceReading>* sentences,
                               std::string* error);

private:
    static int on_event(std::int32_t event, std::int32_t time, void* user);
    // Hands each text to the engine, then the end of the input, reading
    // the sentences as they end.
    bool speak_texts(const std::vector<std::string>& texts, std::vector<SentenceReading>* sentences,
                     std::string* error);

    EngineObject* engine_ = nullptr;
    std::vector<SentenceReading>* sentences_ = nullptr;  // while analyse runs
};

}  // namespace lorvana::analise
