// sd_lorvana driven over its standard streams: the "INIT" exchange, the
// exit statuses, the debug switch of the environment and the configuration
// file, and byte-exact transcripts of the protocol's commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "module/module_session.h"
#include "process_support.h"
#include "sanitizer_build.h"

namespace lorvana {
namespace {

using test::ChildResult;
using test::kGreeting;
using test::run_module;

TEST(ModuleProgram, StartAndEnd) {
    const struct {
        const char* name;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"input ends after INIT", "INIT\n", 255, std::string(kGreeting) + "399 ERR MODULE CLOSED\n",
         "stdin over\n"},
        {"QUIT", "INIT\nQUIT\n", 0, std::string(kGreeting) + "210 OK QUIT\n", ""},
        {"lower case", "init\nQUIT\n", 3, "", "ERROR: Server did not start with INIT\n"},
        {"no line feed", "INIT", 3, "", "stdin over\nERROR: Server did not start with INIT\n"},
        {"no input", "", 3, "", "stdin over\nERROR: Server did not start with INIT\n"},
        {"another command first", "LIST VOICES\nINIT\n", 3, "",
         "ERROR: Server did not start with INIT\n"},
        {"a space after INIT", "INIT \nQUIT\n", 3, "", "ERROR: Server did not start with INIT\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = run_module(c.input);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

TEST(ModuleProgram, EngineThatCannotBeCreatedIsTriedThreeTimes) {
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = run_module("INIT\nQUIT\n", {}, {"LORVANA_TEST_REFUSE_ENGINE=1"});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "399-Lorvana: o motor de voz nao foi criado\n399 ERR CANT INIT MODULE\n");
    EXPECT_EQ(r.err, "");
    // The pauses after the three failures add up to 1.2 s; two attempts
    // would pause 0.6 s.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1200));
}

// The debug log is on when start-up logs "iniciada".
TEST(ModuleProgram, DebugSwitchOfEnvironmentAndConfiguration) {
    const std::string config = test::temp_path("lvconf");
    const struct {
        const char* name;
        std::optional<std::string> depurar;  // LORVANA_DEPURAR, or unset
        std::optional<std::string> file;     // configuration text, or no argument
        bool on;
    } cases[] = {
        {"nothing", std::nullopt, std::nullopt, false},
        {"environment 1, no argument", "1", std::nullopt, true},
        {"environment 0", "0", std::nullopt, false},
        {"environment empty", "", std::nullopt, false},
        {"environment 00", "00", std::nullopt, true},
        {"environment a word", "sim", std::nullopt, true},
        {"Debug 1 among spaces", std::nullopt, "  Debug  1  \n", true},
        {"Debug 1 behind a number sign", std::nullopt, "# Debug 1\n", false},
        {"debug without a value turns it off", "1", "debug\n", false},
        {"Depurar 1", std::nullopt, "\tDEPURAR\t1\r\n", true},
        {"Debug 0 over the environment", "1", "Debug 0\n", false},
        {"Debug 1 over environment 0", "0", "Debug 1\n", true},
        {"a value that is no number", "1", "Debug sim\n", false},
        {"the last line holds", std::nullopt, "Debug 1\nDepurar 0\nDebug 7x\n", true},
        {"empty file", "1", "", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args, env;
        if (c.depurar) env.push_back("LORVANA_DEPURAR=" + *c.depurar);
        if (c.file) {
            test::write_file(config, *c.file);
            args.push_back(config);
        }
        const ChildResult r = run_module("INIT\nQUIT\n", args, env);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, c.on ? "Lorvana: iniciada\n" : "") << c.name;
    }
    std::remove(config.c_str());
}

TEST(ModuleProgram, ConfigurationFileThatCannotBeReadIsIgnored) {
    for (const char* path : {"/nonexistent/lorvana.conf", ""}) {
        const ChildResult r = run_module("INIT\nQUIT\n", {path}, {"LORVANA_DEPURAR=1"});
        EXPECT_EQ(r.status, 0) << path;
        EXPECT_EQ(r.err, "Lorvana: iniciada\n") << path;
    }
}

TEST(ModuleProgram, UnknownConfigurationKeyIsReported) {
    const std::string config = test::temp_path("lvconf");
    const std::string long_line = "Debug 1" + std::string(600, ' ') + "x\n";  // a second piece
    test::write_file(config, "Voz Lorvana\n\n  # nota\nDebug 1\n" + long_line);
    const ChildResult r = run_module("INIT\nQUIT\n", {config});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Lorvana: linha desconhecida em " + config + " ignorada: Voz\n" +
                         "Lorvana: linha desconhecida em " + config + " ignorada: x\n" +
                         "Lorvana: iniciada\n");
    std::remove(config.c_str());
}

// Only a regular file of at most 1 MiB is read as the configuration.
// Anything else is said so on the standard error stream and left unread,
// and the defaults apply (here the environment's debug switch, which each
// file would turn off): Speech Dispatcher waits for the answer to INIT,
// which comes as soon as with a regular file.
TEST(ModuleProgram, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
    const std::string dir = test::temp_path("lvconfdir");
    std::remove(dir.c_str());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string regular = dir + "/regular", fifo = dir + "/fifo", big = dir + "/big",
                      limit = dir + "/limit";
    test::write_file(regular, "Debug 0\n");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string lines;
    while (lines.size() < 10 * 1000 * 1000) lines += "Debug 0\n";
    test::write_file(big, lines);
    // Exactly the limit in comment lines, its last line turning the log off.
    const std::size_t last = (1u << 20) - 8;
    std::string comments;
    while (comments.size() + 64 <= last) comments += "#" + std::string(62, 'x') + "\n";
    comments += "#" + std::string(last - comments.size() - 2, 'x') + "\n";
    test::write_file(limit, comments + "Debug 0\n");
    ASSERT_EQ(test::read_file(limit).size(), 1u << 20);
    const std::string not_regular = " ignorada: nao e um arquivo comum\n";
    const struct {
        const char* name;
        std::string path;
        std::string err;
    } cases[] = {
        {"a regular file", regular, ""},
        {"a file of exactly 1 MiB", limit, ""},
        {"missing", dir + "/missing", "Lorvana: iniciada\n"},
        {"a directory", dir, "Lorvana: configuracao " + dir + not_regular + "Lorvana: iniciada\n"},
        {"a FIFO nobody writes", fifo, "Lorvana: configuracao " + fifo + not_regular + "Lorvana: iniciada\n"},
        {"/dev/zero", "/dev/zero", "Lorvana: configuracao /dev/zero" + not_regular + "Lorvana: iniciada\n"},
        {"/dev/urandom", "/dev/urandom",
         "Lorvana: configuracao /dev/urandom" + not_regular + "Lorvana: iniciada\n"},
        {"a file of 10 MB", big,
         "Lorvana: configuracao " + big + " ignorada: passa de 1 MiB\nLorvana: iniciada\n"},
    };
    // The thread sanitizer sleeps a second when the process exits while
    // another of its threads is still ending (its atexit_sleep_ms): that
    // second is not the configuration's.
    const double slack = test::kThreadSanitizer ? 2.0 : 1.0;
    std::chrono::duration<double> with_a_file{};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const ChildResult r = run_module("INIT\nQUIT\n", {c.path}, {"LORVANA_DEPURAR=1"});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (c.path == regular) with_a_file = took;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, std::string(kGreeting) + "210 OK QUIT\n") << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_LT(took.count(), with_a_file.count() + slack) << c.name;
    }
    for (const std::string& file : {regular, fifo, big, limit}) std::remove(file.c_str());
    rmdir(dir.c_str());
}

