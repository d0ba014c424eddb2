#include "module/speak_job/feed_engine.h"

#include <time.h>

#include <cstring>

#include "module/text/char_classes.h"
#include "module/speak_job/chunking.h"
#include "module/debug_log.h"
#include "module/speak_job/engine_calls.h"
#include "module/protocol/events.h"
#include "module/speak_job/mark_table.h"
#include "module/module_lifecycle.h"
#include "module/protocol/pending_audio.h"
#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"
#include "module/text/punctuation_blanking.h"
#include "module/speak_job/speech_state.h"
#include "module/text/text_sanitizer.h"

namespace lorvana {
namespace {

using Units = JobArray<char16_t, 256>;

// The job's working buffers, reused from job to job (main thread only).
struct FeedBuffers {
    JobBytes engine_text;
    Units units;
    MarkPlacements placements;
    PendingMarks pending;
    JobBytes log_text;
};

FeedBuffers& feed_buffers() {
    static FeedBuffers buffers;
    return buffers;
}

void sleep_ms(int ms) {
    timespec rest{0, static_cast<long>(ms) * 1000000L};
    while (nanosleep(&rest, &rest) != 0) {
    }
}

bool job_stopped() {
    const SpeechState& state = speech_state();
    return state.stop_requested || (state.pause_requested && state.paused_at_mark);
}

bool append_unit(Units& out, char32_t cp) {
    if (cp >= 0x10000) {
        const char32_t v = cp - 0x10000;
        return out.push(static_cast<char16_t>(0xD800 + (v >> 10))) == 0 &&
               out.push(static_cast<char16_t>(0xDC00 + (v & 0x3FF))) == 0;
    }
    return out.push(static_cast<char16_t>(cp)) == 0;
}

// The pending marks go where the engine text now ends.
bool place_pending(FeedBuffers& b) {
    for (std::size_t i = 0; i < b.pending.count; ++i) {
        if (b.placements.push({b.engine_text.count, b.pending.items[i]}) != 0) return false;
    }
    b.pending.count = 0;
    return true;
}

// Steps 1 to 4: the engine text and the mark placements. False when memory
// ran out.
bool build_engine_text(FeedBuffers& b, const SegmentList& segments, const char* prefix) {
    std::size_t text_segments = 0;
    for (std::size_t i = 0; i < segments.count; ++i) {
        if (segments.items[i].kind == SegmentKind::text) ++text_segments;
    }
    const int single = text_segments == 1 ? 1 : 0;

    if (prefix && prefix[0] != '\0') {
        if (buffer_append(b.engine_text, prefix, std::strlen(prefix)) != 0) return false;
    } else if (prefix) {
        // The capital letter's icon, announced where the text begins.
        const std::uint32_t number = marks_add(nullptr);
        if (number == 0 || b.pending.push(number) != 0) return false;
    }

    bool separator = true;
    for (std::size_t i = 0; i < segments.count; ++i) {
        const Segment& segment = segments.items[i];
        if (segment.kind == SegmentKind::mark) {
            const std::uint32_t number = marks_add(segment.text);
            if (number == 0 || b.pending.push(number) != 0) return false;
            continue;
        }
        b.units.count = 0;
        if (!utf8_to_utf16(segment.text, segment.length, b.units)) return false;
        if (b.units.count == 0) {
            separator = true;
            continue;
        }
        const char16_t first = b.units.items[0];
        const char16_t last = b.units.items[b.units.count - 1];
        const char* text = nullptr;
        const std::size_t n = sanitize_text(b.units.items, b.units.count, single, &text);
        if (n == 0) {
            if (is_space16(last)) separator = true;
            continue;
        }
        if (b.engine_text.count > 0 && (separator || is_space16(first))) {
            if (buffer_append(b.engine_text, " ", 1) != 0) return false;
        }
        if (!place_pending(b)) return false;
        if (buffer_append(b.engine_text, text, n) != 0) return false;
        separator = is_space16(last) || text[n - 1] == ' ';
    }
    return place_pending(b);
}

// Latin-1 as UTF-8, control characters as spaces, for the debug log.
void log_engine_text(FeedBuffers& b) {
    buffer_clear(b.log_text);
    const std::size_t shown = b.engine_text.count < kEngineTextLogBytes ? b.engine_text.count
                                                                        : kEngineTextLogBytes;
    for (std::size_t i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(b.engine_text.bytes[i]);
        char out[2];
        std::size_t size = 1;
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) {
            out[0] = ' ';
        } else if (byte < 0x80) {
            out[0] = static_cast<char>(byte);
        } else {
            out[0] = static_cast<char>(0xC0 | byte >> 6);
            out[1] = static_cast<char>(0x80 | (byte & 0x3F));
            size = 2;
        }
        if (buffer_append(b.log_text, out, size) != 0) return;
    }
    log_debug("texto ao motor (%zu bytes, %zu marcadores): %s", b.engine_text.count,
              b.placements.count, b.log_text.bytes ? b.log_text.bytes : "");
}

// Hands engine_text[from..to) to the instance as one NUL-terminated text.
bool add_text(FeedBuffers& b, std::size_t from, std::size_t to) {
    char* const text = b.engine_text.bytes;
    const char kept = text[to];
    text[to] = '\0';
    const bool taken = engine().instance_add_text(module_instance(), text + from) != 0;
    text[to] = kept;
    return taken;
}

// True from a synchronisation until the engine has spoken the request or
// it is dropped (main thread only).
bool request_open = false;

// Drops what the instance holds of the job, and the events it has not yet
// delivered, so that none of them reaches a later job.
void drop_request(engine_seam::ApiInstance* instance) {
    engine().instance_reset(instance);
    speech_state().interrupted = 1;
    request_open = false;
}

// Starts what the instance was given and waits for it to be spoken,
// polling the protocol. False when it could not be started: it is then
// dropped, since part of it may be with the worker already and nothing
// would tell when that part ends.
bool wait_for_engine() {
    engine_seam::ApiInstance* const instance = module_instance();
    if (engine().instance_synchronize(instance) == 0) {
        drop_request(instance);
        return false;
    }
    request_open = true;
    for (;;) {
        // The blocks this poll writes leave together, before anything
        // else is read or waited for.
        hold_pending_audio(true);
        const bool speaking = engine().instance_is_speaking(instance) != 0;
        // The commands that came while the blocks were written, read before
        // any of them leaves (send_audio leaves this to the job).
        if (pending_audio_bytes() > 0) process_commands(0, 0);
        hold_pending_audio(false);
        send_pending_audio();
        if (!speaking) break;
        process_commands(0, 0);
        // The job ends now, whether or not the engine has another event;
        // the request is dropped after the job's end event
        // (feed_engine_drop_stopped).
        if (job_stopped()) return true;
        // Up to the poll period, but no longer than until the engine has
        // the next buffer, mark or end for us: STOP is still read at least
        // every period, and no block waits for the period to pass.
        if (engine().instance_wait_for_output(instance, kSpeakingPollMs) == 0) sleep_ms(kSpeakingPollMs);
    }
    request_open = false;
    return true;
}

// Step 8: each chunk with its marks, and the wait for it. A chunk that
// could not be started is given once more from its beginning (nothing of
// it was delivered); -1 when that fails too, and the rest is not spoken.
int feed_chunks(FeedBuffers& b, const int* ends, int chunk_count) {
    engine_seam::ApiInstance* const instance = module_instance();
    std::size_t position = 0;
    std::size_t next = 0;  // the next placement to insert
    for (int c = 0; c < chunk_count; ++c) {
        if (job_stopped()) return 0;
        const auto end = static_cast<std::size_t>(ends[c]);
        const bool last_chunk = c + 1 == chunk_count;
        const std::size_t chunk_position = position;
        const std::size_t chunk_next = next;
        for (int attempt = 0;; ++attempt) {
            position = chunk_position;
            next = chunk_next;
            bool taken = false;
            while (position < end) {
                while (next < b.placements.count && b.placements.items[next].offset <= position) {
                    engine().instance_insert_index(instance, b.placements.items[next++].number);
                }
                std::size_t stop = end;
                if (next < b.placements.count && b.placements.items[next].offset < stop) {
                    stop = static_cast<std::size_t>(b.placements.items[next].offset);
                }
                if (add_text(b, position, stop)) taken = true;
                position = stop;
            }
            if (last_chunk) {
                while (next < b.placements.count) {
                    engine().instance_insert_index(instance, b.placements.items[next++].number);
                }
            }
            if (!(taken || last_chunk) || wait_for_engine()) break;
            if (attempt == kChunkRetries) return -1;
            log_debug("o motor recusou um trecho; tentando de novo");
        }
        position = end;
    }
    return 0;
}

// Step 9: a message with marks and no text to speak.
void report_marks_at_once(const FeedBuffers& b) {
    for (std::size_t i = 0; i < b.placements.count; ++i) {
        if (speech_state().stop_requested) return;
        const std::uint32_t number = b.placements.items[i].number;
        const char* name = marks_name(number);
        if (!name) continue;
        event_index_mark(name);
        marks_note_reported(number);
    }
}

}  // namespace

