// The SSML element handlers: the start-element, end-element and text
// callbacks of the XML input, in document order, over an SsmlState (the
// parser's user data).
//
// Element names compare ignoring case. Every handler does nothing once a
// stop flag of the state is set.
//
// Threads: called by xml_parse, under the SSML Mutex (or by processCounted's
// single caller).
#pragma once

#include <cstddef>

#include "filters/ssml_state.h"

namespace lorvana {

// The handlers as the parser calls them; `user_data` is the SsmlState.
void ssml_start_element(void* user_data, const char* name, const char* const* attributes);
void ssml_end_element(void* user_data, const char* name);
void ssml_text(void* user_data, const char* text, std::size_t length);

// The dialect lists that decide what the elements may write.
bool ssml_ipa_dialect(std::uint32_t code);
bool ssml_emphasis_dialect(std::uint32_t code);
bool ssml_sayas_dialect(std::uint32_t code);
bool ssml_pitch_dialect(std::uint32_t code);
bool ssml_rate_dialect(std::uint32_t code);

}  // namespace lorvana
