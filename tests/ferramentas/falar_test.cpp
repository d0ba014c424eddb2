// falar end to end: the WAV file holds what the module sends for the
// sentence, and bad calls fail with their statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ferramentas/analise/analysis_text.h"
#include "ferramentas/analise/rule_analysis.h"
#include "ferramentas/cliente/cliente_modulo.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;
using lorvana::cliente::ModuleClient;
using lorvana::cliente::Utterance;

// The test build's scripted engine speaks every text, so the file has
// samples to compare.
constexpr const char* kSpeakingEngine = "LORVANA_TEST_ENGINE=roteiro";

// falar with `args`, in the test build's scripted engine; its standard
// output goes to `out_file` (nowhere when empty).
// Its standard input comes from `in_file` when one is given.
int run_falar(std::vector<std::string> args, const std::string& out_file = "", const std::string& in_file = "") {
    return lorvana::test::run_tool(FALAR_PATH, std::move(args), out_file, {{"LORVANA_TEST_ENGINE", "roteiro"}},
                                   in_file);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What the analysis library reads of a plain text handed to the engine
// directly: for a text the module's preparation leaves as it is, the
// analysis that falar --analise prints after its header.
std::string analysis_of(const std::string& text) {
    lorvana::analise::RuleAnalysis analysis;
    std::vector<lorvana::analise::SentenceReading> sentences;
    std::string error;
    if (!analysis.analyse(text, &sentences, &error)) return "error: " + error;
    return lorvana::analise::analysis_text(text, sentences);
}

// falar --analise's output: the legend, the lines that say the punctuation
// mode and the text sent, a blank line, then the analysis.
struct PrintedAnalysis {
    std::string header;
    std::string analysis;
};
PrintedAnalysis split_printed(const std::string& printed) {
    const std::size_t text = printed.find("\ntext: ");
    if (text == std::string::npos) return {printed, ""};
    return {printed.substr(0, text + 1), printed.substr(text + 1)};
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

// A bad call fails with status 2 and says on standard error what was wrong
// in it before the usage; a call the tool cannot carry out fails with 1.
TEST(Falar, BadCallsFailAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;  // on standard error
    };
    const Case cases[] = {
        {{}, 2, "no text"},
        {{"--depressa", "texto"}, 2, "unknown option --depressa"},
        {{"--modulo", "/nao/existe", "texto"}, 1, ""},     // no module there
        {{"-o", "/nao/existe/fala.wav", "texto"}, 1, ""},  // the file cannot be written
        {{"--analise"}, 2, "no text"},
        {{"--analise", "--servidor", "texto"}, 2, "--servidor"},  // print or play, not both
        {{"--pontuacao", "nenhuma", "texto"}, 2, "no punctuation mode \"nenhuma\""},
        {{"--pontuacao", "xyz", "texto"}, 2, "no punctuation mode \"xyz\""},
        {{"--analise", "--pontuacao"}, 2, "--pontuacao needs a value"},
        {{"--servidor", "--pontuacao", "all", "texto"}, 2, "keeps the server's punctuation mode"},
        {{"-f", "a.txt", "-"}, 2, "one file only"},
    };
    const fs::path err = fs::temp_directory_path() / ("falar_erro_" + std::to_string(getpid()) + ".txt");
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(lorvana::test::run_tool(FALAR_PATH, c.args, "", {{"LORVANA_TEST_ENGINE", "roteiro"}}, "",
                                          err.string()),
                  c.status)
            << shown;
        const std::string said = read_file(err);
        if (c.status == 2) {
            EXPECT_TRUE(said.starts_with("falar: ")) << shown << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << shown << said;
            EXPECT_NE(said.find("usage: falar"), std::string::npos) << shown << said;
        }
    }
    fs::remove(err);
}

TEST(Falar, HelpPrintsTheUsageAndSucceeds) {
    const fs::path out = fs::temp_directory_path() / ("falar_ajuda_" + std::to_string(getpid()) + ".txt");
    for (const char* option : {"--help", "-h"}) {
        EXPECT_EQ(run_falar({option}, out.string()), 0) << option;
        EXPECT_TRUE(read_file(out).starts_with("usage: falar")) << option;
    }
    fs::remove(out);
}