bool utf8_to_utf16(const char* text, std::size_t length, Units& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        std::size_t extra = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            if (!append_unit(out, 0xFFFD)) return false;
            ++i;
            continue;
        }
        bool complete = length - i - 1 >= extra;
        for (std::size_t k = 1; complete && k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) complete = false;
        }
        if (!complete) {  // the lead byte alone
            if (!append_unit(out, 0xFFFD)) return false;
            ++i;
            continue;
        }
        for (std::size_t k = 1; k <= extra; ++k) cp = cp << 6 | (bytes[i + k] & 0x3F);
        // A complete sequence that is overlong, a surrogate or too large is
        // one replacement character.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (!append_unit(out, cp)) return false;
        i += 1 + extra;
    }
    return true;
}

int feed_engine_prepare(const SegmentList& segments, SettingsOptions options, int punctuation_off,
                        const char* prefix) {
    FeedBuffers& b = feed_buffers();
    buffer_clear(b.engine_text);
    b.placements.count = 0;
    b.pending.count = 0;
    sanitizer_options(options);

    if (!build_engine_text(b, segments, prefix)) {
        buffer_clear(b.engine_text);
        b.placements.count = 0;
        return -1;
    }
    if (punctuation_off && b.engine_text.count > 0) {
        blank_punctuation(b.engine_text.bytes, b.engine_text.count);
    }
    if (debug_on()) log_engine_text(b);
    return 0;
}

