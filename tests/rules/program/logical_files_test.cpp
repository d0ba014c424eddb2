// Logical files: the rows the first start defines and binds, the reports,
// opening, reading and writing through the devices, and the lines they
// hand to the rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/region/arena_test_hooks.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/structure/ruvel.h"
#include "started_context.h"

namespace lorvana {
namespace {

using test::kept_reports;
using test::StartedContext;

using LogicalFiles = StartedContext;

// A real file in /tmp with the given contents, removed at the end.
class TempFile {
public:
    explicit TempFile(const std::string& contents) {
        // mkstemp writes the unique name over the six X's, so the array has to be writable and is
        // copied into path_ afterwards. The result is 13 characters; with the "-x" one test
        // appends it is 15, still under the 19 bytes a logical name keeps.
        char name[] = "/tmp/lfXXXXXX";  // short enough for a logical name
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        close(fd);
        path_ = name;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // file under the other.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// A file that cannot be opened gives the same empty string as an empty one. The character stays an
// int until after the comparison, so a 0xFF byte is not mistaken for EOF.
std::string contents_of(const char* path) {
    std::string text;
    if (std::FILE* f = std::fopen(path, "r")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
        std::fclose(f);
    }
    return text;
}

// Returns a copy, because the row's buffer is filled again by the next read.
std::string line_of(RuleContext* ctx, int row) {
    TextBuffer* b = logicalFileBuffer(ctx, row);
    return std::string(b->characters, b->length);
}

// Every line a row hands out until its input ends.
std::vector<std::string> read_all(RuleContext* ctx, int row) {
    // The first answer other than 1 ends the loop, so the boundary between two input files ends it
    // too and a second call goes on with the next file. The limit of 100 stops a row bound to a
    // device that never ends, such as the null device.
    std::vector<std::string> lines;
    while (lines.size() < 100 && readLogicalFile(ctx, row, "") == 1) lines.push_back(line_of(ctx, row));
    return lines;
}

TEST_F(LogicalFiles, FirstStartDefinesTheLanguagesFilesByRowAndBindsTheStandardOnes) {
    const char* names[] = {"pgmin",  "pgmout",    "cmdin",    "cmdout", "prompt",   "prmout",
                           "wordsin", "cmdfile", "sprout", "consprout", "execfile", "errorout"};
    LogicalFileTable* t = logical_files_of(ctx_);
    ASSERT_EQ(t->capacity, 12);
    for (int r = 0; r < 12; ++r) EXPECT_STREQ(logicalFileName(ctx_, r), names[r]);
    EXPECT_EQ(logicalFileName(ctx_, 12), nullptr);
    EXPECT_EQ(logicalFileName(ctx_, -1), nullptr);
    EXPECT_EQ(standardFileCount(ctx_), 6);
    // Position is the number of the standard file, value is its row: number 1 gives row 2,
    // "cmdin". A number outside the six, such as 9 below, falls back to row 1, "pgmout".
    const int standard[] = {0, 2, 4, 5, 3, 1};  // pgmin cmdin prompt prmout cmdout pgmout
    for (int w = 0; w < 6; ++w) EXPECT_EQ(standardFileIndex(ctx_, w), standard[w]);
    EXPECT_EQ(standardFileIndex(ctx_, 9), 1);

    // Rows 5, 7 and 10 ("prmout", "cmdfile", "execfile") start closed. The tests below rely on
    // that when they need a closed file or a row to give up.
    const std::int32_t states[] = {kFileInput, kFileOutput, kFileInput, kFileOutput, kFileOutput, kFileClosed,
                                   kFileInput, kFileClosed, kFileOutput, kFileOutput, kFileClosed, kFileOutput};
    for (int r = 0; r < 12; ++r) EXPECT_EQ(t->rows[r].state, states[r]) << names[r];
    // "pgmout", "cmdout" and "prompt" share the one sink "null".
    EXPECT_EQ(isFileAssigned(ctx_, 1, "null", 0, 0), 1);
    // The fourth argument picks the side: 0 asks about outputs, 1 about inputs. Row 5 is closed
    // and has no sink, hence the 0 that follows.
    EXPECT_EQ(isFileAssigned(ctx_, 4, "null", 0, 0), 1);
    EXPECT_EQ(isFileAssigned(ctx_, 5, "null", 0, 0), 0);
    EXPECT_EQ(isFileAssigned(ctx_, 0, "null", 1, 1), 1);
    EXPECT_EQ(isFileAssigned(ctx_, 0, "", 1, 0), 0);

    // A second set-up stops at its first step and changes nothing.
    EXPECT_EQ(setup_logical_files(ctx_, 0, nullptr), 0);
    EXPECT_EQ(t->capacity, 12);
    EXPECT_TRUE(kept_reports().empty());
}

TEST_F(LogicalFiles, AThirteenthAndADuplicateDefinitionAreReported) {
    // The twelve rows are taken, so a new name finds no room.
    EXPECT_EQ(defineLogicalFile(ctx_, "extra"), -1);
    // The table is still full here, yet the report is about the duplicate: the name is looked up
    // before a free row is sought. The null name after it is refused with no report.
    EXPECT_EQ(defineLogicalFile(ctx_, "wordsin"), -1);
    EXPECT_EQ(defineLogicalFileRow(ctx_, nullptr), -1);
    const std::vector<std::string> expected = {"LOGIO: There are too many interactive logical files",
                                               "LFILE: wordsin is already defined"};
    EXPECT_EQ(kept_reports(), expected);

    // Freed, a row takes the next name; a long name is cut to 19 bytes.
    EXPECT_EQ(undefineLogicalFile(ctx_, "execfile"), 1);
    // Row 10 is the one "execfile" has just left, and the only free one.
    EXPECT_EQ(defineLogicalFile(ctx_, "a-name-of-twenty-five-chars"), 10);
    EXPECT_STREQ(logicalFileName(ctx_, 10), "a-name-of-twenty-fi");
    // Lookup works with the name as stored, after the cut. It matches case exactly, so "WORDSIN"
    // is not found.
    EXPECT_EQ(findLogicalFile(ctx_, "a-name-of-twenty-fi"), 10);
    EXPECT_EQ(findLogicalFile(ctx_, ""), -1);
    EXPECT_EQ(findLogicalFile(ctx_, "WORDSIN"), -1);
}

// The first start left "wordsin" open for input and "sprout" open for output. Opening either the
// opposite way answers 0 and reports the direction in force.
TEST_F(LogicalFiles, OpeningAnOpenFileTheOtherWayIsReported) {
    const int wordsin = row("wordsin");
    EXPECT_EQ(openLogicalFile(ctx_, "wordsin", kOpenOutput), 0);
    EXPECT_EQ(openLogicalFile(ctx_, "sprout", kOpenInput), 0);
    // Text is put in before the append open so that the read at the end can show that the open
    // neither emptied the input nor turned the file round.
    setBufferText(input_pair(), "kept\n");
    EXPECT_EQ(openLogicalFile(ctx_, "wordsin", kOpenAppend), 1);  // changes nothing
    EXPECT_EQ(openLogicalFile(ctx_, "sprout", kOpenAppend), 1);
    const std::vector<std::string> expected = {"LFILE OPEN: The file wordsin is currently opened for input",
                                               "LFILE OPEN: The file sprout is currently opened for output"};
    EXPECT_EQ(kept_reports(), expected);
    ASSERT_EQ(readLogicalFile(ctx_, wordsin, ""), 1);
    EXPECT_EQ(line_of(ctx_, wordsin), "kept \n");
}

TEST_F(LogicalFiles, ReadingOrWritingAFileThatIsNotOpenIsReported) {
    const int prmout = row("prmout");
    LogicalDevice buffer = text_buffer_device();
    TextBuffer* sink = textbuf_create(0);
    // Attaching a sink does not open the row: it is still closed when the first write comes.
    ASSERT_EQ(assignOutputFile(ctx_, "buffer", prmout, &buffer, sink, 0), 1);
    // The first write to a closed file fails with a report; later ones go
    // through to its sinks.
    EXPECT_EQ(writeLogicalFile(ctx_, prmout, "one", 1), 0);
    // The first failed write set the row's warned flag, so this one is not reported again. "one"
    // is lost and the sink holds "two" alone.
    EXPECT_EQ(writeLogicalFile(ctx_, prmout, "two", 1), 1);
    EXPECT_EQ(std::string(sink->characters, sink->length), "two");
    EXPECT_EQ(readLogicalFile(ctx_, prmout, ""), 0);
    EXPECT_EQ(readLogicalFileChar(ctx_, prmout), -1);
    // One report for the two writes, but one for each of the two reads: the write warning does not
    // silence reads.
    const std::vector<std::string> expected = {"LOGIO: Logical file prmout is not open for output",
                                               "LOGIO: Logical file prmout is not open for input",
                                               "LOGIO: Logical file prmout is not open for input"};
    EXPECT_EQ(kept_reports(), expected);
    // Opening clears the warning.
    EXPECT_EQ(openLogicalFile(ctx_, "prmout", kOpenAppend), 1);
    EXPECT_EQ(logical_files_of(ctx_)->rows[prmout].warned, 0);
    // Rows that do not exist are refused without a report.
    EXPECT_EQ(writeLogicalFile(ctx_, 12, "x", 1), 0);
    // Negative rows and rows past the last, 11, are refused alike, so a bad row number never
    // indexes the table.
    EXPECT_EQ(writeLogicalFile(ctx_, -3, "x", 1), 0);
    EXPECT_EQ(readLogicalFileChar(ctx_, 127), -1);
    EXPECT_EQ(kept_reports().size(), 3u);
    // Detach before freeing: the row's attachment writes into this buffer, and the context lives
    // on after the buffer is gone.
    unassignAllFiles(ctx_, prmout, 0);
    textbuf_free(sink);
}

// The engine hands text to "wordsin" and the rules read it a line at a time,
// each line ending in one blank and a newline.
TEST_F(LogicalFiles, EngineTextReadsAsLinesEndingInABlankAndANewline) {
    const int wordsin = row("wordsin");
    ASSERT_EQ(setBufferText(input_pair(), "abc\nends in blank \n\ntwo  blanks  \nlast"), 1);
    const std::vector<std::string> expected = {"abc \n", "ends in blank \n", " \n", "two  blanks  \n", "last \n"};
    EXPECT_EQ(read_all(ctx_, wordsin), expected);
    // Reading uses the text up: once the last line is out, the pair's input is empty, not merely
    // read to its end.
    EXPECT_EQ(textbuf_length(input_pair()->input), 0u);
    // New text: reading resumes with it.
    ASSERT_EQ(setBufferText(input_pair(), "more"), 1);
    EXPECT_EQ(read_all(ctx_, wordsin), std::vector<std::string>{"more \n"});
    // The flush hands in the empty text.
    ASSERT_EQ(setBufferText(input_pair(), ""), 1);
    EXPECT_TRUE(read_all(ctx_, wordsin).empty());
}

TEST_F(LogicalFiles, NewTextDropsWhatTheRulesHadNotRead) {
    const int wordsin = row("wordsin");
    ASSERT_EQ(setBufferText(input_pair(), "um\ndois\ntres\n"), 1);
    ASSERT_EQ(readLogicalFile(ctx_, wordsin, ""), 1);
    EXPECT_EQ(line_of(ctx_, wordsin), "um \n");
    // The text is replaced, not appended to, so "dois" and "tres" are gone although they were
    // never read.
    ASSERT_EQ(setBufferText(input_pair(), "quatro\n"), 1);
    EXPECT_EQ(read_all(ctx_, wordsin), std::vector<std::string>{"quatro \n"});
}

TEST_F(LogicalFiles, CharactersComeOutSignedSo0xFFReadsAsTheEnd) {
    const int wordsin = row("wordsin");
    // The literal is split before "b" because a hex escape takes in every hex digit that follows
    // it, and b is one.
    ASSERT_EQ(setBufferText(input_pair(), "a\xE9\xFF" "b"), 1);
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), 'a');
    // 0xE9 is 233 unsigned and comes out as -23.
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), static_cast<std::int8_t>(0xE9));
    // The same answer as the end of input, so a caller cannot tell the two apart by value. The
    // next read still delivers 'b', which shows that the input had not ended.
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), -1);  // 0xFF
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), 'b');
    EXPECT_EQ(ungetLogicalFileChar(ctx_, wordsin), 1);
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), 'b');
    // The blank and the newline were not in the text handed in; they come from the line ending
    // that the line reader adds, and are handed out one character at a time like the rest.
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), ' ');
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), '\n');
    EXPECT_EQ(ungetLogicalFileChar(ctx_, wordsin), 1);
    // Clearing drops the current line together with the newline just put back. Nothing is left to
    // step back over, so the next unget answers 0, and as the text held one line the next read
    // meets the end.
    clearLogicalFileBuffer(ctx_, wordsin);
    EXPECT_EQ(ungetLogicalFileChar(ctx_, wordsin), 0);
    EXPECT_EQ(readLogicalFileChar(ctx_, wordsin), -1);  // the end of the input
}

