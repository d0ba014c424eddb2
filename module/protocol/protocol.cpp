#include "module/protocol/protocol.h"

#include <limits.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "module/debug_log.h"
#include "module/module_lifecycle.h"
#include "module/protocol/pending_audio.h"
#include "module/protocol/protocol_output.h"
#include "module/speak_job/speech_state.h"

namespace lorvana {
namespace {

// Main thread only.
SpeakJobFunction speak_job_function = speak_job;
bool job_running = false;

// The module's message buffer, reused from message to message.
MessageBuffer message_buffer;

inline constexpr std::size_t kMessageStart = 128;  // bytes
inline constexpr std::size_t kMaxWords = 4;

// The words of a command line, split at spaces and line feeds; at most
// kMaxWords are kept.
struct Words {
    std::string_view word[kMaxWords];
    std::size_t count = 0;
};

Words split_words(std::string_view line) {
    Words words;
    std::size_t i = 0;
    while (i < line.size() && words.count < kMaxWords) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\n')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\n') ++i;
        if (i > start) words.word[words.count++] = line.substr(start, i - start);
    }
    return words;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Ends the process from inside a speech job, where the instance is in use
// and cannot be deleted: what is written is flushed, nothing else runs.
[[noreturn]] void end_during_job(int status) {
    debug_close_file();
    flush_output();
    std::_Exit(status);
}

bool append(MessageBuffer& message, std::string_view bytes, Reallocate grow) {
    const std::size_t needed = message.length + bytes.size() + 1;  // and the NUL
    if (needed > message.capacity) {
        std::size_t capacity = message.capacity == 0 ? kMessageStart : message.capacity;
        while (capacity < needed) {
            if (capacity > SIZE_MAX / 2) return false;
            capacity *= 2;
        }
        char* bigger = static_cast<char*>(grow(message.bytes, capacity));
        if (!bigger) return false;
        message.bytes = bigger;
        message.capacity = capacity;
    }
    if (!bytes.empty()) std::memcpy(message.bytes + message.length, bytes.data(), bytes.size());
    message.length += bytes.size();
    message.bytes[message.length] = '\0';
    return true;
}

// --- Handlers. Each answers true when the loop is to end ("QUIT").

// The line is a view that stays valid until the next line is read.
using CommandHandler = bool (*)(std::string_view line, int descriptor);

template <MessageKind kind>
bool message_command(std::string_view, int descriptor) {
    receive_message(descriptor, kind);
    return false;
}

// "STOP\n" / "PAUSE\n" -> no reply
bool stop_command(std::string_view, int) {
    set_stop_output(true);
    speech_stop();
    return false;
}

// With a server mark ahead the audio goes on up to it; without one the
// pause is a stop.
bool pause_command(std::string_view, int) {
    if (!pause_mark_ahead()) set_stop_output(true);
    speech_pause();
    return false;
}

bool passes(const char* value, std::string_view filter, bool may_cut_at_dash) {
    const std::string_view text = value ? value : "none";
    if (equal_ignoring_case(filter, text)) return true;
    if (!may_cut_at_dash) return false;
    const std::size_t dash = text.find('-');
    return dash != std::string_view::npos && equal_ignoring_case(filter, text.substr(0, dash));
}

// "LIST VOICES [LANGUAGE [VARIANT]]\n"
//   -> "200-NAME\tLANGUAGE\tVARIANT\n" per voice that passes the filters,
//      then "200 OK VOICE LIST SENT\n", or "304 CANT LIST VOICES\n"
//   -> "401 ERROR INTERNAL\n" when the words are not LIST and VOICES
bool list_voices_command(std::string_view line, int) {
    const Words words = split_words(line);
    if (words.count < 2 || words.word[0] != "LIST" || words.word[1] != "VOICES") {
        reply("401 ERROR INTERNAL\n");
        return false;
    }
    finish_pending_block();
    {
        std::lock_guard<std::mutex> hold(output_mutex());
        int written = 0;
        for (const VoiceRecord* const* voice = module_voices(); *voice; ++voice) {
            if (!(*voice)->name) continue;
            if (words.count > 2 && !passes((*voice)->language, words.word[2], true)) continue;
            if (words.count > 3 && !passes((*voice)->variant, words.word[3], false)) continue;
            std::printf("200-%s\t%s\t%s\n", (*voice)->name,
                        (*voice)->language ? (*voice)->language : "none",
                        (*voice)->variant ? (*voice)->variant : "none");
            ++written;
        }
        std::fputs(written > 0 ? "200 OK VOICE LIST SENT\n" : "304 CANT LIST VOICES\n", stdout);
    }
    flush_output();
    return false;
}

// "SET\n" -> "203 OK RECEIVING SETTINGS\n", KEY=VALUE lines, ".\n"
//         -> "203 OK SETTINGS RECEIVED\n" or the last error
bool set_command(std::string_view, int descriptor) {
    if (receive_settings(descriptor, 203, "", set_handler) == 0) reply("203 OK SETTINGS RECEIVED\n");
    return false;
}

// "AUDIO\n" -> "207 OK RECEIVING AUDIO SETTINGS\n" ... "203 OK AUDIO INITIALIZED\n"
bool audio_command(std::string_view, int descriptor) {
    if (receive_settings(descriptor, 207, "AUDIO ", audio_setting_check) == 0) {
        reply("203 OK AUDIO INITIALIZED\n");
    }
    return false;
}

// "LOGLEVEL\n" -> "207 OK RECEIVING LOGLEVEL SETTINGS\n" ... "203 OK LOGLEVEL SET\n"
bool loglevel_command(std::string_view, int descriptor) {
    if (receive_settings(descriptor, 207, "LOGLEVEL ", loglevel_handler) == 0) {
        reply("203 OK LOGLEVEL SET\n");
    }
    return false;
}

// "DEBUG ON PATH\n" -> "200 OK DEBUGGING ON\n", or "303 CANT OPEN CUSTOM DEBUG FILE\n"
// "DEBUG OFF\n"     -> "200 OK DEBUGGING OFF\n"
// another first word -> "401 ERROR INTERNAL\n"; anything else -> "302 ERROR BAD SYNTAX\n"
bool debug_command(std::string_view line, int) {
    const Words words = split_words(line);
    if (words.count == 0) {
        reply("302 ERROR BAD SYNTAX\n");
        return false;
    }
    if (words.word[0] != "DEBUG") {
        reply("401 ERROR INTERNAL\n");
        return false;
    }
    if (words.count >= 3 && words.word[1] == "ON") {
        // A path longer than the system takes cannot be opened anyway; a
        // copy on the stack keeps the command free of allocation.
        char path[PATH_MAX];
        const std::string_view word = words.word[2];
        const bool fits = word.size() < sizeof path;
        if (fits) {
            std::memcpy(path, word.data(), word.size());
            path[word.size()] = '\0';
        }
        if (fits && debug_switch(1, path) == 0) {
            reply("200 OK DEBUGGING %s\n", "ON");
        } else {
            reply("303 CANT OPEN CUSTOM DEBUG FILE\n");
        }
        return false;
    }
    if (words.count >= 2 && words.word[1] == "OFF") {
        debug_switch(0, nullptr);
        reply("200 OK DEBUGGING %s\n", "OFF");
        return false;
    }
    reply("302 ERROR BAD SYNTAX\n");
    return false;
}

// "QUIT\n" -> "210 OK QUIT\n"; the module closes.
bool quit_command(std::string_view, int) {
    if (job_running) {
        reply("210 OK QUIT\n");
        end_during_job(0);
    }
    module_close();
    reply("210 OK QUIT\n");
    return true;
}

bool unknown_command(std::string_view, int) {
    reply("300 ERR UNKNOWN COMMAND\n");
    return false;
}

struct Command {
    std::string_view text;
    bool prefix;  // matches a line that begins with text
    CommandHandler handler;
};

// Compared in this order.
constexpr Command kCommands[] = {
    {"SPEAK\n", false, message_command<MessageKind::speak>},
    {"SOUND_ICON\n", false, message_command<MessageKind::sound_icon>},
    {"CHAR\n", false, message_command<MessageKind::character>},
    {"KEY\n", false, message_command<MessageKind::key>},
    {"STOP\n", false, stop_command},
    {"PAUSE\n", false, pause_command},
    {"LIST VOICES", true, list_voices_command},
    {"SET\n", false, set_command},
    {"AUDIO\n", false, audio_command},
    {"LOGLEVEL\n", false, loglevel_command},
    {"DEBUG", true, debug_command},
    {"QUIT\n", false, quit_command},
};

CommandHandler find_command(std::string_view line) {
    for (const Command& command : kCommands) {
        if (command.prefix ? line.starts_with(command.text) : line == command.text) {
            return command.handler;
        }
    }
    return unknown_command;
}

// True when the output was lost at rest; ends the process during a job.
bool output_gone() {
    if (!output_lost()) return false;
    if (job_running) end_during_job(255);
    return true;
}

// The input ended or failed. At rest the loop ends and the module closes;
// during a job nobody is left to hear the rest of it, so the process ends
// at once as it would at rest.
void input_over() {
    if (!job_running) return;
    reply("399 ERR MODULE CLOSED\n");
    end_during_job(255);
}

bool input_ended(LineEnd end) { return end == LineEnd::ended || end == LineEnd::failed; }

}  // namespace

