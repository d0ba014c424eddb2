// A user dictionary loaded from its file into a started engine over the
// built-in Portuguese rules: user_rootdict, run through the dispatcher,
// finds the word's root entry, and its phonetic input becomes the word's
// phones with their stress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/user_dictionary/user_dictionary.h"
#include "platform/region/region.h"
#include "rules/program/builtin_language.h"
#include "rules/program/global_registry.h"
#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/core/pta.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure_test_support.h"

namespace lorvana::test {
namespace {

// The number is worked out at compile time from the procedure's name, so the index into
// kProcedureTable follows the name and not a figure written by hand.
constexpr std::uint32_t kUserRootdict = procedure_numbered("user_rootdict");

// The language in force is state shared by the whole process, so the fixture saves it before
// making its engine and puts it back last, once the base class has torn down.
class UserRootThroughRules : public EngineOverLanguage {
protected:
    void SetUp() override {
        outside_ = language_in_force();
        make_engine(find_language(kPtbrVersionCode));
        ASSERT_NE(engine, nullptr);
        set_language_in_force(find_language(kPtbrVersionCode));
        ASSERT_EQ(engine->start(), 0);
        // The process id in the name keeps two runs at the same time from writing or removing each
        // other's file.
        file_ = std::filesystem::temp_directory_path() / ("lorvana-raizes-" + std::to_string(::getpid()) + ".dic");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        EngineOverLanguage::TearDown();
        set_language_in_force(outside_);
    }
    RuleContext* ctx() { return engine->context(); }
    // A global's offset counts bytes from the start of the context, so the result belongs to this
    // engine's context alone.
    std::uint8_t* cell(const GlobalEntry& g) { return reinterpret_cast<std::uint8_t*>(ctx()) + g.offset; }
    // Builds a pointer argument as the rules take it: a zeroed 8-byte cell in the region, marked
    // as a unit reference before the sync is stored. The caller gets the cell's 32-bit region
    // value, not a native pointer.
    std::uint32_t pointer_cell(std::uint32_t sync) {
        auto* c = static_cast<std::uint8_t*>(region_calloc(1, 8));
        cells_.push_back(c);
        cell_write16(c, kTypeUnitRef);
        set_pointer_cell_unit(c, sync);
        return region_value(c);
    }
    // The argument list is the context first, then the two ends of the word; the count of 3 must
    // match the array.
    std::int32_t user_rootdict(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t args[] = {region_value(ctx()), pointer_cell(a), pointer_cell(b)};
        return dispatch_procedure(ctx(), &kProcedureTable[kUserRootdict], args, 3);
    }
    std::vector<std::uint8_t*> cells_;
    std::filesystem::path file_;
    const LanguageRecord* outside_ = nullptr;
};

TEST_F(UserRootThroughRules, ARootEntryInPhoneticInputGivesTheWordsPhones) {
    { std::ofstream(file_) << "casa\t`[k1aza]\n"; }
    // The block above has closed the stream by now, so the entry is written out before
    // loadDictionary opens the file.
    UserDictionary* d = engine->newDictionary();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(engine->loadDictionary(d, 1, file_.c_str()), 0);
    ASSERT_EQ(engine->setActiveDictionary(d), 0);

    ASSERT_EQ(insert_stream_text(ctx(), kStreamInp, stream_syncs(ctx(), kStreamInp).back(), "casa"), 1);
    // The syncs are read again because the insertion has added new ones to the stream.
    const std::vector<std::uint32_t> syncs = stream_syncs(ctx(), kStreamInp);
    ASSERT_GE(syncs.size(), 5u);
    // Four letters lie between five syncs: the fifth from the end stands before "c", the last one
    // after the final "a".
    const std::uint32_t a = syncs[syncs.size() - 5];
    const std::uint32_t b = syncs[syncs.size() - 1];
    // The word rules look a word up where its morphs begin and end.
    for (std::uint32_t at : {a, b}) {
        // proj_def gets no position as an argument, so lpta has to be set anew for each end of the
        // word.
        ctx()->lpta = Pta{at, kStreamInp, 0, kPtaResolved};
        proj_def(ctx(), kStreamMorph);
    }
    cell_write16(cell(global::text::user_dicts_on) + kCellShortAt, 1);

    EXPECT_EQ(user_rootdict(a, b), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx()), 0);
    // The input `[k1aza] has five characters in its brackets but gives four phones, k, a, z and a:
    // the 1 is no phone of its own.
    EXPECT_EQ(stream_tokens(ctx(), kStreamPhone).size(), 4u);
    EXPECT_EQ(cell_read16(cell(global::text::spr_word) + kCellShortAt), 1);
    EXPECT_EQ(cell_read16(cell(global::text::user_root_found) + kCellShortAt), 1);
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

}  // namespace
}  // namespace lorvana::test
