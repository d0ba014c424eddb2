// The melody a listener hears at a sentence's end, through sd_lorvana with
// the real engine: the F0 that the synthesizer gets (the frame trace's f0,
// in tenths of a hertz, over the voiced frames) falls at the end of a
// statement and rises at the end of a yes/no question.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ferramentas/cliente/cliente_modulo.h"
#include "process_support.h"

namespace lorvana::test {
namespace {

// The f0 of every voiced frame (av above 0) of a frame trace, in order, and
// the frame length in ms.
struct Voicing {
    std::vector<double> f0;
    int frame_ms = 0;
};

Voicing voiced_frames(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line;
    std::getline(lines, line);  // the header: step f0 av ...
    Voicing v;
    while (std::getline(lines, line)) {
        int step = 0, f0 = 0, av = 0;
        if (std::sscanf(line.c_str(), "%d\t%d\t%d", &step, &f0, &av) != 3) continue;
        v.frame_ms = step;
        if (av > 0) v.f0.push_back(f0 / 10.0);
    }
    return v;
}

// The mean F0 of the first or the last `ms` of voicing.
double mean_f0(const Voicing& v, int ms, bool last) {
    const std::size_t n = static_cast<std::size_t>(ms / v.frame_ms);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += v.f0[last ? v.f0.size() - n + i : i];
    return sum / double(n);
}

Voicing spoken_voicing(const std::string& text) {
    const std::string trace = temp_path("lvtap");
    cliente::ModuleClient client;
    std::string error;
    cliente::Utterance speech;
    EXPECT_TRUE(client.start(SD_LORVANA_PATH, {}, &error, {"LORVANA_TEST_ENGINE=", "QLM_KLATT_TAP=" + trace}) &&
                client.init(&error) && client.audio(&error) &&
                client.speak(cliente::ssml_for_text(text), &speech, &error))
        << error;
    EXPECT_EQ(client.quit(), 0);  // the trace is closed at the module's exit
    EXPECT_EQ(speech.end, "702 END");
    Voicing v = voiced_frames(read_file(trace));
    std::remove(trace.c_str());
    return v;
}

struct Melody {
    const char* text;
    double end_over_start;  // the last 30 ms of voicing against the first
    bool rises;
};

// Statements end at least 10 % below their start, questions at least 20 %
// above it.
constexpr Melody kMelodies[] = {
    {"Ele saiu.", 0.9, false},
    {"Ele saiu?", 1.2, true},
    {"Vov\xC3\xB3 viu a uva.", 0.9, false},
    {"Vov\xC3\xB3 viu a uva?", 1.2, true},
};

TEST(SentenceMelody, StatementsFallAndQuestionsRiseAtTheirEnd) {
    for (const Melody& m : kMelodies) {
        SCOPED_TRACE(m.text);
        const Voicing v = spoken_voicing(m.text);
        ASSERT_GT(v.frame_ms, 0);
        ASSERT_GE(v.f0.size() * static_cast<std::size_t>(v.frame_ms), 300u) << "too little voicing";
        const double first = mean_f0(v, 30, false);
        const double last = mean_f0(v, 30, true);
        if (m.rises) {
            EXPECT_GE(last, m.end_over_start * first) << "from " << first << " Hz to " << last << " Hz";
        } else {
            EXPECT_LE(last, m.end_over_start * first) << "from " << first << " Hz to " << last << " Hz";
        }
    }
}

}  // namespace
}  // namespace lorvana::test
