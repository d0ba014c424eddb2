// The procedure, bucket and symbol tables of the built-in language.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_table.h"

namespace lorvana {
namespace {

// A table number paired with the name expected there, so that a check can compare the two and
// still name the entry in its failure message.
struct NamedIndex {
    std::uint32_t index;
    const char* name;
};

// The spots sample both ends of the table (0 and 784) and places between, so a record inserted or
// dropped in the middle shifts the later names and is noticed. The set then rules out two records
// sharing a name.
TEST(ProcedureTable, NamesStandAtTheirNumbers) {
    // Checked at compile time, so the literal indices up to 784 used in these tests cannot run
    // past the table.
    static_assert(kProcedureTable.size() == 785);
    const NamedIndex kSpots[] = {
        {0, "tok_dict"},           {1, "char_name"},
        {17, "insert_spr_phone"},  {62, "init_lang_vars"},
        {64, "set_lang_global_constants"}, {66, "RuvelProc_flush"},
        {117, "add_filtered_val"}, {128, "synthesizeRange"},
        {156, "do_fric_amps"},     {172, "callInternalSynthesizer"},
        {193, "get_formant_voice_vals"}, {270, "RuvelProc_main"},
        {271, "RuvelProc_start"},  {272, "RuvelProc_process_remaining"},
        {274, "RuvelProc_process_sentences"}, {285, "RuvelProc_end"},
        {447, "por_tok_dict"},     {501, "por_ph_ng"},
        {747, "coord_conj"},       {748, "subord_conj"},
        {749, "prep_phrase"},      {753, "conjoined_NPs"},
        {783, "init_por_word_vars"}, {784, "set_phrase_defaults"},
    };
    for (const NamedIndex& s : kSpots) {
        SCOPED_TRACE(s.index);
        EXPECT_STREQ(kProcedureTable[s.index].name, s.name);
    }
    // Strings rather than pointers go into the set, so two records with equal text collapse into
    // one and the size falls below 785.
    std::set<std::string> names;
    for (const ProcedureRecord& r : kProcedureTable) names.insert(r.name);
    EXPECT_EQ(names.size(), 785u);
}

// Walks the modules in order with `next` as the first number not yet covered. Each module must
// begin exactly there, which excludes gaps and overlaps: one that starts at 287 with 78 procedures
// covers up to 364 and forces the next to start at 365.
TEST(ProcedureTable, ModulesPartitionTheProcedures) {
    std::uint32_t next = 0;
    for (const RuleModule& m : kRuleModules) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.first, next);
        for (std::uint32_t n = m.first; n < m.first + m.count; ++n) {
            EXPECT_STREQ(kProcedureTable[n].module, m.name) << n;
        }
        next = m.first + m.count;
    }
    // The loop alone would accept a module list that stops early; this makes the last module end
    // with the last procedure.
    EXPECT_EQ(next, 785u);
    EXPECT_STREQ(kRuleModules.front().name, "f61_01.obj");
    EXPECT_EQ(kRuleModules[17].count, 78u);  // f61_18.obj, 287 .. 364
    EXPECT_STREQ(kProcedureTable[784].module, "written.obj");
}

// Bytecode lies end to end in table order: each record's offset must equal the sum of the lengths
// before it, and the final sum must fill the bytecode area. Changing one length therefore means
// moving the offset of every later record.
TEST(ProcedureTable, RecordFieldsKeepTheirInvariants) {
    std::uint32_t offset = 0;
    for (std::uint32_t n = 0; n < kProcedureTable.size(); ++n) {
        SCOPED_TRACE(n);
        const ProcedureRecord& r = kProcedureTable[n];
        EXPECT_EQ(r.bytecode_offset, offset);
        offset += r.bytecode_length;
        EXPECT_GE(r.argument_count, 1u);
        EXPECT_LE(r.argument_count, 12u);
        // The minimum grows with the argument count: one argument needs 188 + 8 = 196, the lower
        // bound checked below, and twelve need 188 + 96 = 284.
        EXPECT_GE(r.local_size, 188 + 8 * r.argument_count);
        EXPECT_EQ(r.local_size % 4, 0u);
        EXPECT_GE(r.local_size, 196u);
        EXPECT_LE(r.local_size, 484u);
        EXPECT_EQ(r.word_size, 8u);
        EXPECT_EQ(r.reserved, 0u);
        // `r` is a reference into the table, so the address handed over is that of the entry
        // itself; a copied record would have another address.
        EXPECT_EQ(procedure_number(&r), n);
    }
    EXPECT_EQ(offset, kBytecodeAreaSize);
}

