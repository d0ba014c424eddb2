// Lines that no memory is left to read, and the end of the input while a
// speech job runs: the reader tells no memory from the end of the input,
// a message or settings block that loses a line is refused whole and none
// of its lines is executed, and a job whose server is gone ends at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "module/protocol/line_reader.h"
#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"
#include "module/module_session.h"
#include "module/process_support.h"

namespace lorvana {
namespace {

using test::ChildResult;
using test::in_child;

// The line copies of a reader, counted from 1; copy number `failing` fails.
// Each test runs in its own child, so the counters start afresh there.
std::size_t copies = 0;
std::size_t failing = 0;
void* counted_copy(std::size_t size) { return ++copies == failing ? nullptr : std::malloc(size); }

// Growth beyond `largest` bytes fails.
std::size_t largest = 0;
void* bounded_grow(void* block, std::size_t size) { return size > largest ? nullptr : std::realloc(block, size); }

void record_job(const char* text, std::size_t length, MessageKind kind) {
    reply("job %d [%s] %zu\n", static_cast<int>(kind), text, length);
}

TEST(LineReaderNoMemory, ToldApartFromTheEndAndTheLineCanBeDropped) {
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    const std::string text = "first\nsecond\n" + std::string(100, 'x') + "\nlast\n";
    ASSERT_EQ(write(fd[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd[1]);
    LineReader reader;
    copies = 0;
    failing = 1;
    largest = SIZE_MAX;
    reader.set_allocators(counted_copy, bounded_grow);
    EXPECT_FALSE(reader.read(fd[0], true));
    EXPECT_EQ(reader.end(), LineEnd::no_memory);
    EXPECT_EQ(reader.read(fd[0], true).view(), "first\n");  // it was held, not lost
    const SkippedLine second = reader.skip(fd[0]);
    EXPECT_TRUE(second.whole());
    EXPECT_EQ(second.view(), "second\n");
    // A line longer than the buffer may grow to is dropped in pieces.
    largest = 16;
    EXPECT_FALSE(reader.read(fd[0], true));
    EXPECT_EQ(reader.end(), LineEnd::no_memory);
    const SkippedLine long_line = reader.skip(fd[0]);
    EXPECT_EQ(long_line.end, LineEnd::line);
    EXPECT_EQ(long_line.length, 101u);
    EXPECT_FALSE(long_line.whole());
    EXPECT_EQ(reader.read(fd[0], true).view(), "last\n");
    EXPECT_FALSE(reader.read(fd[0], true));
    EXPECT_EQ(reader.end(), LineEnd::ended);
    EXPECT_EQ(reader.skip(fd[0]).end, LineEnd::ended);
    close(fd[0]);

    LineReader unwatched;
    EXPECT_FALSE(unwatched.read(-1, true));
    EXPECT_EQ(unwatched.end(), LineEnd::failed);
}

TEST(LineReaderNoMemory, SkipWithNoBufferTakesNothingPastTheLine) {
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    ASSERT_EQ(write(fd[1], ".\nnext\n", 7), 7);
    LineReader reader;
    largest = 0;  // not even the first 2 bytes
    reader.set_allocators(nullptr, bounded_grow);
    EXPECT_FALSE(reader.read(fd[0], false));
    EXPECT_EQ(reader.end(), LineEnd::no_memory);
    EXPECT_EQ(reader.skip(fd[0]).view(), ".\n");
    reader.set_allocators(nullptr, nullptr);
    EXPECT_EQ(reader.read(fd[0], false).view(), "next\n");
    EXPECT_FALSE(reader.read(fd[0], false));
    EXPECT_EQ(reader.end(), LineEnd::not_yet);
    close(fd[1]);
    close(fd[0]);
}

// Runs the blocking loop over `input` with copy number `fail` failing.
ChildResult loop_with_failing_copy(const std::string& input, std::size_t fail) {
    return in_child(input, [fail] {
        copies = 0;
        failing = fail;
        standard_input_reader().set_allocators(counted_copy, nullptr);
        set_speak_job(record_job);
        return process_commands(0, 1) == -1 ? 0 : 1;
    });
}

TEST(ProtocolNoMemory, MessageThatLosesALineIsRefusedAndNoneOfItRuns) {
    // Copy 1 is the command itself; 2, 3 and 4 the data lines; 5 the dot.
    const std::string input = "SPEAK\num\nQUIT\ndois\n.\nNEXT\n";
    const std::string refused = "202 OK RECEIVING MESSAGE\n401 ERROR INTERNAL\n300 ERR UNKNOWN COMMAND\n";
    for (std::size_t fail : {2u, 3u, 4u, 5u}) {
        const ChildResult r = loop_with_failing_copy(input, fail);
        EXPECT_EQ(r.status, 0) << "copy " << fail;  // QUIT was never executed
        EXPECT_EQ(r.out, refused) << "copy " << fail;
    }
    // A command that could not be copied is short, so it still runs with
    // its data.
    const ChildResult r = loop_with_failing_copy(input, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "202 OK RECEIVING MESSAGE\njob 0 [um\nQUIT\ndois] 12\n300 ERR UNKNOWN COMMAND\n");
}

TEST(ProtocolNoMemory, SettingsAndLongCommandLines) {
    const struct {
        const char* name;
        std::string input;
        std::size_t fail;
        std::string out;
    } cases[] = {
        {"a settings line", "SET\nrate=5\npitch=7\n.\nNEXT\n", 2,
         "203 OK RECEIVING SETTINGS\n401 ERROR INTERNAL\n300 ERR UNKNOWN COMMAND\n"},
        {"the settings' dot", "SET\nrate=5\n.\nNEXT\n", 3,
         "203 OK RECEIVING SETTINGS\n401 ERROR INTERNAL\n300 ERR UNKNOWN COMMAND\n"},
        {"a long command line at rest", std::string(100, 'x') + "\nNEXT\n", 1,
         "401 ERROR INTERNAL\n300 ERR UNKNOWN COMMAND\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = loop_with_failing_copy(c.input, c.fail);
        EXPECT_EQ(r.status, 0) << c.name;  // the loop ended at the end of the input only
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(ProtocolNoMemory, DataLineLongerThanTheBufferMayGrow) {
    const std::string input = "SPEAK\n" + std::string(300, 'a') + "\nQUIT\n.\nNEXT\n";
    const ChildResult r = in_child(input, [] {
        largest = 128;
        standard_input_reader().set_allocators(nullptr, bounded_grow);
        set_speak_job(record_job);
        return process_commands(0, 1) == -1 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "202 OK RECEIVING MESSAGE\n401 ERROR INTERNAL\n300 ERR UNKNOWN COMMAND\n");
}

// A job that polls as the speech job does, for much longer than its input
// lasts.
void long_polling_job(const char* text, std::size_t length, MessageKind kind) {
    record_job(text, length, kind);
    for (int poll = 0; poll < 1000; ++poll) process_commands(0, 0);
    reply("job spoke to its end\n");
}

TEST(InputEndsDuringAJob, TheJobEndsAtOnce) {
    for (const char* rest : {"", "SPEAK\nnested\n", "SET\nrate=5\n"}) {
        const ChildResult r = in_child(std::string("SPEAK\nola\n.\n") + rest, [] {
            set_speak_job(long_polling_job);
            process_commands(0, 1);
            return 7;  // never reached
        });
        EXPECT_EQ(r.status, 255) << rest;
        const std::string reply_of_rest = std::string(rest).starts_with("SPEAK") ? "202 OK RECEIVING MESSAGE\n"
                                          : std::string(rest).empty()            ? ""
                                                                                 : "203 OK RECEIVING SETTINGS\n";
        EXPECT_EQ(r.out, "202 OK RECEIVING MESSAGE\njob 0 [ola] 3\n" + reply_of_rest + "399 ERR MODULE CLOSED\n")
            << rest;
    }
}

TEST(InputEndsDuringAJob, TheModuleStopsALongTextAndExits) {
    test::ModuleSession module;
    module.send("INIT\n");
    ASSERT_EQ(module.read_until("299 OK LOADED SUCCESSFULLY\n"), test::kGreeting);
    // Far more audio than the output pipe holds: the job cannot end before
    // the input is closed, since nothing reads its output until then.
    module.send("SPEAK\n" + std::string(20000, 'a') + "\n.\n");
    EXPECT_EQ(module.read_until("701 BEGIN\n"), "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n");
    EXPECT_EQ(module.finish(), 255);
    EXPECT_EQ(module.rest().find("702 END"), std::string::npos);
    EXPECT_TRUE(module.rest().ends_with("399 ERR MODULE CLOSED\n"));
}

}  // namespace
}  // namespace lorvana
