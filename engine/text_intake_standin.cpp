// Stand-in for the worker's text intake until the full one lands: the text
// command runs the filters (zpi_filters.cpp) and the romanizer
// host, and every piece reaches the engine with the input counted exactly
// as the marks need it. The end of text hands the remainder over and lets
// the engine finish its input; the language switch finishes the input and
// keeps the engine.
#include <cstring>

#include "engine/engine_object.h"
#include "engine/romanizer_host_standin.h"
#include "engine/zpi_instance.h"
#include "platform/ral.h"

namespace lorvana {

void ZPIInstance::textHandler(char* text, std::uint32_t length, std::uint32_t, std::uint32_t annotation_flag) {
    const char* filtered = runFilters(text, dialect_.code);
    const std::int32_t n = filtered == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(filtered));
    if (romanizer_ != nullptr && romAddText(romanizer_, filtered, n, static_cast<std::int32_t>(annotation_flag)) != -1) {
        for (;;) {
            const char* piece = nullptr;
            const std::int32_t got = romProcess(romanizer_, &piece, 0);
            if (got == -1) {
                reportRomanizerFailure(0);
                break;
            }
            if (got <= 0) break;
            addEngineText(piece, static_cast<std::uint32_t>(got));
        }
    } else if (romanizer_ != nullptr) {
        reportRomanizerFailure(0);
    }
    lowerPending(static_cast<std::int32_t>(length));
}

void ZPIInstance::addEngineText(const char* text, std::uint32_t n) {
    auto* copy = static_cast<char*>(ralMemAlloc(n + 1));
    if (copy == nullptr) {
        postEvent(kCbNoSlot, 0);
        return;
    }
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    // The rules count one character more for a text that does not end in
    // a space; an escaping backslash is not input they count.
    std::int32_t count = static_cast<std::int32_t>(n);
    if (n == 0 || copy[n - 1] != ' ') ++count;
    bool escaped = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (copy[i] == '\\' && !escaped) {
            --count;
            escaped = true;
        } else {
            escaped = false;
        }
    }
    input_count_ += count;
    if (engine_ != nullptr && engine_->addText(copy) != 0) reportEngineFailure();
    if (phoneme_buffer_ != nullptr) readPhonemeOutput();
    ralMemFree(copy);
}

void ZPIInstance::endOfText() {
    if (engine_ == nullptr) return;
    const char* rest = nullptr;
    std::int32_t got = romanizer_ != nullptr ? romRemain(romanizer_, &rest) : 0;
    if (got == -1) {
        reportRomanizerFailure(0);
        got = 0;
    }
    end_state_ = 0;
    if (engine_->addTextAndFlush(got > 0 && rest != nullptr ? rest : "") != 0) reportEngineFailure();
    if (input_count_ > 0) consumeMarks(input_count_);
}

void ZPIInstance::switchLanguage(DialectKey key, std::uint32_t) {
    endOfText();
    if (phoneme_buffer_ != nullptr) flushPhonemeOutput();
    if (!mutex_.wait()) return;
    if (code_language(key.code) == code_language(dialect_.code) &&
        code_dialect(key.code) == code_dialect(dialect_.code)) {
        dialect_ = key;
    }
    --pending_count_;
    mutex_.release();
}

}  // namespace lorvana