// "sprout" and "errorout" both end up in the input pair's output, in the order written, while
// "consprout" goes to the second output pair. The error pair stays empty even after a write to
// "errorout".
TEST_F(LogicalFiles, SproutAndErroroutShareOneSinkAndConsproutHasItsOwn) {
    CommandRecord* cmd = command_of(ctx_);
    EXPECT_EQ(writeLogicalFile(ctx_, row("sprout"), "fala ", 1), 1);
    EXPECT_EQ(writeLogicalFile(ctx_, row("errorout"), "erro", 1), 1);
    // An empty write succeeds and adds nothing.
    EXPECT_EQ(writeLogicalFile(ctx_, row("sprout"), "", 1), 1);
    EXPECT_EQ(writeLogicalFile(ctx_, row("consprout"), "outra", 1), 1);
    EXPECT_EQ(writeLogicalFile(ctx_, row("pgmout"), "nowhere", 1), 1);
    EXPECT_EQ(textbuf_length(cmd->error_pair->output), 0u);

    // A take smaller than the text leaves the rest for the next take.
    char out[8];
    std::uint32_t n = 0;
    // The pair holds "fala erro", nine characters. A take of 4 copies "fala" plus a terminator, so
    // the array needs one byte more than the size asked for, and " erro" stays behind.
    ASSERT_EQ(takeBufferText(cmd->input_pair, out, 4, &n), 1);
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(out, "fala");
    EXPECT_EQ(take_output(cmd->input_pair), " erro");
    EXPECT_EQ(take_output(cmd->second_output_pair), "outra");
    // Without a pair a take answers 0, whereas setBufferText answers 1 for a null pair.
    EXPECT_EQ(takeBufferText(nullptr, out, 4, &n), 0);
    // Written after a take, text follows what remains.
    EXPECT_EQ(writeLogicalFile(ctx_, row("sprout"), "de novo", 1), 1);
    EXPECT_EQ(take_output(cmd->input_pair), "de novo");
}

