/*
 * Drives a RomanizerHost as a worker would: text goes in through romAddText and escaped pieces
 * come out of romProcess until it answers 0. The fixture's RecordingOwner collects what the host
 * sends straight to the engine input, so a test can tell the two routes apart. The early tests run
 * without a romanizer; a later one registers FakeRomanizer and follows it from factory to
 * destruction. The trace pair runs its calls in a child process and compares the lines written
 * there.
 */
#include "engine/romanizer/romanizer_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/romanizer/romanizer_registry.h"
#include "rules/runtime/rerun_child.h"

namespace lorvana {
namespace {

// Records what the host hands to the engine input.
class RecordingOwner : public RomanizerHostOwner {
public:
    void addEngineText(const char* text, std::uint32_t length) override {
        pieces.emplace_back(text, static_cast<std::size_t>(length));
    }
    void endOfText() override { ++ends; }
    bool escapesVerticalBar() override { return bar; }

    std::vector<std::string> pieces;
    int ends = 0;
    bool bar = false;
};

class RomanizerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The owner is a fixture member, so it is still alive when TearDown deletes the host. A
        // fatal failure here keeps the test body from running with a null host.
        host = rom_host_new(&owner);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override { rom_host_delete(host); }

    // The worker's use: add, then process until nothing comes.
    std::vector<std::string> speak(char* text, std::int32_t flag) {
        // The text must be writable, because the host maps characters in the caller's buffer. The
        // expected 1 is the host's own answer; a loaded romanizer's answer would come through
        // instead, so this helper suits hosts without one.
        std::vector<std::string> out;
        EXPECT_EQ(host->romAddText(text, static_cast<std::int32_t>(std::strlen(text)), flag), 1);
        const char* piece = nullptr;
        for (std::int32_t n = host->romProcess(&piece, flag); n > 0; n = host->romProcess(&piece, flag)) {
            out.emplace_back(piece, static_cast<std::size_t>(n));
        }
        return out;
    }

