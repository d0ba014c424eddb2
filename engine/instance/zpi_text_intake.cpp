// The worker's text intake: what happens to the text of a text command
// before the rule program reads it (conversion from UTF-8 of the SSML
// filter's output and for languages that have a code-point table, the
// filters, the romanizer host, bracket normalisation, the end state and
// the pauses), the count of input characters that times the marks, the
// end-of-text step, and the language switch of the language command.
#include <cstring>

#include "engine/engine_object/engine_holder.h"
#include "engine/engine_object/engine_object.h"
#include "engine/instance/engine_text.h"
#include "engine/language/language_registry.h"
#include "engine/instance/param_block.h"
#include "engine/instance/param_reapply.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/user_dictionary/user_dictionary_active.h"
#include "engine/instance/utf8_engine_text.h"
#include "engine/instance/zpi_instance.h"
#include "filters/added_text.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {

namespace {

// Language 8 writes brackets that mean something of their own.
constexpr std::uint32_t kLanguageKeepingBrackets = 8;

// The pause at the end of an input: a space, annotation "p1", a space.
constexpr char kEndPause[] = " `p1 ";

// What the rules count of a text handed to the engine: every byte, one
// more for the word break when it does not end in a space, less each
// backslash that escapes the byte after it (a backslash right after an
// escaping one is itself text).
std::int32_t counted_input(const char* text, std::uint32_t n) {
    if (n == 0) return 0;
    auto count = static_cast<std::int32_t>(n);
    if (text[n - 1] != ' ') ++count;
    bool escaping = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        escaping = text[i] == '\\' && !escaping;
        if (escaping) --count;
    }
    return count;
}

// Asks the dialect's romanizer for the wide form of a text.
constexpr std::uint32_t kWideTextFlag = 0x800;

// Decodes `length` bytes of UTF-8 into 16-bit units (1-, 2- and 3-byte
// forms; any other byte is taken as it is). `units` holds length + 1 units,
// zeroed, so the result is terminated.
void utf8_to_units(const char* text, std::uint32_t length, std::uint16_t* units) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    auto continuation = [&](std::uint32_t at) { return at < length && (bytes[at] & 0xC0) == 0x80; };
    std::uint32_t out = 0;
    for (std::uint32_t i = 0; i < length;) {
        const unsigned lead = bytes[i];
        if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
            units[out++] = static_cast<std::uint16_t>((lead & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
            units[out++] = static_cast<std::uint16_t>((lead & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 |
                                                      (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            units[out++] = static_cast<std::uint16_t>(lead);
            ++i;
        }
    }
}

// A new arena block holding `n` bytes of `text`, terminated, with `tail`
// appended (may be null); null when the arena refuses.
char* text_block(const char* text, std::uint32_t n, const char* tail) {
    const std::size_t extra = tail != nullptr ? std::strlen(tail) : 0;
    auto* block = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(n + extra + 1)));
    if (block == nullptr) return nullptr;
    if (n != 0) std::memcpy(block, text, n);
    if (extra != 0) std::memcpy(block + n, tail, extra);
    block[n + extra] = '\0';
    return block;
}

}  // namespace

