// A body's calls honour the symbol table of the language in force: a row
// whose function is replaced (a recorder here) is called as replaced, with
// the argument words the built-in row would get, for a procedure a body
// calls, a primitive a body calls and the protocol's own entry and exit.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "procedure_test_support.h"
#include "rules/program/builtin_language.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/program/symbol_table.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kRegisterLanguages = procedure_numbered("RuvelProc_registerLanguages");

// The rows replaced: a procedure the body calls by name, a primitive its
// steps call, and the protocol's entry and success.
constexpr std::array<std::uint32_t, 4> kRows = {
    procedure_symbol("register_por_phones").symbol, primitive_symbol("move_i"), primitive_symbol("ventproc"),
    primitive_symbol("succeed")};

struct RowCall {
    std::uint32_t row;
    std::uint64_t context_word;  // argument 0 as the function received it
};
std::vector<RowCall>& row_calls() {
    static std::vector<RowCall> calls;
    return calls;
}

// Records the call, then does what the built-in row does.
template <std::size_t K>
std::uint64_t recording_row(const std::uint64_t* args) {
    row_calls().push_back({kRows[K], args[0]});
    return kSymbolArrays.functions[kRows[K]](args);
}

class ReplacedRows : public RowReplacingTest {
protected:
    void SetUp() override {
        RowReplacingTest::SetUp();
        row_calls().clear();
        replace_row(kRows[0], &recording_row<0>);
        replace_row(kRows[1], &recording_row<1>);
        replace_row(kRows[2], &recording_row<2>);
        replace_row(kRows[3], &recording_row<3>);
    }
};

TEST_F(ReplacedRows, EachReplacedRowIsCalledAsReplacedWithTheBuiltInRowsWords) {
    ASSERT_EQ(run(kRegisterLanguages), kProcedureSucceeded);
    std::array<int, kRows.size()> seen{};
    for (const RowCall& call : row_calls()) {
        for (std::size_t k = 0; k < kRows.size(); ++k) seen[k] += call.row == kRows[k] ? 1 : 0;
        // A procedure's row takes the context's region value, a primitive's
        // (mask bit 0) the context's address.
        const bool procedure = call.row == kRows[0];
        EXPECT_EQ(call.context_word, procedure ? std::uint64_t{region_value(ctx_)}
                                               : static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ctx_)))
            << "row " << call.row;
    }
    // The phones are registered once; every procedure that ran entered
    // through ventproc, and those that succeeded left through succeed.
    EXPECT_EQ(seen[0], 1);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], seen[0]);
    EXPECT_GT(seen[3], 0);
    EXPECT_LE(seen[3], seen[2]);
}

}  // namespace
}  // namespace lorvana::test