    RecordingOwner owner;
    RomanizerHost* host = nullptr;
};

TEST_F(RomanizerHostTest, DefaultPathMapsAndEscapesOnceThenAnswersNothing) {
    // Five bytes become eleven: a, four backslashes and a blank for the one backslash, two
    // backslashes, the backquote, b, and an apostrophe mapped from 0x92.
    char text[] = "a\\`b\x92";
    EXPECT_EQ(host->romAddText(text, 5, 0), 1);
    EXPECT_TRUE(host->hasPending());
    const char* out = nullptr;
    EXPECT_EQ(host->romProcess(&out, 0), 11);
    EXPECT_STREQ(out, "a\\\\\\\\ \\\\`b'");
    EXPECT_STREQ(text, "a\\`b'");  // mapped in place
    EXPECT_FALSE(host->hasPending());
    EXPECT_EQ(host->romProcess(&out, 0), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host->romRemain(&out), 0);
    EXPECT_TRUE(owner.pieces.empty());
}

TEST_F(RomanizerHostTest, AnnotationModeDecidesTheBackquotes) {
    // Under flag 1 the v2 annotation passes unchanged, while the ui index marker still gets two
    // backslashes. Under flag 0 the v2 backquote is escaped as well.
    char voice[] = "`v2 ola `ui";
    EXPECT_EQ(speak(voice, 1), std::vector<std::string>{"`v2 ola \\\\`ui"});
    EXPECT_EQ(host->annotationMode(), 1);
    char plain[] = "`v2";
    EXPECT_EQ(speak(plain, 0), std::vector<std::string>{"\\\\`v2"});
}

TEST_F(RomanizerHostTest, ModeChangeFinishesThePendingTextUnderTheOldMode) {
    char first[] = "`v2";
    char second[] = "b";
    // This text is still waiting when the flag changes from 0 to 1. The host escapes it under flag
    // 0 and gives it to the owner; under flag 1 its backquote would have passed bare. The second
    // text then waits for romProcess.
    EXPECT_EQ(host->romAddText(first, 3, 0), 1);
    EXPECT_EQ(host->romAddText(second, 1, 1), 1);
    EXPECT_EQ(owner.pieces, std::vector<std::string>{"\\\\`v2"});
    const char* out = nullptr;
    EXPECT_EQ(host->romProcess(&out, 1), 1);
    EXPECT_STREQ(out, "b");
}

TEST_F(RomanizerHostTest, ZeroLengthIsNotPending) {
    char text[] = "abc";
    EXPECT_EQ(host->romAddText(text, 0, 0), 1);
    const char* out = nullptr;
    EXPECT_EQ(host->romProcess(&out, 0), 0);
}

TEST_F(RomanizerHostTest, BarEscapeFollowsTheEngine) {
    owner.bar = true;
    char text[] = "a|b";
    EXPECT_EQ(speak(text, 0), std::vector<std::string>{"a\\|b"});
}

TEST_F(RomanizerHostTest, IndexAndParametersGoStraightToTheEngineInput) {
    // Both calls bypass the pending text and the escape: the backquotes reach the owner without
    // backslashes, in call order and with no romProcess call.
    EXPECT_EQ(host->romIndex(), 1);
    EXPECT_EQ(host->romAddParam("`vs5 ", 5), 1);
    EXPECT_EQ(owner.pieces, (std::vector<std::string>{"`ui", "`vs5 "}));
}

TEST_F(RomanizerHostTest, DialectSelection) {
    // Language 7 has no romanizer: the previous selection is the answer.
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x70000), 0);
    EXPECT_EQ(owner.ends, 1);  // the value differed from 0: input finished first
    // The upper 16 bits hold the language, so 0x70101 selects language 7, here with dialect 1. The
    // answer is the value being replaced.
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x70101), 0x70000);
    EXPECT_EQ(host->romCurrent(), nullptr);
    EXPECT_EQ(host->language(), 7u);
    EXPECT_EQ(host->dialect(), 1u);
    // Language 6 may have one, but no factory is registered.
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x60000), -1);
    EXPECT_EQ(host->language(), 7u);
    EXPECT_EQ(host->dialect(), 1u);
    EXPECT_EQ(host->romVariantCall(0x60800, 1, 2, 3), -1);
    EXPECT_EQ(host->romVariantCall(0x70800, 1, 2, 3), -1);
}

TEST_F(RomanizerHostTest, OtherParametersWithoutARomanizer) {
    EXPECT_EQ(host->romSetParam(kRomParamAnnotationMode, 1), 0);
    EXPECT_EQ(host->annotationMode(), 1);
    EXPECT_EQ(host->romSetParam(kRomParamAudioOutput, 0), 0);
    EXPECT_EQ(owner.ends, 1);  // only the changed value finished the input
    EXPECT_EQ(host->romSetParam(14, 1), 0);
    EXPECT_EQ(host->romSetParam(77, 5), 0);
    EXPECT_EQ(host->romStatus(), 0);
    char text[32];
    host->romErrorText(text, sizeof text);
    EXPECT_STREQ(text, "No Romanizer Error");
    Romanizer* probed = nullptr;
    EXPECT_EQ(host->romProbe(0x60000, &probed), -1);
}

TEST_F(RomanizerHostTest, StopDropsTextsUntilResumed) {
    // A stopped host still answers 1, so the caller cannot tell from the answer that the text was
    // dropped; hasPending shows it.
    EXPECT_EQ(host->romStop(), 1);
    char text[] = "ab";
    EXPECT_EQ(host->romAddText(text, 2, 0), 1);
    EXPECT_FALSE(host->hasPending());
    const char* out = nullptr;
    EXPECT_EQ(host->romProcess(&out, 0), 0);
    EXPECT_EQ(host->romResume(), 1);
    EXPECT_EQ(speak(text, 0), std::vector<std::string>{"ab"});

    EXPECT_EQ(host->romAddText(text, 2, 0), 1);
    host->romClearPending();
    EXPECT_EQ(host->romProcess(&out, 0), 0);
}