// Where the text comes from: the words, the words after "--" (which may
// begin with "-"), standard input ("-") or a file ("-f"), each read whole,
// its lines joined by spaces; the analysis shows which text the rules were
// given. A missing file fails, and so does a call with no text
// or with the text in two places.
TEST(Falar, TheTextComesFromTheWordsStandardInputOrAFile) {
    const std::string tag = std::to_string(getpid());
    const fs::path out = fs::temp_directory_path() / ("falar_texto_" + tag + ".txt");
    const fs::path file = fs::temp_directory_path() / ("falar_texto_" + tag + ".in");
    const fs::path missing = fs::temp_directory_path() / ("falar_nao_existe_" + tag + ".in");
    fs::remove(missing);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* input;   // standard input, or the file of "-f" (null: none)
        int status;
        const char* spoken;  // the text the rules read (on success)
    };
    const Case cases[] = {
        {"words", {"--analise", "Bom", "dia"}, nullptr, 0, "Bom dia"},
        {"-- before a text with -", {"--analise", "--", "-5 graus lá fora"}, nullptr, 0, "-5 graus lá fora"},
        {"a text with - as an option", {"--analise", "-5 graus lá fora"}, nullptr, 2, nullptr},
        {"standard input", {"--analise", "-"}, "Bom dia, tudo bem?\n", 0, "Bom dia, tudo bem?"},
        {"-f", {"--analise", "-f", file.string()}, "-3 graus.\nAté amanhã.\n", 0, "-3 graus. Até amanhã."},
        {"-f -", {"--analise", "-f", "-"}, "Bom dia", 0, "Bom dia"},
        {"missing file", {"--analise", "-f", missing.string()}, nullptr, 1, nullptr},
        {"no text", {"--analise"}, nullptr, 2, nullptr},
        {"empty standard input", {"--analise", "-"}, "\n", 2, nullptr},
        {"-f without a file", {"--analise", "-f"}, nullptr, 2, nullptr},
        {"a file and words", {"--analise", "-f", file.string(), "mais"}, "Bom dia", 2, nullptr},
        {"standard input and words", {"--analise", "-", "mais"}, "Bom dia", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out);
        const bool from_stdin = std::find(c.args.begin(), c.args.end(), "-") != c.args.end();
        if (c.input != nullptr) write_file(file, c.input);
        EXPECT_EQ(run_falar(c.args, out.string(), from_stdin ? file.string() : ""), c.status);
        if (c.spoken != nullptr) {
            EXPECT_EQ(split_printed(read_file(out)).analysis, analysis_of(c.spoken));
        }
    }
    fs::remove(out);
    fs::remove(file);
}

// Spoken, not analysed: the text of standard input sounds as the same words
// given as arguments.
TEST(Falar, StandardInputIsSpokenAsTheWordsAre) {
    const std::string tag = std::to_string(getpid());
    const fs::path from_words = fs::temp_directory_path() / ("falar_palavras_" + tag + ".wav");
    const fs::path from_stdin = fs::temp_directory_path() / ("falar_entrada_" + tag + ".wav");
    const fs::path input = fs::temp_directory_path() / ("falar_entrada_" + tag + ".in");
    write_file(input, "Bom dia, tudo bem?\n");
    ASSERT_EQ(run_falar({"-o", from_words.string(), "Bom", "dia,", "tudo", "bem?"}), 0);
    ASSERT_EQ(run_falar({"-o", from_stdin.string(), "-"}, "", input.string()), 0);
    const std::string words = read_file(from_words);
    EXPECT_GT(words.size(), 44u);
    EXPECT_EQ(read_file(from_stdin), words);
    fs::remove(from_words);
    fs::remove(from_stdin);
    fs::remove(input);
}

// The analysis mode prints what the rule program makes of the text, as
// the analysis library reads it, and speaks nothing; its header says the
// punctuation mode (none unless one is given) and the text sent.
TEST(Falar, AnalysisPrintsWhatTheRulesMadeOfTheText) {
    const fs::path out = fs::temp_directory_path() / ("falar_analise_" + std::to_string(getpid()) + ".txt");
    const fs::path wav = fs::temp_directory_path() / ("falar_analise_" + std::to_string(getpid()) + ".wav");
    ASSERT_EQ(run_falar({"--analise", "-o", wav.string(), "Bom", "dia,", "tudo", "bem?"}, out.string()), 0);
    const PrintedAnalysis printed = split_printed(read_file(out));
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_EQ(printed.header,
              lorvana::analise::analysis_legend() +
                  "# punctuation mode none: the text as sd_lorvana hands it to the engine in this mode\n"
                  "#   (chunks between \" | \"), before the worker's escaping: Bom dia, tudo bem?\n\n");
    EXPECT_EQ(printed.analysis, analysis_of("Bom dia, tudo bem?"));
    EXPECT_NE(printed.analysis.find("\n  word   bom "), std::string::npos) << printed.analysis;

    ASSERT_EQ(run_falar({"--analise", "--pontuacao", "most", "Bom", "dia"}, out.string()), 0);
    EXPECT_NE(read_file(out).find("\n# punctuation mode most: "), std::string::npos);
    fs::remove(out);
}

