// A small client of the output-module protocol, as Speech Dispatcher speaks
// it to sd_lorvana: starts the module with pipes on its standard streams,
// runs the "INIT" exchange, sends "AUDIO", "SET" and "SPEAK" and collects
// what a message brings back (the samples of its "705" blocks, its index
// marks and its events), then "QUIT".
//
// The tool falar uses it to speak a sentence to a WAV file; the tests use
// it as the module-side reference of what the server must carry.
//
// Threads: one thread per client; nothing is shared.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lorvana::cliente {

// What one message brought back, in the order the module sent it.
struct Utterance {
    int sample_rate = 0;                    // from the first "705" block; 0 without one
    std::vector<std::int16_t> samples;      // every block's samples, in order
    std::vector<std::string> marks;         // "700" names, in order
    std::vector<std::size_t> mark_samples;  // how many samples came before each mark
    std::vector<std::string> events;        // "701 BEGIN", "700 mark", "702 END" ...
    std::string end;                        // the event that ended it: "702 END", "703 STOP", "704 PAUSE"
    std::chrono::steady_clock::time_point first_audio{};  // when the first "705" block was read whole
};

class ModuleClient {
public:
    ModuleClient() = default;
    ~ModuleClient();  // kills a module still running
    ModuleClient(const ModuleClient&) = delete;
    ModuleClient& operator=(const ModuleClient&) = delete;

    // Starts `program` with `args` (its configuration file, if any), in
    // this process's environment plus `env` ("NAME=value"). False with
    // *error set when it could not be started.
    bool start(const std::string& program, const std::vector<std::string>& args,
               std::string* error, const std::vector<std::string>& env = {});
    // "INIT" up to "299 OK LOADED SUCCESSFULLY".
    bool init(std::string* error);
    // "AUDIO" with the server's audio output method (the module sends its
    // samples back as "705" blocks).
    bool audio(std::string* error);
    // "SET" with "key=value" lines.
    bool set(const std::vector<std::string>& settings, std::string* error);
    // "SPEAK" with an SSML text, up to the event that ends the message.
    bool speak(std::string_view ssml, Utterance* out, std::string* error);
    // The same message for a caller that wants its audio whole rather than
    // as it comes (the speak tool writing a file): the module's output is
    // let gather between reads, so that each read takes much of it at once,
    // and the samples stay in the client's read buffer, unescaped where they
    // arrived: out->samples stays empty, and kept_samples() holds them.
    bool speak_whole(std::string_view ssml, Utterance* out, std::string* error);
    // The samples of the last speak_whole, in order; valid until the next
    // speak or speak_whole, or the client's end.
    std::span<const std::int16_t> kept_samples() const;
    // "QUIT"; answers the module's exit status, or -1.
    int quit();
    // The running module's process id, -1 when none runs.
    pid_t pid() const { return pid_; }

private:
    // Writes all of text; false when the module's input is gone.
    bool send(std::string_view text);
    bool speak_message(std::string_view ssml, Utterance* out, std::string* error, bool keep);
    // The next line without its line feed, valid until the next call;
    // false at the end of the output or after 60 s without a line (a hung
    // module). Reads as much as the pipe holds at a time, and waits for
    // the module only when no whole line is left; while gathering_, a read
    // that found little lets the module's output gather before the next.
    bool read_line(std::string_view* line);
    // Room for at least `bytes` more behind filled_; false without memory.
    bool make_room(std::size_t bytes);
    // Reads a reply up to its last line ("NNN text"); true when that line's
    // code is `code`.
    bool expect(int code, std::string* error);

    pid_t pid_ = -1;
    int to_module_ = -1;
    int from_module_ = -1;
    // What was read: input_[taken_, filled_) is not yet taken; before it,
    // input_[0, kept_) holds the samples kept by speak_whole. The buffer is
    // mapped memory of its own, so that it grows without being copied.
    char* input_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t kept_ = 0;
    std::size_t taken_ = 0;
    std::size_t filled_ = 0;
    bool gathering_ = false;
    bool short_read_ = false;  // the last read found less than a gathered read's worth
    bool pipe_widened_ = false;
};

// The SSML document the server sends for a plain text: the text with "&",
// "<" and ">" escaped, inside "<speak>".
std::string ssml_for_text(std::string_view text);

// The samples behind a "705-AUDIO" line's NUL: "}" escapes the next byte
// (XOR 0x20). Bytes in the machine's order.
std::vector<std::int16_t> unescape_samples(std::string_view escaped);
// The same samples appended to `samples`.
void append_unescaped_samples(std::string_view escaped, std::vector<std::int16_t>* samples);
// The bytes of escaped[0, count) with the escapes undone, written at `out`,
// which may be `escaped` itself or any place before it (never after it
// inside it); answers how many were written.
std::size_t unescape_bytes(const char* escaped, std::size_t count, char* out);

}  // namespace lorvana::cliente
