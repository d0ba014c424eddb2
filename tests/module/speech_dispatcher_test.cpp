// sd_lorvana under the real Speech Dispatcher server: what the server plays
// and the index marks it reports are what the module makes of the same
// message when driven directly over its pipes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ferramentas/cliente/cliente_modulo.h"
#include "module/speech_dispatcher_server.h"
#include "spoken_sentences.h"

namespace lorvana::test {
namespace {

using cliente::ModuleClient;
using cliente::Utterance;

// The module's environment in both runs: the test build's scripted engine,
// which speaks every text with a fixed sound, so there is audio to compare
// and marks to report; or the real engine.
const std::vector<std::string> kScriptedEngine = {"LORVANA_TEST_ENGINE=roteiro"};
const std::vector<std::string> kRealEngine = {};

Utterance speak_directly(const std::string& ssml, const std::vector<std::string>& env) {
    ModuleClient client;
    std::string error;
    Utterance speech;
    EXPECT_TRUE(client.start(SD_LORVANA_PATH, {}, &error, env) && client.init(&error) &&
                client.audio(&error) && client.speak(ssml, &speech, &error))
        << error;
    EXPECT_EQ(client.quit(), 0);
    return speech;
}

// Correlation of a and b over their common length: 1 for the same shape at
// any positive scale.
double shape_match(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa == 0 || bb == 0 ? (aa == bb ? 1.0 : 0.0) : ab / std::sqrt(aa * bb);
}

// The parameter: the module's environment.
class SpeechDispatcherTest : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
    void SetUp() override {
        if (!speech_dispatcher_installed())
            GTEST_SKIP() << "speech-dispatcher is not installed (./scripts/test installs it as root)";
        std::string error;
        ASSERT_TRUE(server_.start(SD_LORVANA_PATH, GetParam(), &error)) << error;
    }
    SpeechDispatcherServer server_;
};

using SpeechDispatcherAudioTest = SpeechDispatcherTest;

// spd-say plays `text` through the server as the module speaks it when
// driven directly.
void expect_played_as_spoken(const SpeechDispatcherServer& server, const std::string& text,
                             const std::vector<std::string>& env) {
    const Utterance direct = speak_directly(cliente::ssml_for_text(text), env);
    ASSERT_EQ(direct.end, "702 END");
    ASSERT_FALSE(direct.samples.empty());

    ASSERT_EQ(server.say(text), 0) << server.logs();
    const std::vector<std::int16_t> played = server.played();
    // The server scales by its volume and its device may pad the last
    // period: the same length within a little, the same shape.
    const double slack = 0.05 * double(direct.samples.size()) + 2048;
    EXPECT_NEAR(double(played.size()), double(direct.samples.size()), slack);
    EXPECT_GT(shape_match(played, direct.samples), 0.95);
}

TEST_P(SpeechDispatcherAudioTest, SpdSayPlaysWhatTheModuleSpeaks) {
    expect_played_as_spoken(server_, "Bom dia, tudo bem?", GetParam());
}

// The server folds the ordinal marks to their letters before the module
// sees the text (3º to 3o, 1ª to 1a, 1.º to 1.o); the module reads the
// letters as the marks, so what the server plays is what the module says
// of the marks themselves.
TEST_P(SpeechDispatcherAudioTest, OrdinalMarksFoldedByTheServerAreReadAsTheMarks) {
    if (GetParam() != kRealEngine) GTEST_SKIP() << "the scripted engine speaks every text with one sound";
    expect_played_as_spoken(server_, "Chegou em 3\xC2\xBA lugar pela 1\xC2\xAA vez no 1.\xC2\xBA dia.", GetParam());
}

TEST_P(SpeechDispatcherTest, IndexMarksComeBackInOrder) {
    const std::string ssml = "<speak>Um <mark name=\"m1\"/>dois <mark name=\"m2\"/>tres.</speak>";
    const Utterance direct = speak_directly(ssml, GetParam());
    ASSERT_EQ(direct.end, "702 END");

    SsipConnection ssip;
    ASSERT_TRUE(ssip.connect_to(server_.socket_path()));
    for (const char* line : {"SET SELF CLIENT_NAME test:lorvana:marks", "SET SELF NOTIFICATION ALL on",
                             "SET SELF SSML_MODE on", "SET SELF OUTPUT_MODULE lorvana",
                             "SET SELF LANGUAGE pt-BR"}) {
        const std::vector<std::string> reply = ssip.command(line);
        ASSERT_FALSE(reply.empty()) << line;
        ASSERT_EQ(reply.back()[0], '2') << line << ": " << reply.back();
    }
    const std::vector<std::string> queued = ssip.speak(ssml);
    ASSERT_FALSE(queued.empty());
    ASSERT_EQ(queued.back().substr(0, 3), "225") << queued.back();

    std::vector<std::string> marks;
    std::string end;
    while (end.empty()) {
        const std::vector<std::string> event = ssip.next_event();
        ASSERT_FALSE(event.empty()) << "no end event\n" << server_.logs();
        const std::string& last = event.back();
        if (last == "700 INDEX MARK" && event.size() >= 2) {
            const std::string& name = event[event.size() - 2].substr(4);
            if (name.rfind("__spd_", 0) != 0) marks.push_back(name);
        } else if (last == "702 END" || last == "703 STOP") {
            end = last;
        }
    }
    EXPECT_EQ(end, "702 END");
    EXPECT_EQ(direct.marks, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(marks, direct.marks);
    // The real engine's speech is no fixed sound: every vowel of the text
    // as the rules read it is audible and voiced.
    if (GetParam() == kRealEngine) {
        const std::vector<TimedSentence> reading = rule_reading("Um dois tres.");
        ASSERT_EQ(reading.size(), 1u);
        expect_audible_vowels(direct.samples, vowel_middles(reading, {0}));
    }
}

// The parameter's name: the engine.
std::string engine_name(const ::testing::TestParamInfo<std::vector<std::string>>& info) {
    return info.param.empty() ? "Real" : "Scripted";
}

INSTANTIATE_TEST_SUITE_P(Engines, SpeechDispatcherAudioTest, ::testing::Values(kScriptedEngine, kRealEngine),
                         engine_name);
INSTANTIATE_TEST_SUITE_P(Engines, SpeechDispatcherTest, ::testing::Values(kScriptedEngine, kRealEngine),
                         engine_name);

}  // namespace
}  // namespace lorvana::test
