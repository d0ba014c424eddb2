/*
 * Runs one message from the server through to its closing event. speak_job readies the engine,
 * loads the settings, turns the message into segments and then engine text, and only then answers
 * 200 and speaks; failures before that point answer 301 and send no event. The stop and pause
 * flags in the shared speech state, cleared at the start, decide which closing event end_job
 * sends. The mark table is emptied at the start of a job and keeps its names after the end.
 * speak_job_engine_text follows the same building steps but hands the result to a sink.
 */
#include "module/speak_job/speak_job.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "module/debug_log.h"
#include "module/speak_job/engine_calls.h"
#include "module/protocol/events.h"
#include "module/speak_job/feed_engine.h"
#include "module/speak_job/job_buffers.h"
#include "module/speak_job/key_names.h"
#include "module/module_lifecycle.h"
#include "module/protocol/protocol_output.h"
#include "module/settings/server_settings.h"
#include "module/settings/settings_file.h"
#include "module/speak_job/speech_state.h"
#include "module/text/ssml_reader.h"
#include "module/settings/voice_mapping.h"

namespace lorvana {
namespace {

constexpr const char* kSpokenSpace = "espa\xC3\xA7o";      // UTF-8, like the server's text
// Already in the engine's encoding, unlike kSpokenSpace, which goes into a segment as UTF-8.
constexpr const char* kCapitalPrefix = "mai\xFAscula ";   // engine text (Latin-1)
constexpr int kCapitalSpell = 1;
constexpr int kCapitalIcon = 2;
constexpr int kPunctuationNone = 1;

// Voice 0's parameters the job sets, and the text-mode instance parameter.
constexpr std::int32_t kActiveVoice = 0;
constexpr std::int32_t kVoiceSpeed = 6;
constexpr std::int32_t kVoicePitch = 2;
constexpr std::int32_t kVoiceVolume = 7;
constexpr std::int32_t kTextModeParam = 2;

// Main thread only.
bool job_active = false;

// The key text and the SSML text, reused from job to job.
JobBytes& key_text() {
    static JobBytes buffer;
    return buffer;
}

JobBytes& ssml_text() {
    static JobBytes buffer;
    return buffer;
}

// Exactly one upper-case letter: A to Z, or U+00C0..U+00DE but U+00D7 in
// UTF-8.
bool is_single_capital(std::string_view text) {
    if (text.size() == 1) return text[0] >= 'A' && text[0] <= 'Z';
    if (text.size() != 2) return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto next = static_cast<unsigned char>(text[1]);
    if (lead != 0xC3 || (next & 0xC0) != 0x80) return false;
    // Lead byte C3 covers U+00C0 to U+00FF, and the low six bits of the second byte pick the
    // character. C3 9A gives DA, a capital; C3 BA gives FA, above DE, so it is refused. D7 is the
    // multiplication sign.
    const unsigned cp = 0xC0u | (next & 0x3Fu);
    return cp >= 0xC0 && cp <= 0xDE && cp != 0xD7;
}

void restore_engine() {
    engine_seam::ApiInstance* const instance = module_instance();
    engine().instance_restore_defaults(instance);
    // Restoring the defaults can leave the instance without an output buffer, as the scripted
    // engine shows, so the module's buffer is set again before anything is spoken.
    engine().instance_set_output_buffer(instance, kModuleSampleBuffer, module_samples());
    module_engine_defaults();
    log_debug("motor reiniciado depois de uma fala interrompida");
}

// The segments of a "SPEAK", "CHAR" or "KEY" message, and its spoken text
// for the capital-letter test (CHAR and KEY). 0, or -1 when memory ran out.
int build_segments(const char* text, std::size_t length, MessageKind kind, SegmentList& segments,
                   std::string_view& spoken) {
    switch (kind) {
        case MessageKind::character:
            spoken = std::string_view(text, length) == " " ? std::string_view(kSpokenSpace)
                                                           : std::string_view(text, length);
            return segments_push(segments, SegmentKind::text, spoken.data(), spoken.size());
        case MessageKind::key: {
            JobBytes& key = key_text();
            // key_spoken_text appends, so without this the previous key would be spoken again in
            // front of the new one.
            buffer_clear(key);
            if (std::string_view(text, length) == " ") {
                spoken = kSpokenSpace;
            } else {
                if (key_spoken_text(text, length, key) != 0) return -1;
                spoken = std::string_view(key.bytes, key.count);
            }
            return segments_push(segments, SegmentKind::text, spoken.data(), spoken.size());
        }
        case MessageKind::speak:
            if (is_ssml_text(text, length)) return ssml_read(text, length, ssml_text(), segments);
            return segments_push(segments, SegmentKind::text, text, length);
        case MessageKind::sound_icon:
            break;
    }
    return 0;
}

// Only a "SPEAK" in punctuation mode "none" has its punctuation blanked.
int punctuation_off_for(MessageKind kind, int punctuation_mode) {
    return kind == MessageKind::speak && punctuation_mode == kPunctuationNone ? 1 : 0;
}

// cut_short: the engine could not speak the whole message.
void end_job(bool cut_short) {
    const SpeechState& state = speech_state();
    // A pause that reached its mark wins over a stop or an incomplete message. A pause requested
    // without reaching a mark counts as a stop, so each call sends exactly one closing event.
    if (state.pause_requested && state.paused_at_mark) {
        event_pause();
    } else if (cut_short || state.stop_requested || state.pause_requested) {
        event_stop();
    } else {
        event_end();
    }
}

}  // namespace

// The job test is needed because the mark table still holds the finished job's names until the
// next job clears them.
bool pause_mark_ahead() { return job_active && marks_server_mark_ahead(); }

int speak_job_engine_text(const char* text, std::size_t length, int punctuation_mode, EngineChunkSink chunk,
                          void* user) {
    SettingsRecord record;
    if (!settings_load(record)) return -1;
    // Starts the numbering at 1 and empties the same table a running job uses, so this must not be
    // called while one is speaking.
    marks_clear();
    SegmentList segments;
    std::string_view spoken;
    int answer = build_segments(text, length, MessageKind::speak, segments, spoken);
    if (answer == 0) {
        answer = feed_engine_prepare(segments, settings_options_word(record),
                                     punctuation_off_for(MessageKind::speak, punctuation_mode), nullptr);
    }
    if (answer == 0) answer = feed_engine_chunks(chunk, user);
    segments_free(segments);
    marks_clear();
    return answer;
}

void speak_job(const char* text, std::size_t length, MessageKind kind) {
    SpeechState& state = speech_state();
    // Cleared before anything else, so that a request left from the previous job cannot end this
    // one.
    state.stop_requested = 0;
    state.pause_requested = 0;
    state.paused_at_mark = 0;
    marks_clear();

    // The engine is created when the first message needs it. If that fails the message is refused,
    // and the next one tries again as long as there is still no instance.
    if (!module_instance() && module_engine_create() != 0) {
        reply("301 ERROR CANT SPEAK\n");
        return;
    }
    if (state.interrupted) restore_engine();

    char* const message = static_cast<char*>(std::malloc(length + 1));
    if (!message) {
        reply("301 ERROR CANT SPEAK\n");
        return;
    }
    // The length comes separately from the text, while event_icon receives only a pointer and so
    // depends on the terminator added here.
    std::memcpy(message, text, length);
    message[length] = '\0';

    SettingsRecord record;
    if (!settings_load(record)) {
        std::free(message);
        reply("301 ERROR CANT SPEAK\n");
        return;
    }
    const ServerSettings& server = server_settings();
    const VoiceValues voice = voice_values(record, server.rate, server.pitch, server.volume);
    state.mute = voice.volume == 0 ? 1 : 0;
    const std::string& path = settings_path();
    log_debug("fala tipo %d: velocidade %d, tom %d, volume %d, opcoes %d (ajustes: %s)",
              static_cast<int>(kind), voice.speed, voice.pitch, voice.volume,
              static_cast<int>(voice.options), path.empty() ? "padrao" : path.c_str());

    // An icon involves no segments and no engine speech, so its events follow one another at once
    // and end_job is not consulted.
    if (kind == MessageKind::sound_icon) {
        reply("200 OK SPEAKING\n");
        event_begin();
        event_icon(message);
        event_end();
        std::free(message);
        return;
    }

    SegmentList segments;
    std::string_view spoken;
    const int built = build_segments(message, length, kind, segments, spoken);

    const bool spelled = kind == MessageKind::character || kind == MessageKind::key;
    const char* prefix = nullptr;
    // The test looks at the spoken text, not the raw name: the key "A" qualifies, while "shift_A"
    // becomes "shift A" and does not. The prefix stays null for ordinary text and for a capital
    // mode other than the two handled here.
    if (built == 0 && spelled && server.capital_mode != 0 && is_single_capital(spoken)) {
        if (server.capital_mode == kCapitalSpell) prefix = kCapitalPrefix;
        if (server.capital_mode == kCapitalIcon) prefix = "";
    }
    const int punctuation_off = punctuation_off_for(kind, server.punctuation_mode);
    // Spelling applies to "SPEAK" only; the other kinds use mode 0.
    const int text_mode = kind == MessageKind::speak && server.spelling_mode == 1 ? 1 : 0;

    // The engine text is built before the message is accepted, so that a
    // text or mark that cannot be stored refuses it rather than leaving a
    // part of it unspoken.
    const bool prepared =
        built == 0 && feed_engine_prepare(segments, voice.options, punctuation_off, prefix) == 0;
    if (!prepared) {
        // A failed build_segments is refused without this log line, which covers only the engine
        // text.
        if (built == 0) log_debug("faltou memoria nesta fala");
        segments_free(segments);
        std::free(message);
        reply("301 ERROR CANT SPEAK\n");
        return;
    }

    engine_seam::ApiInstance* const instance = module_instance();
    // These values are set for every job, because the instance keeps them and would otherwise
    // speak with the previous message's voice and text mode. They come after the last refusal, so
    // a refused message does not alter them.
    engine().voice_set_param(instance, kActiveVoice, kVoiceSpeed, voice.speed);
    engine().voice_set_param(instance, kActiveVoice, kVoicePitch, voice.pitch);
    engine().voice_set_param(instance, kActiveVoice, kVoiceVolume, voice.volume);
    engine().instance_set_param(instance, kTextModeParam, text_mode);
    reply("200 OK SPEAKING\n");
    event_begin();
    // True only while the engine is being fed, which is the time in which pause_mark_ahead may
    // answer true.
    job_active = true;
    const bool cut_short = feed_engine_speak() != 0;
    if (cut_short) log_debug("o motor nao pode falar esta mensagem inteira");
    job_active = false;

    segments_free(segments);
    std::free(message);
    // The closing event goes out after the job's segments and message copy are freed, and it is
    // the last event speak_job itself sends for the message.
    end_job(cut_short);
    feed_engine_drop_stopped();
}

}  // namespace lorvana