void ZPIInstance::textHandler(char* text, std::uint32_t length, std::uint32_t, std::uint32_t annotation_flag) {
    // The back end's state: it is never active here, so this only keeps
    // the recorded state true.
    const bool back_end_active = back_end_ != nullptr && backendIsActive(back_end_) != 0;
    if (back_end_active && back_end_active_ == 0) {
        postEvent(kCbBackendState, 1);
        back_end_active_ = 1;
    } else if (!back_end_active && back_end_active_ == 1) {
        postEvent(kCbBackendState, 0);
        back_end_active_ = 0;
        if (romanizer_ != nullptr) romSetParam(romanizer_, kRomParamAudioOutput, 0);
    }
    output_mode_changed_ = 0;

    if (text != nullptr && text[0] == '`' && text[1] == '*') {
        // A text for the back end; without one that takes it, dropped.
        if (back_end_active || no_interface3_ == 0) {
            backendTakeText(static_cast<std::int32_t>(region_value(text + 1)),
                            static_cast<std::int32_t>(length) - 1);
        }
        lowerPending(static_cast<std::int32_t>(length));
        return;
    }

    char* converted = nullptr;  // arena; freed when the text has been handed on
    char* source = text;
    if (text != nullptr && filter_manager_ != nullptr && instance_ssml_filter_active(filter_manager_) != 0) {
        // The SSML filter hands on UTF-8: into the engine's code here, or
        // to the dialect's romanizer as 16-bit units.
        if (romanizer_ == nullptr || romanizer_->romCurrent() == nullptr) {
            converted = static_cast<char*>(ralMemAlloc(length + 1));
            if (converted != nullptr) {
                std::memset(converted, 0, length + 1);
                utf8_to_engine_text(text, static_cast<std::int32_t>(length), converted,
                                    dialect_.code != 0 ? language_record_find(dialect_.code) : nullptr);
            }
        } else {
            auto* units = static_cast<std::uint16_t*>(ralMemAlloc(2 * (length + 1)));
            if (units != nullptr) {
                std::memset(units, 0, 2 * (length + 1));
                utf8_to_units(text, length, units);
                romanizer_->romVariantCall(dialect_.code | kWideTextFlag, region_value(units),
                                           region_value(conversion_[1]), 1);
                ralMemFree(units);
            }
        }
    }
    if (converted != nullptr) {
        source = converted;
    } else if (dialect_.code != 0 && text != nullptr) {
        const LanguageRecord* language = language_record_find(dialect_.code);
        if (language != nullptr && language->character_map != nullptr && language->character_count > 0) {
            converted = static_cast<char*>(ralMemAlloc(length + 1));
            if (converted != nullptr && utf8_to_engine_text(text, static_cast<std::int32_t>(length), converted,
                                                            language) == 0) {
                ralMemFree(converted);
                converted = nullptr;
            }
            if (converted != nullptr) source = converted;
        }
    }

    const char* filtered = source != nullptr ? runFilters(source, dialect_.code) : nullptr;
    // The host maps the text in place, so a filter's own result is copied.
    const bool filter_result = filtered != nullptr && filtered != source;
    char* given = filtered == source ? source : nullptr;
    char* filter_copy = nullptr;
    if (filter_result) {
        filter_copy = text_block(filtered, static_cast<std::uint32_t>(std::strlen(filtered)), nullptr);
        given = filter_copy;
    }
    if (filter_result && filter_copy == nullptr) {
        postEvent(kCbNoSlot, 0);  // no memory: the text is dropped
    } else if (romanizer_ == nullptr) {
        // An instance whose host could not be made still speaks.
        if (given != nullptr && given[0] != '\0') addEngineText(given, static_cast<std::uint32_t>(std::strlen(given)));
    } else {
        const auto n = given != nullptr ? static_cast<std::int32_t>(std::strlen(given)) : 0;
        if (romAddText(romanizer_, given, n, static_cast<std::int32_t>(annotation_flag)) == -1) {
            reportRomanizerFailure(0);
        } else {
            for (;;) {
                const char* piece = nullptr;
                const std::int32_t got = romProcess(romanizer_, &piece, static_cast<std::int32_t>(annotation_flag));
                if (got == -1) {
                    reportRomanizerFailure(0);
                    break;
                }
                if (got <= 0) break;
                addEngineText(piece, static_cast<std::uint32_t>(got));
            }
        }
    }
    ralMemFree(filter_copy);
    ralMemFree(converted);
    lowerPending(static_cast<std::int32_t>(length));
}

void ZPIInstance::addEngineText(const char* text, std::uint32_t n) {
    char* copy = text_block(text, n, nullptr);
    if (copy == nullptr) {
        postEvent(kCbNoSlot, 0);
        return;
    }
    if (code_language(dialect_.code) != kLanguageKeepingBrackets) {
        normalise_brackets(&text_mode_, copy, static_cast<std::int32_t>(n));
    }
    end_state_ = text_end_state(copy, static_cast<std::int32_t>(n), end_state_);
    if (end_pause_mode_ == 2 && phoneme_buffer_ == nullptr) {
        std::int32_t paused_length = 0;
        if (char* paused = insert_punctuation_pauses(copy, static_cast<std::int32_t>(n), &paused_length)) {
            ralMemFree(copy);
            copy = paused;
            n = static_cast<std::uint32_t>(paused_length);
        }
    }
    input_count_ += counted_input(copy, n);
    if (engine_ != nullptr) {
        if (engine_->addText(copy) != 0) reportEngineFailure();
        if (phoneme_buffer_ != nullptr) readPhonemeOutput();
    }
    ralMemFree(copy);
}

void ZPIInstance::endOfText() {
    if (engine_ == nullptr) return;
    auto flush = [this](const char* text) {
        end_state_ = kEndStateNone;
        if (engine_->addTextAndFlush(text) != 0) reportEngineFailure();
    };
    const char* rest = nullptr;
    const std::int32_t got = romanizer_ != nullptr ? romRemain(romanizer_, &rest) : 0;
    if (got == -1) reportRomanizerFailure(0);
    if (got > 0 || got == -1) {
        // A remainder (a failure is handled as one): it is the host's
        // buffer, so it is worked on in a copy.
        const auto n = static_cast<std::uint32_t>(got > 0 ? got : rest != nullptr ? std::strlen(rest) : 0);
        char* remainder = text_block(rest != nullptr ? rest : "", rest != nullptr ? n : 0, nullptr);
        if (remainder == nullptr) {
            postEvent(kCbNoSlot, 0);
            flush(nullptr);
        } else {
            const auto length = static_cast<std::int32_t>(std::strlen(remainder));
            if (code_language(dialect_.code) != kLanguageKeepingBrackets) {
                normalise_brackets(&text_mode_, remainder, length);
            }
            end_state_ = text_end_state(remainder, length, end_state_);
            char* paused = nullptr;
            std::int32_t paused_length = length;
            if (end_pause_mode_ == 2 && phoneme_buffer_ == nullptr && length != 0) {
                paused = insert_punctuation_pauses(remainder, length, &paused_length);
            }
            const char* body = paused != nullptr ? paused : remainder;
            if (end_pause_mode_ == 0 || phoneme_buffer_ != nullptr || end_state_ != kEndStateOpen) {
                flush(body);
            } else {
                char* ended = text_block(body, static_cast<std::uint32_t>(paused_length), kEndPause);
                if (ended == nullptr) postEvent(kCbNoSlot, 0);
                flush(ended != nullptr ? ended : body);
                ralMemFree(ended);
            }
            ralMemFree(paused);
            ralMemFree(remainder);
        }
    } else if (end_pause_mode_ != 0 && phoneme_buffer_ == nullptr && end_state_ == kEndStateOpen) {
        flush(kEndPause);
    } else {
        flush(nullptr);  // the engine finishes what its input already holds
    }
    if (input_count_ > 0) {
        consumeMarks(input_count_);
        // The flush has synthesized all the input will give: a mark placed
        // now past the synthesized time would wait for samples that never
        // come, and be lost or heard in the next request.
        output_drain_events(engine_->context());
    }
}

