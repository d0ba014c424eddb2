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

// The speechd.conf lines that the README gives under `heading`, up to the
// next heading: the lines, indented as code, that load or choose a module.
std::string readme_server_lines(const std::string& heading) {
    std::istringstream lines(read_whole(fs::path(LORVANA_SOURCE_DIR) / "README.md"));
    std::string line, out;
    bool in_section = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("#")) {
            if (in_section) break;
            in_section = line == heading;
            continue;
        }
        if (!in_section || !line.starts_with("    ")) continue;
        line.erase(0, line.find_first_not_of(' '));
        if (line.starts_with("AddModule ") || line.starts_with("LanguageDefaultModule ") ||
            line.starts_with("DefaultModule "))
            out += line + "\n";
    }
    return out;
}

// cmake --install of this build with DESTDIR `stage`: its exit status.
int install_under(const fs::path& stage, const fs::path& log) {
    // Made before the fork: the child only redirects and runs cmake, which
    // sets the variable itself.
    const std::string destdir = "DESTDIR=" + stage.string();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
        dup2(1, 2);
        execl(LORVANA_CMAKE, LORVANA_CMAKE, "-E", "env", destdir.c_str(), LORVANA_CMAKE, "--install",
              LORVANA_BUILD_DIR, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the tests say in Portuguese.
constexpr const char* kText = "Bom dia, tudo bem?";

// The count of texts the module handed its engine, by its debug log.
std::size_t engine_texts(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = log.find("Lorvana: texto ao motor", at)) != std::string::npos; ++at) ++count;
    return count;
}

// The module speaks "pt-BR" and "pt", each message reaching its engine (by
// its debug log) and played whole (about `samples`); English is spoken by
// another module, through the same device (which the server opens again
// for that module's sample rate, and so writes its file anew).
void expect_portuguese_alone(const SpeechDispatcherServer& server, std::size_t samples) {
    // The server's device may pad the last period.
    const double slack = 0.05 * double(samples) + 2048;
    std::size_t spoken = engine_texts(server.module_log("lorvana"));
    for (const char* language : {"pt-BR", "pt"}) {
        const std::size_t played = server.played().size();
        ASSERT_EQ(server.say_in(language, kText), 0) << language << "\n" << server.logs();
        EXPECT_NEAR(double(server.played().size() - played), double(samples), slack)
            << language << "\n" << server.logs();
        EXPECT_EQ(engine_texts(server.module_log("lorvana")), ++spoken) << language;
    }
    const std::vector<std::int16_t> portuguese = server.played();
    ASSERT_EQ(server.say_in("en", "Good morning."), 0) << server.logs();
    const std::vector<std::int16_t> english = server.played();
    EXPECT_FALSE(english.empty()) << server.logs();
    EXPECT_NE(english, portuguese) << server.logs();
    EXPECT_EQ(engine_texts(server.module_log("lorvana")), spoken) << server.module_log("lorvana");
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

        // The install, staged: the two files where the README's install
        // puts them, under the stage.
        const fs::path stage = dir_ / "stage";
        ASSERT_EQ(install_under(stage, dir_ / "install.log"), 0) << read_whole(dir_ / "install.log");
        module_ = stage / fs::path(LORVANA_INSTALLED_MODULE).relative_path();
        conf_ = stage / fs::path(LORVANA_INSTALLED_CONF).relative_path();
        ASSERT_TRUE(fs::is_regular_file(module_)) << read_whole(dir_ / "install.log");
        ASSERT_TRUE(fs::is_regular_file(conf_)) << read_whole(dir_ / "install.log");

        // What the module speaks alone, for the length of what is played.
        cliente::ModuleClient client;
        std::string error;
        cliente::Utterance direct;
        ASSERT_TRUE(client.start(module_.string(), {conf_.string()}, &error) && client.init(&error) &&
                    client.audio(&error) && client.speak(cliente::ssml_for_text(kText), &direct, &error))
            << error;
        EXPECT_EQ(client.quit(), 0);
        ASSERT_FALSE(direct.samples.empty());
        samples_ = direct.samples.size();
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The output modules of the system's server, without this one; the
    // fallback module "dummy" is listed only while no other module is.
    std::vector<std::string> system_modules() {
        SpeechDispatcherServer system;
        std::string error;
        if (!system.start_from_system(LORVANA_SERVER_CONF_DIR, LORVANA_SERVER_MODULE_DIR, {}, {}, "", {}, &error)) {
            ADD_FAILURE() << error;
            return {};
        }
        std::vector<std::string> names = system.output_modules();
        std::erase(names, "dummy");
        return names;
    }

    fs::path dir_;
    fs::path module_;  // the staged sd_lorvana
    fs::path conf_;    // the staged lorvana.conf
    std::size_t samples_ = 0;
};