TEST_F(LogicalFiles, ASecondInitializeIOAnswersAsTheFirstAndBindsNothing) {
    // Walks the linked list of sinks. A sink shared by several rows is counted once, as "null" is
    // for "pgmout", "cmdout" and "prompt".
    auto count_sinks = [&] {
        int n = 0;
        for (OutputSink* s = logical_files_of(ctx_)->sinks; s != nullptr; s = s->next) ++n;
        return n;
    };
    const int sinks = count_sinks();
    EXPECT_EQ(sinks, 5);  // null, Ombrel output, Ombrel program output, the two pair sinks
    BufferPair* pair = input_pair();
    EXPECT_EQ(initializeIO(ctx_), 0);
    EXPECT_EQ(count_sinks(), sinks);
    // The same pointer as before, so a pair the engine already holds stays valid across a second
    // call.
    EXPECT_EQ(input_pair(), pair);
    EXPECT_EQ(rule_state_of(ctx_).sync_order_kept, 1);
    EXPECT_EQ(rule_state_of(ctx_).sync_context_check, 0);
    EXPECT_EQ(nonseq_flags_of(ctx_)[0], 1);
    EXPECT_EQ(nonseq_flags_of(ctx_)[1], 1);
    EXPECT_EQ(nonseq_flags_of(ctx_)[2], 0);
}