void free_message_buffer(MessageBuffer& message) {
    std::free(message.bytes);
    message = MessageBuffer{};
}

MessageRead read_message_data(LineReader& reader, int descriptor, MessageBuffer& message,
                              std::size_t& lines, bool store, Reallocate grow) {
    if (store) {
        message.length = 0;
        if (message.bytes) message.bytes[0] = '\0';
    }
    lines = 0;
    bool out_of_memory = false;
    bool unread = false;  // a line could not be read: the rest is only dropped
    for (;;) {
        if (unread) {
            const SkippedLine skipped = reader.skip(descriptor);
            if (skipped.end != LineEnd::line) return MessageRead::ended;
            if (skipped.view() == ".\n") break;
            ++lines;
            continue;
        }
        const Line line = reader.read(descriptor, true);
        if (!line) {
            if (reader.end() != LineEnd::no_memory) return MessageRead::ended;
            unread = true;
            continue;
        }
        std::string_view data = line.view();
        if (data == ".\n") break;
        ++lines;
        if (data.starts_with('.')) data.remove_prefix(1);
        if (store && !out_of_memory && !append(message, data, grow)) out_of_memory = true;
    }
    if (out_of_memory || unread) return MessageRead::no_memory;
    if (store && !message.bytes && !append(message, {}, grow)) return MessageRead::no_memory;
    return MessageRead::complete;
}

