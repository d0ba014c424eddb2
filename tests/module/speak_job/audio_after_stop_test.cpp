// The audio after STOP and PAUSE, with the module's output read as a sound
// server reads it: through a pipe of one page, a little at a time, so that
// the module finds the pipe full and has blocks waiting. Once the command
// is sent, at most the block being written may still come, and the end
// event follows at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "module/module_session.h"

namespace lorvana {
namespace {

using test::AudioBlock;
using test::ModuleSession;
using test::render_transcript;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kOutputPipe = 4096;         // one page: about three blocks
constexpr std::size_t kReadPiece = 1024;  // bytes the reader takes at a time
constexpr auto kReadPause = std::chrono::milliseconds(4);
constexpr std::size_t kBlocksFirst = 4;   // blocks read before the command
const std::string kBlockEnd = "\n705 AUDIO\n";

std::string speak(const std::string& text) { return "SPEAK\n" + text + "\n.\n"; }

std::size_t count(const std::string& text, const std::string& what, std::size_t from = 0) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Interrupted {
    std::string out;             // the job's output, up to its end event
    std::size_t blocks_after;    // blocks that ended in what was written after the command
    Ms to_end;                   // from the command to its end event
};

// Speaks the text, reads at the server's pace until some blocks came,
// sends the command and reads on, now as fast as it comes, up to `end`.
Interrupted interrupt(ModuleSession& session, const std::string& text, const std::string& command,
                      const std::string& end) {
    session.send(speak(text));
    Interrupted r;
    while (count(r.out, kBlockEnd) < kBlocksFirst) {
        const std::string piece = session.read_some(kReadPiece);
        if (piece.empty()) break;  // the module ended or hung
        r.out += piece;
        std::this_thread::sleep_for(kReadPause);
    }
    // The module had a pause of the reader's to fill the pipe again.
    session.send(command);
    const auto sent = Clock::now();
    const std::size_t written_before = r.out.size() + session.unread();
    while (r.out.find(end) == std::string::npos) {
        const std::string piece = session.read_some(64 * 1024);
        if (piece.empty()) break;
        r.out += piece;
    }
    r.to_end = Clock::now() - sent;
    // A block that began before the command and ends after it is the one
    // being written; its end is counted.
    const std::size_t from = written_before >= kBlockEnd.size() ? written_before - kBlockEnd.size() + 1 : 0;
    r.blocks_after = count(r.out, kBlockEnd, std::min(from, r.out.size()));
    return r;
}

// Sentences enough for many seconds of speech: several chunks of text.
std::string long_text() {
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += "Esta frase comprida segue devagar pelo texto, com palavras bastantes para durar alguns "
                "segundos de fala antes do ponto final. ";
    }
    return text;
}

TEST(AudioAfterStop, AtMostTheBlockBeingWrittenAndTheEndAtOnce) {
    struct Case {
        const char* name;
        std::string engine;   // LORVANA_TEST_ENGINE
        std::string command;
        std::string replies;  // to the commands before the STOP or PAUSE
        std::string end;
    };
    const std::string settings_received = "203 OK RECEIVING SETTINGS\n203 OK SETTINGS RECEIVED\n";
    const Case cases[] = {
        // The engine has six buffers ready at each poll, as the instance
        // hands over the blocks of its ring.
        {"STOP, scripted", "roteiro-lote-6", "STOP\n", "", "703 STOP\n"},
        {"PAUSE with no server mark ahead, scripted", "roteiro-lote-6", "PAUSE\n", "", "703 STOP\n"},
        {"STOP, the real engine", "", "STOP\n", "", "703 STOP\n"},
        {"PAUSE with no server mark ahead, the real engine", "", "PAUSE\n", "", "703 STOP\n"},
        // Right behind an answered command, the reply goes after the block
        // being written and the STOP drops the rest, as the ring's 32
        // blocks wait.
        {"SET and STOP, the real engine", "", "SET\nrate=10\n.\nSTOP\n", settings_received, "703 STOP\n"},
        {"LIST VOICES and STOP, the real engine", "", "LIST VOICES\nSTOP\n",
         "200-Lorvana\tpt-BR\tnone\n200 OK VOICE LIST SENT\n", "703 STOP\n"},
        {"an unknown line and PAUSE, scripted", "roteiro-lote-32", "XYZ\nPAUSE\n", "300 ERR UNKNOWN COMMAND\n",
         "703 STOP\n"},
    };
    constexpr int kRounds = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleSession session({"LORVANA_TEST_ENGINE=" + c.engine}, kOutputPipe);
        session.send("INIT\n");
        ASSERT_EQ(session.read_until("LOADED SUCCESSFULLY\n"), test::kGreeting);
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            const Interrupted r = interrupt(session, long_text(), c.command, c.end);
            ASSERT_NE(r.out.find(c.end), std::string::npos) << render_transcript(r.out);
            EXPECT_GE(count(r.out, kBlockEnd), kBlocksFirst);
            EXPECT_LE(r.blocks_after, 1u) << render_transcript(r.out);
            EXPECT_EQ(r.out.find("702 END"), std::string::npos);
            // Nothing but the replies and the end event after the last block.
            const std::size_t last = r.out.rfind(kBlockEnd);
            ASSERT_NE(last, std::string::npos);
            EXPECT_EQ(r.out.substr(last + kBlockEnd.size()), c.replies + c.end);
            // A scheduling delay on a loaded machine is no fault: each end
            // comes within a second, and most within 30 ms.
            EXPECT_LT(r.to_end.count(), 1000.0);
            times.push_back(r.to_end.count());
        }
        std::sort(times.begin(), times.end());
        EXPECT_LE(times[kRounds / 2], 30.0) << "the median of " << kRounds << " ends, ms";
        // The next message is spoken whole.
        session.send(speak("Fim."));
        const std::string next = session.read_until("702 END\n");
        EXPECT_NE(next.find(kBlockEnd), std::string::npos);
        EXPECT_EQ(next.find("703"), std::string::npos);
        session.send("QUIT\n");
        EXPECT_EQ(session.finish(), 0);
    }
}