// A romanizer from outside, to show the host's romanizer branches.
struct FakeRomanizer {
    // Must stay the first member: the operations receive a Romanizer pointer and cast it back to
    // FakeRomanizer, which needs both to share one address.
    Romanizer base;
    std::string directory;
    std::string added;
    std::int32_t dialect_param = 0;
    char output[16] = "x\x01y";
    int destroyed = 0;
    int variant_calls = 0;
};

// Kept outside the fake because destroy deletes the object and the count is read afterwards.
int fake_destroyed = 0;
int factory_calls = 0;
bool factory_refuses = false;

const RomanizerOps fake_ops = [] {
    RomanizerOps ops{};
    ops.destroy = [](Romanizer* self) {
        ++fake_destroyed;
        delete reinterpret_cast<FakeRomanizer*>(self);
    };
    // The answer 7 differs from the host's own 1, which shows that the call reached the romanizer.
    ops.add_text = [](Romanizer* self, const char* text, std::int32_t length, std::int32_t) {
        reinterpret_cast<FakeRomanizer*>(self)->added.append(text, static_cast<std::size_t>(length));
        return 7;
    };
    // The 2 is a status, not a length: the host goes on to report 3, the length of x, 0x01, y.
    ops.process = [](Romanizer* self, char** out, std::int32_t remaining) {
        *out = reinterpret_cast<FakeRomanizer*>(self)->output;
        return remaining == 0 ? 2 : 0;
    };
    ops.variant_call = [](Romanizer* self, std::uint32_t a, std::uint32_t, std::uint32_t) {
        ++reinterpret_cast<FakeRomanizer*>(self)->variant_calls;
        return static_cast<std::int32_t>(a);
    };
    ops.set_param = [](Romanizer* self, std::int32_t which, std::int32_t value) {
        if (which == 2) reinterpret_cast<FakeRomanizer*>(self)->dialect_param = value;
        return 40 + which;
    };
    return ops;
}();

Romanizer* fake_factory(const char* directory) {
    ++factory_calls;
    if (factory_refuses) return nullptr;
    // Ownership leaves here as a raw pointer and ends in ops.destroy, which deletes the whole
    // FakeRomanizer.
    auto* made = new FakeRomanizer;
    made->base.ops = &fake_ops;
    made->directory = directory;
    return &made->base;
}

TEST_F(RomanizerHostTest, RegisteredRomanizerIsLoadedOnDemandAndOwned) {
    fake_destroyed = 0;
    factory_calls = 0;
    factory_refuses = true;
    registerRomanizer(16, 0, &fake_factory);
    registerRomanizer(19, 0, &fake_factory);  // outside the registry: ignored
    EXPECT_EQ(findRomanizerFactory(19, 0), nullptr);
    EXPECT_EQ(findRomanizerFactory(16, 0), &fake_factory);

    // A factory that gives nothing is asked again next time.
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x100000), -1);
    factory_refuses = false;
    // 0x100000 is 16 shifted left by 16 bits, so it finds the factory for language 16, dialect 0.
    // The answer 42 is the fake's own, 40 plus parameter number 2, and not the previous selection.
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x100000), 42);
    EXPECT_EQ(factory_calls, 2);
    auto* fake = reinterpret_cast<FakeRomanizer*>(host->romCurrent());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->dialect_param, 0x100000);
    EXPECT_FALSE(fake->directory.empty());
    EXPECT_EQ(fake->directory.back(), '/');

    char text[] = "ab";
    EXPECT_EQ(host->romAddText(text, 2, 0), 7);
    EXPECT_EQ(fake->added, "ab");
    EXPECT_FALSE(host->hasPending());
    const char* out = nullptr;
    EXPECT_EQ(host->romProcess(&out, 0), 3);
    EXPECT_STREQ(out, "x y");  // a romanizer's output is mapped too
    EXPECT_EQ(host->romRemain(&out), 0);

    // Code 0x100800 reaches the fake, which answers its first argument. Without the 0x800 bit the
    // answer is 0 and variant_calls stays at 1.
    EXPECT_EQ(host->romVariantCall(0x100800, 5, 0, 0), 5);
    EXPECT_EQ(host->romVariantCall(0x100000, 5, 0, 0), 0);
    EXPECT_EQ(fake->variant_calls, 1);
    Romanizer* probed = nullptr;
    EXPECT_EQ(host->romProbe(0x100000, &probed), 0);
    EXPECT_EQ(probed, &fake->base);

    // Back to a language without one: none is current, the old one is kept.
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x70000), 0x100000);
    EXPECT_EQ(host->romCurrent(), nullptr);
    // The registry outlives this test, so the entry is cleared; otherwise a later host in this
    // process could load the fake.
    registerRomanizer(16, 0, nullptr);
    // Deleting the host also destroys the romanizer it kept, so the fake pointer dangles from here
    // on. A new host follows to give TearDown one to delete.
    rom_host_delete(host);
    host = nullptr;
    EXPECT_EQ(fake_destroyed, 1);
    host = rom_host_new(&owner);
}