TEST_F(LogicalFiles, FileInputsAreReadInTurnAndTheLastLineKeepsItsEnd) {
    TempFile first("um\n\nfim  \n");
    TempFile second("dois\nsem fim");
    const int row = defineLogicalFile(ctx_, "x");
    ASSERT_EQ(row, -1);  // the table is full
    ASSERT_EQ(undefineLogicalFile(ctx_, "cmdfile"), 1);
    // Row 7 is the one "cmdfile" gave up.
    const int r = defineLogicalFile(ctx_, "arquivos");
    ASSERT_EQ(r, 7);
    const LogicalDevice file = file_device();
    ASSERT_EQ(assignInputFile(ctx_, first.path(), r, &file, nullptr), 1);
    ASSERT_EQ(assignInputFile(ctx_, second.path(), r, &file, nullptr), 1);
    // An echo of every line goes to the file's own attachments.
    LogicalDevice buffer = text_buffer_device();
    // The echo buffer belongs to the test, which detaches it by name before freeing it.
    TextBuffer* echo = textbuf_create(0);
    ASSERT_EQ(assignOutputFile(ctx_, "eco", r, &buffer, echo, 0), 1);
    // A newly defined row is closed, so it is opened before the first read even though its inputs
    // are already assigned.
    ASSERT_EQ(openLogicalFile(ctx_, "arquivos", kOpenInput), 1);
    // A file's end is seen by the read that meets it, which fails once;
    // the next read goes on with the next file.
    const std::vector<std::string> first_lines = {"um \n", " \n", "fim  \n"};
    EXPECT_EQ(read_all(ctx_, r), first_lines);
    // The row counts as at its end between two files, although the second has not been started.
    EXPECT_EQ(logicalFileAtEnd(ctx_, r), 1);
    // "sem fim" has no newline in its file and comes out bare, with neither the blank nor the
    // newline. Text from a pair differs: there an unfinished "last" becomes "last \n".
    const std::vector<std::string> second_lines = {"dois \n", "sem fim"};
    EXPECT_EQ(read_all(ctx_, r), second_lines);
    EXPECT_EQ(std::string(echo->characters, echo->length), "um \n \nfim  \ndois \nsem fim");
    EXPECT_EQ(logicalFileAtEnd(ctx_, r), 1);
    EXPECT_EQ(unassignFile(ctx_, r, "eco", 0), 1);
    EXPECT_EQ(unassignFile(ctx_, r, "eco", 0), 0);
    textbuf_free(echo);
}