// Messages that start a speech job are in speak_job_test.cpp: a job polls
// its input, so their transcripts need the next command to wait for the
// job's end.
TEST(ModuleProgram, Transcripts) {
    const struct {
        const char* name;
        std::string commands;  // after INIT, before QUIT
        std::string replies;   // after the greeting, before "210 OK QUIT"
    } cases[] = {
        {"voice list", "LIST VOICES\n", "200-Lorvana\tpt-BR\tnone\n200 OK VOICE LIST SENT\n"},
        {"language filter pt", "LIST VOICES pt\n", "200-Lorvana\tpt-BR\tnone\n200 OK VOICE LIST SENT\n"},
        {"language filter PT-br none", "LIST VOICES PT-br NONE\n",
         "200-Lorvana\tpt-BR\tnone\n200 OK VOICE LIST SENT\n"},
        {"language filter en", "LIST VOICES en\n", "304 CANT LIST VOICES\n"},
        {"language filter br", "LIST VOICES br\n", "304 CANT LIST VOICES\n"},
        {"variant filter male", "LIST VOICES pt male\n", "304 CANT LIST VOICES\n"},
        {"command word run on", "LIST VOICESX\n", "401 ERROR INTERNAL\n"},
        {"SET", "SET\nrate=150\npitch=-7\n.\n", "203 OK RECEIVING SETTINGS\n203 OK SETTINGS RECEIVED\n"},
        {"SET rate=abc", "SET\nrate=abc\n.\n",
         "203 OK RECEIVING SETTINGS\n303 ERROR INVALID PARAMETER OR VALUE\n"},
        {"SET rate=12x", "SET\nrate=12x\n.\n",
         "203 OK RECEIVING SETTINGS\n303 ERROR INVALID PARAMETER OR VALUE\n"},
        {"SET without =, then a good line", "SET\nrate\nrate=5\n.\n",
         "203 OK RECEIVING SETTINGS\n302 ERROR BAD SYNTAX\n"},
        {"SET: the later error holds", "SET\nrate\nrate=x\npitch=1\n.\n",
         "203 OK RECEIVING SETTINGS\n303 ERROR INVALID PARAMETER OR VALUE\n"},
        {"SET with no value", "SET\nrate=\n.\n", "203 OK RECEIVING SETTINGS\n302 ERROR BAD SYNTAX\n"},
        {"AUDIO server", "AUDIO\naudio_output_method=server\n.\n",
         "207 OK RECEIVING AUDIO SETTINGS\n203 OK AUDIO INITIALIZED\n"},
        {"AUDIO pipe", "AUDIO\naudio_output_method=pipe\n.\n",
         "207 OK RECEIVING AUDIO SETTINGS\n303 ERROR INVALID PARAMETER OR VALUE\n"},
        {"AUDIO another key", "AUDIO\naudio_pulse_server=default\n.\n",
         "207 OK RECEIVING AUDIO SETTINGS\n303 ERROR INVALID PARAMETER OR VALUE\n"},
        {"LOGLEVEL", "LOGLEVEL\nlog_level=5\n.\n",
         "207 OK RECEIVING LOGLEVEL SETTINGS\n203 OK LOGLEVEL SET\n"},
        {"SPEAK with no data", "SPEAK\n.\n", "202 OK RECEIVING MESSAGE\n301 ERROR CANT SPEAK\n"},
        {"SPEAK of one empty line", "SPEAK\n\n.\n", "202 OK RECEIVING MESSAGE\n301 ERROR CANT SPEAK\n"},
        {"CHAR of two lines", "CHAR\na\nb\n.\n", "202 OK RECEIVING MESSAGE\n305 DATA MORE THAN ONE LINE\n"},
        {"STOP and PAUSE at rest", "STOP\nPAUSE\n", ""},
        {"DEBUG OFF", "DEBUG OFF\n", "200 OK DEBUGGING OFF\n"},
        {"DEBUG ON a file that cannot be opened", "DEBUG ON /nonexistent/dir/log\n",
         "303 CANT OPEN CUSTOM DEBUG FILE\n"},
        {"DEBUG ON without a file", "DEBUG ON\n", "302 ERROR BAD SYNTAX\n"},
        {"DEBUG alone", "DEBUG\n", "302 ERROR BAD SYNTAX\n"},
        {"DEBUG run on", "DEBUGX ON /tmp/x\n", "401 ERROR INTERNAL\n"},
        {"unknown", "HELLO\nquit\nQUIT \n",
                                                 "300 ERR UNKNOWN COMMAND\n300 ERR UNKNOWN COMMAND\n"
                                                 "300 ERR UNKNOWN COMMAND\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = run_module("INIT\n" + c.commands + "QUIT\n");
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, kGreeting + c.replies + "210 OK QUIT\n") << c.name;
    }
}

