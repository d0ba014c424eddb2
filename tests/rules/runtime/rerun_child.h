// Runs one test of the running test program again, alone, in a fresh
// process: for what a process decides once (the rule trace level read from
// RUVEL_RULE_TRACE at the first dispatch, the exit handler), a forked
// child would inherit the parent's decision.
//
// The child test starts with `if (!in_rerun()) GTEST_SKIP();` and reports
// failure through its exit status; rerun_alone answers what it wrote on
// standard error, with "<child failed>" appended when it did not exit 0.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lorvana::test {

inline constexpr const char* kRerunVariable = "LORVANA_RERUN_CHILD";

inline bool in_rerun() { return std::getenv(kRerunVariable) != nullptr; }

// `trace`: the value of RUVEL_RULE_TRACE in the child, or null to unset it.
inline std::string rerun_alone(const std::string& test_name, const char* trace) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "pipe failed";
    const std::string filter = "--gtest_filter=" + test_name;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], 2);
        // Not through stdio: a buffer inherited from the parent must not be
        // written out twice.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0) _exit(3);
        dup2(quiet, 1);
        setenv(kRerunVariable, "1", 1);
        if (trace != nullptr) {
            setenv("RUVEL_RULE_TRACE", trace, 1);
        } else {
            unsetenv("RUVEL_RULE_TRACE");
        }
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(4);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "<child failed>";
    return text;
}

}  // namespace lorvana::test
