// The command interface over a handle: creation, version, statuses, and
// annotations of added text reaching the engine and the client.
#include "engine/instance/command_interface.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/language/dialect_key.h"
#include "engine/language/dialect_select.h"
#include "engine/engine_object/engine_holder.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "engine/zpi_test_support.h"

namespace lorvana {
namespace {

TEST(CommandInterfaceTest, VersionStopsAtTheFirstNullPointer) {
    // The slots start at 9 so that a written 0 can be told from a slot left alone. Outputs are
    // filled in argument order: with the third pointer null, the first two receive 7 and 0, and
    // the fourth keeps its 9.
    std::uint32_t v[4] = {9, 9, 9, 9};
    EXPECT_EQ(cmd_version(&v[0], &v[1], &v[2], &v[3]), kZpiOk);
    EXPECT_EQ(v[0], 7u);
    EXPECT_EQ(v[1], 0u);
    EXPECT_EQ(v[2], 0u);
    EXPECT_EQ(v[3], 0u);
    std::uint32_t w[4] = {9, 9, 9, 9};
    EXPECT_EQ(cmd_version(&w[0], &w[1], nullptr, &w[3]), kZpiBadArgument);
    EXPECT_EQ(w[0], 7u);
    EXPECT_EQ(w[1], 0u);
    EXPECT_EQ(w[3], 9u);
    EXPECT_EQ(cmd_default_callback(), 0);
}

TEST(CommandInterfaceTest, CreateRefusesAMissingOutAndAnUnregisteredDialect) {
    EXPECT_EQ(cmd_create(nullptr, 0), kZpiBadArgument);
    // The handle starts as a non-null dummy, its own address, which is never followed. Finding it
    // null afterwards proves that a failed cmd_create clears the output, which a null start could
    // not show.
    ZPIHandle* handle = reinterpret_cast<ZPIHandle*>(&handle);
    EXPECT_EQ(cmd_create(&handle, 0x10000), kZpiNoEngine);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(cmd_destroy(nullptr), kZpiBadArgument);
}

TEST(CommandInterfaceTest, NullHandlesAreRefused) {
    std::int32_t value = 0;
    EXPECT_EQ(cmd_add_text(nullptr, "a", 1, 0, 0, 0), kZpiBadArgument);
    EXPECT_EQ(cmd_is_busy(nullptr), kZpiBadArgument);
    EXPECT_EQ(cmd_get_param(nullptr, 0, 0, &value), kZpiBadArgument);
    EXPECT_EQ(cmd_set_backend_param(nullptr, 1, 2, 3), kZpiBadArgument);
    EXPECT_EQ(cmd_get_filter_manager(nullptr), nullptr);
    // This call's result is not looked at, so the count is the only sign of refusal: it must drop
    // from 5 to 0, or a caller would read entries that were never filled in.
    std::uint32_t count = 5;
    cmd_list_filters(nullptr, 0, nullptr, &count);
    EXPECT_EQ(count, 0u);
}

// A handle whose instance runs the scripted language.
class HandleTest : public ::testing::Test {
protected:
    // Major 7 in the upper 16 bits and minor 0 in the lower, which is the code of the section
    // "[7.0]".
    static constexpr std::uint32_t kCode = 0x70000;

    // Builds the handle in two steps. Constructing it with an unregistered code leaves a live
    // instance with status kZpiNoEngine, and the scripted language is then registered in that
    // instance under kCode, so a later cmd_set_dialect can find it. No dialect is selected when a
    // test body starts.
    void SetUp() override {
        reset_script();
        void* memory = ralMemAlloc(sizeof(ZPIHandle));
        ASSERT_NE(memory, nullptr);
        // Code 0x10000 has no language: the handle is made, its dialect not.
        handle = new (memory) ZPIHandle(0x10000u);
        ASSERT_NE(handle->instance, nullptr);
        ASSERT_EQ(handle->status, kZpiNoEngine);
        ASSERT_NE(engine_holder_make(handle->instance->languages(), kCode, scripted_language()), nullptr);
    }
    // The handle is destroyed while the buffer and record it was given still exist, since fixture
    // members outlive TearDown. The null check covers a SetUp that stopped before the handle was
    // made. The script is reset last, once the instance that uses it is gone.
    void TearDown() override {
        if (handle != nullptr) cmd_destroy(handle);
        reset_script();
    }

