/*
 * Feeds text to an engine of the built-in language and collects a reading of each sentence when
 * the engine reports its end. analyse and analyse_engine_chunks bring their input into engine text
 * by different routes, and both end in speak_texts. That method points sentences_ at the caller's
 * vector while it hands the texts over, and on_event appends to it when the sentence mark arrives.
 * A failed start leaves engine_ null, which both entry points test first.
 */
#include "ferramentas/analise/rule_analysis.h"

#include <cstdint>
#include <cstring>

#include "engine/engine_object/engine_factory.h"
#include "engine/engine_object/engine_object.h"
#include "engine/instance/selection_text.h"
#include "engine/instance/utf8_engine_text.h"
#include "engine/instance/vertical_bar_escape.h"
#include "engine/romanizer/romanizer_text.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/core/rule_abort.h"

namespace lorvana::analise {
namespace {

// The phoneme event of the sentence mark, the inp character 0xA4 ("¤"):
// PhonemeIndex places it when the range it hands over closes the sentence.
constexpr std::int32_t kSentenceMarkEvent = 0xA4;

// The module's instance takes its text without annotations (instance
// parameter 1 is 0), so the worker escapes every backquote.
constexpr std::int32_t kModuleAnnotationMode = 0;

// Synthesis that makes no samples and takes no point out of the tracks.
int keep_attach(RuleContext*, OutputRecord*) { return 1; }
void keep_detach(OutputRecord*) {}
int keep_synthesize(RuleContext*, const RangeRequest&) { return 1; }
constexpr OutputSynthesisOps kKeepingTracks{&keep_attach, &keep_detach, &keep_synthesize};

// Backquotes and control characters have no place in a sentence; the
// engine would take a backquote for an annotation.
bool plain_text(std::string_view text) {
    for (const char c : text) {
        // Read as unsigned, the bytes of a UTF-8 letter (0x80 and up) pass; as a signed char they
        // would be negative and fall under 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '`' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

RuleAnalysis::RuleAnalysis() {
    install_output_synthesis(&kKeepingTracks);
    const LanguageRecord* language = find_language(kPtbrVersionCode);
    if (language == nullptr) return;
    set_language_in_force(language);
    void* made = nullptr;
    if (engine_object_create(1, &made) != 1 || made == nullptr) return;
    auto* engine = static_cast<EngineObject*>(made);
    // The event callback's setter answers 1 when it took the callback.
    if (engine->context() == nullptr || engine->start() != 0 || engine->setEventCallback(&on_event, this) != 1 ||
        engine->setControlValue(1) != 0 || engine->addTextAndFlush(kSelectionText) != 0) {
        // engine_ is not set yet, so the destructor would not release this engine; it has to
        // happen here.
        engine->close();
        engine->Release();
        return;
    }
    engine_ = engine;
}

RuleAnalysis::~RuleAnalysis() {
    if (engine_ == nullptr) return;
    engine_->close();
    engine_->Release();
}

int RuleAnalysis::on_event(std::int32_t event, std::int32_t, void* user) {
    auto* self = static_cast<RuleAnalysis*>(user);
    // A mark that comes while the constructor hands over kSelectionText finds sentences_ null and
    // is ignored; engine_ is still null then, so this test must come before its use.
    if (event == kSentenceMarkEvent && self->sentences_ != nullptr) {
        self->sentences_->push_back(read_sentence(self->engine_->context()));
    }
    return 1;
}

bool RuleAnalysis::analyse(std::string_view text, std::vector<SentenceReading>* sentences, std::string* error) {
    if (engine_ == nullptr) {
        *error = "the engine of the built-in language could not be started";
        return false;
    }
    if (!plain_text(text)) {
        *error = "the text holds a backquote or a control character";
        return false;
    }
    std::string converted(text.size() + 1, '\0');
    if (utf8_to_engine_text(text.data(), static_cast<std::int32_t>(text.size()), converted.data(),
                            find_language(kPtbrVersionCode)) == 0) {
        *error = "the text is not UTF-8";
        return false;
    }
    // The buffer was sized by the UTF-8 bytes, so what lies behind the terminator is cut off. The
    // input brings no zero byte of its own, since plain_text refuses it.
    converted.resize(std::strlen(converted.c_str()));
    return speak_texts({converted}, sentences, error);
}

bool RuleAnalysis::analyse_engine_chunks(const std::vector<std::string>& chunks,
                                         std::vector<SentenceReading>* sentences, std::string* error) {
    if (engine_ == nullptr) {
        *error = "the engine of the built-in language could not be started";
        return false;
    }
    std::vector<std::string> escaped;
    for (std::string text : chunks) {
        romanizer_map_characters(text.data(), nullptr, 0);
        const auto length = static_cast<std::int32_t>(std::strlen(text.c_str()));
        const EscapeMode mode{kModuleAnnotationMode, kEscapesVerticalBar};
        // With a length of 10 and an escape room of 3 the buffer has 14 bytes, one of them for a
        // terminator; the count that romanizer_escape returns then sets the final size.
        std::string out(static_cast<std::size_t>(length + romanizer_escape_room(text.c_str(), length, mode)) + 1, '\0');
        out.resize(static_cast<std::size_t>(romanizer_escape(text.c_str(), length, out.data(), mode, nullptr)));
        escaped.push_back(std::move(out));
    }
    return speak_texts(escaped, sentences, error);
}

bool RuleAnalysis::speak_texts(const std::vector<std::string>& texts, std::vector<SentenceReading>* sentences,
                               std::string* error) {
    sentences->clear();
    sentences_ = sentences;
    bool spoken = true;
    for (const std::string& text : texts) {
        // After a failure && skips the remaining texts, but sentences already read stay in the
        // vector.
        spoken = spoken && engine_->addText(text.c_str()) == 0 && engine_->addTextAndFlush("") == 0;
    }
    // The vector is the caller's, so the pointer must not outlive this call: a later mark would
    // write through it.
    sentences_ = nullptr;
    if (!spoken || get_abort_flag(engine_->context()) != 0) {
        *error = "the rules failed on this text (engine error " +
                 std::to_string(command_of(engine_->context())->error_code) + ")";
        return false;
    }
    return true;
}

}  // namespace lorvana::analise
