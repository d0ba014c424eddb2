// The speech job over the module's pipes, with the scripted engine: each
// "705" block is rendered as its sample count and the engine text its
// samples carry, so a transcript shows what was spoken, where the marks
// and icons fell, and how a job ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/module_session.h"

namespace lorvana {
namespace {

using test::AudioBlock;
using test::ModuleSession;
using test::render_transcript;
using test::spoken_text;

const std::string kGreeting = test::kGreeting;
const std::string kBegun = "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n";

// One job: the command and its data lines, then the output up to the job's
// end event, rendered.
std::string job(ModuleSession& session, const std::string& input, const std::string& end,
                std::vector<AudioBlock>* blocks = nullptr) {
    session.send(input);
    return render_transcript(session.read_until(end), blocks);
}

std::string speak(const std::string& text) { return "SPEAK\n" + text + "\n.\n"; }

TEST(SpeakJob, Transcripts) {
    const struct {
        const char* name;
        std::string settings;  // SET lines, or none
        std::string input;
        std::string end;
        std::string transcript;
    } cases[] = {
        {"sound icon", "", "SOUND_ICON\nbell\n.\n", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n706-bell\n706 ICON\n702 END\n"},
        {"SPEAK", "", speak("Ol\xC3\xA1."), "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 256 \"Ol\xC3\xA1.\"\n702 END\n"},
        {"KEY space", "", "KEY\nspace\n.\n", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 384 \"espa\xC3\xA7o\"\n702 END\n"},
        {"message lines are no commands", "", "SPEAK\nQUIT\nSTOP\n.\n", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 512 \"QUIT STO\"\n705 64 \"P\"\n"
         "702 END\n"},
        {"a sentence", "", speak("Uma frase."), "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n"
         "705 512 \"Uma fras\"\n705 128 \"e.\"\n702 END\n"},
        {"marks around and between sentences", "",
         speak("<mark name=\"a\"/>Um. <mark name=\"b\"/>Dois.<mark name=\"c\"/>"), "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n"
         "700-a\n700 INDEX MARK\n705 256 \"Um. \"\n700-b\n700 INDEX MARK\n"
         "705 320 \"Dois.\"\n700-c\n700 INDEX MARK\n702 END\n"},
        {"a message of only a mark", "", speak("<mark name='so'/>"), "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n700-so\n700 INDEX MARK\n702 END\n"},
        {"capital letter spelled", "cap_let_recogn=spell\n", "CHAR\nA\n.\n", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n"
         "705 512 \"maiúscul\"\n705 256 \"a  A\"\n702 END\n"},
        {"capital letter icon", "cap_let_recogn=icon\n", "CHAR\nA\n.\n", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n"
         "706-capital\n706 ICON\n705 64 \"A\"\n702 END\n"},
        {"small letter: no icon", "cap_let_recogn=icon\n", "CHAR\na\n.\n", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 64 \"a\"\n702 END\n"},
        {"volume -100 sends zeros", "volume=-100\n", speak("Uma frase."), "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n"
         "705 512 \"zeros\"\n705 128 \"zeros\"\n702 END\n"},
        // The first block waits to leave with the poll's others when the
        // STOP read after it drops it, unwritten.
        {"STOP read after the first block: nothing written, then 703", "",
         speak("Uma frase bem longa.") + "STOP\n", "703 STOP\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n703 STOP\n"},
        {"PAUSE without a server mark stops at once", "",
         speak("Uma <mark name=\"x\"/>frase bem longa.") + "PAUSE\n", "703 STOP\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n703 STOP\n"},
        {"PAUSE with only other marks ahead stops at once", "",
         speak("Uma frase <mark name=\"x\"/>bem longa.") + "PAUSE\n", "703 STOP\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n703 STOP\n"},
        // A mark's or a sound icon's name is outside text: a line break or
        // another control character in it goes out as a space, so that each
        // event stays its two lines and nothing in a name passes for a line
        // of the module's. Read up to the job's own end: a name may hold
        // those words too.
        {"a mark's name with a line feed and an event after it", "", speak("<mark name=\"x\n702 END\"/>Um."),
         "\n702 END\n", kBegun + "700-x 702 END\n700 INDEX MARK\n705 192 \"Um.\"\n702 END\n"},
        {"a carriage return in a mark's name", "", speak("<mark name='a\rb'/>Um."), "\n702 END\n",
         kBegun + "700-a b\n700 INDEX MARK\n705 192 \"Um.\"\n702 END\n"},
        {"a carriage return with its line feed is one space", "",
         speak("<mark name='a\r\n700 INDEX MARK'/>Um."), "\n702 END\n",
         kBegun + "700-a 700 INDEX MARK\n700 INDEX MARK\n705 192 \"Um.\"\n702 END\n"},
        {"a tab, an escape, a delete and a bell in a mark's name", "",
         speak("<mark name='\t1\x1B" "2\x7F" "3\x07'/>Um."), "\n702 END\n",
         kBegun + "700- 1 2 3 \n700 INDEX MARK\n705 192 \"Um.\"\n702 END\n"},
        {"a mark named by a line feed alone", "", speak("<mark name='\n'/>"), "\n702 END\n",
         kBegun + "700- \n700 INDEX MARK\n702 END\n"},
        {"two marks with line feeds, two events", "", speak("<mark name='p\n'/>Um.<mark name='\nq'/>"),
         "\n702 END\n",
         kBegun + "700-p \n700 INDEX MARK\n705 192 \"Um.\"\n700- q\n700 INDEX MARK\n702 END\n"},
        {"a sound icon's name with a carriage return", "", "SOUND_ICON\nbe\rll\n.\n", "\n702 END\n",
         kBegun + "706-be ll\n706 ICON\n702 END\n"},
        {"other bytes of a mark's name as they are", "", speak("<mark name='n\xC3\xA3o}\x80'/>Um."),
         "\n702 END\n", kBegun + "700-n\xC3\xA3o}\x80\n700 INDEX MARK\n705 192 \"Um.\"\n702 END\n"},
    };
    for (const auto& c : cases) {
        ModuleSession session;
        session.send("INIT\n");
        ASSERT_EQ(session.read_until("LOADED SUCCESSFULLY\n"), kGreeting) << c.name;
        if (!c.settings.empty()) {
            session.send("SET\n" + c.settings + ".\n");
            session.read_until("203 OK SETTINGS RECEIVED\n");
        }
        EXPECT_EQ(job(session, c.input, c.end), c.transcript) << c.name;
        session.send("QUIT\n");
        EXPECT_EQ(session.finish(), 0) << c.name;
        EXPECT_EQ(session.rest(), "210 OK QUIT\n") << c.name;
    }
}

// The real engine: each job answers, begins, sends only audio blocks and
// ends, and the next job is spoken as well.
TEST(SpeakJob, RealEngineJobsEnd) {
    ModuleSession session({"LORVANA_TEST_ENGINE="});
    session.send("INIT\n");
    ASSERT_EQ(session.read_until("LOADED SUCCESSFULLY\n"), kGreeting);
    for (const std::string& text : {std::string("Ol\xC3\xA1 mundo."), std::string("Bom dia.")}) {
        // The real engine's samples carry no text, and their bytes can hold a
        // line feed: the transcript is compared block by block.
        std::vector<AudioBlock> blocks;
        const std::string transcript = job(session, speak(text), "702 END\n", &blocks);
        EXPECT_FALSE(blocks.empty()) << text;
        std::string expected = "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n";
        for (const AudioBlock& b : blocks) {
            expected += "705 " + std::to_string(b.samples.size()) + " \"" + spoken_text(b.samples) + "\"\n";
        }
        EXPECT_EQ(transcript, expected + "702 END\n");
    }
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.rest(), "210 OK QUIT\n");
}

// The engine text of each job, as the debug log shows it.
std::vector<std::string> engine_texts(const std::string& log) {
    static const std::string kLine = "Lorvana: texto ao motor (";
    std::vector<std::string> texts;
    for (std::size_t at = log.find(kLine); at != std::string::npos; at = log.find(kLine, at + 1)) {
        const std::size_t start = log.find("): ", at) + 3;
        texts.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return texts;
}

TEST(SpeakJob, EngineTextOfKeysCharactersAndPunctuation) {
    const struct {
        const char* name;
        std::string settings;
        std::string input;
        std::string engine_text;
    } cases[] = {
        {"control_kp-5", "", "KEY\ncontrol_kp-5\n.\n", "control 5 do teclado num\xC3\xA9rico"},
        {"kp-enter", "", "KEY\nkp-enter\n.\n", "enter do teclado num\xC3\xA9rico"},
        {"F12 as written", "", "KEY\nF12\n.\n", "F12"},
        {"space", "", "KEY\nspace\n.\n", "espa\xC3\xA7o"},
        {"KP-/ in upper case", "", "KEY\nKP-/\n.\n", "barra do teclado num\xC3\xA9rico"},
        {"shift_kp-a and empty parts", "", "KEY\n_shift__kp-a_\n.\n",
         "shift a do teclado num\xC3\xA9rico"},
        {"CHAR space", "", "CHAR\nspace\n.\n", "espa\xC3\xA7o"},
        {"a capital with a diacritic, spelled", "cap_let_recogn=spell\n", "CHAR\n\xC3\x89\n.\n",
         "mai\xC3\xBAscula  \xC3\xA9 agudo"},
        {"the multiplication sign is no capital", "cap_let_recogn=spell\n",
         "CHAR\n\xC3\x97\n.\n", "s\xC3\xADmbolo de multiplica\xC3\xA7\xC3\xA3o"},
        {"punctuation none", "punctuation_mode=none\n", speak("(palavra) 2+2=4 50% $10"),
         "(palavra) 2 2 4 50  $10"},
        {"punctuation all keeps the signs", "punctuation_mode=all\n", speak("(palavra) 2+2=4 50% $10"),
         "(palavra) 2+2=4 50% $10"},
        {"a less-than sign and no known tag", "", speak("a <b> c"), "a <b> c"},
        {"a reference beyond U+10FFFF stays", "punctuation_mode=all\n", speak("<s>x &#x110000; y &lt;&#65;&quot;</s>"),
         "x &#x110000; y <A\""},
        {"a break tag", "", speak("um<break time='1s'/>dois"), "um . dois"},
    };
    for (const auto& c : cases) {
        ModuleSession session({"LORVANA_DEPURAR=1"});
        session.send("INIT\n");
        session.read_until("LOADED SUCCESSFULLY\n");
        if (!c.settings.empty()) {
            session.send("SET\n" + c.settings + ".\n");
            session.read_until("203 OK SETTINGS RECEIVED\n");
        }
        job(session, c.input, "702 END\n");
        session.send("QUIT\n");
        EXPECT_EQ(session.finish(), 0) << c.name;
        EXPECT_EQ(engine_texts(session.err()), std::vector<std::string>{c.engine_text}) << c.name;
    }
}

// After a stop the engine is restored first, and the next message is
// spoken whole.
TEST(SpeakJob, NextJobAfterStopSpeaks) {
    ModuleSession session({"LORVANA_DEPURAR=1"});
    session.send("INIT\n");
    session.read_until("LOADED SUCCESSFULLY\n");
    EXPECT_EQ(job(session, speak("Uma frase bem longa.") + "STOP\n", "703 STOP\n"),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n703 STOP\n");
    EXPECT_EQ(job(session, speak("Outra."), "702 END\n"),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 384 \"Outra.\"\n702 END\n");
    // STOP at rest changes nothing for the job after it.
    session.send("STOP\n");
    EXPECT_EQ(job(session, speak("Mais."), "702 END\n"),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 320 \"Mais.\"\n702 END\n");
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
    const std::string log = session.err();
    const std::string restored = "Lorvana: motor reiniciado depois de uma fala interrompida\n";
    ASSERT_NE(log.find(restored), std::string::npos);
    EXPECT_EQ(log.find(restored, log.find(restored) + 1), std::string::npos);  // once
}

std::size_t samples_before(const std::vector<AudioBlock>& blocks) {
    std::size_t n = 0;
    for (const AudioBlock& block : blocks) n += block.samples.size();
    return n;
}

// A PAUSE read after the first block, with a server mark ahead: the job
// speaks every sample up to that mark, as an uninterrupted run does,
// reports it and ends with 704.
TEST(SpeakJob, PauseSpeaksOnToTheServerMark) {
    const std::string text =
        "Primeira frase longa. <mark name=\"__spd_1\"/>Segunda frase. <mark name=\"__spd_2\"/>Fim.";
    std::vector<AudioBlock> whole, paused;
    {
        ModuleSession session;
        session.send("INIT\n");
        session.read_until("LOADED SUCCESSFULLY\n");
        const std::string transcript = job(session, speak(text), "700-__spd_1\n", &whole);
        EXPECT_EQ(transcript.find("704"), std::string::npos);
        const std::string after = render_transcript(session.read_until("702 END\n"));
        EXPECT_NE(after.find("705 "), std::string::npos) << after;
        session.send("QUIT\n");
        EXPECT_EQ(session.finish(), 0);
    }
    ModuleSession session;
    session.send("INIT\n");
    session.read_until("LOADED SUCCESSFULLY\n");
    const std::string transcript = job(session, speak(text) + "PAUSE\n", "704 PAUSE\n", &paused);
    EXPECT_EQ(transcript,
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 512 \"Primeira\"\n"
              "705 512 \" frase l\"\n705 384 \"onga. \"\n700-__spd_1\n700 INDEX MARK\n704 PAUSE\n");
    EXPECT_EQ(samples_before(paused), samples_before(whole));
    EXPECT_EQ(samples_before(paused), 22u * kScriptedSamplesPerByte);
    // The next message is spoken after the restore.
    EXPECT_EQ(job(session, speak("Fim."), "702 END\n"),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 256 \"Fim.\"\n702 END\n");
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
}

// The text the audio blocks of a rendered transcript carry, joined, with
// every other line kept as it is.
std::string heard(const std::string& transcript) {
    std::string out;
    std::size_t at = 0;
    while (at < transcript.size()) {
        const std::size_t end = transcript.find('\n', at);
        const std::string line = transcript.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("705 ")) {
            const std::size_t quote = line.find('"');
            out += line.substr(quote + 1, line.size() - quote - 2);
        } else {
            out += "\n" + line + "\n";
        }
    }
    return out;
}

// A text long enough to be cut into sentence chunks: the mark between the
// sentences, at the second chunk's start, comes after all of the first
// sentence's audio and before any of the second's.
TEST(SpeakJob, MarkBetweenChunks) {
    const std::string first = "Esta primeira frase tem palavras bastantes para passar com folga do limite de corte das frases.";
    const std::string second = "Depois dela vem a segunda frase, que fecha o texto longo com calma.";
    ModuleSession session;
    session.send("INIT\n");
    session.read_until("LOADED SUCCESSFULLY\n");
    const std::string transcript =
        job(session, speak(first + " <mark name=\"m\"/>" + second + "<mark name=\"fim\"/>"), "702 END\n");
    EXPECT_EQ(heard(transcript),
              "\n202 OK RECEIVING MESSAGE\n\n200 OK SPEAKING\n\n701 BEGIN\n" + first + " " +
                  "\n700-m\n\n700 INDEX MARK\n" + second + "\n700-fim\n\n700 INDEX MARK\n\n702 END\n");
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
}

// A QUIT read by a poll abandons the utterance without further events:
// it is read with the first block waiting, not yet begun, and the reply
// goes ahead of it, so no audio of the utterance leaves.
TEST(SpeakJob, QuitDuringAJobEndsTheModule) {
    ModuleSession session;
    session.send("INIT\n");
    session.read_until("LOADED SUCCESSFULLY\n");
    session.send(speak("Uma frase bem longa.") + "QUIT\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(render_transcript(session.rest()),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n210 OK QUIT\n");
}

// A STOP read while a pause speaks on to its mark stops at once.
TEST(SpeakJob, StopDuringAPauseStopsAtOnce) {
    ModuleSession session;
    session.send("INIT\n");
    session.read_until("LOADED SUCCESSFULLY\n");
    EXPECT_EQ(job(session, speak("Primeira frase longa. <mark name=\"__spd_1\"/>Fim.") + "PAUSE\nSTOP\n",
                  "703 STOP\n"),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n703 STOP\n");
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
}

}  // namespace
}  // namespace lorvana
