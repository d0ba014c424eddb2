// klatt_render: renders a text file of Klatt frames to samples.
//
//   klatt_render SCRIPT OUT.raw           raw signed 16-bit little-endian mono
//   klatt_render --text SCRIPT OUT.txt    one line per frame: index, tab, samples
//   klatt_render --check EXPECTED.txt SCRIPT
//                                          renders as --text and compares; exit 1
//                                          at the first difference
//
// Listen with: sox -r 11025 -e signed -b 16 -c 1 OUT.raw -d
//
// SCRIPT is either a frame trace (a "step" header line, then 62 tab-separated
// values per frame, as QLM_KLATT_TAP writes it) or a frame script:
//   # comment
//   rate 11025                      sample rate (default 11025)
//   cascade 5                       cascade formants (default 5)
//   levels voicing=0 aspiration=0 frication=0 common=0
//   gain 100                        output gain, percent
//   frame x10 f0=1200 av=60 f1=700  frames; values stay set for later frames
// Every frame starts from the previous one (the first from the default
// frame); "xN" repeats it N times.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "synth/klatt_fixed.h"
#include "synth/klatt_synth.h"
#include "synth/klatt_tables.h"

namespace {

using namespace lorvana;

// The initial values also serve a frame trace, which supplies frames only: it renders at 11025
// with five cascade formants, zero levels and gain 100.
struct Script {
    std::int32_t rate = 11025;
    std::int32_t cascade = 5;
    std::int32_t voicing = 0, aspiration = 0, frication = 0, common = 0;
    std::int32_t gain = 100;
    std::vector<KlattFrame> frames;
};

// Its constant false lets a parser report and give up in one return statement.
bool fail(const std::string& where, const std::string& what) {
    std::cerr << "klatt_render: " << where << ": " << what << "\n";
    return false;
}

// The whole string must be one decimal number: strtol stops at the first character it can't use,
// so "12a" leaves end on the "a" and is rejected. An empty string needs its own test because end
// would then sit on the terminator. On failure out keeps its old value.
bool parse_int(const std::string& s, std::int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool parse_trace(std::istream& in, Script& script, const std::string& name) {
    std::string line;
    int n = 1;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        std::istringstream fields(line);
        KlattFrame f{};
        std::string v;
        int i = 0;
        while (std::getline(fields, v, '\t')) {
            // The index test must come first, since it keeps f[i] from being evaluated past the
            // end of the frame. A surplus field fails here, a short line after the loop.
            if (i >= kKlattFrameSize || !parse_int(v, f[i]))
                return fail(name + ":" + std::to_string(n), "bad frame line");
            ++i;
        }
        if (i != kKlattFrameSize) return fail(name + ":" + std::to_string(n), "expected 62 values");
        script.frames.push_back(f);
    }
    return true;
}

// Takes a plain function pointer, so the lambdas passed in can't capture and reach their object
// through target. Pairs ahead of a bad one have already been applied by the time it fails.
bool parse_assignments(std::istringstream& words, const std::string& where,
                       bool (*apply)(const std::string&, std::int32_t, void*), void* target) {
    std::string w;
    while (words >> w) {
        // Splits at the first "=": "f0=1200" gives the name f0 and the value 1200, while "f0="
        // leaves an empty value that parse_int refuses.
        const auto eq = w.find('=');
        std::int32_t value = 0;
        if (eq == std::string::npos || !parse_int(w.substr(eq + 1), value))
            return fail(where, "expected name=value, got \"" + w + "\"");
        if (!apply(w.substr(0, eq), value, target)) return fail(where, "unknown name \"" + w + "\"");
    }
    return true;
}

bool parse_script(std::istream& in, Script& script, const std::string& name) {
    KlattFrame current = kKlattDefaultFrame;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string where = name + ":" + std::to_string(n);
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        // These settings hold for the whole script wherever they stand, and the last one wins,
        // because render reads them only after loading is finished.
        if (key == "rate" || key == "cascade" || key == "gain") {
            std::string v;
            std::int32_t value = 0;
            if (!(words >> v) || !parse_int(v, value)) return fail(where, "expected a number");
            (key == "rate" ? script.rate : key == "cascade" ? script.cascade : script.gain) = value;
        } else if (key == "levels") {
            auto apply = [](const std::string& k, std::int32_t v, void* t) {
                auto* s = static_cast<Script*>(t);
                if (k == "voicing") s->voicing = v;
                else if (k == "aspiration") s->aspiration = v;
                else if (k == "frication") s->frication = v;
                else if (k == "common") s->common = v;
                else return false;
                return true;
            };
            if (!parse_assignments(words, where, apply, &script)) return false;
        } else if (key == "frame") {
            int repeat = 1;
            // A repeat count is recognised only directly after the keyword. peek looks without
            // consuming, so a first word such as f0=1200 stays in the stream for
            // parse_assignments.
            if (words.peek() == ' ') words >> std::ws;
            if (words.peek() == 'x') {
                std::string r;
                words >> r;
                std::int32_t count = 0;
                // A lone "x" leaves an empty string and fails, as does "x0"; "x10" gives 10.
                if (!parse_int(r.substr(1), count) || count < 1) return fail(where, "bad repeat " + r);
                repeat = count;
            }
            auto apply = [](const std::string& k, std::int32_t v, void* t) {
                // A negative index marks a name the parameter table doesn't know, which
                // parse_assignments reports as an error.
                const int i = klatt_param_index(k);
                if (i < 0) return false;
                (*static_cast<KlattFrame*>(t))[i] = v;
                return true;
            };
            if (!parse_assignments(words, where, apply, &current)) return false;
            // Pushes copies, so later lines can go on changing current. A bare "frame" line
            // assigns nothing and adds the previous values once more.
            for (int i = 0; i < repeat; ++i) script.frames.push_back(current);
        } else {
            return fail(where, "unknown line \"" + key + "\"");
        }
    }
    return true;
}

