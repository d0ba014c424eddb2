// The installation as the README gives it: the build installed into a
// prefix with cmake --install, the real Speech Dispatcher server given the
// installed module and its configuration by the README's AddModule line
// (read from the README, its prefix /usr/local made the test's), and
// Lorvana made the default Portuguese module by the README's
// LanguageDefaultModule line. spd-say then speaks through the installed
// module, named or chosen by the language (pt-BR or pt); another language
// goes to the server's default module.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ferramentas/cliente/cliente_modulo.h"
#include "module/speech_dispatcher_server.h"

namespace lorvana::test {
namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's lines of speechd.conf for the module, with `prefix` in
// place of its /usr/local.
std::string readme_server_lines(const std::string& prefix) {
    std::istringstream lines(read_whole(fs::path(LORVANA_SOURCE_DIR) / "README.md"));
    std::string line, out;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        line.erase(0, start);
        if (!line.starts_with("AddModule \"lorvana\"") && !line.starts_with("LanguageDefaultModule ")) continue;
        for (std::size_t at; (at = line.find("/usr/local")) != std::string::npos;) line.replace(at, 10, prefix);
        out += line + "\n";
    }
    return out;
}

// cmake --install of this build into `prefix`: its exit status.
int install_into(const fs::path& prefix) {
    const std::string log = (prefix.parent_path() / "install.log").string();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
        dup2(1, 2);
        execl(LORVANA_CMAKE, LORVANA_CMAKE, "--install", LORVANA_BUILD_DIR, "--prefix", prefix.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstalledModule : public ::testing::Test {
protected:
    void SetUp() override {
        if (!speech_dispatcher_installed())
            GTEST_SKIP() << "speech-dispatcher is not installed (./scripts/test installs it as root)";
        std::string pattern = (fs::temp_directory_path() / "lvinstXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        prefix_ = dir_ / "prefix";
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    fs::path prefix_;
};

TEST_F(InstalledModule, TheServerSpeaksThroughTheInstalledModule) {
    ASSERT_EQ(install_into(prefix_), 0) << read_whole(dir_ / "install.log");
    const fs::path module = prefix_ / "libexec/speech-dispatcher-modules/sd_lorvana";
    const fs::path conf = prefix_ / "etc/speech-dispatcher/modules/lorvana.conf";
    ASSERT_TRUE(fs::is_regular_file(module));
    EXPECT_EQ(fs::status(module).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(read_whole(conf), read_whole(fs::path(LORVANA_SOURCE_DIR) / "module/programa/lorvana.conf"));

    // The README's lines, the prefix put in; the server's default module
    // is another one, so that only the language line can choose Lorvana.
    const std::string readme = readme_server_lines(prefix_.string());
    EXPECT_EQ(readme, "AddModule \"lorvana\" \"" + module.string() + "\" \"" + conf.string() +
                          "\"\n"
                          "LanguageDefaultModule \"pt\" \"lorvana\"\n");
    const std::string modules = readme + "AddModule \"dummy\" \"sd_dummy\" \"\"\nDefaultModule \"dummy\"\n";
    SpeechDispatcherServer server;
    std::string error;
    ASSERT_TRUE(server.start_with_modules(modules, {}, &error)) << error;

    const std::string text = "Bom dia, tudo bem?";
    cliente::ModuleClient client;
    cliente::Utterance direct;
    ASSERT_TRUE(client.start(module.string(), {conf.string()}, &error) && client.init(&error) &&
                client.audio(&error) && client.speak(cliente::ssml_for_text(text), &direct, &error))
        << error;
    EXPECT_EQ(client.quit(), 0);
    ASSERT_FALSE(direct.samples.empty());
    // The server's device may pad the last period.
    const double slack = 0.05 * double(direct.samples.size()) + 2048;

    // spd-say -o lorvana -l pt-BR: the module named.
    ASSERT_EQ(server.say(text), 0) << server.logs();
    const std::size_t named = server.played().size();
    EXPECT_NEAR(double(named), double(direct.samples.size()), slack) << server.logs();

    // spd-say -l pt-BR, then -l pt: the module of the language.
    std::size_t played = named;
    for (const char* language : {"pt-BR", "pt"}) {
        ASSERT_EQ(server.say_in(language, text), 0) << language << "\n" << server.logs();
        EXPECT_NEAR(double(server.played().size() - played), double(direct.samples.size()), slack)
            << language << "\n" << server.logs();
        played = server.played().size();
    }

    // Another language goes to the default module, which plays nothing
    // through the server's device.
    server.say_in("en", "Good morning.");
    EXPECT_EQ(server.played().size(), played) << server.logs();
}

}  // namespace
}  // namespace lorvana::test