TEST_F(InstalledModule, TheServerFindsItBesideItsOtherModulesAndGivesItPortuguese) {
    // The install puts the two files in the server's own folders.
    EXPECT_EQ(fs::path(LORVANA_INSTALLED_MODULE), fs::path(LORVANA_SERVER_MODULE_DIR) / "sd_lorvana");
    EXPECT_EQ(fs::path(LORVANA_INSTALLED_CONF), fs::path(LORVANA_SERVER_CONF_DIR) / "modules/lorvana.conf");
    EXPECT_EQ(fs::status(module_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(read_whole(conf_), read_whole(fs::path(LORVANA_SOURCE_DIR) / "module/programa/lorvana.conf"));

    // No AddModule line: the server's detection of modules stays on.
    const std::string readme = readme_server_lines("## Install");
    EXPECT_EQ(readme, "LanguageDefaultModule \"pt\" \"lorvana\"\n");

    const std::vector<std::string> before = system_modules();
    if (before.empty()) GTEST_SKIP() << "the server has no output module but dummy (./scripts/test installs one)";
    SpeechDispatcherServer server;
    std::string error;
    ASSERT_TRUE(server.start_from_system(LORVANA_SERVER_CONF_DIR, LORVANA_SERVER_MODULE_DIR, {module_.string()},
                                         {conf_.string()}, readme, {"LORVANA_DEPURAR=1"}, &error))
        << error;
    std::vector<std::string> expected = before;
    expected.push_back("lorvana");
    std::vector<std::string> loaded = server.output_modules();
    std::ranges::sort(expected);
    std::ranges::sort(loaded);
    EXPECT_EQ(loaded, expected) << server.logs();

    // spd-say -o lorvana: the module named.
    ASSERT_EQ(server.say(kText), 0) << server.logs();
    EXPECT_NEAR(double(server.played().size()), double(samples_), 0.05 * double(samples_) + 2048) << server.logs();
    EXPECT_EQ(engine_texts(server.module_log("lorvana")), 1u) << server.module_log("lorvana");
    expect_portuguese_alone(server, samples_);
}

// Installed elsewhere, the module is loaded by the README's AddModule lines,
// which keep the module they name beside it and give it the other
// languages. The README's /usr/local paths are made the staged files'.
TEST_F(InstalledModule, InAnotherPrefixTheReadmesLinesKeepTheOtherModules) {
    std::string lines = readme_server_lines("### Into another prefix");
    const std::pair<std::string, std::string> paths[] = {
        {"/usr/local/libexec/speech-dispatcher-modules/sd_lorvana", module_.string()},
        {"/usr/local/etc/speech-dispatcher/modules/lorvana.conf", conf_.string()},
    };
    for (const auto& [readme_path, staged] : paths) {
        const std::size_t at = lines.find(readme_path);
        ASSERT_NE(at, std::string::npos) << readme_path << " is not in the README's lines:\n" << lines;
        lines.replace(at, readme_path.size(), staged);
    }
    const std::vector<std::string> before = system_modules();
    if (std::ranges::find(before, "espeak-ng") == before.end())
        GTEST_SKIP() << "the README's lines name the espeak-ng module, which is not installed";

    SpeechDispatcherServer server;
    std::string error;
    ASSERT_TRUE(server.start_from_system(LORVANA_SERVER_CONF_DIR, LORVANA_SERVER_MODULE_DIR, {}, {}, lines,
                                         {"LORVANA_DEPURAR=1"}, &error))
        << error;
    std::vector<std::string> loaded = server.output_modules();
    std::ranges::sort(loaded);
    EXPECT_EQ(loaded, (std::vector<std::string>{"espeak-ng", "lorvana"})) << server.logs();
    expect_portuguese_alone(server, samples_);
}

}  // namespace
}  // namespace lorvana::test