// The read that meets the request fails and clears it without taking a line, so "b" is still there
// for the read after.
TEST_F(LogicalFiles, AStopRequestEndsAFilesInputOnce) {
    TempFile data("a\nb\n");
    ASSERT_EQ(undefineLogicalFile(ctx_, "cmdfile"), 1);
    const int r = defineLogicalFile(ctx_, "stop");
    const LogicalDevice file = file_device();
    ASSERT_EQ(assignInputFile(ctx_, data.path(), r, &file, nullptr), 1);
    ASSERT_EQ(openLogicalFile(ctx_, "stop", kOpenInput), 1);
    ASSERT_EQ(readLogicalFile(ctx_, r, ""), 1);
    // Set from another thread, as the stop and pause paths do.
    std::thread([&] { ioSetStopRequest(ctx_, 1); }).join();
    // The join comes first, so the request is certain to be set before the read that should meet
    // it.
    EXPECT_EQ(ioStopRequested(ctx_), 1);
    EXPECT_EQ(readLogicalFile(ctx_, r, ""), 0);
    EXPECT_EQ(ioStopRequested(ctx_), 0);
    ASSERT_EQ(readLogicalFile(ctx_, r, ""), 1);
    EXPECT_EQ(line_of(ctx_, r), "b \n");
}

