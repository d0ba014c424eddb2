// Where the settings file is, its identity, and the cache that reads it
// again only when it changes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "module/settings/settings_file.h"

namespace lorvana {
namespace {

namespace fs = std::filesystem;

// An absolute first value wins and the second is then not looked at. A relative, empty or null
// first value falls through to the second with "/.config" added. The second value need not be
// absolute, as "rel" shows, but when it is empty or null too the answer is the empty string, which
// stands for no user file.
TEST(SettingsUserPath, FromTheEnvironmentValues) {
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/lorvana/ajustes.ini"},
        {"/x/cfg", nullptr, "/x/cfg/lorvana/ajustes.ini"},
        {"cfg", "/home/u", "/home/u/.config/lorvana/ajustes.ini"},  // relative: HOME
        {"", "/home/u", "/home/u/.config/lorvana/ajustes.ini"},
        {nullptr, "/home/u", "/home/u/.config/lorvana/ajustes.ini"},
        {nullptr, "rel", "rel/.config/lorvana/ajustes.ini"},
        {"cfg", "", ""},
        {nullptr, nullptr, ""},
    };
    // A null value is printed as "(unset)" so that a failure message tells it apart from the empty
    // string, which is a separate case in the table.
    for (const auto& c : cases) {
        EXPECT_EQ(settings_user_path_for(c.xdg, c.home), c.path)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

// The suffix has 20 characters, so with a limit of 4095 the first path is 1 + 4074 + 20 = 4095
// long and is accepted whole. One more "d" makes it 4096 and gives the empty string: the path is
// neither cut short nor replaced by one under HOME, although a usable HOME is passed.
TEST(SettingsUserPath, LongerThan4095CharactersIsNone) {
    const std::string suffix = "/lorvana/ajustes.ini";
    const std::string fits = "/" + std::string(kSettingsPathMax - suffix.size() - 1, 'd');
    EXPECT_EQ(settings_user_path_for(fits.c_str(), nullptr).size(), kSettingsPathMax);
    const std::string too_long = fits + "d";
    EXPECT_EQ(settings_user_path_for(too_long.c_str(), "/home/u"), "");
}

// A scratch directory with a user file, a system file and helpers to write
// them with chosen modification times.
class SettingsFiles : public testing::Test {
protected:
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer, and base_ can be set only afterwards. The two file paths are only names at this
    // point: a test starts with neither file in place until it calls write.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lvsetXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        user_ = (base_ / "user" / "lorvana" / "ajustes.ini").string();
        system_ = (base_ / "etc" / "lorvana" / "ajustes.ini").string();
    }
    void TearDown() override { fs::remove_all(base_); }

    // Truncating an existing file keeps its inode, which the cache test below relies on. The
    // temporary stream is closed at the end of the statement, so the text is in the file before a
    // following set_mtime.
    static void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The two entries are the access and the modification time. Call this after write, since
    // writing sets a new modification time. A failed assertion here ends only this helper, not the
    // test that called it.
    static void set_mtime(const std::string& path, std::time_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    fs::path base_;
    std::string user_;
    std::string system_;
};

// A missing file, a directory, an empty path and a null path all give an invalid identity. For the
// missing file it also equals a default-built one, so no leftover size or time may be set in it.
TEST_F(SettingsFiles, IdentityOnlyForRegularFiles) {
    EXPECT_FALSE(file_identity(user_.c_str()).valid);
    EXPECT_EQ(file_identity(user_.c_str()), FileIdentity{});
    EXPECT_FALSE(file_identity(base_.c_str()).valid);  // a directory
    EXPECT_FALSE(file_identity("").valid);
    EXPECT_FALSE(file_identity(nullptr).valid);

    write(user_, "Tom=1\n");
    set_mtime(user_, 1700000000, 123456789);
    const FileIdentity id = file_identity(user_.c_str());
    EXPECT_TRUE(id.valid);
    // "Tom=1" and its newline are 6 bytes.
    EXPECT_EQ(id.size, 6);
    EXPECT_EQ(id.mtime_seconds, 1700000000);
    EXPECT_EQ(id.mtime_nanoseconds, 123456789);
    EXPECT_EQ(file_identity(user_.c_str()), id);
}

// One cache object goes through all the states, so each load has to look again at which file
// exists. A user file that appears later takes over again, even after the cache has settled on the
// defaults (speed 9, empty path).
TEST_F(SettingsFiles, UserFileComesFirstThenTheSystemFileThenTheDefaults) {
    write(user_, "Velocidade=11\n");
    write(system_, "Velocidade=22\n");
    SettingsCache cache(user_, system_);
    EXPECT_EQ(cache.load().Velocidade, 11);
    EXPECT_EQ(cache.path_in_use(), user_);

    fs::remove(user_);
    EXPECT_EQ(cache.load().Velocidade, 22);
    EXPECT_EQ(cache.path_in_use(), system_);

    fs::remove(system_);
    EXPECT_EQ(cache.load().Velocidade, 9);
    EXPECT_EQ(cache.path_in_use(), "");

    write(user_, "Velocidade=33\n");
    EXPECT_EQ(cache.load().Velocidade, 33);
    EXPECT_EQ(cache.path_in_use(), user_);
}

// The file under HOME is a decoy: a speed of 44 would mean that HOME was tried. The user path is
// chosen from the environment values alone, before anyone looks whether a file is there, so the
// next candidate is the system file.
TEST_F(SettingsFiles, AbsoluteConfigHomeWithoutAFileGivesTheSystemFileNotHome) {
    const std::string xdg = (base_ / "xdg").string();
    const std::string home = (base_ / "home").string();
    write(home + "/.config/lorvana/ajustes.ini", "Velocidade=44\n");
    write(system_, "Velocidade=22\n");
    SettingsCache cache(settings_user_path_for(xdg.c_str(), home.c_str()), system_);
    EXPECT_EQ(cache.load().Velocidade, 22);
    EXPECT_EQ(cache.path_in_use(), system_);
}

// A directory has no valid identity, so it counts as a missing file and the search goes on to the
// system file.
TEST_F(SettingsFiles, ADirectoryInPlaceOfTheUserFileIsPassedOver) {
    fs::create_directories(user_);
    write(system_, "Velocidade=22\n");
    SettingsCache cache(user_, system_);
    EXPECT_EQ(cache.load().Velocidade, 22);
}

TEST_F(SettingsFiles, ReadAgainOnlyWhenTheFileChanges) {
    write(user_, "Velocidade=10\n");
    set_mtime(user_, 1700000000, 100000000);
    SettingsCache cache(user_, system_);
    EXPECT_EQ(cache.load().Velocidade, 10);

    // Same inode, size and modification time: the new text is not seen.
    write(user_, "Velocidade=20\n");
    // Both texts are 14 bytes long and the rewrite keeps the inode, so putting the old time back
    // makes the identity equal to the cached one.
    set_mtime(user_, 1700000000, 100000000);
    EXPECT_EQ(cache.load().Velocidade, 10);
    EXPECT_EQ(cache.load().Velocidade, 10);

    // A touch within the same second.
    set_mtime(user_, 1700000000, 200000000);
    // Only the nanoseconds moved, by 0.1 s. The 20 was already in the file; the changed identity
    // is what makes the cache read it.
    EXPECT_EQ(cache.load().Velocidade, 20);

    // A new size with the same time.
    write(user_, "Velocidade=30\n\n");
    set_mtime(user_, 1700000000, 200000000);
    EXPECT_EQ(cache.load().Velocidade, 30);

    // A new inode with the same size and time.
    const std::string other = user_ + ".new";
    // This text is 15 bytes, like the one it replaces. It is written under another name while the
    // old file still exists, so the two must have different inodes, and rename then carries the
    // new inode and its time to user_.
    write(other, "Velocidade=40\n\n");
    set_mtime(other, 1700000000, 200000000);
    fs::rename(other, user_);
    EXPECT_EQ(cache.load().Velocidade, 40);
}

// The identity needs no read permission on the file itself, so the user file is still found and
// chosen. Failing to open it therefore gives the defaults, not the system file's 22. Restoring the
// mode alters neither inode, size nor modification time, so only the new time set at the end
// brings another attempt.
TEST_F(SettingsFiles, AFileThatCannotBeOpenedGivesTheDefaultsAndStaysInUse) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file";
    write(user_, "Velocidade=10\n");
    write(system_, "Velocidade=22\n");
    ASSERT_EQ(chmod(user_.c_str(), 0), 0);
    SettingsCache cache(user_, system_);
    EXPECT_EQ(cache.load().Velocidade, 9);
    EXPECT_EQ(cache.path_in_use(), user_);
    ASSERT_EQ(chmod(user_.c_str(), 0600), 0);
    EXPECT_EQ(cache.load().Velocidade, 9);  // same identity: not read again
    set_mtime(user_, 1700000000, 0);
    EXPECT_EQ(cache.load().Velocidade, 10);
}

// The process-wide cache reads the environment once, so each case runs in
// a child process; the child's exit status carries the verdict.
int in_child(const std::function<int()>& body) {
    const pid_t pid = fork();
    // _exit ends the child at once, without running the exit handlers or flushing the output
    // buffers copied from the parent, and keeps it from going on with the remaining tests.
    if (pid == 0) _exit(body());
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal all give -1, which no exit
    // status (0 to 255) can equal. The bodies return 0 for success and a different number for each
    // failed check, because an assertion failing in the child would not be recorded in the parent.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A child starts with a copy of the parent's memory. The process-wide functions must therefore not
// be called in the parent before these forks, or the children would inherit an environment that
// has already been read.
TEST_F(SettingsFiles, ProcessCacheFollowsTheEnvironment) {
    const std::string home = (base_ / "home").string();
    const std::string home_file = home + "/.config/lorvana/ajustes.ini";
    write(home_file, "Velocidade=44\n");

    // A relative XDG_CONFIG_HOME falls back to HOME.
    EXPECT_EQ(in_child([&] {
                  setenv("XDG_CONFIG_HOME", "relativo/cfg", 1);
                  setenv("HOME", home.c_str(), 1);
                  SettingsRecord record;
                  settings_load(record);
                  if (settings_user_path() != home_file) return 1;
                  if (settings_path() != home_file) return 2;
                  if (record.Velocidade != 44) return 3;
                  // Fixed once: a later change of the environment is not seen.
                  unsetenv("HOME");
                  return settings_user_path() == home_file ? 0 : 4;
              }),
              0);

    // An absolute one without a file there leads to the system file, not HOME.
    const std::string xdg = (base_ / "xdg").string();
    // The system path lies outside the scratch directory, so the expected answer depends on the
    // machine running the test.
    const std::string expected = file_identity(kSystemSettingsPath).valid ? kSystemSettingsPath : "";
    EXPECT_EQ(in_child([&] {
                  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
                  setenv("HOME", home.c_str(), 1);
                  SettingsRecord record;
                  settings_load(record);
                  if (settings_user_path() != xdg + "/lorvana/ajustes.ini") return 1;
                  return settings_path() == expected ? 0 : 2;
              }),
              0);

    // Neither set: defaults, nothing in use (unless the system file exists).
    EXPECT_EQ(in_child([&] {
                  unsetenv("XDG_CONFIG_HOME");
                  unsetenv("HOME");
                  SettingsRecord record;
                  settings_load(record);
                  if (!settings_user_path().empty()) return 1;
                  if (settings_path() != expected) return 2;
                  // The speed is compared with the default 9 only when no system file exists,
                  // since the contents of an existing one are unknown here.
                  return expected.empty() && record.Velocidade != 9 ? 3 : 0;
              }),
              0);
}

}  // namespace
}  // namespace lorvana