TEST(ModuleProgram, DebugOnOpensTheFileAndOffClosesIt) {
    const std::string log = test::temp_path("lvlog");
    test::write_file(log, "old text\n");
    const ChildResult r = run_module("INIT\nDEBUG ON " + log + "\nDEBUG OFF\nQUIT\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kGreeting) + "200 OK DEBUGGING ON\n200 OK DEBUGGING OFF\n210 OK QUIT\n");
    EXPECT_EQ(test::read_file(log), "");  // opened for writing, replaced
    std::remove(log.c_str());
}

// "DEBUG ON" with a FIFO: one that nobody reads is refused at once, and
// one whose reader stops reading costs log lines, never the module's
// answers.
TEST(ModuleProgram, DebugOnAFifoNeverStopsTheModule) {
    const std::string fifo = test::temp_path("lvfifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        const ChildResult r = run_module("INIT\nDEBUG ON " + fifo + "\nLIST VOICES\nQUIT\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(kGreeting) + "303 CANT OPEN CUSTOM DEBUG FILE\n" +
                             "200-Lorvana\tpt-BR\tnone\n200 OK VOICE LIST SENT\n210 OK QUIT\n");
    }
    // A reader that takes nothing, with a pipe of one page.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    test::ModuleSession session;
    session.send("INIT\n");
    ASSERT_EQ(session.read_until("LOADED SUCCESSFULLY\n"), kGreeting);
    session.send("DEBUG ON " + fifo + "\n");
    EXPECT_EQ(session.read_until("\n"), "200 OK DEBUGGING ON\n");
    // Each job logs two lines, so these fill the page many times over.
    for (int i = 0; i < 60; ++i) {
        session.send("SPEAK\nUma frase para o registro de depura\xC3\xA7\xC3\xA3o.\n.\n");
        const std::string job = session.read_until("702 END\n");
        ASSERT_TRUE(job.ends_with("702 END\n")) << i;
    }
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.rest(), "210 OK QUIT\n");
    char head[16] = {};
    EXPECT_GT(read(reader, head, sizeof head), 0);  // the log went there while it could
    close(reader);
    std::remove(fifo.c_str());
}

