// Phrase prediction and pauses set by annotations, where case files
// cannot look: the annotation callback the client is told the setting
// by, and pauses under a speech stretch, a fixed-point global a case
// cannot set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../program/stream_walk.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {
namespace {

using Callback = AnnotationReport;

class PhrasePrediction : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        annotation_reports().clear();
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
        command_of(ctx_)->annotation_callback = {&record_annotation, nullptr};
    }
    void TearDown() override {
        command_of(ctx_)->annotation_callback = {nullptr, nullptr};
        ProcedureTest::TearDown();
    }


    // The annotation `text` (its opener first) at the input's start, read
    // by phr_prediction_anno up to `length` characters.
    std::int32_t prediction_annotation(const char* text, int length) {
        EXPECT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 0);
        return run(procedure_numbered("phr_prediction_anno"), {place_after(0), place_after(1), place_after(length)});
    }

    // Switching from `before` with `text` reports `value` once.
    void expect_reported(const char* text, std::int16_t before, int value) {
        set_short(global::text::phrase_prediction, before);
        EXPECT_EQ(prediction_annotation(text, 4), kProcedureSucceeded) << text;
        EXPECT_EQ(short_of(global::text::phrase_prediction), value) << text;
        EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{13, value}})) << text << " from " << before;
    }
};

TEST_F(PhrasePrediction, SwitchedOnTheClientIsTold) { expect_reported("`pp1 ", 0, 1); }

TEST_F(PhrasePrediction, SwitchedToTheSettingInForceTheClientIsToldAgain) { expect_reported("`pp1 ", 1, 1); }

TEST_F(PhrasePrediction, SwitchedOffAtTheEndOfTheInputTheClientIsTold) { expect_reported("`pp0", 1, 0); }

TEST_F(PhrasePrediction, AWrongValueIsNotReported) {
    stand_in_for(procedure_numbered("handle_invalid_anno"));
    EXPECT_EQ(prediction_annotation("`pp2 ", 4), kProcedureSucceeded);
    EXPECT_EQ(stand_in().calls, 1);
    EXPECT_EQ(short_of(global::text::phrase_prediction), 1);
    EXPECT_TRUE(annotation_reports().empty());
}

// The pause annotations under a speech stretch, which only the speed
// setting and the start of the rules set: case files cannot.
class PauseUnderStretch : public PhrasePrediction {
protected:
    // "`p" and `digits` at the input's start, read by pause_anno; the
    // lengths of the Ms units made.
    std::string pause_of(const char* digits, std::int32_t stretch) {
        set_word(global::text::speech_stretch, stretch);
        std::string text = std::string("`p") + digits + " ";
        EXPECT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), text.c_str()), 0);
        const int length = static_cast<int>(text.size()) - 1;
        EXPECT_EQ(run(procedure_numbered("pause_anno"), {place_after(0), place_after(1), place_after(length)}),
                  kProcedureSucceeded) << digits;
        return stream_field_text(ctx_, static_cast<int>(Stream::Ms), 0);
    }
};

// Pause phones "#" each with an Ms unit, and a fill phone "#" between two
// pieces: of the two put before the end, the next piece takes the place
// of the one nearer to it.
std::string phones_of(int pieces) {
    std::string names = "#";
    for (int k = 1; k < pieces; ++k) names += " # #";
    return names;
}

struct PauseCase {
    const char* digits;
    std::int32_t stretch;  // times 10000: 1000000 is 100 %
    const char* pieces;    // the Ms units' lengths
};

class Pauses : public PauseUnderStretch, public testing::WithParamInterface<PauseCase> {};

TEST_P(Pauses, AreCutIntoPiecesAnMsUnitCanHold) {
    const PauseCase c = GetParam();
    const std::string pieces = pause_of(c.digits, c.stretch);
    EXPECT_EQ(pieces, c.pieces) << c.digits << " at " << c.stretch;
    const int count = pieces.empty() ? 0 : static_cast<int>(std::count(pieces.begin(), pieces.end(), ' ')) + 1;
    EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), count == 0 ? std::string() : phones_of(count));
    if (count > 0) {
        EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, field_of(Stream::phone, "manner_of_artic")).substr(0, 2), "AP");
    }
}

constexpr const char* kTenFull = "32767 32767 32767 32767 32767 32767 32767 32767 32767 32767";

INSTANTIATE_TEST_SUITE_P(
    AtFullSpeed, Pauses,
    testing::Values(PauseCase{"100", 1000000, "100"}, PauseCase{"2", 1000000, "3"},  // too short to be heard
                    PauseCase{"40000", 1000000, "32767 7233"}, PauseCase{"70000", 1000000, "32767 32767 4466"},
                    PauseCase{"32768", 1000000, "32767 3"},  // a last piece of 1 ms
                    PauseCase{"400000", 1000000, kTenFull},  // cut to 327670 ms
                    PauseCase{"100000000000", 1000000, kTenFull},  // wraps to 1215752192, then cut
                    PauseCase{"0", 1000000, ""}, PauseCase{"999999999999", 1000000, ""}));  // wraps below 0

INSTANTIATE_TEST_SUITE_P(
    Stretched, Pauses,
    testing::Values(PauseCase{"300000", 500000, "32767 32767 32767 32767 18932"},  // 150000 ms
                    PauseCase{"150", 1500000, "225"}, PauseCase{"2000", 1500000, "3000"},
                    // The cut comes before the stretch: 491505 ms.
                    PauseCase{"400000", 1500000,
                              "32767 32767 32767 32767 32767 32767 32767 32767 32767 32767 32767 32767 32767 32767 "
                              "32767"}));

TEST_F(PauseUnderStretch, TheDispatchHandsAPauseOn) {
    EXPECT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), "`p40000 "), 0);
    EXPECT_EQ(run(procedure_numbered("process_annotation"), {place_after(0), place_after(0)}), kProcedureSucceeded);
    EXPECT_EQ(stream_field_text(ctx_, static_cast<int>(Stream::Ms), 0), "32767 7233");
    EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), "# # #");
}

}  // namespace
}  // namespace lorvana::test
