// falar: speaks a sentence with sd_lorvana, driving the module over the
// output-module protocol as Speech Dispatcher does, and writes the speech
// to a WAV file; or, with --servidor, hands the sentence to a running
// Speech Dispatcher (its "lorvana" module) to play; or, with --analise,
// prints what the rule program made of the text instead of speaking it:
// per word its phones with syllables and stress, per phone its duration,
// and the F0 points (the form is in ferramentas/analise/analysis_text.h).
//
//   falar [-o FILE.wav] [--modulo PATH] [--pontuacao MODO] TEXT...
//                                     writes FILE.wav (fala.wav)
//   falar --servidor TEXT...          plays it through the server
//   falar --analise [--pontuacao MODO] TEXT...
//                                     prints the analysis
//
// MODO is the server's punctuation mode, none (the server's default, and
// the module's until the server sets one), some, most or all.
// TEXT is the words given, or "-f FILE" (the text of FILE) or "-" (standard
// input), which lift the limit on an argument's length; "--" ends the
// options, so that a text may begin with "-" ("falar -- -5 graus").
//
// The analysis runs the rules in this process, over the engine of the
// built-in language (ferramentas/analise/rule_analysis.h), on the text that
// sd_lorvana would hand its engine for the same message in that mode: the
// module's own sanitiser, punctuation blanking and chunking (with the
// options of the settings file in force), then the escaping of the
// instance's worker.
//
// Exit status: 0 done (also -h, --help: the usage on standard output), 1 the
// module, server or rules failed, the module sent no audio or the text
// could not be read, 2 bad usage (also no text), said on standard error
// before the usage.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "ferramentas/analise/analysis_text.h"
#include "ferramentas/analise/rule_analysis.h"
#include "ferramentas/cliente/cliente_modulo.h"
#include "ferramentas/cliente/wav.h"
#include "module/module_lifecycle.h"
#include "module/settings/server_settings.h"
#include "module/speak_job/speak_job.h"

extern char** environ;