// The first line decides the format: a trace continues after its header, a script is read again
// from the top.
bool load(const std::string& path, Script& script) {
    std::ifstream in(path);
    if (!in) return fail(path, "cannot open");
    std::string first;
    std::getline(in, first);
    if (first.rfind("step\t", 0) == 0) return parse_trace(in, script, path);
    // Reading a one-line or empty file may have set the end or fail flag, and a seek on a failed
    // stream does nothing.
    in.clear();
    in.seekg(0);
    return parse_script(in, script, path);
}

struct Collector {
    std::vector<std::int32_t> frame_samples;
};

// Appends, so a frame delivered in several blocks still ends up as one run of samples; render
// empties the buffer between frames.
int collect(void* user, const KlattSampleBlock* block) {
    auto* c = static_cast<Collector*>(user);
    // Saturated to 16 bits as the speech output's sample sink does.
    for (std::int32_t i = 0; i < block->count; ++i) c->frame_samples.push_back(clamp16(block->samples[i]));
    return 1;
}

// Renders every frame; per frame the delivered samples.
bool render(const Script& script, std::vector<std::vector<std::int32_t>>& out) {
    // Declared at function scope so that the pointers given to KlattSetTables stay valid until
    // after KlattDelete.
    std::vector<std::int16_t> bw(kBandwidthTableSize), freq(kFrequencyTableSize);
    Collector collector;
    KlattHandle* h = KlattNew(&collector);
    if (h == nullptr) return fail("synthesizer", "no memory");
    // Only rates other than these two need coefficient tables computed here.
    if (script.rate != 11025 && script.rate != 8000) {
        if (!resonatorCoefficients(script.rate, bw.data(), freq.data(), 5000))
            return fail("rate", std::to_string(script.rate) + " is not supported");
        KlattSetTables(h, bw.data(), freq.data(), kFrequencyTableSize);
    }
    KlattConstParams p{};
    p.time_scale = 100;
    p.rate = script.rate;
    p.sample_bits = 16;
    p.cascade_count = script.cascade;
    // A constant keeps runs repeatable, which --check needs because it compares the text exactly.
    p.noise_seed = 8;
    p.word5 = 1;
    p.voicing_db = script.voicing;
    p.aspiration_db = script.aspiration;
    p.frication_db = script.frication;
    p.common_db = script.common;
    p.message = KlattIgnoreMessage;
    p.delivery_mode = kKlattDeliverToSink;
    p.sink = collect;
    KlattSetConstParms(h, p);
    KlattSetGain(h, script.gain);
    if (!KlattOpen(h)) return fail("synthesizer", "cannot open");
    for (const KlattFrame& f : script.frames) {
        // Samples arrive through collect during KlattSynthFrame. One entry is stored per frame,
        // even an empty one, so positions in out match frame numbers.
        collector.frame_samples.clear();
        KlattSynthFrame(h, &f);
        out.push_back(collector.frame_samples);
    }
    KlattClose(h);
    KlattDelete(h);
    return true;
}