// The end event does not wait for the engine to let go of the request:
// with a reset that takes long, as one whose worker is busy, 703 still
// comes at once, and the next message is spoken whole after it.
TEST(AudioAfterStop, TheEndDoesNotWaitForTheEngineToDropTheRequest) {
    constexpr int kResetMs = 400;
    ModuleSession session({"LORVANA_TEST_ENGINE=roteiro-parada-" + std::to_string(kResetMs)}, kOutputPipe);
    session.send("INIT\n");
    ASSERT_EQ(session.read_until("LOADED SUCCESSFULLY\n"), test::kGreeting);
    for (const std::string command : {"STOP\n", "PAUSE\n"}) {
        SCOPED_TRACE(command);
        const Interrupted r = interrupt(session, long_text(), command, "703 STOP\n");
        ASSERT_NE(r.out.find("703 STOP\n"), std::string::npos) << render_transcript(r.out);
        EXPECT_LE(r.blocks_after, 1u) << render_transcript(r.out);
        // Half the reset: a loaded machine's delays stay well inside it.
        EXPECT_LT(r.to_end.count(), kResetMs / 2.0);
        session.send(speak("Fim."));
        const std::string next = session.read_until("702 END\n");
        const std::string begun = "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n";
        EXPECT_EQ(next.substr(0, begun.size()), begun) << render_transcript(next);
        EXPECT_NE(next.find(kBlockEnd), std::string::npos);
        EXPECT_EQ(next.find("703"), std::string::npos);
    }
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
}

std::size_t samples_of(const std::vector<AudioBlock>& blocks) {
    std::size_t n = 0;
    for (const AudioBlock& block : blocks) n += block.samples.size();
    return n;
}

// With a server mark ahead, PAUSE lets the job speak on up to it, since the
// server resumes after the last mark it got; once the mark is reached
// nothing more is spoken, and "704 PAUSE" follows the mark at once.
TEST(AudioAfterStop, PauseSpeaksOnToTheServerMarkAndNoFurther) {
    const std::string before = long_text();
    const std::string text = before + "<mark name=\"__spd_1\"/>" + long_text();
    const std::string mark = "700-__spd_1\n700 INDEX MARK\n";
    for (const std::string engine : {"roteiro-lote-6", ""}) {
        SCOPED_TRACE(engine);
        std::vector<AudioBlock> whole;
        {
            ModuleSession session({"LORVANA_TEST_ENGINE=" + engine});
            session.send("INIT\n");
            session.read_until("LOADED SUCCESSFULLY\n");
            session.send(speak(text));
            render_transcript(session.read_until(mark), &whole);
            session.read_until("702 END\n");
            session.send("QUIT\n");
            EXPECT_EQ(session.finish(), 0);
        }
        ModuleSession session({"LORVANA_TEST_ENGINE=" + engine}, kOutputPipe);
        session.send("INIT\n");
        session.read_until("LOADED SUCCESSFULLY\n");
        const Interrupted r = interrupt(session, text, "PAUSE\n", "704 PAUSE\n");
        const std::size_t at = r.out.find(mark);
        ASSERT_NE(at, std::string::npos) << render_transcript(r.out);
        EXPECT_EQ(r.out.substr(at), mark + "704 PAUSE\n");
        std::vector<AudioBlock> paused;
        render_transcript(r.out.substr(0, at), &paused);
        EXPECT_EQ(samples_of(paused), samples_of(whole));
        session.send("QUIT\n");
        EXPECT_EQ(session.finish(), 0);
    }
}

}  // namespace
}  // namespace lorvana
