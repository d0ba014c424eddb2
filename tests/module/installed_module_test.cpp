// The installation as the README gives it: the build installed with cmake
// --install (staged under DESTDIR) puts the module in the folder where the
// system's Speech Dispatcher looks for modules by itself and its
// configuration beside the other modules' ones. A server started from a
// copy of the system's own configuration, with those two files added to
// copies of its folders and the README's speechd.conf lines added to its
// speechd.conf, loads Lorvana beside every module it had, gives it the
// languages "pt-BR" and "pt", and still gives English to the module it gave
// it before. The module's debug log, switched on by LORVANA_DEPURAR with
// the shipped lorvana.conf, lands in the server's log folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The speechd.conf lines of the README's install section (up to its first
// subsection): the lines, indented as code, that load or choose a module.
std::string readme_server_lines() {
    std::istringstream lines(read_whole(fs::path(LORVANA_SOURCE_DIR) / "README.md"));
    std::string line, out;
    bool in_install = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("#")) {
            if (in_install) break;
            in_install = line == "## Install";
            continue;
        }
        if (!in_install || !line.starts_with("    ")) continue;
        line.erase(0, line.find_first_not_of(' '));
        if (line.starts_with("AddModule ") || line.starts_with("LanguageDefaultModule ") ||
            line.starts_with("DefaultModule "))
            out += line + "\n";
    }
    return out;
}

// cmake --install of this build with DESTDIR `stage`: its exit status.
int install_under(const fs::path& stage, const fs::path& log) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
        dup2(1, 2);
        setenv("DESTDIR", stage.c_str(), 1);
        execl(LORVANA_CMAKE, LORVANA_CMAKE, "--install", LORVANA_BUILD_DIR, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The count of texts the module handed its engine, by its debug log.
std::size_t engine_texts(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = log.find("Lorvana: texto ao motor", at)) != std::string::npos; ++at) ++count;
    return count;
}

class InstalledModule : public ::testing::Test {
protected:
    void SetUp() override {
        if (!speech_dispatcher_installed())
            GTEST_SKIP() << "speech-dispatcher is not installed (./scripts/test installs it as root)";
        if (std::string(LORVANA_SERVER_MODULE_DIR).empty() || std::string(LORVANA_SERVER_CONF_DIR).empty())
            GTEST_SKIP() << "the build found no server folders; configure it again with the server installed";
        std::string pattern = (fs::temp_directory_path() / "lvinstXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
};

TEST_F(InstalledModule, TheServerFindsItBesideItsOtherModulesAndGivesItPortuguese) {
    // Where the install puts the two files: the server's own folders.
    const fs::path installed_module = LORVANA_INSTALLED_MODULE;
    const fs::path installed_conf = LORVANA_INSTALLED_CONF;
    EXPECT_EQ(installed_module, fs::path(LORVANA_SERVER_MODULE_DIR) / "sd_lorvana");
    EXPECT_EQ(installed_conf, fs::path(LORVANA_SERVER_CONF_DIR) / "modules/lorvana.conf");
    const fs::path stage = dir_ / "stage";
    ASSERT_EQ(install_under(stage, dir_ / "install.log"), 0) << read_whole(dir_ / "install.log");
    const fs::path module = stage / installed_module.relative_path();
    const fs::path conf = stage / installed_conf.relative_path();
    ASSERT_TRUE(fs::is_regular_file(module)) << read_whole(dir_ / "install.log");
    EXPECT_EQ(fs::status(module).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(read_whole(conf), read_whole(fs::path(LORVANA_SOURCE_DIR) / "module/programa/lorvana.conf"));

    // No AddModule line: the server's detection of modules stays on.
    const std::string readme = readme_server_lines();
    EXPECT_EQ(readme, "LanguageDefaultModule \"pt\" \"lorvana\"\n");

    std::string error;
    std::vector<std::string> before;
    {
        SpeechDispatcherServer system;
        ASSERT_TRUE(system.start_from_system(LORVANA_SERVER_CONF_DIR, LORVANA_SERVER_MODULE_DIR, {}, {}, "", {}, &error))
            << error;
        before = system.output_modules();
    }
    // The fallback module "dummy" is listed only while no other module is.
    std::erase(before, "dummy");
    if (before.empty()) GTEST_SKIP() << "the server has no output module but dummy (./scripts/test installs one)";

    SpeechDispatcherServer server;
    ASSERT_TRUE(server.start_from_system(LORVANA_SERVER_CONF_DIR, LORVANA_SERVER_MODULE_DIR, {module.string()},
                                         {conf.string()}, readme, {"LORVANA_DEPURAR=1"}, &error))
        << error;
    std::vector<std::string> expected = before;
    expected.push_back("lorvana");
    std::vector<std::string> loaded = server.output_modules();
    std::ranges::sort(expected);
    std::ranges::sort(loaded);
    EXPECT_EQ(loaded, expected) << server.logs();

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

    // spd-say -o lorvana: the module named; then spd-say -l pt-BR and -l
    // pt: the module of the language. Each message reaches the module's
    // engine, by its debug log, and its speech is played whole.
    ASSERT_EQ(server.say(text), 0) << server.logs();
    EXPECT_NEAR(double(server.played().size()), double(direct.samples.size()), slack) << server.logs();
    EXPECT_EQ(engine_texts(server.module_log("lorvana")), 1u) << server.module_log("lorvana");
    std::size_t played = server.played().size();
    std::size_t spoken = 1;
    for (const char* language : {"pt-BR", "pt"}) {
        ASSERT_EQ(server.say_in(language, text), 0) << language << "\n" << server.logs();
        EXPECT_NEAR(double(server.played().size() - played), double(direct.samples.size()), slack)
            << language << "\n" << server.logs();
        EXPECT_EQ(engine_texts(server.module_log("lorvana")), ++spoken) << language;
        played = server.played().size();
    }

    // English is spoken by another module, through the same device (which
    // the server opens again for that module's sample rate, and so writes
    // its file anew).
    const std::vector<std::int16_t> portuguese = server.played();
    ASSERT_EQ(server.say_in("en", "Good morning."), 0) << server.logs();
    const std::vector<std::int16_t> english = server.played();
    EXPECT_FALSE(english.empty()) << server.logs();
    EXPECT_NE(english, portuguese) << server.logs();
    EXPECT_EQ(engine_texts(server.module_log("lorvana")), spoken) << server.module_log("lorvana");
}

}  // namespace
}  // namespace lorvana::test