// Samples 3 and -1 in frame 0 become "0", a tab, then "3 -1". Both --text and --check use this, so
// a file written by the first can be the expected file of the second.
std::string as_text(const std::vector<std::vector<std::int32_t>>& frames) {
    std::ostringstream s;
    for (size_t i = 0; i < frames.size(); ++i) {
        s << i << '\t';
        for (size_t j = 0; j < frames[i].size(); ++j) s << (j ? " " : "") << frames[i][j];
        s << '\n';
    }
    return s.str();
}

int check(const std::string& expected_path, const std::string& text) {
    std::ifstream in(expected_path);
    // The comma operator drops the false from fail and returns 2, keeping 1 for a real difference.
    if (!in) return fail(expected_path, "cannot open"), 2;
    std::istringstream got(text);
    std::string want_line, got_line;
    int n = 0;
    while (true) {
        // Both sides are read each round, so a side that ends early shows up as w != g and is
        // printed as "<end>".
        const bool w = static_cast<bool>(std::getline(in, want_line));
        const bool g = static_cast<bool>(std::getline(got, got_line));
        ++n;
        if (!w && !g) break;
        if (w != g || want_line != got_line) {
            std::cerr << "klatt_render: line " << n << " differs\n  expected: "
                      << (w ? want_line.substr(0, 200) : "<end>") << "\n  rendered: "
                      << (g ? got_line.substr(0, 200) : "<end>") << "\n";
            return 1;
        }
    }
    // n also counted the final round that found both ends: three matching lines leave it at 4.
    std::cout << "golden: " << (n - 1) << " frames match\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode = "raw", expected;
    if (!args.empty() && args[0] == "--text") {
        mode = "text";
        args.erase(args.begin());
    } else if (args.size() >= 2 && args[0] == "--check") {
        mode = "check";
        expected = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // Counted after the mode words are removed. A lone "--check" isn't taken as a mode and fails
    // here as a raw call with one argument.
    const size_t need = mode == "check" ? 1 : 2;
    if (args.size() != need) {
        std::cerr << "usage: klatt_render [--text] SCRIPT OUT | klatt_render --check EXPECTED SCRIPT\n";
        return 2;
    }
    Script script;
    if (!load(args[0], script)) return 2;
    std::vector<std::vector<std::int32_t>> frames;
    if (!render(script, frames)) return 2;
    if (mode == "check") return check(expected, as_text(frames));
    if (mode == "text") {
        std::ofstream out(args[1]);
        out << as_text(frames);
        return out ? 0 : 2;
    }
    // Binary mode stops platforms that translate line ends from altering a sample byte equal to
    // 0x0A.
    std::ofstream out(args[1], std::ios::binary);
    for (const auto& f : frames)
        for (std::int32_t s : f) {
            // collect has already clamped the value, so narrowing loses nothing. Going through
            // unsigned gives the plain bit pattern: -2 becomes 0xFFFE and is written as FE, FF,
            // low byte first on any host.
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
            const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
            out.write(b, 2);
        }
    return out ? 0 : 2;
}
