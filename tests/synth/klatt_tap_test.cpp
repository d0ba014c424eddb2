// The QLM_KLATT_TAP frame trace, in fresh processes (the environment is read
// once per process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "synth_test_support.h"
#include "synth/klatt_tap.h"

namespace lorvana {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void synthesize_and_exit(int frames) {
    test::Synth s;
    KlattFrame f = kKlattDefaultFrame;
    for (int i = 0; i < frames; ++i) {
        f[klatt_param::atv] = i;
        KlattSynthFrame(s.h, &f);
    }
    std::exit(0);
}

class KlattTap : public testing::Test {
protected:
    // A threadsafe death test runs the test body again in the child, up to
    // its statement: the parent picks the file and passes it on through the
    // environment, so that every child appends to the same file.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv("QLM_KLATT_TAP")) {
            path_ = inherited;
            return;
        }
        path_ = testing::TempDir() + "klatt_tap_" + std::to_string(getpid()) + ".txt";
        std::remove(path_.c_str());
    }
    void TearDown() override {
        unsetenv("QLM_KLATT_TAP");
        if (!path_.empty()) std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_F(KlattTap, AppendsFramesUnderOneHeaderAndReportsAtExit) {
    setenv("QLM_KLATT_TAP", path_.c_str(), 1);  // the same value in a child
    EXPECT_EXIT(synthesize_and_exit(3), testing::ExitedWithCode(0), "klatttap: 3 frames\n");
    EXPECT_EXIT(synthesize_and_exit(2), testing::ExitedWithCode(0), "klatttap: 2 frames\n");
    const std::string text = read_file(path_);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("step\tf0\tav\toq\ttl\tfl\tdi\tah\taf\tf1\tb1\tdf1\t", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 8), "\ta8v\tatv");
    int frames = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("5\t1000\t60\t50\t0\t0\t0\t0\t0\t500\t60\t", 0), 0u) << line;
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_NE(text.find("\t0\n5\t"), std::string::npos);
    EXPECT_NE(text.find("\t2\n5\t"), std::string::npos);  // atv of the third frame, then the next run
}

TEST_F(KlattTap, EmptyNameMakesNoFileAndNoReport) {
    path_.clear();
    setenv("QLM_KLATT_TAP", "", 1);
    EXPECT_EXIT(
        {
            test::Synth s;
            KlattSynthFrame(s.h, &kKlattDefaultFrame);
            std::fprintf(stderr, "done\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^done\n$");
}

TEST(KlattTapFormat, HeaderAndFrameLines) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    klatt_tap_write_header(f);
    KlattFrame fr = kKlattDefaultFrame;
    fr[klatt_param::df1] = -7;
    klatt_tap_write_frame(f, fr);
    std::fclose(f);
    const std::string text(buf, len);
    std::free(buf);
    int tabs = 0, newlines = 0;
    for (char c : text) {
        tabs += c == '\t';
        newlines += c == '\n';
    }
    EXPECT_EQ(tabs, 2 * 61);
    EXPECT_EQ(newlines, 2);
    EXPECT_NE(text.find("\n5\t1000\t60\t50\t0\t0\t0\t0\t0\t500\t60\t-7\t0\t1500\t90\t"), std::string::npos);
}

}  // namespace
}  // namespace lorvana
