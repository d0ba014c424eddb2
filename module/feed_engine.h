// Feeding one message's segments to the engine: each text segment becomes
// engine text (the sanitiser), the marks are placed where the following
// text begins, the engine text is cut into chunks (split_sentences), and
// each chunk goes to the instance with its marks in place; the job then
// waits for the chunk, polling the protocol every millisecond while the
// engine callback writes the audio and the marks.
//
// Threads: main thread only (the engine callback and the protocol polls
// run inside it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/job_buffers.h"
#include "module/settings_options.h"

namespace lorvana {

inline constexpr std::size_t kEngineTextLogBytes = 300;
inline constexpr int kSpeakingPollMs = 1;

// Feeds the segments; prefix is engine text put before the first text
// ("maiúscula "), or the empty text for the capital-letter icon, or null.
// punctuation_off blanks the punctuation of the engine text. 0, or -1 when
// memory ran out while the engine text was being built (nothing is then
// spoken).
int feed_engine(const SegmentList& segments, SettingsOptions options, int punctuation_off,
                const char* prefix);

// The UTF-16 units of text[0..length) (UTF-8; each malformed sequence, or
// stray byte, becomes U+FFFD), appended to out; false when memory ran out.
bool utf8_to_utf16(const char* text, std::size_t length, JobArray<char16_t, 256>& out);

}  // namespace lorvana