// The module's audio for a text, with the real engine, in a punctuation
// mode.
std::vector<std::int16_t> module_audio(const std::string& text, const std::string& mode) {
    ModuleClient client;
    std::string error;
    Utterance speech;
    EXPECT_TRUE(client.start(SD_LORVANA_PATH, {}, &error, {"LORVANA_TEST_ENGINE="}) && client.init(&error) &&
                client.audio(&error) && client.set({"punctuation_mode=" + mode}, &error) &&
                client.speak(lorvana::cliente::ssml_for_text(text), &speech, &error))
        << error;
    EXPECT_EQ(client.quit(), 0);
    return speech.samples;
}

// What falar --analise printed of each sentence: its words, and its
// length in ms (the gaps and phones of its phone lines added up).
struct AnalysedSentence {
    std::vector<std::string> words;
    int ms = 0;
};
std::vector<AnalysedSentence> analysed_sentences(const std::string& printed) {
    std::vector<AnalysedSentence> out;
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, name, word;
        int before = 0, own = 0;
        fields >> kind;
        if (kind == "sentence") out.emplace_back();
        if (out.empty()) continue;
        if (kind == "word" && fields >> name) out.back().words.push_back(name);
        if (kind == "phone" && fields >> name >> word >> before >> own) out.back().ms += before + own;
    }
    return out;
}