TEST_F(LogicalFiles, AFileWithNoInputsOrOutputsUsesARealFileOfItsName) {
    TempFile data("linha\n");
    ASSERT_EQ(undefineLogicalFile(ctx_, "cmdfile"), 1);
    // The path is not a defined name, so the open defines it, in the row just freed, and reads the
    // real file of that name.
    ASSERT_EQ(openLogicalFile(ctx_, data.path(), kOpenInput), 1);
    const int r = findLogicalFile(ctx_, data.path());
    ASSERT_EQ(r, 7);
    ASSERT_EQ(readLogicalFile(ctx_, r, ""), 1);
    EXPECT_EQ(line_of(ctx_, r), "linha \n");

    // The table is full again, so the second name needs a row of its own.
    ASSERT_EQ(undefineLogicalFile(ctx_, "execfile"), 1);
    // Built on a name mkstemp made unique, so no such file is expected to exist.
    const std::string missing = std::string(data.path()) + "-x";
    EXPECT_EQ(openLogicalFile(ctx_, missing.c_str(), kOpenInput), 0);
    EXPECT_EQ(kept_reports(), std::vector<std::string>{"LFILE OPEN: Opening file " + missing + " with no input file"});

    // Output: written from the start, or appended.
    ASSERT_EQ(undefineLogicalFile(ctx_, missing.c_str()), 1);
    // The failed open had left the name defined, which is why it is undefined first. Opening for
    // output creates the file that opening for input could not find.
    ASSERT_EQ(openLogicalFile(ctx_, missing.c_str(), kOpenOutput), 1);
    const int w = findLogicalFile(ctx_, missing.c_str());
    EXPECT_EQ(writeLogicalFile(ctx_, w, "escrito\n", 1), 1);
    // The output is detached before the file is read back by its path.
    unassignAllFiles(ctx_, w, 0);
    EXPECT_EQ(contents_of(missing.c_str()), "escrito\n");
    // No TempFile owns this path, so it is removed by hand.
    std::remove(missing.c_str());
}

TEST_F(LogicalFiles, AnInputThatCannotBeOpenedIsReportedAndKept) {
    TempFile data("x\n");
    ASSERT_EQ(undefineLogicalFile(ctx_, "cmdfile"), 1);
    const int r = defineLogicalFile(ctx_, "entrada");
    const LogicalDevice file = file_device();
    ASSERT_EQ(assignInputFile(ctx_, data.path(), r, &file, nullptr), 1);
    ASSERT_EQ(openLogicalFile(ctx_, "entrada", kOpenInput), 1);
    // The last argument picks the input side, as 0 picks the output side for "eco". The row stays
    // open, so the read below fails for want of an input and not for being closed.
    ASSERT_EQ(unassignFile(ctx_, r, data.path(), 1), 1);  // no current input now
    EXPECT_EQ(readLogicalFile(ctx_, r, ""), 0);
    // The row is open with no current input, so the assignment tries to open the file at once. It
    // answers 0, yet the name stays in the list, as the next check shows.
    EXPECT_EQ(assignInputFile(ctx_, "/nonexistent/x", r, &file, nullptr), 0);
    EXPECT_EQ(isFileAssigned(ctx_, r, "/nonexistent/x", 1, 0), 1);
    const std::vector<std::string> expected = {"LOGIO: No input files are assigned to logical file entrada",
                                               "LFILE ASSIGN: Can't open assigned input file /nonexistent/x"};
    EXPECT_EQ(kept_reports(), expected);
}

TEST_F(LogicalFiles, TheStructureCheckReportsOnTheProgramsOutput) {
    LogicalDevice buffer = text_buffer_device();
    TextBuffer* out = textbuf_create(0);
    // The check writes to the program's output, which the first start bound to the null sink. The
    // extra sink catches the text so that it can be compared.
    ASSERT_EQ(assignOutputFile(ctx_, "check", standardFileIndex(ctx_, kPgmout), &buffer, out, 0), 1);
    EXPECT_EQ(check_ruvel(ctx_, 1), 1);
    EXPECT_EQ(std::string(out->characters, out->length), "The ruvel is correct.\n");
    unassignFile(ctx_, standardFileIndex(ctx_, kPgmout), "check", 0);
    textbuf_free(out);
}

