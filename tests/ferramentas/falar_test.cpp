// falar end to end: the WAV file holds what the module sends for the
// sentence, and bad calls fail with their statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ferramentas/cliente/cliente_modulo.h"

namespace {

namespace fs = std::filesystem;
using lorvana::cliente::ModuleClient;
using lorvana::cliente::Utterance;

// The test build's scripted engine speaks every text, so the file has
// samples to compare.
constexpr const char* kSpeakingEngine = "LORVANA_TEST_ENGINE=roteiro";

int run_falar(std::vector<std::string> args) {
    args.insert(args.begin(), FALAR_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        setenv("LORVANA_TEST_ENGINE", "roteiro", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(Falar, WritesTheModulesSpeechAsWave) {
    const std::string sentence = "Bom dia, tudo bem?";
    ModuleClient client;
    std::string error;
    Utterance direct;
    ASSERT_TRUE(client.start(SD_LORVANA_PATH, {}, &error, {kSpeakingEngine}) && client.init(&error) &&
                client.audio(&error) &&
                client.speak(lorvana::cliente::ssml_for_text(sentence), &direct, &error))
        << error;
    ASSERT_EQ(client.quit(), 0);
    ASSERT_FALSE(direct.samples.empty());

    const fs::path wav = fs::temp_directory_path() / ("falar_" + std::to_string(getpid()) + ".wav");
    ASSERT_EQ(run_falar({"-o", wav.string(), "Bom", "dia,", "tudo", "bem?"}), 0);
    std::ifstream in(wav, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    fs::remove(wav);

    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(le32(file, 24), 11025u);
    EXPECT_EQ(file.substr(36, 4), "data");
    ASSERT_EQ(le32(file, 40), direct.samples.size() * 2);
    EXPECT_EQ(std::memcmp(file.data() + 44, direct.samples.data(), direct.samples.size() * 2), 0);
}

TEST(Falar, BadCallsFail) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{}, 2},                                          // no text
        {{"--depressa", "texto"}, 2},                     // unknown option
        {{"--modulo", "/nao/existe", "texto"}, 1},        // no module there
        {{"-o", "/nao/existe/fala.wav", "texto"}, 1},     // the file cannot be written
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(run_falar(c.args), c.status) << shown;
    }
}

// A text the module answers with no audio at all fails, and leaves no empty
// file behind that could pass for speech.
TEST(Falar, NoAudioFailsWithoutAFile) {
    const fs::path wav = fs::temp_directory_path() / ("falar_mudo_" + std::to_string(getpid()) + ".wav");
    fs::remove(wav);
    EXPECT_EQ(run_falar({"-o", wav.string(), " "}), 1);
    EXPECT_FALSE(fs::exists(wav));
}

}  // namespace
