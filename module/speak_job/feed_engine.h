// Feeding one message's segments to the engine: each text segment becomes
// engine text (the sanitiser), the marks are placed where the following
// text begins, the engine text is cut into chunks (split_sentences), and
// each chunk goes to the instance with its marks in place; the job then
// waits for the chunk, polling the protocol at least every millisecond
// while the engine callback writes the audio and the marks. Between polls
// it waits on the instance's output, so that a buffer, a mark or the end
// is delivered as soon as the engine has it rather than at the next tick.
//
// Threads: main thread only (the engine callback and the protocol polls
// run inside it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/speak_job/job_buffers.h"
#include "module/settings/settings_options.h"

namespace lorvana {

inline constexpr std::size_t kEngineTextLogBytes = 300;
inline constexpr int kSpeakingPollMs = 1;
inline constexpr int kChunkRetries = 1;  // a chunk the engine could not start is given once more

// Builds the job's engine text and mark placements from the segments;
// prefix is engine text put before the first text ("maiúscula "), or the
// empty text for the capital-letter icon, or null. punctuation_off blanks
// the punctuation of the engine text. 0, or -1 when memory ran out (also
// for a mark that could not be stored): nothing may then be spoken.
int feed_engine_prepare(const SegmentList& segments, SettingsOptions options, int punctuation_off,
                        const char* prefix);
// Speaks what feed_engine_prepare built. 0, or -1 when the engine could not
// start a chunk, also when given it again (the rest is not spoken, and
// nothing of it reaches a later job).
int feed_engine_speak();
// Both: -1 when either answers -1.
int feed_engine(const SegmentList& segments, SettingsOptions options, int punctuation_off,
                const char* prefix);
// After the end event of a job that STOP or PAUSE ended: drops the request
// the engine still holds. Stopping the engine waits for what its worker is
// doing (the rules of a whole sentence, say), so it comes after the event:
// the server hears "703 STOP" at once, and nothing of the job is written
// in between.
void feed_engine_drop_stopped();

// What feed_engine_speak would hand the instance of the text that
// feed_engine_prepare built, without its marks: `chunk` gets each chunk
// (text, length) in order. 0, or -1 when memory ran out.
using EngineChunkSink = void (*)(const char* text, std::size_t length, void* user);
int feed_engine_chunks(EngineChunkSink chunk, void* user);

// The UTF-16 units of text[0..length) (UTF-8; each malformed sequence, or
// stray byte, becomes U+FFFD), appended to out; false when memory ran out.
bool utf8_to_utf16(const char* text, std::size_t length, JobArray<char16_t, 256>& out);

}  // namespace lorvana