// initializeIO with each of its allocations refused in turn answers 1 and
// never ends the process; everything it took comes back with the close.
TEST(InitializeIO, NoRoomAnswersOne) {
    // The language in force is global state; it is saved here and put back at the end so that
    // later tests see what they expect.
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(find_language(kPtbrVersionCode));
    // Counted so that the test cannot pass emptily: if the hook refused nothing, the first round
    // would answer 0 and leave the loop with no failure seen.
    int failures = 0;
    // Round k refuses the k-th allocation, each time in a fresh context. The loop ends at the
    // first k beyond the number of allocations initializeIO makes.
    for (std::uint64_t k = 1; k < 100; ++k) {
        RuleContext* ctx = test::start_context();
        ASSERT_NE(ctx, nullptr);
        arena_fail_after(k);
        const std::int32_t answer = initializeIO(ctx);
        // A refusal still pending means that fewer than k allocations were made and the call ran
        // to its end. This has to be read before the hook is disarmed on the next line.
        const bool failed = !arena_fail_pending();
        arena_fail_after(0);
        // Set after a failed start as well as after a full one.
        EXPECT_EQ(command_of(ctx)->io_ready, 1);
        test::close_context(ctx);
        if (!failed) {
            EXPECT_EQ(answer, 0);
            break;
        }
        EXPECT_EQ(answer, 1) << k;
        ++failures;
    }
    // Two null sinks, three pairs of three blocks, four pair sinks.
    EXPECT_GE(failures, 13);
    set_language_in_force(previous);
}

struct LineCase {
    const char* text;
    const char* line;
};

// Every line reader ends its line alike.
TEST(LogicalDevices, LinesEndInOneBlankAndANewline) {
    // A blank is added unless the line already ends in one, so "a  " keeps its two and gets no
    // third. A tab does not count as a blank.
    const LineCase cases[] = {
        {"abc", "abc \n"}, {"abc ", "abc \n"}, {"", " \n"}, {"a  ", "a  \n"}, {"\t", "\t \n"},
    };
    for (const LineCase& c : cases) {
        TextBuffer* line = textbuf_create(0);
        ASSERT_EQ(append_text(line, c.text), 1);
        ASSERT_EQ(finish_line(line), 1);
        EXPECT_EQ(std::string(line->characters, line->length), c.line) << c.text;
        textbuf_free(line);
    }
}