int feed_engine_speak() {
    FeedBuffers& b = feed_buffers();
    if (b.engine_text.count == 0) {
        report_marks_at_once(b);
        return 0;
    }
    int chunk_count = 0;
    const int* ends = split_sentences(b.engine_text.bytes, static_cast<int>(b.engine_text.count),
                                      &chunk_count);
    if (!ends || chunk_count == 0) return 0;
    return feed_chunks(b, ends, chunk_count);
}

void feed_engine_drop_stopped() {
    if (request_open) drop_request(module_instance());
}

int feed_engine_chunks(EngineChunkSink chunk, void* user) {
    FeedBuffers& b = feed_buffers();
    if (b.engine_text.count == 0) return 0;
    int chunk_count = 0;
    const int* ends = split_sentences(b.engine_text.bytes, static_cast<int>(b.engine_text.count),
                                      &chunk_count);
    if (!ends) return -1;
    int start = 0;
    for (int c = 0; c < chunk_count; ++c) {
        chunk(b.engine_text.bytes + start, static_cast<std::size_t>(ends[c] - start), user);
        start = ends[c];
    }
    return 0;
}

int feed_engine(const SegmentList& segments, SettingsOptions options, int punctuation_off,
                const char* prefix) {
    if (feed_engine_prepare(segments, options, punctuation_off, prefix) != 0) return -1;
    return feed_engine_speak();
}

}  // namespace lorvana