// The analysis reads the text the module speaks, not the text as typed: a
// backslash is blanked in punctuation mode none and named in mode all, and
// the letter after it is kept in both; "%" is blanked in mode none and read
// in the others; an emoji is named; a bar is blanked in mode none and
// named in the others, and the words after it are read in every mode (a
// bar the worker left bare would open a quote that took them in). Each
// text's sentences last, added up, as long as the module's audio of the
// same text in the same mode, within 2 ms a sentence (the synthesizer
// makes 11 samples of each 1 ms frame).
TEST(Falar, AnalysisMatchesTheModulesSpeech) {
    const fs::path out = fs::temp_directory_path() / ("falar_modos_" + std::to_string(getpid()) + ".txt");
    const struct {
        const char* text;
        const char* mode;
        std::vector<std::string> words;   // words the analysis holds
        std::vector<std::string> absent;  // words it does not hold
    } cases[] = {
        {"Digite a\\b agora.", "none", {"a", "b\xC3\xAA", "agora"}, {"barra", "invertida"}},
        {"Digite a\\b agora.", "all", {"a", "barra", "invertida", "b\xC3\xAA", "agora"}, {}},
        {"Subiu 45% hoje.", "none", {"cinco", "hoje"}, {"por", "cento"}},
        {"Subiu 45% hoje.", "some", {"cinco", "por", "cento", "hoje"}, {}},
        {"Subiu 45% hoje.", "most", {"cinco", "por", "cento", "hoje"}, {}},
        {"Subiu 45% hoje.", "all", {"cinco", "por", "cento", "hoje"}, {}},
        {"Bom dia \xF0\x9F\x98\x80 para todos.", "none", {"rosto", "risonho", "para"}, {}},
        {"a | bom dia a todos os amigos", "none", {"a", "bom", "dia", "todos", "os", "amigos"}, {"barra", "vertical"}},
        {"a | bom dia a todos os amigos", "some", {"a", "barra", "vertical", "bom", "dia", "todos", "amigos"}, {}},
        {"a | bom dia a todos os amigos", "most", {"a", "barra", "vertical", "bom", "dia", "todos", "amigos"}, {}},
        {"a | bom dia a todos os amigos", "all", {"a", "barra", "vertical", "bom", "dia", "todos", "amigos"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.mode);
        ASSERT_EQ(run_falar({"--analise", "--pontuacao", c.mode, "--", c.text}, out.string()), 0);
        const std::vector<AnalysedSentence> sentences = analysed_sentences(split_printed(read_file(out)).analysis);
        ASSERT_FALSE(sentences.empty());
        int ms = 0;
        std::vector<std::string> words;
        for (const AnalysedSentence& s : sentences) {
            ms += s.ms;
            words.insert(words.end(), s.words.begin(), s.words.end());
        }
        auto holds = [&](const std::string& w) { return std::find(words.begin(), words.end(), w) != words.end(); };
        for (const std::string& w : c.words) EXPECT_TRUE(holds(w)) << w << "\n" << read_file(out);
        for (const std::string& w : c.absent) EXPECT_FALSE(holds(w)) << w << "\n" << read_file(out);
        const double audio_ms = static_cast<double>(module_audio(c.text, c.mode).size()) / 11.0;
        EXPECT_NEAR(audio_ms, ms, 2.0 * static_cast<double>(sentences.size())) << read_file(out);
    }
    fs::remove(out);
}

// The server's client takes the text as one argument, which the system
// refuses at 128 KiB: a longer text reaches it in pieces, in order, none of
// them near that size, cut after a sentence where there is one. A stand-in
// spd-say on the PATH writes each text it is given on a line of its own.
TEST(Falar, ALongTextReachesTheServerInPieces) {
    const fs::path dir = fs::temp_directory_path() / ("falar_servidor_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path said = dir / "said";
    write_file(dir / "spd-say", "#!/bin/sh\nfor text; do :; done\nprintf '%s\\n' \"$text\" >> '" +
                                    said.string() + "'\n");
    fs::permissions(dir / "spd-say", fs::perms::owner_all);
    std::string sentences;
    while (sentences.size() < 300000) {
        sentences += "A frase n\xC3\xBAmero " + std::to_string(sentences.size()) + " diz quase nada. ";
    }
    sentences.pop_back();
    std::string word;  // one word of two-byte characters, with no place to cut but between them
    while (word.size() < 200000) word += "\xC3\xA1";
    struct Case {
        const char* name;
        std::string text;
        std::string joint;  // what stood between two pieces
    };
    const Case cases[] = {{"sentences", sentences, " "}, {"one long word", word, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(said);
        write_file(dir / "text", c.text);
        const char* path = std::getenv("PATH");
        EXPECT_EQ(lorvana::test::run_tool(FALAR_PATH, {"--servidor", "-f", (dir / "text").string()}, "",
                                          {{"PATH", dir.string() + ":" + (path ? path : "")}}),
                  0);
        std::vector<std::string> pieces;
        std::istringstream lines(read_file(said));
        for (std::string line; std::getline(lines, line);) pieces.push_back(line);
        ASSERT_GE(pieces.size(), 3u);
        std::string joined;
        for (const std::string& piece : pieces) {
            EXPECT_LE(piece.size(), 64u * 1024);
            EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80);  // a whole character first
            if (&piece != &pieces.back() && !c.joint.empty()) {
                EXPECT_EQ(piece.back(), '.');
            }
            joined += (joined.empty() ? "" : c.joint) + piece;
        }
        EXPECT_EQ(joined, c.text);
    }
    fs::remove_all(dir);
}

// A text the module answers with no audio at all fails, and leaves no empty
// file behind that could pass for speech.
TEST(Falar, NoAudioFailsWithoutAFile) {
    const fs::path wav = fs::temp_directory_path() / ("falar_mudo_" + std::to_string(getpid()) + ".wav");
    fs::remove(wav);
    EXPECT_EQ(run_falar({"-o", wav.string(), " "}), 1);
    EXPECT_FALSE(fs::exists(wav));
}

// The client reads what the pipe holds at a time: a reply cut between two
// writes, many lines in one read and an audio line cut inside its samples
// all come out whole, escapes undone, whether the samples are gathered into
// the utterance or kept where they were read. A shell stands in for the
// module.
TEST(ModuleClientReading, LinesCutBetweenWritesComeOutWhole) {
    const std::string script = R"(read l
printf '29'; sleep 0.1; printf '9 OK LOADED SUCCESSFULLY\n'
read l
printf '202 OK RECEIVING MESSAGE\n'
while read l; do [ "$l" = "." ] && break; done
printf '200 OK SPEAKING\n701 BEGIN\n705-sample_rate=11025\n705-AUDIO\000\001}]}*\377\n705 AUDIO\n'
sleep 0.1; printf '705-AUDIO\000\002'; sleep 0.1; printf '\000\n705 AUDIO\n702 END\n'
read l
)";
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "kept" : "gathered");
        ModuleClient client;
        std::string error;
        Utterance speech;
        ASSERT_TRUE(client.start("/bin/sh", {"-c", script}, &error) && client.init(&error) &&
                    (whole ? client.speak_whole("<speak>x</speak>", &speech, &error)
                           : client.speak("<speak>x</speak>", &speech, &error)))
            << error;
        EXPECT_EQ(client.quit(), 0);
        EXPECT_EQ(speech.sample_rate, 11025);
        // 01 7D 0A FF and 02 00, little-endian.
        const std::vector<std::int16_t> samples =
            whole ? std::vector<std::int16_t>(client.kept_samples().begin(), client.kept_samples().end())
                  : speech.samples;
        EXPECT_EQ(samples, (std::vector<std::int16_t>{0x7D01, static_cast<std::int16_t>(0xFF0A), 2}));
        EXPECT_EQ(speech.events, (std::vector<std::string>{"701 BEGIN", "702 END"}));
        EXPECT_EQ(speech.end, "702 END");
    }
}

}  // namespace