// Checks the counts twice: as a histogram, whose entries add up to 785, and by naming the
// procedures with more than six arguments. The histogram alone would miss two procedures that
// swapped their counts.
TEST(ProcedureTable, ArgumentCountsFollowTheSignatures) {
    std::map<std::uint32_t, int> histogram;
    for (const ProcedureRecord& r : kProcedureTable) ++histogram[r.argument_count];
    // Read from each procedure's signature. The program's own summary gives
    // 37 five-argument and 14 six-argument procedures; the signatures give
    // one more with five and one fewer with six.
    const std::map<std::uint32_t, int> kExpected = {
        {1, 248}, {2, 98}, {3, 307}, {4, 72}, {5, 38}, {6, 13}, {7, 4}, {8, 2}, {10, 2}, {12, 1}};
    EXPECT_EQ(histogram, kExpected);

    const NamedIndex kWide[] = {
        {117, "add_filtered_val"}, {128, "synthesizeRange"}, {156, "do_fric_amps"},
        {172, "callInternalSynthesizer"}, {193, "get_formant_voice_vals"},
        {747, "coord_conj"}, {748, "subord_conj"}, {749, "prep_phrase"}, {753, "conjoined_NPs"}};
    // Parallel to kWide: entry i is the argument count of kWide[i], so both lists must be edited
    // together. They match the histogram's tail: four sevens, two eights, two tens and one twelve.
    const std::uint32_t kWideCounts[] = {7, 7, 12, 7, 10, 8, 10, 8, 7};
    std::set<std::uint32_t> wide;
    for (std::uint32_t n = 0; n < kProcedureTable.size(); ++n) {
        if (kProcedureTable[n].argument_count > 6) wide.insert(n);
    }
    // Equal sizes, together with the count check on each listed procedure, show that the list is
    // complete: nine distinct numbers above six arguments, and nine found in the table.
    EXPECT_EQ(wide.size(), std::size(kWide));
    for (std::size_t i = 0; i < std::size(kWide); ++i) {
        SCOPED_TRACE(kWide[i].name);
        EXPECT_STREQ(kProcedureTable[kWide[i].index].name, kWide[i].name);
        EXPECT_EQ(kProcedureTable[kWide[i].index].argument_count, kWideCounts[i]);
    }
    // These are the RuvelProc entry procedures that no symbol reaches; their single argument is
    // the context.
    for (std::uint32_t n : {66u, 270u, 271u, 272u, 274u, 285u}) {
        EXPECT_EQ(kProcedureTable[n].argument_count, 1u) << kProcedureTable[n].name;
    }
}

// Walks two levels of sentinel-ended lists: a null pointer ends the bucket array, and a slot with
// index kBucketEnd ends each bucket. Every number met is tallied in `seen`, so a procedure left
// out shows as 0 and one listed twice as 2.
TEST(BucketTable, EveryProcedureStandsInExactlyOneBucketWithItsBody) {
    const BodySlot* const* buckets = builtin_language().body_buckets;
    ASSERT_EQ(buckets, kBucketList.buckets);
    std::array<int, 785> seen{};
    std::uint32_t bucket_count = 0;
    for (; buckets[bucket_count] != nullptr; ++bucket_count) {
        SCOPED_TRACE(bucket_count);
        const BodySlot* slot = buckets[bucket_count];
        std::uint32_t size = 0;
        // Starts below the first valid number so that procedure 0 passes the ascending check; the
        // comparison is signed, since an unsigned -1 would be larger than any index.
        std::int64_t previous = -1;
        for (; slot->index != kBucketEnd; ++slot, ++size) {
            // Has to stop the test rather than just report, because the index is used on `seen` a
            // few lines down.
            ASSERT_LT(slot->index, 785u);
            EXPECT_GT(static_cast<std::int64_t>(slot->index), previous);
            previous = static_cast<std::int64_t>(slot->index);
            ++seen[slot->index];
            EXPECT_NE(slot->body, nullptr);
            EXPECT_EQ(slot->body, procedure_body(static_cast<std::uint32_t>(slot->index)));
        }
        EXPECT_EQ(slot->body, nullptr);
        // 785 procedures over 32 buckets average about 24.5, and the sizes stay close to that.
        EXPECT_GE(size, 22u);
        EXPECT_LE(size, 25u);
    }
    EXPECT_EQ(bucket_count, 32u);
    for (std::uint32_t n = 0; n < 785; ++n) EXPECT_EQ(seen[n], 1) << n;
    EXPECT_EQ(procedure_body(785), nullptr);
}

