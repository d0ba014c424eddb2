// The speech job's own small SSML reader. A "SPEAK" text is read as SSML
// when it holds a tag the reader knows (a closing tag, a "<?" tag, or the
// opening tag of speak, mark, break, s, p, voice, prosody, say-as,
// emphasis, sub, audio or phoneme). Reading keeps the plain text, turns
// each mark tag with a name into a mark segment, each break tag into
// " . ", drops every other tag and replaces the character references
// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#N;" and "&#xH;" by their
// characters (as UTF-8).
//
// Threads: any thread; no state.
#pragma once

#include <cstddef>
#include <string_view>

#include "module/speak_job/job_buffers.h"

namespace lorvana {

// True when tag[0..length) (from "<" to ">") is the opening tag of `name`:
// "<", the name in any case, then ">", "/", a space, tab, line feed or
// carriage return, and at least two characters more than the name.
bool is_ssml_tag(const char* tag, std::size_t length, std::string_view name);

// True when text[0..length) holds a tag that the reader knows.
bool is_ssml_text(const char* text, std::size_t length);

// The segments of text[0..length) read as SSML, appended to `out`; the
// work buffer collects the text between marks. 0, or -1 when memory ran
// out.
int ssml_read(const char* text, std::size_t length, JobBytes& work, SegmentList& out);

}  // namespace lorvana