// "SPEAK\n" (and the other three) -> "202 OK RECEIVING MESSAGE\n", data
// lines, ".\n" -> the speech job, or
//   "401 ERROR INTERNAL\n"           no memory for the message or one of its lines
//   "301 ERROR CANT SPEAK\n"         an empty message, or one inside a job
//   "305 DATA MORE THAN ONE LINE\n"  more than one line but for SPEAK
void receive_message(int descriptor, MessageKind kind) {
    reply("202 OK RECEIVING MESSAGE\n");
    std::size_t lines = 0;
    const bool nested = job_running;
    const MessageRead read = read_message_data(standard_input_reader(), descriptor,
                                               message_buffer, lines, !nested);
    if (read == MessageRead::ended) return;
    if (read == MessageRead::no_memory) {
        reply("401 ERROR INTERNAL\n");
        return;
    }
    if (nested) {
        reply("301 ERROR CANT SPEAK\n");
        return;
    }
    MessageBuffer& message = message_buffer;
    if (message.length > 0 && message.bytes[message.length - 1] == '\n') {
        message.bytes[--message.length] = '\0';
    }
    if (message.length == 0) {
        reply("301 ERROR CANT SPEAK\n");
        return;
    }
    if (kind != MessageKind::speak && lines > 1) {
        reply("305 DATA MORE THAN ONE LINE\n");
        return;
    }
    if ((kind == MessageKind::character || kind == MessageKind::key) &&
        std::string_view(message.bytes, message.length) == "space") {
        message.bytes[0] = ' ';
        message.bytes[1] = '\0';
        message.length = 1;
    }
    set_stop_output(false);
    job_running = true;
    speak_job_function(message.bytes, message.length, kind);
    job_running = false;
}