// Compares three views of the same progress: the flag of each procedure, the count of each module
// and the printed report. No number of written bodies is fixed here, so the test holds as more are
// written.
TEST(BodyProgress, CountsWrittenBodiesPerModule) {
    std::uint32_t written = 0;
    for (std::uint32_t n = 0; n < 785; ++n) written += body_written(n) ? 1 : 0;
    std::uint32_t by_module = 0;
    for (std::uint32_t m = 0; m < kRuleModules.size(); ++m) {
        EXPECT_LE(written_bodies_in_module(m), kRuleModules[m].count);
        by_module += written_bodies_in_module(m);
    }
    EXPECT_EQ(by_module, written);
    // A module number past written.obj, which is module 44, counts as zero, just as procedure
    // number 785 counts as not written.
    EXPECT_EQ(written_bodies_in_module(45), 0u);
    EXPECT_FALSE(body_written(785));

    char buffer[4096] = {};
    // The stream is given one byte less than the zeroed buffer, so the text stays terminated even
    // if the report fills it. Closing the stream flushes it, which must happen before the buffer
    // is read.
    std::FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(out, nullptr);
    print_body_progress(out);
    std::fclose(out);
    const std::string text = buffer;
    // A search limited to position 0 tests that the report begins with this line; the later
    // searches start with a newline so that they match only at the start of a line.
    EXPECT_EQ(text.rfind("f61_01.obj " + std::to_string(written_bodies_in_module(0)) + "/65\n", 0), 0u);
    EXPECT_NE(text.find("\nwritten.obj " + std::to_string(written_bodies_in_module(44)) + "/1\n"),
              std::string::npos);
    EXPECT_NE(text.find("\ntotal " + std::to_string(written) + "/785\n"), std::string::npos);
}

// A primitive's expected symbol number, name and argument mask; bit 0 of the mask stands for the
// context pointer.
struct Primitive {
    std::uint32_t symbol;
    const char* name;
    std::uint32_t mask;
};

// Functions, names and masks are parallel arrays indexed by symbol number, and the language record
// must point at these very arrays. A symbol either stands for a procedure, with mask 0 and the
// procedure's name, or is a primitive with no procedure.
TEST(SymbolTable, HoldsPrimitivesAndProcedureStubs) {
    const SymbolTable& t = symbol_table();
    const LanguageRecord& r = builtin_language();
    EXPECT_EQ(r.symbol_functions, t.functions);
    EXPECT_EQ(r.symbol_names, t.names);
    EXPECT_EQ(r.program_image, t.masks);
    EXPECT_EQ(r.procedures, kProcedureTable.data());

    EXPECT_STREQ(t.names[0], "setjmp3");
    EXPECT_EQ(t.functions[0], nullptr);
    EXPECT_EQ(symbol_procedure(0), kNoProcedure);

    std::uint32_t primitives = 0;
    std::set<std::int32_t> called;
    // Starts at 1 because symbol 0, setjmp3, has no function. The 148 primitives and 732
    // procedures make 880, the number of the last symbol.
    for (std::uint32_t s = 1; s < kSymbolCount; ++s) {
        SCOPED_TRACE(s);
        EXPECT_NE(t.functions[s], nullptr);
        const std::int32_t p = symbol_procedure(s);
        if (p == kNoProcedure) {
            ++primitives;
            EXPECT_NE(t.masks[s] & 1u, 0u);  // every primitive takes the context as a pointer
            continue;
        }
        EXPECT_EQ(t.masks[s], 0u);
        EXPECT_STREQ(t.names[s], kProcedureTable[p].name);
        // The insertion fails when the procedure is already in the set, so two symbols may not
        // lead to the same procedure.
        EXPECT_TRUE(called.insert(p).second);
    }
    EXPECT_EQ(primitives, 148u);
    EXPECT_EQ(called.size(), 732u);
    EXPECT_EQ(symbol_procedure(kSymbolCount), kNoProcedure);

    const Primitive kPrimitives[] = {
        {1, "ventproc", 0x3f},          {2, "get_parm", 0x7},
        {7, "backtrack_function", 0x3}, {8, "bspop_boa", 0x80000001},
        {10, "succeed", 0x1},           {153, "forto_adv_upto_r", 0x61},
        {201, "addStreamArraySsValC", 0x1f}, {277, "callSynthesizeArray", 0x3fff},
        {345, "for_adv", 0x39},         {349, "print_stream", 0x11},
        {582, "actd_lookup", 0xd},      {800, "forto_adv_upto_l", 0x61},
    };
    for (const Primitive& p : kPrimitives) {
        SCOPED_TRACE(p.name);
        EXPECT_STREQ(t.names[p.symbol], p.name);
        EXPECT_EQ(t.masks[p.symbol], p.mask);
        EXPECT_EQ(symbol_procedure(p.symbol), kNoProcedure);
    }
    // Works in one direction: a symbol with this flag must be bspop_boa. That bspop_boa has its
    // full mask is checked in the list above.
    for (std::uint32_t s = 0; s < kSymbolCount; ++s) {
        if ((t.masks[s] & kMaskAnswersPointer) != 0) {
            EXPECT_STREQ(t.names[s], "bspop_boa");
        }
    }
    EXPECT_STREQ(t.names[6], "por_tok_dict");
    EXPECT_STREQ(t.names[880], "adjust_phones");
}

