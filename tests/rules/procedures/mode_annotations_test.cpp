// The mode annotations as the client and the synthesizer see them: what
// the annotation callback receives, the sample rate of the voice template,
// and the speech switch once a word of the sentence is built. Case files
// cannot see a callback, a template's fields or set the word record, so
// these run here, each annotation through process_annotation. The globals
// the annotations set are shown in tests/rules/cases/mode_annotations.cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../program/stream_walk.h"
#include "context_globals.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {
namespace {

constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");
constexpr std::uint8_t kWordName = field_of(Stream::word, "name");

using Callback = AnnotationReport;

class ModeAnnotations : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        annotation_reports().clear();
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
        command_of(ctx_)->annotation_callback = {&record_annotation, nullptr};
        // Spelling out is counted, not run.
        stand_in_for(procedure_numbered("handle_invalid_anno"));
    }


    // Appends the annotation `text` (its opener first, a blank after it)
    // to the input and hands it to the dispatch.
    std::int32_t annotation(const char* text) {
        EXPECT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 0);
        const int start = read_;
        read_ += static_cast<int>(std::strlen(text));
        return run(procedure_numbered("process_annotation"), {place_after(start), place_after(start)});
    }

    std::int32_t sample_rate() const { return field_of_token(global::text::voice_template, kSampleRate); }
    void set_word_name(std::uint8_t value) {
        std::uint8_t* c = cell(global::text::new_word);
        cell_write16(c + kCellShortAt, kWordName);
        *static_cast<std::uint8_t*>(resolve_ref(c).data) = value;
        reset_field_selector(c);
    }

    int read_ = 0;  // units of the input so far
};

TEST_F(ModeAnnotations, EachSettingIsReportedWithItsCode) {
    struct Case {
        const char* text;
        Callback told;
    };
    const Case cases[] = {{"`ts1 ", {0, 1}}, {"`ts2 ", {0, 2}}, {"`ts0 ", {0, 0}}, {"`ty0 ", {1, 0}}, {"`ty1 ", {1, 1}},
                          {"`da1 ", {3, 1}}, {"`da0 ", {3, 0}}, {"`du0 ", {19, 0}}, {"`du1 ", {19, 1}}};
    for (const Case& c : cases) {
        annotation_reports().clear();
        EXPECT_EQ(annotation(c.text), kProcedureSucceeded) << c.text;
        EXPECT_EQ(annotation_reports(), std::vector<Callback>{c.told}) << c.text;
    }
    EXPECT_EQ(stand_in().calls, 0);
}

TEST_F(ModeAnnotations, TheClientIsNotToldOfWhatIsSpelledOrHasNoSettingOfItsOwn) {
    for (const char* text : {"`ts3 ", "`espr1 ", "`espr0 ", "`esp0 ", "`esp2 ", "`esr1 ", "`eaux1 "}) {
        EXPECT_EQ(annotation(text), kProcedureSucceeded) << text;
    }
    EXPECT_EQ(stand_in().calls, 0);
    for (const char* text : {"`ts4 ", "`ts12 ", "`ty2 ", "`dx1 ", "`da2 ", "`du ", "`esr3 ", "`eaux2 "}) {
        const int before = stand_in().calls;
        EXPECT_EQ(annotation(text), kProcedureSucceeded) << text;
        EXPECT_EQ(stand_in().calls, before + 1) << text << " is spelled once";
    }
    EXPECT_TRUE(annotation_reports().empty());
}

TEST_F(ModeAnnotations, TheSampleRateGoesToTheVoiceTemplate) {
    EXPECT_EQ(annotation("`esr2 "), kProcedureSucceeded);
    EXPECT_EQ(sample_rate(), 16000);
    EXPECT_EQ(annotation("`esr0 "), kProcedureSucceeded);
    EXPECT_EQ(sample_rate(), 8000);
    EXPECT_EQ(annotation("`esr1 "), kProcedureSucceeded);
    EXPECT_EQ(sample_rate(), 11025);
    EXPECT_EQ(annotation("`esr5 "), kProcedureSucceeded);
    EXPECT_EQ(sample_rate(), 11025);
    EXPECT_EQ(stand_in().calls, 1);
}

TEST_F(ModeAnnotations, TheSpeechSwitchTakesEffectOnlyBeforeTheSentencesFirstWord) {
    ASSERT_EQ(short_of(global::text::speech_on), short_of(global::text::speech_on_value));
    set_word_name(2);  // a word is built
    EXPECT_EQ(annotation("`esp0 "), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::text::speech_on), short_of(global::text::speech_on_value));
    set_word_name(1);  // a new sentence
    EXPECT_EQ(annotation("`esp0 "), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::text::speech_on), short_of(global::text::false_value));
    set_word_name(3);
    EXPECT_EQ(annotation("`esp1 "), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::text::speech_on), short_of(global::text::false_value));
    ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
    EXPECT_EQ(annotation("`esp1 "), kProcedureSucceeded);
    EXPECT_EQ(short_of(global::text::speech_on), short_of(global::text::speech_on_value));
    EXPECT_EQ(stand_in().calls, 0);
}

// The text the engine puts before the client's at every language
// selection: the first voice, spelling off, no abbreviations, years read
// as years, no phrase prediction. Every annotation of it is obeyed and
// none is heard.
TEST_F(ModeAnnotations, TheSelectionTextSetsTheModesSilently) {
    set_short(global::text::spell_mode, 2);
    insert_stream_text(ctx_, kStreamInp, pointer_of(ctx_, global::input_end), "`v1 `ts0 `da0 `ty1 `pp0");
    set_pointer(ctx_, global::normalized_mark, begin_sync());
    set_pointer(ctx_, global::read_mark, pointer_of(ctx_, global::input_end));
    set_short_global(ctx_, global::input_status, 1);
    ASSERT_EQ(run(procedure_numbered("normalize_text"),
                  {region_value(cell(global::normalized_mark)), region_value(cell(global::read_mark))}),
              kProcedureSucceeded);
    EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{5, 0}, {6, 50}, {7, 65}, {8, 30}, {9, 0}, {10, 0}, {12, 92},
                                                  {11, 50}, {0, 0}, {3, 0}, {1, 1}, {13, 0}}));
    EXPECT_EQ(short_of(global::text::spell_mode), 0);
    EXPECT_EQ(short_of(global::text::abbr_dict_on), 0);
    EXPECT_EQ(short_of(global::text::year_mode), 1);
    EXPECT_EQ(short_of(global::text::phrase_prediction), 0);
    EXPECT_EQ(stand_in().calls, 0) << "nothing spelled";
    EXPECT_EQ(stream_field_text(ctx_, kStreamWord, 0), "") << "no word built";
    EXPECT_EQ(stream_field_text(ctx_, kStreamInp, 0), "` v 1 ' ' ` t s 0 ' ' ` d a 0 ' ' ` t y 1 ' ' ` p p 0");
}

}  // namespace
}  // namespace lorvana::test
