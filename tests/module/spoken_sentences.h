// What the real engine makes of a text, seen from both ends: the rules'
// own reading of each sentence (its phones with their times on the Ms
// stream, its F0 points), read in a forked child so that this process
// keeps its synthesis; and what sd_lorvana sends for the same text with
// the frame and array traces on (samples, marks, the synthesizer's frames,
// the hand-over ranges). Then the measures the tests take of the samples:
// RMS, voicing, pitch and formants over a stretch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ferramentas/analise/rule_analysis.h"
#include "ferramentas/cliente/cliente_modulo.h"
#include "process_support.h"

namespace lorvana::test {

inline constexpr double kRate = 11025.0;

// A phone of a sentence: ms from the sentence's start. The transition
// before it runs from `gap_start` to `start`; the phone itself to `end`.
struct TimedPhone {
    std::string name;
    std::string word;  // its word's letters, "" outside every word
    double gap_start = 0;
    double start = 0;
    double end = 0;
};

struct TimedSentence {
    std::vector<TimedPhone> phones;
    std::vector<std::pair<int, int>> f0;  // (ms, tenths of a hertz)
    double total_ms = 0;                  // the sentence's Ms total
};

inline bool is_vowel(const std::string& phone) {
    static const std::set<std::string> kVowels = {"i", "e", "u", "o", "a", "E", "c", "i~", "e~", "u~", "o~", "a~"};
    return kVowels.count(phone) != 0;
}

// The rules' reading of `text` (UTF-8), sentence by sentence.
inline std::vector<TimedSentence> rule_reading(const std::string& text) {
    const ChildResult child = in_child("", [&text] {
        analise::RuleAnalysis analysis;
        std::vector<analise::SentenceReading> sentences;
        std::string error;
        if (!analysis.ready() || !analysis.analyse(text, &sentences, &error)) return 1;
        for (const analise::SentenceReading& s : sentences) {
            std::printf("S\n");
            for (const analise::PhoneReading& p : s.phones) {
                const std::string word = p.word >= 0 ? s.words[static_cast<std::size_t>(p.word)].letters : "-";
                std::printf("P %s %s %d %d\n", p.name.c_str(), word.c_str(), p.before_ms, p.own_ms);
            }
            for (const analise::F0Point& f : s.f0) std::printf("F %d %d\n", f.time_ms, f.tenths_hz);
        }
        return 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
    std::vector<TimedSentence> out;
    std::istringstream lines(child.out);
    std::string kind;
    while (lines >> kind) {
        if (kind == "S") {
            out.emplace_back();
        } else if (kind == "P" && !out.empty()) {
            TimedPhone p;
            int before = 0, own = 0;
            lines >> p.name >> p.word >> before >> own;
            if (p.word == "-") p.word.clear();
            p.gap_start = out.back().total_ms;
            p.start = p.gap_start + before;
            p.end = p.start + own;
            out.back().total_ms = p.end;
            out.back().phones.push_back(p);
        } else if (kind == "F" && !out.empty()) {
            int t = 0, v = 0;
            lines >> t >> v;
            out.back().f0.emplace_back(t, v);
        }
    }
    return out;
}

// The synthesizer's frames: the frame step in ms and, per frame, the
// parameters the tests read most, and every value of the frame by its
// trace name (`value`).
struct Frame {
    int f0 = 0;  // tenths of a hertz
    int av = 0;
    int f1 = 0;
    int f2 = 0;
    std::vector<int> values;  // the trace's row, in its columns' order
};
struct FrameTrace {
    int step_ms = 0;
    std::vector<Frame> frames;
    std::map<std::string, int> column;  // trace name -> column
    // Parameter `name` of frame i; -1 names no parameter of the trace.
    int value(std::size_t i, const std::string& name) const {
        const auto c = column.find(name);
        if (c == column.end() || i >= frames.size()) return -1;
        return frames[i].values[static_cast<std::size_t>(c->second)];
    }
};

inline FrameTrace read_frame_trace(const std::string& text) {
    FrameTrace t;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::map<std::string, int>& column = t.column;
    {
        std::istringstream names(line);
        std::string name;
        for (int i = 0; std::getline(names, name, '\t'); ++i) column[name] = i;
    }
    while (std::getline(lines, line)) {
        std::vector<int> v;
        std::istringstream values(line);
        std::string cell;
        while (std::getline(values, cell, '\t')) v.push_back(std::atoi(cell.c_str()));
        if (v.size() < column.size()) continue;
        t.step_ms = v[static_cast<std::size_t>(column["step"])];
        t.frames.push_back({v[static_cast<std::size_t>(column["f0"])], v[static_cast<std::size_t>(column["av"])],
                            v[static_cast<std::size_t>(column["f1"])], v[static_cast<std::size_t>(column["f2"])], v});
    }
    return t;
}

// The hand-over ranges of the array trace ("run from A to B ..."), ms.
inline std::vector<std::pair<int, int>> read_ranges(const std::string& text) {
    std::vector<std::pair<int, int>> runs;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int from = 0, to = 0, step = 0;
        if (std::sscanf(line.c_str(), "run from %d to %d step %d", &from, &to, &step) == 3) runs.emplace_back(from, to);
    }
    return runs;
}

// What sd_lorvana sent for one SPEAK, with the real engine, its defaults
// and both traces on.
struct TracedSpeech {
    cliente::Utterance speech;
    FrameTrace frames;
    std::vector<std::pair<int, int>> ranges;
};

inline TracedSpeech speak_traced(const std::string& ssml) {
    const std::string klatt = temp_path("lvklatt");
    const std::string arrays = temp_path("lvarray");
    std::remove(klatt.c_str());  // the frame trace appends
    TracedSpeech out;
    {
        cliente::ModuleClient client;
        std::string error;
        EXPECT_TRUE(client.start(SD_LORVANA_PATH, {}, &error,
                                 {"LORVANA_TEST_ENGINE=", "QLM_KLATT_TAP=" + klatt, "QLM_ARRAY_TAP=" + arrays}) &&
                    client.init(&error) && client.audio(&error) && client.speak(ssml, &out.speech, &error))
            << error;
        EXPECT_EQ(client.quit(), 0);  // the frame trace is closed at the module's exit
    }
    out.frames = read_frame_trace(read_file(klatt));
    out.ranges = read_ranges(read_file(arrays));
    std::remove(klatt.c_str());
    std::remove(arrays.c_str());
    return out;
}

// ---- Measures over samples [from, to) ------------------------------------------

// The sample at `ms` of the output: the synthesizer makes 11 whole samples
// of every 1 ms frame.
inline constexpr double kSamplesPerMs = 11.0;
inline std::size_t at_ms(double ms) { return static_cast<std::size_t>(std::lround(ms * kSamplesPerMs)); }

inline double rms(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    to = std::min(to, x.size());
    if (to <= from) return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

// The highest normalized autocorrelation of samples [from, to) with the
// samples a lag later (which may run past `to`: a short vowel's middle is
// shorter than a low pitch period), over the lags of 60 to 400 Hz, and
// the pitch (Hz) of that lag.
struct Periodicity {
    double peak = 0;
    double hz = 0;
};
inline Periodicity periodicity(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    Periodicity best;
    const std::size_t min_lag = static_cast<std::size_t>(kRate / 400.0);
    const std::size_t max_lag = static_cast<std::size_t>(kRate / 60.0) + 1;
    if (to + max_lag + 1 >= x.size() || to <= from) return best;
    std::vector<double> r(max_lag + 2, 0.0);
    for (std::size_t lag = min_lag; lag <= max_lag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = from; i < to; ++i) {
            xy += double(x[i]) * x[i + lag];
            xx += double(x[i]) * x[i];
            yy += double(x[i + lag]) * x[i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    }
    for (std::size_t lag = min_lag + 1; lag <= max_lag; ++lag) {
        if (r[lag] > best.peak && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            // The peak between samples, by a parabola through its neighbours.
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double d = a - 2 * b + c;
            const double shift = d != 0 ? 0.5 * (a - c) / d : 0;
            best = {b, kRate / (double(lag) + shift)};
        }
    }
    return best;
}

// The formant frequencies (Hz, ascending) of an order-12 LPC fit of the
// Hamming-windowed, pre-emphasised samples: the angles of the roots of the
// predictor polynomial with a bandwidth under 500 Hz.
inline std::vector<double> lpc_formants(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    constexpr int kOrder = 12;
    to = std::min(to, x.size());
    const std::size_t n = to > from ? to - from : 0;
    if (n < 3 * kOrder) return {};
    std::vector<double> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double pre = double(x[from + i]) - (i > 0 ? 0.94 * x[from + i - 1] : 0.0);
        s[i] = pre * (0.54 - 0.46 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    }
    std::vector<double> r(kOrder + 1, 0.0);
    for (int k = 0; k <= kOrder; ++k)
        for (std::size_t i = static_cast<std::size_t>(k); i < n; ++i) r[k] += s[i] * s[i - static_cast<std::size_t>(k)];
    if (r[0] <= 0) return {};
    // Levinson-Durbin: a[0] = 1, the prediction error filter.
    std::vector<double> a(kOrder + 1, 0.0);
    a[0] = 1;
    double err = r[0];
    for (int i = 1; i <= kOrder; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
        const double k = -acc / err;
        std::vector<double> next = a;
        for (int j = 1; j < i; ++j) next[j] = a[j] + k * a[i - j];
        next[i] = k;
        a = next;
        err *= 1 - k * k;
    }
    // The roots of z^12 + a1 z^11 + ... + a12 (Durand-Kerner).
    std::vector<std::complex<double>> z(kOrder);
    for (int i = 0; i < kOrder; ++i) z[i] = std::pow(std::complex<double>(0.4, 0.9), i);
    for (int iter = 0; iter < 500; ++iter) {
        for (int i = 0; i < kOrder; ++i) {
            std::complex<double> p = 1;
            for (int j = 1; j <= kOrder; ++j) p = p * z[i] + a[j];
            std::complex<double> q = 1;
            for (int j = 0; j < kOrder; ++j)
                if (j != i) q *= z[i] - z[j];
            z[i] -= p / q;
        }
    }
    std::vector<double> formants;
    for (const std::complex<double>& root : z) {
        if (root.imag() <= 0) continue;
        const double hz = std::arg(root) * kRate / (2 * M_PI);
        const double bandwidth = -std::log(std::abs(root)) * kRate / M_PI;
        if (hz > 90 && bandwidth < 500) formants.push_back(hz);
    }
    std::sort(formants.begin(), formants.end());
    return formants;
}

// ---- The vowels of spoken sentences ----------------------------------------------

// A vowel's middle half in the samples, and what it is.
struct VowelStretch {
    std::string label;  // "sentence: phone of word at ms"
    std::size_t from = 0;
    std::size_t to = 0;
};

// The middle halves of the vowels of `sentences`, sentence k starting at
// sample starts[k].
inline std::vector<VowelStretch> vowel_middles(const std::vector<TimedSentence>& sentences,
                                               const std::vector<std::size_t>& starts) {
    std::vector<VowelStretch> out;
    for (std::size_t k = 0; k < sentences.size() && k < starts.size(); ++k) {
        for (const TimedPhone& p : sentences[k].phones) {
            if (!is_vowel(p.name)) continue;
            const double quarter = (p.end - p.start) / 4;
            out.push_back({std::to_string(k) + ": " + p.name + " of " + p.word + " at " + std::to_string(p.start),
                           starts[k] + at_ms(p.start + quarter), starts[k] + at_ms(p.end - quarter)});
        }
    }
    return out;
}

inline double loudest(const std::vector<std::int16_t>& x, const std::vector<VowelStretch>& vowels) {
    double top = 0;
    for (const VowelStretch& v : vowels) top = std::max(top, rms(x, v.from, v.to));
    return top;
}

// No vowel is silent: RMS at least 300, within 20 dB of the loudest vowel,
// voiced (a normalized autocorrelation peak above 0.5).
inline void expect_audible_vowels(const std::vector<std::int16_t>& x, const std::vector<VowelStretch>& vowels) {
    ASSERT_FALSE(vowels.empty());
    const double top = loudest(x, vowels);
    for (const VowelStretch& v : vowels) {
        SCOPED_TRACE(v.label);
        const double level = rms(x, v.from, v.to);
        EXPECT_GE(level, 300);
        EXPECT_GE(level, top / 10) << "more than 20 dB below the loudest vowel";
        EXPECT_GT(periodicity(x, v.from, v.to).peak, 0.5);
    }
}

}  // namespace lorvana::test
