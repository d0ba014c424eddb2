// A preset voice as the client and the synthesizer see it, on the road a
// token of the input takes: the annotation dispatch hands "`v1" to the
// voice annotations, and the preset's eight values reach the client's
// annotation callback and the voice template. Case files see neither, so
// this runs here; voice_presets.cases has the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "../program/stream_walk.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/dictionaries/stream_text.h"

namespace lorvana::test {
namespace {

using Callback = AnnotationReport;

class PresetVoice : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        annotation_reports().clear();
        // The text first: init_vars puts the end of the input after it.
        ASSERT_NE(insert_stream_text(ctx_, kStreamInp, end_sync(), "`v1 Ola"), 0);
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("init_vars")), kProcedureSucceeded);
        set_word(global::text::input_start, static_cast<std::int32_t>(begin_sync()));
        command_of(ctx_)->annotation_callback = {&record_annotation, nullptr};
    }

    std::int32_t voice_field(const char* name) const {
        for (std::uint8_t k = 0; k < kStreamLayouts[kStreamKlatt].fields.size(); ++k) {
            if (std::string_view(kStreamLayouts[kStreamKlatt].fields[k].name) == name) {
                return field_of_token(global::text::voice_template, k);
            }
        }
        ADD_FAILURE() << "klatt has no field " << name;
        return 0;
    }
};

TEST_F(PresetVoice, PresetOneAtTheInputStartReachesTheClientAndTheTemplateWithoutAPause) {
    const std::uint32_t start = caller_cell(kTypeUnitRef, static_cast<std::int32_t>(begin_sync()));
    const std::uint32_t end = caller_cell(kTypeUnitRef, 0);
    ASSERT_EQ(run(procedure_numbered("process_annotation"), {start, end}), kProcedureSucceeded);

    // Every parameter in turn, the volume (12) before the speed (11).
    EXPECT_EQ(annotation_reports(), (std::vector<Callback>{{5, 0}, {6, 50}, {7, 65}, {8, 30}, {9, 0}, {10, 0}, {12, 92},
                                                  {11, 50}}));
    EXPECT_EQ(voice_field("vocal_tract"), 0);
    EXPECT_EQ(voice_field("hed_size"), 50);
    EXPECT_EQ(voice_field("Rangeval"), 30);
    EXPECT_EQ(voice_field("gain_fac"), 100);
    EXPECT_EQ(voice_field("PSgain"), 20200);  // 2.02
    EXPECT_EQ(voice_field("stretch_fac"), 100);
    EXPECT_EQ(voice_field("Midline"), word_of(global::text::pitch_midline));
    // Nothing was spoken before it: the voice changed, but no pause.
    EXPECT_EQ(stream_field_text(ctx_, kStreamPhone, 0), "");
}

}  // namespace
}  // namespace lorvana::test
