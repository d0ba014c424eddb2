#include "ferramentas/cliente/cliente_modulo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace lorvana::cliente {

namespace {

constexpr int kLineTimeoutMs = 60000;
// Free room asked for before each read; the buffer grows in whole steps of
// kBufferStep (the size of a huge page, where the system gives them).
constexpr std::size_t kReadBytes = 65536;
constexpr std::size_t kBufferStep = std::size_t{2} << 20;
// While gathering: a read that found less than kGatheredBytes is followed
// by a pause of kGatherPauseNs before the next, and the module's output pipe
// is widened to kGatherPipeBytes, so that the module writes on meanwhile
// instead of waiting for the reader. Each wake of the reader costs both
// processes more than the bytes it brings; the pause costs the message's
// end at most that long.
constexpr std::size_t kGatheredBytes = std::size_t{256} << 10;
constexpr long kGatherPauseNs = 10'000'000;
constexpr int kGatherPipeBytes = 1 << 20;

// "NNN-..." or "NNN ..." gives NNN; -1 for anything else.
int reply_code(std::string_view line) {
    if (line.size() < 4) return -1;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return -1;
    if (line[3] != '-' && line[3] != ' ') return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool is_last_line(std::string_view line) { return reply_code(line) >= 0 && line[3] == ' '; }

bool starts_with(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

ModuleClient::~ModuleClient() {
    if (input_ != nullptr) munmap(input_, capacity_);
    if (to_module_ >= 0) close(to_module_);
    if (from_module_ >= 0) close(from_module_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ModuleClient::start(const std::string& program, const std::vector<std::string>& args,
                         std::string* error, const std::vector<std::string>& env) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        // A variable given in env replaces the inherited one.
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : env) replaced = replaced || given.rfind(name, 0) == 0;
        if (!replaced) envp.push_back(*e);
    }
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed != 0) {
        pid_ = -1;
        close(in[1]);
        close(out[0]);
        *error = program + ": " + std::strerror(failed);
        return false;
    }
    to_module_ = in[1];
    from_module_ = out[0];
    // A module that dies must show as a failed write, not end this process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

bool ModuleClient::send(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(to_module_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ModuleClient::make_room(std::size_t bytes) {
    if (capacity_ - filled_ >= bytes) return true;
    std::size_t wanted = std::max(2 * capacity_, filled_ + bytes);
    wanted = (wanted + kBufferStep - 1) / kBufferStep * kBufferStep;
    void* grown = input_ == nullptr
                      ? mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                      : mremap(input_, capacity_, wanted, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return false;
    // Huge pages where the system gives them: a page fault each 4 KiB of a
    // long message's audio costs more than the audio's own bytes.
    madvise(grown, wanted, MADV_HUGEPAGE);
    input_ = static_cast<char*>(grown);
    capacity_ = wanted;
    return true;
}

bool ModuleClient::read_line(std::string_view* line) {
    for (std::size_t searched = taken_;;) {
        const void* end = filled_ > searched ? std::memchr(input_ + searched, '\n', filled_ - searched) : nullptr;
        if (end != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(end) - input_);
            *line = std::string_view(input_ + taken_, at - taken_);
            taken_ = at + 1;
            return true;
        }
        // The part line not yet ended moves down behind the kept samples,
        // once per read.
        if (taken_ > kept_ && filled_ > taken_) std::memmove(input_ + kept_, input_ + taken_, filled_ - taken_);
        filled_ = kept_ + (filled_ - taken_);
        taken_ = kept_;
        searched = filled_;
        if (!make_room(kReadBytes)) return false;
        if (gathering_ && short_read_) {
            const timespec pause{0, kGatherPauseNs};
            nanosleep(&pause, nullptr);
        }
        pollfd ready{from_module_, POLLIN, 0};
        const int r = poll(&ready, 1, kLineTimeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        // Everything the pipe holds (it holds at most what is asked for),
        // straight behind what is kept.
        const ssize_t n = read(from_module_, input_ + filled_, capacity_ - filled_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        filled_ += static_cast<std::size_t>(n);
        short_read_ = static_cast<std::size_t>(n) < kGatheredBytes;
    }
}

bool ModuleClient::expect(int code, std::string* error) {
    std::string_view line;
    for (;;) {
        if (!read_line(&line)) {
            *error = "the module gave no reply";
            return false;
        }
        if (!is_last_line(line)) continue;
        if (reply_code(line) == code) return true;
        *error = "the module answered \"" + std::string(line) + "\"";
        return false;
    }
}

bool ModuleClient::init(std::string* error) { return send("INIT\n") && expect(299, error); }

bool ModuleClient::audio(std::string* error) {
    return send("AUDIO\naudio_output_method=server\n.\n") && expect(207, error) &&
           expect(203, error);
}

bool ModuleClient::set(const std::vector<std::string>& settings, std::string* error) {
    std::string text = "SET\n";
    for (const std::string& s : settings) text += s + "\n";
    text += ".\n";
    return send(text) && expect(203, error) && expect(203, error);
}

bool ModuleClient::speak(std::string_view ssml, Utterance* out, std::string* error) {
    return speak_message(ssml, out, error, false);
}

bool ModuleClient::speak_whole(std::string_view ssml, Utterance* out, std::string* error) {
    if (!pipe_widened_) {
        // Refused past the system's limit: the module then waits for the
        // reader a little more often, nothing else.
        fcntl(from_module_, F_SETPIPE_SZ, kGatherPipeBytes);
        pipe_widened_ = true;
    }
    gathering_ = true;
    const bool spoken = speak_message(ssml, out, error, true);
    gathering_ = false;
    return spoken;
}

std::span<const std::int16_t> ModuleClient::kept_samples() const {
    // kept_ is even (a block's last odd byte makes no sample) and the buffer
    // begins on a page.
    return {reinterpret_cast<const std::int16_t*>(input_), kept_ / 2};
}

bool ModuleClient::speak_message(std::string_view ssml, Utterance* out, std::string* error, bool keep) {
    kept_ = 0;
    if (!send("SPEAK\n") || !expect(202, error)) return false;
    // Data lines that begin with "." get a second one, as the server sends them.
    std::string data;
    std::size_t start = 0;
    while (start <= ssml.size()) {
        std::size_t end = ssml.find('\n', start);
        if (end == std::string_view::npos) end = ssml.size();
        const std::string_view line = ssml.substr(start, end - start);
        if (!line.empty() && line[0] == '.') data += '.';
        data.append(line);
        data += '\n';
        start = end + 1;
    }
    data += ".\n";
    if (!send(data) || !expect(200, error)) return false;

    std::string_view line;
    std::string mark;
    for (;;) {
        if (!read_line(&line)) {
            *error = "the module's output ended inside a message";
            return false;
        }
        if (starts_with(line, "705-sample_rate=")) {
            if (out->sample_rate == 0) out->sample_rate = std::atoi(std::string(line.substr(16)).c_str());
        } else if (starts_with(line, "705-AUDIO") && line.size() >= 10) {
            if (out->first_audio == std::chrono::steady_clock::time_point{})
                out->first_audio = std::chrono::steady_clock::now();
            if (keep) {
                // Unescaped where it arrived, down behind the samples before
                // it: the line lies at or after kept_, and shrinks.
                const std::size_t escaped_at = static_cast<std::size_t>(line.data() - input_) + 10;
                const std::size_t n = unescape_bytes(input_ + escaped_at, line.size() - 10, input_ + kept_);
                kept_ += n & ~std::size_t{1};
            } else {
                append_unescaped_samples(line.substr(10), &out->samples);
            }
        } else if (starts_with(line, "700-")) {
            mark = line.substr(4);
        } else if (line == "700 INDEX MARK") {
            out->marks.push_back(mark);
            out->mark_samples.push_back(keep ? kept_ / 2 : out->samples.size());
            out->events.push_back("700 " + mark);
        } else if (line == "701 BEGIN") {
            out->events.emplace_back(line);
        } else if (line == "702 END" || line == "703 STOP" || line == "704 PAUSE") {
            out->events.emplace_back(line);
            out->end = line;
            return true;
        }
    }
}

int ModuleClient::quit() {
    if (pid_ <= 0) return -1;
    send("QUIT\n");
    close(to_module_);
    to_module_ = -1;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    if (done < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string ssml_for_text(std::string_view text) {
    std::string out = "<speak>";
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    out += "</speak>";
    return out;
}

std::size_t unescape_bytes(const char* escaped, std::size_t count, char* out) {
    // Runs between escapes move whole; an escape is rare in speech (two
    // byte values of 256). Writing never overtakes reading, so `out` may
    // lie at or before `escaped`.
    std::size_t n = 0;
    const char* at = escaped;
    const char* const end = escaped + count;
    while (at < end) {
        const auto* brace = static_cast<const char*>(std::memchr(at, '}', static_cast<std::size_t>(end - at)));
        const char* run_end = brace != nullptr ? brace : end;
        std::memmove(out + n, at, static_cast<std::size_t>(run_end - at));
        n += static_cast<std::size_t>(run_end - at);
        if (brace == nullptr) break;
        if (brace + 1 < end) {
            out[n++] = static_cast<char>(brace[1] ^ 0x20);
            at = brace + 2;
        } else {
            out[n++] = '}';  // a last "}" escapes nothing
            at = end;
        }
    }
    return n;
}

void append_unescaped_samples(std::string_view escaped, std::vector<std::int16_t>* samples) {
    // Unescaped straight into the samples' own bytes: at most one byte per
    // escaped byte; a last odd byte makes no sample.
    const std::size_t first = samples->size();
    samples->resize(first + escaped.size() / 2 + 1);
    const std::size_t n =
        unescape_bytes(escaped.data(), escaped.size(), reinterpret_cast<char*>(samples->data() + first));
    samples->resize(first + n / 2);
}

std::vector<std::int16_t> unescape_samples(std::string_view escaped) {
    std::vector<std::int16_t> samples;
    append_unescaped_samples(escaped, &samples);
    return samples;
}

}  // namespace lorvana::cliente