TEST(ModuleProgram, InputEndingInsideABlockGivesNoReply) {
    for (const char* block : {"SET\nrate=5\n", "SPEAK\nola\n", "CHAR\n"}) {
        const ChildResult r = run_module(std::string("INIT\n") + block);
        const std::string opening = block[1] == 'E' ? "203 OK RECEIVING SETTINGS\n"
                                                    : "202 OK RECEIVING MESSAGE\n";
        EXPECT_EQ(r.status, 255) << block;
        EXPECT_EQ(r.out, kGreeting + opening + "399 ERR MODULE CLOSED\n") << block;
    }
}

// The server closes its end of the pipe: the module's writes fail, it is
// not killed by SIGPIPE, and it ends as at the end of its input.
TEST(ModuleProgram, ClosedOutputEndsTheModule) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        char path[] = SD_LORVANA_PATH;
        char* argv[] = {path, nullptr};
        execv(path, argv);
        _exit(121);
    }
    ASSERT_GT(pid, 0);
    close(in[0]);
    close(out[1]);
    close(out[0]);  // nobody reads the module's output
    // The input stays open: only the failed writes can end the module.
    const char script[] = "INIT\nLIST VOICES\nLIST VOICES\n";
    ASSERT_EQ(write(in[1], script, sizeof script - 1), static_cast<ssize_t>(sizeof script - 1));
    EXPECT_EQ(test::wait_child(pid), 255);
    close(in[1]);
}

}  // namespace
}  // namespace lorvana
