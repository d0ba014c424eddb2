// The speech job when the engine fails it or the message is past the
// usual sizes: many marks, a request whose end never comes, a request the
// engine took but could not start. Every job ends once, and nothing of one
// job reaches the next.
#include <gtest/gtest.h>

#include <string>

#include "module/module_session.h"

namespace lorvana {
namespace {

using test::ModuleSession;
using test::render_transcript;

std::string speak(const std::string& text) { return "SPEAK\n" + text + "\n.\n"; }

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void start(ModuleSession& session) {
    session.send("INIT\n");
    ASSERT_EQ(session.read_until("LOADED SUCCESSFULLY\n"), test::kGreeting);
}

void quit(ModuleSession& session) {
    session.send("QUIT\n");
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.rest(), "210 OK QUIT\n");
}

// More marks than a 16-bit count holds: each one is reported, in order,
// and the text after the last one is spoken.
TEST(SpeakJobFailure, EveryMarkOfAMessageWithManyMarksIsReported) {
    constexpr int kMarks = 65540;
    std::string text;
    for (int i = 1; i <= kMarks; ++i) text += "<mark name=\"m" + std::to_string(i) + "\"/>";
    text += "fim.";
    ModuleSession session;
    start(session);
    session.send(speak(text));
    const std::string out = session.read_until("702 END\n");
    EXPECT_EQ(occurrences(out, "700 INDEX MARK\n"), static_cast<std::size_t>(kMarks));
    const std::size_t last = out.find("700-m" + std::to_string(kMarks) + "\n");
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(out.find("700-m65534\n"), out.find("700-m65535\n"));
    EXPECT_LT(last, out.find("705 "));  // the audio comes after the marks placed before it
    EXPECT_NE(render_transcript(out).find("\"fim.\""), std::string::npos);
    quit(session);
}

// A job stopped once its first block is out: the whole transcript.
std::string stopped_job(ModuleSession& session, const std::string& text) {
    session.send(speak(text));
    std::string out = session.read_until("705 ");
    session.send("STOP\n");
    out += session.read_until("703 STOP\n");
    return render_transcript(out);
}

// The engine never says the request ended: STOP still ends the job, and
// the next job speaks its own text only.
TEST(SpeakJobFailure, StopEndsAJobWhoseEndNeverComes) {
    ModuleSession session({"LORVANA_TEST_ENGINE=roteiro-sem-fim"});
    start(session);
    EXPECT_EQ(stopped_job(session, "Um."),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 192 \"Um.\"\n703 STOP\n");
    EXPECT_EQ(stopped_job(session, "Dois."),
              "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n705 320 \"Dois.\"\n703 STOP\n");
    quit(session);
}

// The engine takes a request and then fails to start it: the request is
// dropped and given again (once failing: the job is spoken whole), or the
// job ends cut short (twice failing). Either way the next job reports only
// its own mark, once, and speaks only its own text.
TEST(SpeakJobFailure, ARequestThatCannotBeStartedLeavesNothingForTheNextJob) {
    const struct {
        const char* failures;
        const char* end;
        std::string first_job;
    } cases[] = {
        {"1", "702 END\n",
         "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n700-a\n700 INDEX MARK\n"
         "705 192 \"Um.\"\n702 END\n"},
        {"2", "703 STOP\n", "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n703 STOP\n"},
    };
    for (const auto& c : cases) {
        ModuleSession session({std::string("LORVANA_TEST_ENGINE=roteiro-sincronia-") + c.failures});
        start(session);
        session.send(speak("<mark name=\"a\"/>Um."));
        const std::string first = session.read_until(c.end);
        EXPECT_EQ(render_transcript(first), c.first_job) << c.failures;
        session.send(speak("<mark name=\"b\"/>Dois."));
        EXPECT_EQ(render_transcript(session.read_until("702 END\n")),
                  "202 OK RECEIVING MESSAGE\n200 OK SPEAKING\n701 BEGIN\n700-b\n700 INDEX MARK\n"
                  "705 320 \"Dois.\"\n702 END\n")
            << c.failures;
        quit(session);
    }
}

}  // namespace
}  // namespace lorvana
