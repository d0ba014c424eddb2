// Test support: a tool run as a child process, its arguments handed over
// as they are (no shell between), with the environment settings given
// added; its standard input comes from a file (or is the test's own), its
// standard output and its standard error each go to a file (or nowhere).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace lorvana::test {

using EnvSettings = std::vector<std::pair<std::string, std::string>>;

// The tool's exit status; -1 when it did not exit (a signal), 127 when it
// could not be started.
inline int run_tool(const std::string& program, std::vector<std::string> args, const std::string& out_file = "",
                    const EnvSettings& env = {}, const std::string& in_file = "",
                    const std::string& err_file = "") {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!in_file.empty() && std::freopen(in_file.c_str(), "r", stdin) == nullptr) _exit(127);
        std::freopen(out_file.empty() ? "/dev/null" : out_file.c_str(), "w", stdout);
        std::freopen(err_file.empty() ? "/dev/null" : err_file.c_str(), "w", stderr);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lorvana::test
