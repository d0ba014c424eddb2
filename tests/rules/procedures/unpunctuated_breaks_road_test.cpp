// Unpunctuated phrase breaks on the reading road: a long sentence without
// a comma, read with every written body real (its word classes from the
// word-class rules), is spoken in more than one intonation phrase when
// phrase prediction is switched on in the text, and in one when it is
// switched off. A stand-in for printouts, which runs once per sentence just
// before the sentence is taken out, notes its phrases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "context_globals.h"
#include "procedure_test_support.h"
#include "../program/stream_walk.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kStart = procedure_numbered("RuvelProc_start");
constexpr std::uint32_t kProcessRemaining = procedure_numbered("RuvelProc_process_remaining");
constexpr std::uint32_t kPrintouts = procedure_numbered("printouts");

// What each sentence was when it was spoken.
struct SpokenSentence {
    std::string phrases;     // the letters under each intonation phrase, one blank between two
    std::string types;       // the phrases' types
    std::string pauses;      // the durations of its phones, where each is a pause
    std::string priorities;  // the break priority of each word
};

std::vector<SpokenSentence>& spoken() {
    static std::vector<SpokenSentence> s;
    return s;
}

// The durations of the pause phones, in order, one blank between two.
std::string pause_durations(RuleContext* ctx) {
    const std::string names = stream_field_text(ctx, kStreamPhone, field_of(Stream::phone, "name"));
    const std::string durations = stream_field_text(ctx, kStreamPhone, field_of(Stream::phone, "duration"));
    std::string pauses;
    for (std::size_t n = 0, d = 0; n < names.size() && d < durations.size();) {
        const std::size_t n_end = std::min(names.find(' ', n), names.size());
        const std::size_t d_end = std::min(durations.find(' ', d), durations.size());
        if (names.substr(n, n_end - n) == "#") {
            pauses += (pauses.empty() ? "" : " ") + durations.substr(d, d_end - d);
        }
        n = n_end + 1;
        d = d_end + 1;
    }
    return pauses;
}

// The k-th blank-separated word of `text`, from 0; empty past its end.
std::string nth_word(const std::string& text, int k) {
    std::size_t at = 0;
    for (; k > 0 && at != std::string::npos; --k) {
        at = text.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? "" : text.substr(at, text.find(' ', at) - at);
}

std::int32_t noting_printouts(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    spoken().push_back({stream_cover_text(ctx, kStreamIntonPhr, kStreamInp),
                        stream_field_text(ctx, kStreamIntonPhr, field_of(Stream::inton_phr, "type")),
                        pause_durations(ctx),
                        stream_field_text(ctx, kStreamWord, field_of(Stream::word, "brk_priority"))});
    return kProcedureSucceeded;
}

class UnpunctuatedBreaksRoad : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        spoken().clear();
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(kStart), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
        stand_in_for(kPrintouts, &noting_printouts);
    }
    // Reads `text` to its end; the one sentence it holds, as it was spoken.
    SpokenSentence read(const char* text) {
        spoken().clear();
        EXPECT_EQ(setBufferText(command_of(ctx_)->input_pair, text), 1);
        clearLogicalFileBuffer(ctx_, findLogicalFile(ctx_, "wordsin"));
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << text;
        EXPECT_EQ(spoken().size(), 1u) << text;
        return spoken().empty() ? SpokenSentence{} : spoken()[0];
    }
};

// The sentence is long and has no comma. With phrase prediction on, the
// break tests find where it may be cut and the strongest breaks make
// phrases of it: each of its phrases but the last is an unpunctuated one,
// of the comma's kind, followed by the pause of 150 (the sentence's own
// pauses, 25 before it and 400 at its end, stay). With prediction off it
// is one phrase, whose words have no priorities.
TEST_F(UnpunctuatedBreaksRoad, ALongSentenceIsCutWhereItMayBreak) {
    const char* sentence = "O menino que eu vi ontem na pra\xE7" "a comprou um sorvete de chocolate.";

    const SpokenSentence off = read((std::string("`pp0 ") + sentence).c_str());
    EXPECT_EQ(off.types, ".");
    EXPECT_EQ(off.pauses, "25 400");
    EXPECT_EQ(off.priorities.find_first_not_of("0 "), std::string::npos) << off.priorities;

    // The subject, with its relative clause, and the predicate: comprou
    // opens a verb group, a break of 3 with eight words before it and five
    // from it. The priorities of the other words depend on the classes the
    // word-class rules give (que, after o menino, gets 3 while o is still a
    // pronoun or determiner, none once it is a determiner), so only that
    // word's is compared.
    const SpokenSentence on = read((std::string("`pp1 ") + sentence).c_str());
    EXPECT_EQ(on.phrases,
              "o' 'menino' 'que' 'eu' 'vi' 'ontem' 'na' 'pra\xE7" "a comprou' 'um' 'sorvete' 'de' 'chocolate");
    EXPECT_EQ(on.types, ", .");
    EXPECT_EQ(on.pauses, "25 150 400");
    EXPECT_EQ(nth_word(on.priorities, 8), "3") << on.priorities;
}

}  // namespace
}  // namespace lorvana::test