    // Brings the handle to the state a synthesis test needs: dialect, callback, then output. The
    // callback gets the address of record as its data, and the size is passed in bytes, so 512
    // samples count as 1024.
    void selectWithOutput() {
        ASSERT_EQ(cmd_set_dialect(handle, kCode), kZpiOk);
        ASSERT_EQ(cmd_register_callback(handle, &test::record_event, reinterpret_cast<std::uintptr_t>(&record), 0, 0),
                  kZpiOk);
        const OutputFormat format{2, 11025, 16};
        ASSERT_EQ(cmd_set_audio_output(handle, buffer, sizeof(buffer), &format), kZpiOk);
        record.buffer = buffer;
    }

    ZPIHandle* handle = nullptr;
    std::int16_t buffer[512] = {};
    test::ClientRecord record;
};

// Walks one slot through a success and a failure. Code 0 resolves to the registered 7.0 and leaves
// its key in the slot. The failed selection of 0x10000 still puts that code's key there, but
// resets the instance's dialect code to 0, so the slot alone does not tell whether a dialect is in
// force. The caller frees the key.
TEST_F(HandleTest, DialectZeroSelectsTheFirstSection) {
    void* slot = nullptr;
    EXPECT_EQ(dialect_select(&slot, handle->instance, 0), kZpiOk);
    EXPECT_EQ(handle->instance->dialect().code, kCode);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(static_cast<DialectKey*>(slot)->code, kCode);
    EXPECT_STREQ(static_cast<DialectKey*>(slot)->text, "7.0");
    // An unregistered code is not replaced by another.
    EXPECT_EQ(dialect_select(&slot, handle->instance, 0x10000), kZpiNoEngine);
    EXPECT_EQ(handle->instance->dialect().code, 0u);
    EXPECT_EQ(static_cast<DialectKey*>(slot)->code, 0x10000u);
    ralMemFree(slot);
    EXPECT_EQ(dialect_select(&slot, nullptr, 0), kZpiNoMemory);
}

TEST(DialectSelectTest, DialectZeroTriesTheLowerSectionsUpToTenWhenTheFirstFails) {
    reset_script();
    void* memory = ralMemAlloc(sizeof(ZPIHandle));
    ASSERT_NE(memory, nullptr);
    auto* handle = new (memory) ZPIHandle(0x10000u);
    ASSERT_NE(handle->instance, nullptr);
    // Only the engine's start is made to fail: the language is still registered, so its section is
    // found and tried before the search moves on.
    script().fail[kEntryStart] = true;
    ASSERT_NE(engine_holder_make(handle->instance->languages(), 0x70000, scripted_language()), nullptr);
    void* slot = nullptr;
    // "[7.0]" fails, then the search finds nothing below "[10.0]", which
    // fails too, and ends.
    EXPECT_EQ(dialect_select(&slot, handle->instance, 0), kZpiNoEngine);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(static_cast<DialectKey*>(slot)->code, 0xA0000u);
    EXPECT_STREQ(static_cast<DialectKey*>(slot)->text, "10.0");
    // The start entry ran once, for 7.0. No language is registered for 10.0, so that attempt ends
    // before reaching it.
    EXPECT_EQ(script().calls[kEntryStart], 1);
    ralMemFree(slot);
    cmd_destroy(handle);
    reset_script();
}

TEST(DialectKeyTest, SectionHeaders) {
    // The value is ten times the major number when the minor is 0 or absent, so "[7.0]" gives 70
    // and "[3]" gives 30. A header without a number gives 0.
    EXPECT_EQ(dialect_section_value("[7.0]"), 70u);
    EXPECT_EQ(dialect_section_value("[10.0]"), 100u);
    EXPECT_EQ(dialect_section_value("[3]"), 30u);
    EXPECT_EQ(dialect_section_value("[LanguageIndependent]"), 0u);
    DialectKey* key = dialect_key_from_section("[7.1]");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->code, 0x70001u);
    ralMemFree(key);
    // Double-byte is decided by the whole code, not by the major number: 0x60001 counts, while
    // 0x80001 below does not although 0x80000 does.
    const std::uint32_t wide[] = {0x60000, 0x60001, 0x60800, 0x60801, 0x80000, 0x80800, 0xB0000, 0xB0001, 0xB0800, 0xB0801};
    for (std::uint32_t code : wide) EXPECT_EQ(dialect_is_double_byte(code), 1) << code;
    EXPECT_EQ(dialect_is_double_byte(0x70000), 0);
    EXPECT_EQ(dialect_is_double_byte(0x80001), 0);
}

TEST_F(HandleTest, SetDialectSelectsTheCodeAndKeepsItsKey) {
    EXPECT_EQ(cmd_set_dialect(handle, kCode), kZpiOk);
    std::int32_t value = 0;
    EXPECT_EQ(cmd_get_param(handle, 0, 2, &value), kZpiOk);
    EXPECT_EQ(value, static_cast<std::int32_t>(kCode));
    // The key made by the selection stays with the handle's parameters, so the test reads it but
    // does not free it.
    ASSERT_NE(handle->params.owned_block, nullptr);
    EXPECT_EQ(static_cast<DialectKey*>(handle->params.owned_block)->code, kCode);
    EXPECT_EQ(cmd_set_dialect(handle, 0x20000), kZpiNoEngine);
}

TEST_F(HandleTest, ParamStatuses) {
    // The 7 must turn into -1: a refused read overwrites the output, so a caller cannot take an
    // old value for a real one.
    std::int32_t value = 7;
    EXPECT_EQ(cmd_get_param(handle, 1, 3, &value), kZpiBadParam);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(cmd_get_param(handle, 0, 0, nullptr), kZpiBadArgument);
    EXPECT_EQ(cmd_set_param(handle, 0, 0, 4), kZpiBadParam);
    EXPECT_EQ(cmd_set_param(handle, 3, 0, 0), kZpiBadParam);
    EXPECT_EQ(cmd_set_param(handle, 0, 14, 1), kZpiOk);
    EXPECT_EQ(cmd_get_param(handle, 0, 14, &value), kZpiOk);
    EXPECT_EQ(value, 1);
}

TEST_F(HandleTest, BusyAnswersThreeDuringARequestAndTwoWhenIdle) {
    selectWithOutput();
    EXPECT_EQ(cmd_is_busy(handle), 2);
    // The hold goes in before the text and keeps the request open, so the checks below see a busy
    // handle however fast the engine is. Without it the request might end first.
    ASSERT_EQ(cmd_insert_hold(handle), kZpiOk);
    ASSERT_EQ(cmd_add_text(handle, "abc", 3, 0, 0, 0), kZpiOk);
    EXPECT_EQ(cmd_is_busy(handle), 3);
    EXPECT_EQ(handle->cmdIsBusy(), kCommandStateSynthesizing);
    // Busy: output selection and the callback are refused.
    EXPECT_EQ(cmd_register_callback(handle, &test::record_event, 0, 0, 0), kZpiBusy);
    EXPECT_EQ(cmd_close_audio_device(handle), kZpiBusy);
    ASSERT_EQ(cmd_release_hold(handle), kZpiOk);
    ASSERT_EQ(handle->cmdSynthesize(), kZpiOk);
    EXPECT_EQ(handle->cmdWait(), kSyncReached);
    EXPECT_EQ(cmd_is_busy(handle), 2);
    // The wait has already taken the request's end, so a later query finds nothing awaited.
    EXPECT_EQ(cmd_query_state(handle), kSyncNothingAwaited);
}

TEST_F(HandleTest, AddTextWithAReservedArgumentAnswersMinusEightAndQueuesNothing) {
    selectWithOutput();
    // The 5 in the last argument is what gets refused; other tests pass 1 before it with a final 0
    // and succeed. The refusal comes before queuing, so the handle stays idle with nothing
    // pending.
    EXPECT_EQ(cmd_add_text(handle, "abc", 3, 0, 1, 5), kZpiReservedNotZero);
    EXPECT_EQ(cmd_is_busy(handle), 2);
    EXPECT_EQ(handle->instance->pendingCount(), 0);
}

TEST_F(HandleTest, OutputArgumentsAreChecked) {
    ASSERT_EQ(cmd_set_dialect(handle, kCode), kZpiOk);
    const OutputFormat format{2, 11025, 16};
    EXPECT_EQ(cmd_set_audio_output(handle, buffer, 0, &format), kZpiBadArgument);
    // Each size breaks a different rule: 7 is positive but odd, and cannot hold whole 16-bit
    // samples, while -2 is even but negative.
    EXPECT_EQ(cmd_set_audio_output(handle, buffer, 7, &format), kZpiBadArgument);
    EXPECT_EQ(cmd_set_audio_output(handle, buffer, -2, &format), kZpiBadArgument);
    char phonemes[8];
    EXPECT_EQ(cmd_set_phoneme_output(handle, phonemes, 1), kZpiBadArgument);
    EXPECT_EQ(cmd_set_phoneme_output(handle, phonemes, -4), kZpiBadArgument);
}

TEST_F(HandleTest, AnnotationsOfAddedTextReachTheEngine) {
    selectWithOutput();
    ASSERT_EQ(cmd_insert_hold(handle), kZpiOk);
    // Length -1 takes the text up to its terminator.
    ASSERT_EQ(cmd_add_text(handle, "abc `vs40 def", -1, 0, 1, 0), kZpiOk);
    ASSERT_EQ(cmd_release_hold(handle), kZpiOk);
    ASSERT_EQ(cmd_synthesize(handle), kZpiOk);
    EXPECT_EQ(cmd_wait(handle), kSyncReached);
    const std::string& texts = script().texts;
    const auto first = texts.find("abc");
    const auto annotation = texts.find("`vs40");
    ASSERT_NE(first, std::string::npos) << texts;
    ASSERT_NE(annotation, std::string::npos) << texts;
    // Order matters as well as presence: the annotation has to follow "abc", or its setting would
    // also affect the words written before it.
    EXPECT_LT(first, annotation) << texts;
    EXPECT_NE(texts.find("def"), std::string::npos) << texts;
}

// The two marks are told apart by callback kind: `ui arrives as kCbNamedMark4 and `aud as
// kCbNamedMark5. Their value is not a pointer but a region reference, which region_address turns
// into the string.
TEST_F(HandleTest, ANamedMarkReachesTheClientAsItsRelayType) {
    selectWithOutput();
    ASSERT_EQ(cmd_insert_hold(handle), kZpiOk);
    ASSERT_EQ(cmd_add_text(handle, "abc `ui\"here\" def `aud\"there\" ghi", -1, 0, 1, 0), kZpiOk);
    ASSERT_EQ(cmd_release_hold(handle), kZpiOk);
    ASSERT_EQ(cmd_synthesize(handle), kZpiOk);
    EXPECT_EQ(cmd_wait(handle), kSyncReached);
    const auto named4 = record.of_kind(kCbNamedMark4);
    const auto named5 = record.of_kind(kCbNamedMark5);
    ASSERT_EQ(named4.size(), 1u);
    ASSERT_EQ(named5.size(), 1u);
    // The client owns the copies.
    auto* here = static_cast<char*>(region_address(static_cast<std::uint32_t>(named4[0].value)));
    auto* there = static_cast<char*>(region_address(static_cast<std::uint32_t>(named5[0].value)));
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    EXPECT_STREQ(here, "here");
    EXPECT_STREQ(there, "there");
    region_free(here);
    region_free(there);
    // The mark is taken out of the text and relayed, so the engine must not see its spelling.
    EXPECT_EQ(script().texts.find("`ui"), std::string::npos) << script().texts;
}

TEST_F(HandleTest, BackEndEntryPoints) {
    // Starting at 99 shows that the call itself stores the 0.
    std::uint64_t out = 99;
    EXPECT_EQ(cmd_unregister_voice(handle, 1, 2, &out), kZpiOk);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(cmd_set_backend_param(handle, 1, 2, 3), kZpiOk);
}

TEST_F(HandleTest, FilterEntryPointsReachTheManager) {
    EXPECT_EQ(cmd_get_filter_manager(handle), handle->instance->filterManager());
    EXPECT_EQ(cmd_get_romanizer_host(handle), handle->instance->romanizerHost());
    FilterInterface* filter = nullptr;
    // Index 77 has no filter, and the entry points report that differently: loading answers
    // non-zero, the active query and activation answer 0, and the description falls back to a
    // fixed text.
    EXPECT_NE(handle->cmdLoadFilter(kCode, 77, &filter), 0);  // nothing registered at 77
    EXPECT_EQ(cmd_filter_is_active(handle, 77), 0);
    EXPECT_EQ(cmd_activate_filter_index(handle, 77), 0);
    char description[256] = {};
    cmd_filter_description(handle, kCode, 77, description);
    EXPECT_STREQ(description, "Unknown Filter");
    // The count goes in as the room in indexes and must not come back larger, or a caller would
    // read past the array.
    std::uint32_t count = 4;
    std::int32_t indexes[4] = {};
    handle->cmdListFilters(kCode, indexes, &count);
    EXPECT_LE(count, 4u);
}

}  // namespace
}  // namespace lorvana
