#include "module/protocol/events.h"

#include <cstdio>
#include <mutex>

#include "module/protocol/pending_audio.h"
#include "module/protocol/protocol_output.h"

namespace lorvana {
namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The name on a line of its own: a control character becomes a space, a
// carriage return with its line feed one space. A line feed or carriage
// return would end the line there and let the rest pass for a reply or
// event of the module's own; XML reads the white space of an attribute
// value the same way, and the other control characters are no XML.
void write_name(const char* name) {
    const auto* at = reinterpret_cast<const unsigned char*>(name);
    while (*at != '\0') {
        const unsigned char* run = at;
        while (*at != '\0' && !is_control(*at)) ++at;
        std::fwrite(run, 1, static_cast<std::size_t>(at - run), stdout);
        if (*at == '\0') break;
        if (at[0] == '\r' && at[1] == '\n') ++at;
        std::fputc(' ', stdout);
        ++at;
    }
}

// "CODE-NAME\nCODE TEXT\n" for a mark or an icon of the utterance; none
// once the output is stopped, since the audio before it may have been
// dropped with the rest of the utterance.
void named_event(const char* code, const char* name, const char* text) {
    if (!name) return;
    send_pending_audio();
    if (stop_output()) return;
    {
        std::lock_guard<std::mutex> hold(output_mutex());
        std::fputs(code, stdout);
        std::fputc('-', stdout);
        write_name(name);
        std::fputc('\n', stdout);
        std::fputs(code, stdout);
        std::fputc(' ', stdout);
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
    }
    flush_output();
}

}  // namespace

void event_index_mark(const char* name) { named_event("700", name, "INDEX MARK"); }

void event_begin() { write_event("701 BEGIN\n"); }

void event_end() { write_event("702 END\n"); }

void event_stop() { write_event("703 STOP\n"); }

void event_pause() { write_event("704 PAUSE\n"); }

void event_icon(const char* name) { named_event("706", name, "ICON"); }

}  // namespace lorvana
