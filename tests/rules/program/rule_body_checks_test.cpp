// The checks that test builds make of a body's own slips: a binding of an
// argument the procedure does not take or of a cell of another kind, a
// read of a cell of another type, a label that no step handles. Each slip
// aborts the rules, so its case fails, and the error stream names the
// procedure and the slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "example_rule_body.h"
#include "rule_case_runner.h"
#include "rules/program/body_table.h"
#include "rules/program/rule_body.h"

namespace lorvana::test {
namespace {

// The faulty bodies stand in for destress_compounds, a procedure of two
// arguments, through the test-body hook (as in the worked example).
constexpr auto kPointerAndShort = frame(kPointer, kShort);
constexpr Local kWhere = kPointerAndShort[0];
constexpr Local kCount = kPointerAndShort[1];

std::int32_t binds_a_third_argument(RuleBody& b) {
    b.bind(kWhere, 1);
    b.bind(kCount, 3);
    b.no_fence();
    return b.succeed();
}

std::int32_t binds_a_pointer_to_a_number(RuleBody& b) {
    b.bind(kWhere, 2);
    b.no_fence();
    return b.succeed();
}

std::int32_t reads_a_pointer_as_a_number(RuleBody& b) {
    b.bind(kWhere, 1);
    b.bind(kCount, 2);
    b.no_fence();
    b.assign(kCount, b.read(kWhere));
    return b.succeed();
}

std::int32_t reads_a_short_as_fixed_point(RuleBody& b) {
    b.bind(kWhere, 1);
    b.bind(kCount, 2);
    b.no_fence();
    return b.read_fixed(kCount) > 0 ? b.succeed() : b.fail();
}

std::int32_t reads_a_pointer_global_as_a_number(RuleBody& b) {
    b.bind(kWhere, 1);
    b.bind(kCount, 2);
    b.no_fence();
    return b.read(global::ruvel_end) > 0 ? b.succeed() : b.fail();
}

std::int32_t goes_to_a_missing_step(RuleBody& b) {
    b.bind(kWhere, 1);
    b.bind(kCount, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                step = 7;
                break;
            default:
                return b.fail_at(step, 5);
        }
    }
}

constexpr BodyShape kShape = body_shape("destress_compounds", kPointerAndShort);

struct Slip {
    const char* name;
    BodyFunction body;
    const char* message;  // what the error stream must say
};

const Slip kSlips[] = {
    {"binds_a_third_argument", &rule_body<kShape, &binds_a_third_argument>,
     "rules: destress_compounds binds local 1 to argument 3, but takes 2 arguments"},
    {"binds_a_pointer_to_a_number", &rule_body<kShape, &binds_a_pointer_to_a_number>,
     "rules: destress_compounds binds local 0 (a pointer) to argument 2, which is a short"},
    {"reads_a_pointer_as_a_number", &rule_body<kShape, &reads_a_pointer_as_a_number>,
     "rules: destress_compounds reads local 0, which is a pointer, as a number"},
    {"reads_a_short_as_fixed_point", &rule_body<kShape, &reads_a_short_as_fixed_point>,
     "rules: destress_compounds reads local 1, which is a short, as a fixed-point number"},
    {"reads_a_pointer_global_as_a_number", &rule_body<kShape, &reads_a_pointer_global_as_a_number>,
     "rules: destress_compounds reads global ruvel_end, which is a pointer, as a number"},
    {"goes_to_a_missing_step", &rule_body<kShape, &goes_to_a_missing_step>,
     "rules: destress_compounds reached label 7, which is none of its steps"},
};

// The case: a place and a count, then the call.
RuleCase slip_case(const std::string& bodies) {
    RuleCase c{"checks", bodies, 1, {}};
    const std::vector<std::vector<std::string>> lines = {
        {"bodies", bodies},
        {"text", "inp", "ab"},
        {"cell", "@where", "pointer"},
        {"place", "@where", "inp", "0"},
        {"cell", "@count", "short", "4"},
        {"call", "destress_compounds", "@where", "@count"},
        {"expect", "answer", "94"},
    };
    for (std::size_t k = 0; k < lines.size(); ++k) c.statements.push_back({lines[k], static_cast<int>(k + 2)});
    return c;
}

class BodyChecks : public testing::TestWithParam<Slip> {};

TEST_P(BodyChecks, ASlipFailsItsCaseAndIsNamed) {
    const Slip& slip = GetParam();
    register_case_bodies(slip.name, {[&] { return set_test_body(kExampleProcedure, slip.body); },
                                     [] { set_test_body(kExampleProcedure, nullptr); }});
    testing::internal::CaptureStderr();
    const std::vector<std::string> failures = run_rule_case(slip_case(slip.name));
    const std::string said = testing::internal::GetCapturedStderr();

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("the rules were aborted"), std::string::npos) << failures[0];
    EXPECT_NE(said.find(slip.message), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Slips, BodyChecks, testing::ValuesIn(kSlips),
                         [](const testing::TestParamInfo<Slip>& info) { return std::string(info.param.name); });

// The same case with a body that makes no slip passes: the checks let a
// right binding and right reads through (the count read is 4).
std::int32_t counts_right(RuleBody& b) {
    b.bind(kWhere, 1);
    b.bind(kCount, 2);
    b.no_fence();
    return b.read(kCount) == 4 ? b.fail() : b.succeed();
}

TEST(BodyChecks, ABodyWithoutSlipsRunsItsCase) {
    register_case_bodies("counts_right", {[] { return set_test_body(kExampleProcedure, &rule_body<kShape, &counts_right>); },
                                          [] { set_test_body(kExampleProcedure, nullptr); }});
    const std::vector<std::string> failures = run_rule_case(slip_case("counts_right"));
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
}  // namespace lorvana::test