// The trace is decided once per process, so it is written by a fresh one.
TEST(RomanizerTraceChild, WritesOneLinePerOperation) {
    // Skipped in an ordinary run; LinesOfEachOperation runs it in a child. The calls below must
    // match the nine lines expected there, in the same order.
    if (!test::in_rerun()) GTEST_SKIP();
    RecordingOwner owner;
    RomanizerHost* host = rom_host_new(&owner);
    ASSERT_NE(host, nullptr);
    char text[] = "ab";
    EXPECT_EQ(host->romAddText(text, 2, 1), 1);
    const char* out = nullptr;
    EXPECT_EQ(host->romProcess(&out, 1), 2);
    EXPECT_EQ(host->romProcess(&out, 1), 0);
    EXPECT_EQ(host->romAddParam("", 0), 1);
    EXPECT_EQ(host->romIndex(), 1);
    EXPECT_EQ(host->romSetParam(kRomParamDialect, 0x70000), 0);
    EXPECT_EQ(host->romStop(), 1);
    EXPECT_EQ(host->romResume(), 1);
    EXPECT_EQ(host->romRemain(&out), 0);
    rom_host_delete(host);
}

TEST(RomanizerTrace, LinesOfEachOperation) {
    const std::string path = ::testing::TempDir() + "romtap_lines.txt";
    // Removes a file left by an earlier run, so that the comparison sees this child's lines alone.
    std::remove(path.c_str());
    // Set before the child starts, so that it inherits the variable, and unset afterwards to keep
    // later children from tracing.
    setenv("QLM_ROMTAP", path.c_str(), 1);
    const std::string child = test::rerun_alone("RomanizerTraceChild.WritesOneLinePerOperation", nullptr);
    unsetenv("QLM_ROMTAP");
    EXPECT_EQ(child.find("<child failed>"), std::string::npos) << child;
    std::ifstream file(path, std::ios::binary);
    std::stringstream lines;
    lines << file.rdbuf();
    // Texts are written as hex bytes, so ab becomes 6162. An empty text shows as a dot, a null
    // output as a dash, and 0x70000 as decimal 458752.
    EXPECT_EQ(lines.str(),
              "ADDTEXT len=2 flag=1 rc=1 text=6162\n"
              "PROCESS anno=1 rc=2 out=6162\n"
              "PROCESS anno=1 rc=0 out=-\n"
              "ADDPARAM len=0 rc=1 text=.\n"
              "INDEX rc=1\n"
              "SETPARAM which=2 value=458752 rc=0\n"
              "STOP rc=1\n"
              "RESUME rc=1\n"
              "REMAIN rc=0 out=-\n");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace lorvana