TEST(LogicalDevices, BufferDevicesReadWriteAndEnd) {
    TextBuffer* line = textbuf_create(0);
    // Text buffer: lines from its position on.
    TextBuffer* b = textbuf_create(0);
    textbuf_put_string(b, "xy\nz", 0);
    LogicalDevice d = text_buffer_device();
    d.handle = b;
    ASSERT_EQ(d.open(nullptr, &d, kOpenInput), 1);
    // A device's read appends to the line it is given, so two reads without a clear leave both
    // lines in it.
    ASSERT_EQ(d.read(&d, line, nullptr), 1);
    ASSERT_EQ(d.read(&d, line, nullptr), 1);
    EXPECT_EQ(std::string(line->characters, line->length), "xy \nz \n");
    EXPECT_EQ(d.at_end(&d), 1);
    // Opening to append keeps the contents, so "!" lands after "xy\nz"; opening for output further
    // down empties the buffer.
    ASSERT_EQ(d.open(nullptr, &d, kOpenAppend), 1);
    ASSERT_EQ(d.write(&d, "!", 1), 1);
    EXPECT_STREQ(b->characters, "xy\nz!");
    ASSERT_EQ(d.open(nullptr, &d, kOpenOutput), 1);
    EXPECT_EQ(textbuf_length(b), 0u);
    textbuf_free(b);

    // Own buffer: made at open, emptied by every write that ends a line.
    LogicalDevice own = own_buffer_device();
    EXPECT_EQ(own.at_end(&own), 1);
    ASSERT_EQ(own.open(nullptr, &own, kOpenOutput), 1);
    // "ab" ends no line and stays, two bytes long. The "c\n" that follows completes the line and
    // empties the buffer.
    ASSERT_EQ(own.write(&own, "ab", 1), 1);
    EXPECT_EQ(textbuf_length(static_cast<TextBuffer*>(own.handle)), 2u);
    ASSERT_EQ(own.write(&own, "c\n", 1), 1);
    EXPECT_EQ(textbuf_length(static_cast<TextBuffer*>(own.handle)), 0u);
    textbuf_clear(line);
    // Gives a bare newline, without the blank that a finished line has.
    ASSERT_EQ(own.read(&own, line, nullptr), 1);
    EXPECT_STREQ(line->characters, "\n");
    EXPECT_EQ(own.close(&own), 1);
    EXPECT_EQ(own.handle, nullptr);

    // Null: a lone newline in, nothing out. Error console: nothing in.
    LogicalDevice null = null_device();
    textbuf_clear(line);
    ASSERT_EQ(null.read(&null, line, nullptr), 1);
    EXPECT_STREQ(line->characters, "\n");
    EXPECT_EQ(null.write(&null, "gone", 1), 1);
    // The null device never reports its end, so a loop that reads from it needs a limit of its
    // own.
    EXPECT_EQ(null.at_end(&null), 0);
    LogicalDevice err = error_console_device();
    EXPECT_EQ(err.read(&err, line, nullptr), 0);

    // Pair: no pair, no device; reads empty the input text.
    LogicalDevice pd = pair_device();
    EXPECT_EQ(pd.open(nullptr, &pd, kOpenInput), 0);
    EXPECT_EQ(pd.at_end(&pd), 1);
    BufferPair* pair = createBufferPair();
    // The handle is set directly, and the reads below work without an open.
    pd.handle = pair;
    ASSERT_EQ(setBufferText(pair, "p\nq"), 1);
    textbuf_clear(line);
    ASSERT_EQ(pd.read(&pd, line, nullptr), 1);
    EXPECT_STREQ(pair->input->characters, "q");
    ASSERT_EQ(pd.read(&pd, line, nullptr), 1);
    // The third read finds the input empty, answers 0 and leaves the line as it was.
    EXPECT_EQ(pd.read(&pd, line, nullptr), 0);
    EXPECT_STREQ(line->characters, "p \nq \n");
    freeBufferPair(pair);

    // A file device without a file: no read, no write, at its end.
    LogicalDevice f = file_device();
    EXPECT_EQ(f.read(&f, line, nullptr), 0);
    EXPECT_EQ(f.write(&f, "x", 1), 0);
    EXPECT_EQ(f.at_end(&f), 1);
    EXPECT_EQ(f.close(&f), 1);
    // With a name present, it is the mode that the open refuses.
    f.name = "/tmp";
    EXPECT_EQ(f.open(nullptr, &f, 7), 0);  // no such mode
    textbuf_free(line);
}

TEST(BufferPair, SetReplacesTheInputAndTakeMovesTheOutput) {
    BufferPair* pair = createBufferPair();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(setBufferText(nullptr, "x"), 1);
    EXPECT_EQ(setBufferText(pair, nullptr), 1);
    // The longer text goes first, 19 characters against 5, so that any remainder left behind
    // "short" would show.
    ASSERT_EQ(setBufferText(pair, "a longer first text"), 1);
    ASSERT_EQ(setBufferText(pair, "short"), 1);
    EXPECT_STREQ(pair->input->characters, "short");
    EXPECT_EQ(pair->input->position, 0u);
    textbuf_put_string(pair->output, "abcdef", 0);
    char out[16];
    // Starts at 99 to show that a take of size 0 does write the count. It also writes the
    // terminator, so the array needs at least one byte.
    std::uint32_t n = 99;
    ASSERT_EQ(takeBufferText(pair, out, 0, &n), 1);
    EXPECT_EQ(n, 0u);
    EXPECT_STREQ(out, "");
    // Asking for more than there is succeeds; the count tells how much came, 6 of 10.
    ASSERT_EQ(takeBufferText(pair, out, 10, &n), 1);
    EXPECT_EQ(n, 6u);
    EXPECT_STREQ(out, "abcdef");
    EXPECT_EQ(textbuf_length(pair->output), 0u);
    // The null answer lets a caller free the pair and clear its pointer in one assignment.
    EXPECT_EQ(freeBufferPair(pair), nullptr);
}

}  // namespace
}  // namespace lorvana
