// The protocol's line reader over a pipe: the same lines whatever way the
// input is split into reads, polling that never waits, and the end of the
// input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "module/protocol/line_reader.h"

namespace lorvana {
namespace {

// Owns both ends of a pipe for one test. The writing end can be closed early, and what was written
// before stays readable, followed by the end of the input.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(fd_), 0); }
    ~Pipe() {
        close_writer();
        close(fd_[0]);
    }
    int reader() const { return fd_[0]; }
    // Nothing reads while this writes, since the test is a single thread, so the text must fit in
    // what the pipe holds or the write would never return.
    void write_text(const std::string& text) {
        ASSERT_EQ(write(fd_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close_writer() {
        if (fd_[1] >= 0) close(fd_[1]);
        // The destructor calls close_writer() again, and -1 keeps it from closing a number that
        // may belong to another descriptor by then.
        fd_[1] = -1;
    }

private:
    int fd_[2] = {-1, -1};
};

// Every line that polling finds now.
void poll_all(LineReader& reader, int fd, std::vector<std::string>& lines) {
    while (Line line = reader.read(fd, false)) lines.emplace_back(line.view());
}

TEST(LineReader, SameLinesForEverySplitOfTheInput) {
    const std::string script =
        "INIT\nSET\nrate=50\n.\nSPEAK\n..x\n\nOl\xC3\xA1\r\n.\nQUIT\nno line feed";
    // The script's last words have no line feed, so they must not show up here.
    const std::vector<std::string> expected = {"INIT\n", "SET\n",   "rate=50\n", ".\n",
                                               "SPEAK\n", "..x\n",  "\n",        "Ol\xC3\xA1\r\n",
                                               ".\n",    "QUIT\n"};
    // Both ends are included, so one of the two writes may be empty. Split at 6, the poll finds
    // "INIT\n" and the reader keeps the "S" until "ET\n" joins it.
    for (std::size_t split = 0; split <= script.size(); ++split) {
        Pipe input;
        LineReader reader;
        std::vector<std::string> lines;
        input.write_text(script.substr(0, split));
        poll_all(reader, input.reader(), lines);  // never waits for the rest
        input.write_text(script.substr(split));
        // Without this the blocking reads below would wait forever for the line feed that the tail
        // lacks.
        input.close_writer();
        while (Line line = reader.read(input.reader(), true)) lines.emplace_back(line.view());
        EXPECT_EQ(lines, expected) << "split at " << split;
    }
}

TEST(LineReader, ThreeReadsWithLinesEndingInsideThem) {
    Pipe input;
    LineReader reader;
    std::vector<std::string> lines;
    // The first piece ends no line, the second ends "abc" and leaves "de" behind, and the third
    // ends two lines at once.
    for (const char* piece : {"ab", "c\nde", "f\ng\n"}) {
        input.write_text(piece);
        poll_all(reader, input.reader(), lines);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"abc\n", "def\n", "g\n"}));
}

TEST(LineReader, PollingWithNothingOrAPartLineAnswersNone) {
    Pipe input;
    LineReader reader;
    EXPECT_FALSE(reader.read(input.reader(), false));  // nothing written: no wait
    input.write_text("SPE");
    EXPECT_FALSE(reader.read(input.reader(), false));
    EXPECT_FALSE(reader.read(input.reader(), false));
    input.write_text("AK\n");
    const Line line = reader.read(input.reader(), false);
    ASSERT_TRUE(line);
    EXPECT_EQ(line.view(), "SPEAK\n");
    // The line feed counts in size(), and the terminator stands just behind it, so the text also
    // serves as a C string.
    EXPECT_EQ(line.c_str()[line.size()], '\0');
}

TEST(LineReader, BufferDoublesForALongLineAndIsReused) {
    Pipe input;
    LineReader reader;
    // With its line feed the line has 1001 bytes: 512 is too small and 1024 is the first doubling
    // that holds it.
    const std::string long_line = std::string(1000, 'x') + "\n";
    input.write_text(long_line + "y\n");
    EXPECT_EQ(reader.read(input.reader(), false).view(), long_line);
    EXPECT_EQ(reader.read(input.reader(), false).view(), "y\n");
    EXPECT_EQ(reader.capacity(), 1024u);  // 2, 4, ... 1024
    for (int n = 0; n < 50; ++n) input.write_text("short line\n");
    std::vector<std::string> lines;
    poll_all(reader, input.reader(), lines);
    EXPECT_EQ(lines.size(), 50u);
    EXPECT_EQ(reader.capacity(), 1024u);
}

TEST(LineReader, EndOfInputAnswersNoneInBothModes) {
    for (bool blocking : {true, false}) {
        Pipe input;
        LineReader reader;
        input.write_text("last\npartial");
        input.close_writer();
        EXPECT_EQ(reader.read(input.reader(), blocking).view(), "last\n");
        EXPECT_FALSE(reader.read(input.reader(), blocking));  // the part line is never a line
    }
}

TEST(LineReader, DescriptorThatIsNotOpenAnswersNone) {
    LineReader reader;
    // Both calls ask to wait, yet must return. FD_SETSIZE is the first number that no longer fits
    // in an fd_set.
    EXPECT_FALSE(reader.read(-1, true));
    EXPECT_FALSE(reader.read(FD_SETSIZE, true));
}

}  // namespace
}  // namespace lorvana
