// Runs the module in a child process with chosen standard input, and
// captures its standard output, standard error and exit status: either the
// sd_lorvana program itself, or a function of the module's library run in
// a forked child whose descriptors 0, 1 and 2 are redirected.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lorvana::test {

struct ChildResult {
    int status = -1;  // exit status; -1 when it did not exit by itself in time
    std::string out;
    std::string err;
};

inline std::string temp_path(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Waits for the child; kills it after 60 s (a hang shows as status -1).
inline int wait_child(pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Files for the three standard streams of one child.
class ChildFiles {
public:
    explicit ChildFiles(const std::string& input)
        : in_(temp_path("lvin")), out_(temp_path("lvout")), err_(temp_path("lverr")) {
        write_file(in_, input);
    }
    ~ChildFiles() {
        std::remove(in_.c_str());
        std::remove(out_.c_str());
        std::remove(err_.c_str());
    }
    // In the child: puts the files on descriptors 0, 1 and 2.
    void redirect() const {
        const int in = open(in_.c_str(), O_RDONLY);
        const int out = open(out_.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(err_.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0) _exit(120);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
    }
    ChildResult result(int status) const { return {status, read_file(out_), read_file(err_)}; }

private:
    std::string in_, out_, err_;
};

// Runs body in a forked child with `input` as its standard input; its
// answer is the exit status.
inline ChildResult in_child(const std::string& input, const std::function<int()>& body) {
    ChildFiles files(input);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        files.redirect();
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    if (pid < 0) return {};
    return files.result(wait_child(pid));
}

// Runs sd_lorvana with args, the environment less the module's variables
// plus `env` ("NAME=value"), and `input` as its standard input.
inline ChildResult run_module(const std::string& input, const std::vector<std::string>& args = {},
                              const std::vector<std::string>& env = {}) {
    ChildFiles files(input);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.starts_with("LORVANA_")) continue;
        environment.push_back(entry);
    }
    for (const std::string& entry : env) environment.push_back(entry);
    std::vector<std::string> arguments{SD_LORVANA_PATH};
    for (const std::string& arg : args) arguments.push_back(arg);

    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        files.redirect();
        execve(argv[0], argv.data(), envp.data());
        _exit(121);
    }
    if (pid < 0) return {};
    return files.result(wait_child(pid));
}

inline constexpr const char* kGreeting = "299-Lorvana 4.0.1 pronta\n299 OK LOADED SUCCESSFULLY\n";

}  // namespace lorvana::test