int receive_settings(int descriptor, unsigned code, const char* name, SettingHandler handler) {
    reply("%u OK RECEIVING %sSETTINGS\n", code, name);
    const char* error = nullptr;
    LineReader& reader = standard_input_reader();
    for (;;) {
        Line line = reader.read(descriptor, true);
        if (!line) {
            if (reader.end() != LineEnd::no_memory) return -1;
            // The line cannot be looked at; it is dropped and the block is
            // answered as the module's own failure, as a message is.
            const SkippedLine skipped = reader.skip(descriptor);
            if (skipped.end != LineEnd::line) return -1;
            error = "401 ERROR INTERNAL";
            if (skipped.view() == ".\n") break;
            continue;
        }
        const std::string_view text = line.view();
        if (text == ".\n") break;
        // KEY=VALUE: the key is the first run without "=" (a run of "="
        // before it is skipped), the value what follows the "=" up to the
        // line feed; an empty one is missing.
        std::size_t key_start = text.find_first_not_of('=');
        if (key_start == std::string_view::npos) key_start = text.size();
        const std::size_t equals = text.find('=', key_start);
        const std::size_t value_end = text.ends_with('\n') ? text.size() - 1 : text.size();
        if (equals == std::string_view::npos || equals == key_start || equals + 1 >= value_end) {
            error = "302 ERROR BAD SYNTAX";
            continue;
        }
        // The key and the value are cut out of the line itself, so that a
        // setting needs no memory of its own.
        char* bytes = line.data();
        bytes[equals] = '\0';
        bytes[value_end] = '\0';
        if (handler(bytes + key_start, bytes + equals + 1) != 0) {
            error = "303 ERROR INVALID PARAMETER OR VALUE";
        }
    }
    if (error) {
        reply("%s\n", error);
        return -1;
    }
    return 0;
}

int process_commands(int descriptor, int blocking) {
    LineReader& reader = standard_input_reader();
    for (;;) {
        if (output_gone()) return -1;
        Line line = reader.read(descriptor, blocking != 0);
        bool quit = false;
        if (line) {
            quit = find_command(line.view())(line.view(), descriptor);
            line = Line();
        } else if (reader.end() == LineEnd::no_memory) {
            // The line is dropped without a copy. Every command that data
            // lines follow is short, so one held whole is still executed
            // and its data is never taken for commands; a longer one is
            // answered as the module's own failure.
            const SkippedLine skipped = reader.skip(descriptor);
            if (input_ended(skipped.end)) {
                input_over();
                return -1;
            }
            if (skipped.whole()) {
                quit = find_command(skipped.view())(skipped.view(), descriptor);
            } else {
                reply("401 ERROR INTERNAL\n");
            }
        } else {
            if (input_ended(reader.end())) input_over();
            return -1;
        }
        flush_output();
        if (quit) return 0;
    }
}

void speech_stop() { speech_state().stop_requested = 1; }

void speech_pause() {
    SpeechState& state = speech_state();
    state.pause_requested = 1;
    if (!pause_mark_ahead()) state.stop_requested = 1;
}

void set_speak_job(SpeakJobFunction job) { speak_job_function = job ? job : speak_job; }

bool speech_job_running() { return job_running; }

}  // namespace lorvana