TEST(SymbolTable, EveryPrimitiveIsBuilt) {
    // Every primitive the rule program reaches must be served, the engine's
    // user-dictionary calls included.
    const SymbolTable& t = symbol_table();
    // Collected as numbers rather than counted, so a failure prints which symbols still have a
    // placeholder.
    std::set<std::uint32_t> placeholders;
    std::uint32_t built = 0;
    for (std::uint32_t s = 1; s < kSymbolCount; ++s) {
        if (symbol_procedure(s) != kNoProcedure) continue;
        if (primitive_placeholder(s)) {
            placeholders.insert(s);
        } else {
            ++built;
        }
    }
    EXPECT_EQ(placeholders, std::set<std::uint32_t>{});
    EXPECT_STREQ(t.names[321], "callUserDictLookup");
    EXPECT_STREQ(t.names[326], "callInsertLastDictString");
    EXPECT_EQ(built, kPrimitiveCount);
}

// Takes the procedures that no symbol leads to and sorts them into entry points and the rest. The
// numbers agree with the symbol table: 785 - 732 = 53, which is 6 entries and 47 others.
TEST(SymbolTable, ProceduresNoSymbolReaches) {
    const std::set<std::string> kEntries = {"RuvelProc_start", "RuvelProc_end", "RuvelProc_flush",
                                            "RuvelProc_process_sentences",
                                            "RuvelProc_process_remaining", "RuvelProc_main"};
    const std::set<std::string> kUnreferenced = {
        "breakup_spr_phones", "RuvelProc_registerLanguages", "init_current_word_ptrs", "extend_vals",
        "shift_tone", "do_voice_bar", "print_F_trans", "print_streamarrays_from_ruvel",
        "RuvelProc_getInputCharCount", "end_of_token", "insert_non_phrase_pause", "find_next_token",
        "find_prev_word_optional_comma", "precedes_number", "abbr_before_num", "spell_out_token",
        "delete_comma_sync", "is_hyphenated_word", "between_proper_names", "mark_non_letter",
        "lowercase_and_normalize", "string_to_short", "get_numRootSylls", "mark_syll_stress",
        "insert_initial_stress", "insert_root_final_stress", "test_stress_annot", "promote_word",
        "delete_phone_from_right", "delete_morph_from_left", "delete_morph_from_right",
        "delete_syll_from_left", "delete_syll_from_right", "strip_last_digit", "copy_token",
        "same_inp", "is_in_parentheses", "reset_endptr_bounded", "first_root_vow", "por_ph_ng",
        "do_por_voice_bar", "get_nonpickup_word", "misc_phrase", "strip_nonlex_prefix",
        "strip_prod_prefix", "legal_initial_consonants", "strip_other_prefix"};
    // A set silently drops a repeated name, so the size guards the list itself before it is
    // compared.
    ASSERT_EQ(kUnreferenced.size(), 47u);
    std::set<std::int32_t> called;
    // Primitives add kNoProcedure to the set as well, which does no harm as long as that value is
    // not a procedure number.
    for (std::uint32_t s = 0; s < kSymbolCount; ++s) called.insert(symbol_procedure(s));
    std::set<std::string> entries;
    std::set<std::string> unreferenced;
    // A name not among the entries goes to `unreferenced`, so a procedure that newly loses its
    // symbol fails the comparison by name.
    for (std::uint32_t n = 0; n < 785; ++n) {
        if (called.count(static_cast<std::int32_t>(n)) != 0) continue;
        const std::string name = kProcedureTable[n].name;
        (kEntries.count(name) != 0 ? entries : unreferenced).insert(name);
    }
    EXPECT_EQ(entries, kEntries);
    EXPECT_EQ(unreferenced, kUnreferenced);
}

}  // namespace
}  // namespace lorvana
