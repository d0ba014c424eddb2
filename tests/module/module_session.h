// An interactive run of sd_lorvana over pipes: the test writes commands
// when it chooses (a message sent while a job runs would be refused as a
// nested message) and reads the module's output up to a given reply. The
// module's standard error goes to a file, read after the end.
//
// With the scripted engine (LORVANA_TEST_ENGINE=roteiro) every byte of
// engine text is spoken as kScriptedSamplesPerByte samples that carry it;
// render_transcript writes each "705" block as the samples it holds and
// the text they carry, so transcripts read as what was spoken.
#pragma once

#include <poll.h>
#include <sys/ioctl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "module/speak_job/scripted_engine.h"
#include "process_support.h"

namespace lorvana::test {

class ModuleSession {
public:
    // Starts sd_lorvana with the environment less the module's variables
    // plus `env`, and the scripted engine unless `env` sets
    // LORVANA_TEST_ENGINE itself (empty: the real engine). With
    // `output_pipe_bytes`, the pipe of the module's output holds only that
    // much (at least a page), as a sound server's reader keeps it short.
    explicit ModuleSession(const std::vector<std::string>& env = {}, int output_pipe_bytes = 0)
        : err_(temp_path("lverr")) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        if (output_pipe_bytes > 0) fcntl(out[0], F_SETPIPE_SZ, output_pipe_bytes);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (!entry.starts_with("LORVANA_")) environment.push_back(entry);
        }
        bool engine_named = false;
        for (const std::string& entry : env) {
            environment.push_back(entry);
            if (entry.starts_with("LORVANA_TEST_ENGINE=")) engine_named = true;
        }
        if (!engine_named) environment.push_back("LORVANA_TEST_ENGINE=roteiro");
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        char path[] = SD_LORVANA_PATH;
        char* argv[] = {path, nullptr};
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int err = open(err_.c_str(), O_WRONLY | O_TRUNC);
            if (err >= 0) dup2(err, 2);
            for (const int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            execve(path, argv, envp.data());
            _exit(121);
        }
        close(in[0]);
        close(out[1]);
        to_module_ = in[1];
        from_module_ = out[0];
    }
    ~ModuleSession() {
        if (to_module_ >= 0) close(to_module_);
        if (from_module_ >= 0) close(from_module_);
        if (pid_ > 0 && status_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(err_.c_str());
    }
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    void send(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(to_module_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // The output from where the last read stopped up to and including the
    // first `end` after it; what was read when the module ended first, or
    // after 60 s without output (a hang).
    std::string read_until(const std::string& end) {
        for (;;) {
            const std::size_t found = pending_.find(end);
            if (found != std::string::npos) {
                std::string text = pending_.substr(0, found + end.size());
                pending_.erase(0, found + end.size());
                return text;
            }
            pollfd p{from_module_, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) break;
            char chunk[65536];
            const ssize_t n = read(from_module_, chunk, sizeof chunk);
            if (n <= 0) break;
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
        std::string text;
        text.swap(pending_);
        return text;
    }

    // At most `most` bytes of output, as soon as some are there: what came
    // since the last read first; empty after 60 s without output or at the
    // module's end.
    std::string read_some(std::size_t most) {
        if (pending_.empty()) {
            pollfd p{from_module_, POLLIN, 0};
            if (poll(&p, 1, 60000) > 0) {
                char chunk[65536];
                const ssize_t n = read(from_module_, chunk, most < sizeof chunk ? most : sizeof chunk);
                if (n > 0) pending_.append(chunk, static_cast<std::size_t>(n));
            }
        }
        std::string text = pending_.substr(0, most);
        pending_.erase(0, text.size());
        return text;
    }

    // The bytes the module has written that nobody has read yet: those in
    // the pipe and those read but not yet handed out.
    std::size_t unread() const {
        int in_pipe = 0;
        if (ioctl(from_module_, FIONREAD, &in_pipe) != 0) in_pipe = 0;
        return pending_.size() + static_cast<std::size_t>(in_pipe);
    }

    // Closes the module's input, reads the rest of its output and waits for
    // it: the exit status. rest() then holds that output.
    int finish() {
        close(to_module_);
        to_module_ = -1;
        rest_ = read_until(std::string(1, '\0') + "never");
        status_ = wait_child(pid_);
        return status_;
    }
    const std::string& rest() const { return rest_; }
    std::string err() const { return read_file(err_); }

private:
    std::string err_;
    pid_t pid_ = -1;
    int to_module_ = -1;
    int from_module_ = -1;
    int status_ = -2;  // not waited for yet
    std::string pending_;
    std::string rest_;
};

// The samples of one block's escaped bytes.
inline std::vector<std::int16_t> unescape_samples(const std::string& bytes) {
    std::string raw;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '}' && i + 1 < bytes.size()) {
            raw.push_back(static_cast<char>(bytes[++i] ^ 0x20));
        } else {
            raw.push_back(bytes[i]);
        }
    }
    std::vector<std::int16_t> samples(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                               static_cast<unsigned char>(raw[2 * i + 1]) << 8);
    }
    return samples;
}

// What a block's samples carry: the bytes whose first sample lies in it
// (Latin-1 written as UTF-8), or "zeros" when every sample is 0.
inline std::string spoken_text(const std::vector<std::int16_t>& samples) {
    bool zeros = true;
    std::string text;
    for (const std::int16_t s : samples) {
        if (s != 0) zeros = false;
        if (s % kScriptedSamplesPerByte != 0) continue;
        const auto b = static_cast<unsigned char>(s / kScriptedSamplesPerByte);
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
        } else {
            text.push_back(static_cast<char>(0xC0 | b >> 6));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return zeros ? "zeros" : text;
}

struct AudioBlock {
    std::vector<std::int16_t> samples;
};

// The output with each "705" block written as `705 N "TEXT"\n` (N
// samples, the text they carry); blocks go to `blocks` when given.
inline std::string render_transcript(const std::string& out, std::vector<AudioBlock>* blocks = nullptr) {
    static const std::string kHead = "705-bits=16\n";
    static const std::string kAudio = "705-AUDIO";
    static const std::string kTail = "\n705 AUDIO\n";
    std::string text;
    std::size_t at = 0;
    for (;;) {
        const std::size_t head = out.find(kHead, at);
        if (head == std::string::npos) break;
        text += out.substr(at, head - at);
        const std::size_t audio = out.find(kAudio + '\0', head);
        const std::size_t tail = audio == std::string::npos ? audio : out.find(kTail, audio);
        if (tail == std::string::npos) return text + out.substr(head);
        const std::size_t data = audio + kAudio.size() + 1;
        const std::vector<std::int16_t> samples = unescape_samples(out.substr(data, tail - data));
        text += "705 " + std::to_string(samples.size()) + " \"" + spoken_text(samples) + "\"\n";
        if (blocks) blocks->push_back({samples});
        at = tail + kTail.size();
    }
    return text + out.substr(at);
}

}  // namespace lorvana::test
