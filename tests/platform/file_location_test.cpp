// find_on_path, exe_directory and region_strdup_or_null.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_location.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

namespace fs = std::filesystem;

// A scratch directory; PATH and the working directory are restored after
// each test.
class FindOnPath : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lvpathXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        const char* path = std::getenv("PATH");
        if (path != nullptr) saved_path_ = path;
        saved_cwd_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(saved_cwd_);
        if (saved_path_) {
            setenv("PATH", saved_path_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
        fs::remove_all(base_);
    }

    std::string make_dir(const std::string& relative) {
        const fs::path dir = base_ / relative;
        fs::create_directories(dir);
        return dir.string();
    }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }

    // A directory whose path has exactly `length` characters.
    std::string dir_of_length(std::size_t length) {
        std::string dir = base_.string();
        while (dir.size() < length) {
            const std::size_t room = length - dir.size() - 1;  // after the "/"
            const std::size_t part = room > 200 ? 100 : room;
            dir += "/" + std::string(part, 'd');
        }
        EXPECT_EQ(dir.size(), length);
        fs::create_directories(dir);
        return dir;
    }

    // find_on_path into a heap buffer of exactly kPathBufferSize bytes, so
    // the address sanitizer sees any write past it.
    static std::pair<int, std::string> find(const std::string& name) {
        std::vector<char> out(kPathBufferSize, '\0');
        const int found = find_on_path(name.c_str(), out.data());
        return {found, found ? std::string(out.data()) : std::string()};
    }

    fs::path base_;
    std::optional<std::string> saved_path_;
    fs::path saved_cwd_;
};

TEST_F(FindOnPath, NameAsGivenComesFirstAndIsCopiedUnchanged) {
    const std::string other = make_dir("other");
    fs::current_path(base_);
    touch((base_ / "here.dic").string());
    touch(other + "/here.dic");
    setenv("PATH", other.c_str(), 1);
    EXPECT_EQ(find("here.dic"), std::make_pair(1, std::string("here.dic")));
    EXPECT_EQ(find_on_path("here.dic", nullptr), 1);
}

TEST_F(FindOnPath, WalksPathSkippingEmptyEntries) {
    const std::string bin = make_dir("bin");
    const std::string empty = make_dir("usr_bin");
    touch(bin + "/only.dic");
    fs::current_path(base_);  // not in the working directory
    const std::string expected = bin + "/only.dic";
    struct Case {
        std::string path;
        int found;
    };
    const Case cases[] = {
        {empty + "::" + bin, 1},
        {":" + bin + "/:", 1},  // a trailing "/" is not doubled
        {empty + ":", 0},       // a trailing ":" ends the search
        {":::", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        const auto [found, path] = find("only.dic");
        EXPECT_EQ(found, c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(path, expected) << c.path;
        }
    }
    unsetenv("PATH");
    EXPECT_EQ(find("only.dic").first, 0);
    EXPECT_EQ(find_on_path(nullptr, nullptr), 0);
    EXPECT_EQ(find_on_path("", nullptr), 0);
}

TEST_F(FindOnPath, OnlyRegularFilesAreFound) {
    // A FIFO with no writer would hold a blocking open for ever; the search
    // runs in a child that an alarm ends, so a hang shows as a failure.
    const std::string fifos = make_dir("fifos");
    const std::string dirs = make_dir("dirs");
    const std::string files = make_dir("files");
    ASSERT_EQ(mkfifo((fifos + "/t.dic").c_str(), 0600), 0);
    fs::create_directory(dirs + "/t.dic");
    touch(files + "/t.dic");
    struct Case {
        std::string path;
        int found;
    };
    const Case cases[] = {{fifos, 0}, {dirs, 0}, {fifos + ":" + dirs + ":" + files, 1}};
    for (const Case& c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(10);
            _exit(find_on_path("t.dic", nullptr));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << c.path << ": the search did not end";
        EXPECT_EQ(WEXITSTATUS(status), c.found) << c.path;
    }
}

TEST_F(FindOnPath, EntriesThatWouldNotFitAreSkipped) {
    const std::string name = "f.dic";  // 5 characters
    const std::string fits = dir_of_length(kPathBufferSize - 2 - name.size());
    const std::string too_long = dir_of_length(kPathBufferSize - 1 - name.size());
    const std::string fallback = make_dir("fallback");
    for (const std::string& d : {fits, too_long, fallback}) touch(d + "/" + name);
    fs::current_path(base_);

    setenv("PATH", (too_long + ":" + fallback).c_str(), 1);
    EXPECT_EQ(find(name), std::make_pair(1, fallback + "/" + name));
    setenv("PATH", (too_long + ":" + fits).c_str(), 1);
    const auto [found, path] = find(name);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(path, fits + "/" + name);
    EXPECT_EQ(path.size() + 1, kPathBufferSize);  // exactly the whole buffer
    setenv("PATH", too_long.c_str(), 1);  // the last entry, skipped
    EXPECT_EQ(find(name).first, 0);
}

TEST_F(FindOnPath, LongNamesAndLongEntriesNeverOverflow) {
    const std::string bin = make_dir("bin");
    touch(bin + "/short.dic");
    fs::current_path(base_);
    const std::string long_name(300, 'a');
    setenv("PATH", ("::" + bin + "::" + std::string(5000, 'p') + ":").c_str(), 1);
    EXPECT_EQ(find(long_name).first, 0);
    EXPECT_EQ(find_on_path(long_name.c_str(), nullptr), 0);
    EXPECT_EQ(find("short.dic"), std::make_pair(1, bin + "/short.dic"));

    // A 300-byte relative path that exists: it opens, but a buffer of 260
    // bytes cannot hold it, so only the caller without a buffer is told.
    std::string nested;
    while (nested.size() + 41 < 290) nested += std::string(40, 'n') + "/";
    fs::create_directories(base_ / nested);
    const std::string deep = nested + std::string(300 - nested.size(), 'z');
    ASSERT_EQ(deep.size(), 300u);
    touch((base_ / deep).string());
    EXPECT_EQ(find(deep).first, 0);
    EXPECT_EQ(find_on_path(deep.c_str(), nullptr), 1);
}

TEST(ExeDirectory, OwnDirectoryWithTrailingSeparator) {
    char out[kPathBufferSize];
    ASSERT_EQ(exe_directory(out, sizeof out), 1);
    const std::string dir = out;
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(exe.compare(0, dir.size(), dir), 0);
    EXPECT_EQ(exe.find('/', dir.size()), std::string::npos);  // only the file name remains

    // One byte short of the directory and its terminator: refused, untouched.
    std::vector<char> small(dir.size(), 'Z');
    EXPECT_EQ(exe_directory(small.data(), small.size()), 0);
    for (char c : small) EXPECT_EQ(c, 'Z');
    std::vector<char> exact(dir.size() + 1, 'Z');
    EXPECT_EQ(exe_directory(exact.data(), exact.size()), 1);
    EXPECT_EQ(std::string(exact.data()), dir);
}

TEST(RegionStrdupOrNull, CopiesIntoTheArena) {
    EXPECT_EQ(region_strdup_or_null(nullptr), nullptr);
    char* copy = region_strdup_or_null("saida.raw");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "saida.raw");
    EXPECT_NE(region_value(copy), 0u);
    region_free(copy);
}

}  // namespace
}  // namespace lorvana