namespace {

using namespace lorvana::cliente;

constexpr const char* kUsage =
    "usage: falar [-o FILE.wav] [--modulo PATH] [--pontuacao MODO] TEXT...\n"
    "       falar --servidor TEXT...\n"
    "       falar --analise [--pontuacao MODO] TEXT...\n"
    "TEXT: words, -f FILE, or - for standard input; -- before a text that\n"
    "begins with \"-\": falar -- \"-5 graus lá fora\"\n"
    "MODO: the punctuation mode, none (as the server starts), some, most or all\n";

// A call falar cannot follow: what was wrong with it, then the usage, on
// standard error.
int bad_usage(const std::string& what) {
    std::fprintf(stderr, "falar: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// The text of a file, "-" standing for standard input: its lines joined by
// spaces, as words given one by one are, without the line end that closes
// it (what echo adds); false when it cannot be read.
bool read_text(const std::string& path, std::string* text) {
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) text->append(block, n);
    const bool read = std::ferror(in) == 0;
    if (in != stdin) std::fclose(in);
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    for (char& c : *text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return read;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "falar: %s\n", what.c_str());
    return 1;
}

// spd-say takes the text as one argument, and the system passes no
// argument of 128 KiB or more: a longer text goes in pieces of at most
// this, each cut after the last sentence that fits (else at the last
// space, else between two characters) and spoken in turn.
constexpr std::size_t kServerPiece = 64 * 1024;

std::vector<std::string> server_pieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (text.size() - at > kServerPiece) {
        // A space just past the limit still ends the piece before it.
        std::size_t cut = 0;
        for (std::size_t i = kServerPiece; i > 1 && cut == 0; --i) {
            const char before = text[at + i - 1];
            if (text[at + i] == ' ' && (before == '.' || before == '!' || before == '?')) cut = i;
        }
        for (std::size_t i = kServerPiece; i > 0 && cut == 0; --i) {
            if (text[at + i] == ' ') cut = i;
        }
        if (cut == 0) {
            cut = kServerPiece;
            while (cut > 1 && (static_cast<unsigned char>(text[at + cut]) & 0xC0) == 0x80) --cut;
        }
        pieces.push_back(text.substr(at, cut));
        at += cut;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    if (at < text.size()) pieces.push_back(text.substr(at));
    return pieces;
}

// spd-say with its arguments, no shell between: each piece of the text is
// one argument, spoken to its end before the next is given.
int play_through_server(const std::string& text) {
    for (const std::string& piece : server_pieces(text)) {
        std::vector<char*> argv = {const_cast<char*>("spd-say"), const_cast<char*>("-w"),
                                   const_cast<char*>("-o"),      const_cast<char*>("lorvana"),
                                   const_cast<char*>("-l"),      const_cast<char*>("pt-BR"),
                                   const_cast<char*>("--"),      const_cast<char*>(piece.c_str()),
                                   nullptr};
        pid_t pid = -1;
        const int failed = posix_spawnp(&pid, "spd-say", nullptr, nullptr, argv.data(), environ);
        if (failed != 0) return fail(std::string("spd-say: ") + std::strerror(failed));
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return fail("spd-say failed; is Speech Dispatcher running with the lorvana module?");
    }
    return 0;
}

// The punctuation modes of the server's "SET punctuation_mode".
bool punctuation_mode_name(const std::string& name) {
    return name == "none" || name == "some" || name == "most" || name == "all";
}

void add_chunk(const char* text, std::size_t length, void* user) {
    static_cast<std::vector<std::string>*>(user)->emplace_back(text, length);
}

// Latin-1 engine text as UTF-8, for the header.
std::string latin1_as_utf8(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The message as the module gets it from falar -o, turned into engine text
// by the module's own code in the given punctuation mode, then analysed.
int print_analysis(const std::string& text, const std::string& punctuation) {
    if (lorvana::module_load_text_tables() != 0) return fail("the character tables could not be loaded");
    lorvana::set_handler("punctuation_mode", punctuation.c_str());
    const std::string message = ssml_for_text(text);
    std::vector<std::string> chunks;
    if (lorvana::speak_job_engine_text(message.c_str(), message.size(), lorvana::server_settings().punctuation_mode,
                                       &add_chunk, &chunks) != 0)
        return fail("the module could not prepare this text");
    lorvana::analise::RuleAnalysis analysis;
    std::vector<lorvana::analise::SentenceReading> sentences;
    std::string error;
    if (!analysis.analyse_engine_chunks(chunks, &sentences, &error)) return fail(error);
    std::string engine_text;
    for (const std::string& chunk : chunks) engine_text += (engine_text.empty() ? "" : " | ") + latin1_as_utf8(chunk);
    std::fputs(lorvana::analise::analysis_legend().c_str(), stdout);
    std::printf("# punctuation mode %s: the text as sd_lorvana hands it to the engine in this mode\n"
                "#   (chunks between \" | \"), before the worker's escaping: %s\n\n",
                punctuation.c_str(), engine_text.c_str());
    std::fputs(lorvana::analise::analysis_text(text, sentences).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output = "fala.wav";
    std::string module = LORVANA_SD_LORVANA;
    bool through_server = false;
    bool analysis = false;
    std::string punctuation;  // empty: the module's own, none
    std::string text;
    std::string text_file;  // "-": standard input
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if ((arg == "-o" || arg == "--modulo" || arg == "--pontuacao" || arg == "-f") && !has_value) {
            return bad_usage(arg + " needs a value");
        } else if (arg == "-o") {
            output = argv[++i];
        } else if (arg == "--modulo") {
            module = argv[++i];
        } else if (arg == "--servidor") {
            through_server = true;
        } else if (arg == "--analise") {
            analysis = true;
        } else if (arg == "--pontuacao") {
            punctuation = argv[++i];
            if (!punctuation_mode_name(punctuation))
                return bad_usage("no punctuation mode \"" + punctuation + "\" (none, some, most or all)");
        } else if ((arg == "-f" || arg == "-") && !text_file.empty()) {
            return bad_usage("the text comes from one file only");
        } else if (arg == "-f") {
            text_file = argv[++i];
        } else if (arg == "-") {
            text_file = arg;
        } else if (arg == "--") {
            ++i;
            break;
        } else if (!arg.empty() && arg[0] == '-') {
            return bad_usage("unknown option " + arg + " (a text that begins with \"-\" follows --)");
        } else {
            break;
        }
    }
    // The text comes from one place: the words, or the file.
    if (!text_file.empty() && i < argc) return bad_usage("a text both in words and from a file");
    for (; i < argc; ++i) {
        if (!text.empty()) text += ' ';
        text += argv[i];
    }
    if (!text_file.empty() && !read_text(text_file, &text))
        return fail("cannot read " + (text_file == "-" ? std::string("standard input") : text_file) + ": " +
                    std::strerror(errno));
    if (text.empty()) return bad_usage("no text");
    if (through_server && analysis) return bad_usage("--servidor plays the text and --analise prints it: one of them");
    if (through_server && !punctuation.empty()) return bad_usage("--servidor keeps the server's punctuation mode");
    if (through_server) return play_through_server(text);
    if (analysis) return print_analysis(text, punctuation.empty() ? "none" : punctuation);

    ModuleClient client;
    std::string error;
    Utterance speech;
    if (!client.start(module, {}, &error) || !client.init(&error) || !client.audio(&error) ||
        (!punctuation.empty() && !client.set({"punctuation_mode=" + punctuation}, &error)) ||
        !client.speak_whole(ssml_for_text(text), &speech, &error))
        return fail(error);
    if (client.quit() != 0) return fail("the module did not end cleanly");
    // The samples stay where the client read them, until it ends.
    const std::span<const std::int16_t> samples = client.kept_samples();
    // A silent answer is a failure a user must see at once, not an empty file
    // that looks like speech.
    if (samples.empty()) return fail("the module sent no audio for this text; " + output + " not written");
    const int rate = speech.sample_rate ? speech.sample_rate : 11025;
    if (!write_wav(output, rate, samples)) return fail("cannot write " + output);
    std::printf("wrote %s: %.2f s of speech (%zu samples at %d Hz)\n", output.c_str(),
                static_cast<double>(samples.size()) / rate, samples.size(), rate);
    return 0;
}
