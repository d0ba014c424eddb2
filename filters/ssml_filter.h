// The SSML filter: an SSML 1.0 document turned into engine text.
//
// The document is read by the XML input (filters/xml_parser.h), whose three
// handlers (filters/ssml_elements.h) build the engine text in the filter's
// SsmlState: the spoken text with backquote annotations for voice, volume,
// pitch, range, rate, pauses, emphasis, marks, audio, language, phonetic
// input and say-as interpretations. Malformed or unsupported SSML never
// fails the call: it stops the conversion and the filter outputs an empty
// text.
//
// The system registers the kind nowhere; a client registers its factory
// with filter_register (language 0, every language), loads and activates
// it, and it then runs over every added text (the front-end API layer
// recognises it by its description).
//
// Threads: as filters/filter_interface.h. process holds the process-wide
// SSML Mutex (filters/ssml_mutex.h) for the whole conversion, so only one
// runs at a time in the process; processCounted takes it only inside the
// parse.
#pragma once

#include <cstdint>

#include "filters/filter_base.h"
#include "filters/ssml_state.h"
#include "filters/xml_parser.h"

namespace lorvana {

// The status word.
inline constexpr std::uint32_t kSsmlDone = 0;
inline constexpr std::uint32_t kSsmlNoParser = 2;
inline constexpr std::uint32_t kSsmlNotReady = 3;  // no host and no defaults

// Made by ssml_filter_create in the engine memory, inactive. Keeps the base
// activate, deactivate, isActive and language (0).
class SsmlFilter final : public FilterBase {
public:
    // ssml_filter_construct: the state and the parser with its handlers;
    // without a state there is no parser either.
    SsmlFilter();

    // ssml_filter_process. Inactive and not forced: stores the input itself
    // (when present) and answers 0. Otherwise converts the whole document
    // under the SSML Mutex and stores a copy of the engine text (an empty
    // text after a stop, or without parser) as the current output. Answers
    // the status word.
    std::uint32_t process(const char* input, const char** output, std::uint8_t force) override;
    // Destroys the state, the current output, the parser and the filter.
    std::int32_t release() override;
    std::int32_t query(const char* first, const char* second) override;  // 0
    // Hands the host services to the state.
    void setHost(HostServices* host) override;
    // "Orlen SSML Filter" (kSsmlFilterDescription, filters/added_text.h).
    const char* description() override;
    // 7.0.0.0; answers 1.
    std::int32_t version(FilterVersion* out) override;
    std::uint64_t flags() override;  // 0
    // Converts `length` bytes without the mutex and without a reset: the
    // state's own output text (null after a stop or without input), or null
    // without a parser (status 2).
    const char* processCounted(const char* input, std::uint32_t length) override;

    SsmlState* state() const { return state_; }

private:
    void replace_output(const char* text);

    std::uint32_t status_ = 0;
    SsmlState* state_ = nullptr;
    char* output_ = nullptr;  // engine memory, owned
    XmlParser* parser_ = nullptr;
};

// The kind's FilterFactory: kinds 1 and 7 make a filter, kind 8 gives
// ssml_detect.
int ssml_filter_create(int kind, void** place);
// 1 when the text holds "<?xml" or "<speak" (exact case), else 0.
int ssml_detect(const char* text);

}  // namespace lorvana
