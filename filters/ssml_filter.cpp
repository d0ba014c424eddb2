/*
 * Converts a document by letting the XML parser's handlers write engine text into the shared
 * SsmlState, then handing that text out. process goes through reset, begin, parse and copy in that
 * order under the mutex, and the caller reads the copy held in output_. processCounted uses the
 * same parser and state but returns the state's own buffer.
 */
#include "filters/ssml_filter.h"

#include <cstring>

#include "filters/added_text.h"
#include "filters/ssml_elements.h"
#include "filters/ssml_mutex.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::uint32_t kEmptyOutputSize = 10;  // the block of an empty engine text

}  // namespace

SsmlFilter::SsmlFilter() {
    state_ = ssml_state_create();
    // parser_ stays null here, which both conversion methods test before they parse.
    if (state_ == nullptr) return;
    parser_ = xml_parser_create();
    if (parser_ == nullptr) return;
    xml_parser_set_element_handlers(parser_, &ssml_start_element, &ssml_end_element);
    xml_parser_set_text_handler(parser_, &ssml_text);
    xml_parser_set_user_data(parser_, state_);
}

void SsmlFilter::replace_output(const char* text) {
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const std::uint32_t size = text != nullptr ? static_cast<std::uint32_t>(length + 1) : kEmptyOutputSize;
    // At least 10 bytes are taken: "abc" needs 4 and gets 10, a text of 12 characters gets 13.
    char* copy = static_cast<char*>(ralMemAlloc(size < kEmptyOutputSize ? kEmptyOutputSize : size));
    if (copy != nullptr) {
        if (length > 0) std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    // Ends the life of the pointer that an earlier process call handed out.
    ralMemFree(output_);
    output_ = copy;
}

std::uint32_t SsmlFilter::process(const char* input, const char** output, std::uint8_t force) {
    status_ = kSsmlDone;
    if (active_ == 0 && force == 0) {
        if (input != nullptr && output != nullptr) *output = input;
        return status_;
    }
    // *output is left unwritten on this path and when the reset fails below.
    if (input == nullptr) return status_;
    Mutex& mutex = ssml_mutex();
    const bool locked = mutex.wait();
    if (ssml_state_reset(state_) == 0) {
        status_ = kSsmlNotReady;
        if (locked) mutex.release();
        return status_;
    }
    if (parser_ == nullptr) {
        status_ = kSsmlNoParser;
        replace_output(nullptr);
    } else {
        ssml_output_begin(state_);
        xml_parse(parser_, input, static_cast<std::uint32_t>(std::strlen(input)), 0, 1);
        // A stopped conversion gives null here, which becomes an empty text while the status stays
        // kSsmlDone.
        replace_output(ssml_output_text(state_));
    }
    if (output != nullptr) *output = output_;
    if (locked) mutex.release();
    return status_;
}

const char* SsmlFilter::processCounted(const char* input, std::uint32_t length) {
    if (input == nullptr) return nullptr;
    if (parser_ == nullptr) {
        status_ = kSsmlNoParser;
        return nullptr;
    }
    // Frees the text returned by the previous call; stop flags set earlier still apply, since only
    // a reset clears them.
    ssml_output_begin(state_);
    xml_parse(parser_, input, length, 0, 1);
    return ssml_output_text(state_);
}

std::int32_t SsmlFilter::release() {
    ssml_state_destroy(state_);
    state_ = nullptr;
    ralMemFree(output_);
    output_ = nullptr;
    xml_parser_destroy(parser_);
    parser_ = nullptr;
    // Must come last, as no member may be touched afterwards.
    filter_free_self(this);
    return 0;
}

std::int32_t SsmlFilter::query(const char*, const char*) { return 0; }

void SsmlFilter::setHost(HostServices* host) { ssml_state_set_host(state_, host); }

const char* SsmlFilter::description() { return kSsmlFilterDescription; }

std::int32_t SsmlFilter::version(FilterVersion* out) {
    if (out != nullptr) *out = FilterVersion{7, 0, 0, 0};
    return 1;
}

std::uint64_t SsmlFilter::flags() { return 0; }

int ssml_filter_create(int kind, void** place) {
    return filter_factory_answer<SsmlFilter>(kind, place, &ssml_detect);
}

int ssml_detect(const char* text) {
    if (text == nullptr) return 0;
    return std::strstr(text, "<?xml") != nullptr || std::strstr(text, "<speak") != nullptr ? 1 : 0;
}

}  // namespace lorvana