void ZPIInstance::switchLanguage(DialectKey key, std::uint32_t) {
    // The input so far is finished in the language it was written for.
    endOfText();
    if (phoneme_buffer_ != nullptr) flushPhonemeOutput();
    // Not under the instance mutex: the client's callback may take it.
    awaitAudioSend();
    if (!mutex_.wait()) return;
    // Codes that differ at most in the variant byte share the engine: only
    // the code and the romanizer host's selection change.
    if ((key.code & 0xFFFF00FFu) == (dialect_.code & 0xFFFF00FFu)) {
        if (key.code != dialect_.code) {
            dialect_.code = key.code;
            dialect_key_refresh(&dialect_);
            if (romanizer_ != nullptr &&
                romSetParam(romanizer_, kRomParamDialect, static_cast<std::int32_t>(key.code)) == -1) {
                reportRomanizerFailure(1);
            }
            if (back_end_ != nullptr) backendSetParam(back_end_, kBackendParam2, static_cast<std::int32_t>(key.code));
        }
    } else {
        replaceEngine(key);
    }
    pending_count_ -= 1;
    mutex_.release();
}

// Under the instance mutex, on the worker. Nothing is refused: a key
// without an engine keeps the current dialect, whose engine is made and
// started again when its holder was just removed.
void ZPIInstance::replaceEngine(DialectKey key) {
    release_engine_holder(&languages_, dialect_.code);
    engine_ = nullptr;
    if (romanizer_ != nullptr) romLanguageChanged(romanizer_, key.code);
    const DialectKey use = resolveDialect(&key) != 0 ? key : dialect_;
    suspendFilters();
    current_filter_ = nullptr;

    engine_ = engine_for_language(&languages_, use.code);
    if (engine_ != nullptr) userDictSetBuiltin(engine_->context(), user_dictionaries_);
    callback_flags_ = callback_flags_for_language(&languages_, use.code);
    corpora_ = corpora_for_language(&languages_, use.code);
    if (engine_ != nullptr) {
        void* granted = nullptr;
        no_interface3_ = engine_->QueryInterface(3, &granted) != 0 ? 0 : 1;
        if (granted != nullptr) engine_->Release();
    }
    dialect_ = use;
    const auto code = static_cast<std::int32_t>(use.code);

    if (engine_ == nullptr || wireCallbacks(engine_) == 0) reportEngineFailure();
    filtersLanguageChanged(use.code);
    param_put(params_, kParamDialect, code);

    clearWordCallbacks();
    if (buffer_ != nullptr || device_thread_ != nullptr) {
        if (setupOutputRate(&output_format_) != 0) reportEngineFailure();
    }
    installWordCallbacks();

    if (romanizer_ != nullptr && romSetParam(romanizer_, kRomParamDialect, code) == -1) reportRomanizerFailure(1);
    if (back_end_ != nullptr) backendSetParam(back_end_, kBackendParam2, code);

    if (engine_ == nullptr) return;
    if (backendIsActive(back_end_) != 0) {
        if (back_end_active_ == 0) postEvent(kCbBackendState, 1);
        back_end_active_ = 1;
        if (params_reapply(params_, engine_, 1) == 0) reportEngineFailure();
        if (addInternalText("`esp2") != 0) reportEngineFailure();
    } else {
        if (params_reapply(params_, engine_, 0) == 0) reportEngineFailure();
        if (back_end_active_ == 1) postEvent(kCbBackendState, 0);
        back_end_active_ = 0;
    }
}

int ZPIInstance::resolveDialect(DialectKey* key) {
    constexpr std::uint8_t kFirstUsableDialect = 3;
    if (code_dialect(key->code) != kFirstUsableDialect) {
        return engine_for_language(&languages_, key->code) != nullptr ? 1 : 0;
    }
    for (std::uint32_t dialect = 0; dialect < kFirstUsableDialect; ++dialect) {
        const std::uint32_t code = (key->code & 0xFFFFFF00u) | dialect;
        if (engine_for_language(&languages_, code) != nullptr) {
            key->code = code;
            dialect_key_refresh(key);
            return 1;
        }
    }
    return 0;
}

}  // namespace lorvana
