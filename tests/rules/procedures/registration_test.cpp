// The registration procedures: the calls they make, in order, with the
// values they pass, which are those of the engine configuration's voice
// and phoneme rows; and what they leave in the structure.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/region/region.h"
#include "procedure_test_support.h"
#include "rules/program/builtin_language.h"
#include "rules/program/engine_config_text.h"
#include "rules/program/procedure_table.h"
#include "rules/program/symbol_rows.h"
#include "rules/program/symbol_table.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/dictionaries/stream_text.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kRegisterLanguages = procedure_numbered("RuvelProc_registerLanguages");
constexpr std::uint32_t kSetupLangReg = procedure_numbered("setup_lang_reg");
constexpr std::uint32_t kRegisterPhones = procedure_numbered("register_por_phones");

constexpr std::uint32_t kLanguageCall = primitive_symbol("registerLanguage");
constexpr std::uint32_t kSapiCall = primitive_symbol("registerSAPIVoice");
constexpr std::uint32_t kVoiceCall = primitive_symbol("registerVoice");
constexpr std::uint32_t kPhonemeCall = primitive_symbol("registerPhoneme");

// One registration call as the host would see it: the primitive and the
// value of each cell passed.
struct Registration {
    std::uint32_t symbol;
    std::vector<std::int32_t> values;
};
std::vector<Registration>& registrations() {
    static std::vector<Registration> calls;
    return calls;
}

// A registration primitive that records its cells and answers as the
// runtime's does.
template <std::uint32_t Symbol, int Cells, std::int32_t Answer>
std::uint64_t recording_primitive(const std::uint64_t* args) {
    Registration r{Symbol, {}};
    for (int k = 1; k <= Cells; ++k) {
        const auto* c = static_cast<const std::uint8_t*>(region_address(static_cast<std::uint32_t>(args[k])));
        if (c == nullptr) {
            r.values.push_back(-99999);
            continue;
        }
        r.values.push_back(cell_read16(c) == kTypeInt16 ? cell_read16(c + kCellShortAt) : cell_read32(c + kCellValueAt));
    }
    registrations().push_back(r);
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(Answer));
}

// The numbers of a row of the engine configuration text ("Voice1" ...).
std::vector<std::int32_t> config_row(const std::string& key) {
    const std::string prefix = key + "=";
    for (std::size_t at = 0; at < kEngineConfigTextSize; at += std::strlen(kEngineConfigText + at) + 1) {
        const char* line = kEngineConfigText + at;
        if (std::strncmp(line, prefix.c_str(), prefix.size()) != 0) continue;
        std::vector<std::int32_t> numbers;
        for (const char* p = line + prefix.size(); *p != 0;) {
            char* end = nullptr;
            numbers.push_back(static_cast<std::int32_t>(std::strtol(p, &end, 10)));
            if (end == p) break;
            p = end;
        }
        return numbers;
    }
    ADD_FAILURE() << "no row " << key;
    return {};
}

std::vector<std::int32_t> joined(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The built-in language with recording registration primitives, in force
// for the fixture's context.
class RegistrationCalls : public RowReplacingTest {
protected:
    void SetUp() override {
        RowReplacingTest::SetUp();
        registrations().clear();
        replace_row(kLanguageCall, &recording_primitive<kLanguageCall, 11, -1>);
        replace_row(kSapiCall, &recording_primitive<kSapiCall, 13, 0>);
        replace_row(kVoiceCall, &recording_primitive<kVoiceCall, 13, -1>);
        replace_row(kPhonemeCall, &recording_primitive<kPhonemeCall, 18, -1>);
    }

    std::string inp_text() const {
        char text[256];
        const char* got = copy_stream_text(ctx_, kStreamInp, begin_sync(), end_sync(), text, sizeof text);
        return got != nullptr ? std::string(got) : std::string("<none>");
    }

    std::vector<Registration> of(std::uint32_t symbol) const {
        std::vector<Registration> out;
        for (const Registration& r : registrations()) {
            if (r.symbol == symbol) out.push_back(r);
        }
        return out;
    }
};

TEST_F(RegistrationCalls, TheLanguageItsVoicesAndItsPhonemesInOrder) {
    set_short(global::phoneme_number, 500);
    ASSERT_EQ(run(kRegisterLanguages), kProcedureSucceeded);

    // The SAPI voices come first, then the language, the voices and the phonemes.
    ASSERT_EQ(registrations().size(), 7u + 1u + 8u + 36u);
    for (std::size_t k = 0; k < registrations().size(); ++k) {
        const std::uint32_t want = k < 7 ? kSapiCall : k < 8 ? kLanguageCall : k < 16 ? kVoiceCall : kPhonemeCall;
        EXPECT_EQ(registrations()[k].symbol, want) << k;
    }
    const std::int32_t start = word_of(global::ruvel_start);
    const std::int32_t end = word_of(global::ruvel_end);

    // SAPI voices: {first, the span, the block's eight values, second, third}.
    struct Sapi {
        std::int32_t first;
        std::vector<std::int32_t> block;
        std::int32_t second;
    };
    const Sapi sapi[7] = {
        {1, config_row("Voice1"), 30}, {2, {0, 50, 69, 30, 0, 0, 50, 92}, 30}, {3, {0, 50, 74, 35, 0, 0, 50, 92}, 30},
        {1, config_row("Voice2"), 30}, {1, config_row("Voice3"), 6},          {1, config_row("Voice8"), 70},
        {1, config_row("Voice7"), 70},
    };
    const std::vector<Registration> sapi_calls = of(kSapiCall);
    ASSERT_EQ(sapi_calls.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(sapi_calls[k].values,
                  joined(joined({sapi[k].first, start, end}, sapi[k].block), {sapi[k].second, 1}))
            << "SAPI voice " << k + 1;
    }

    // The language: Portuguese, dialect 0, 6 and 1, the span, five flags.
    EXPECT_EQ(of(kLanguageCall).at(0).values, (std::vector<std::int32_t>{7, 0, 6, 1, start, end, 1, 1, 1, 1, 1}));

    // Voice number k carries exactly the values of configuration row Voicek.
    const std::int32_t numbers[8] = {1, 2, 3, 7, 8, 4, 5, 6};
    const std::vector<Registration> voices = of(kVoiceCall);
    ASSERT_EQ(voices.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(voices[k].values,
                  joined({7, 0, numbers[k], start, end}, config_row("Voice" + std::to_string(numbers[k]))))
            << "voice " << numbers[k];
    }

    // Phoneme k is configuration row Phonemek, under number k.
    const std::vector<Registration> phonemes = of(kPhonemeCall);
    ASSERT_EQ(phonemes.size(), 36u);
    for (int k = 0; k < 36; ++k) {
        EXPECT_EQ(phonemes[k].values, joined({7, 0, k}, config_row("Phoneme" + std::to_string(k)))) << "phoneme " << k;
    }

    // The structure is left empty, the phoneme number after the last.
    EXPECT_EQ(short_of(global::phoneme_number), 36);
    EXPECT_EQ(inp_text(), "");
}

TEST_F(RegistrationCalls, PhonemesAreNumberedOnFromThePhonemeNumber) {
    set_short(global::phoneme_number, 100);
    const std::uint32_t language = caller_cell(kTypeInt16, 7);
    const std::uint32_t dialect = caller_cell(kTypeInt16, 0);
    ASSERT_EQ(run(kRegisterPhones, {language, dialect}), kProcedureSucceeded);
    const std::vector<Registration> phonemes = of(kPhonemeCall);
    ASSERT_EQ(phonemes.size(), 36u);
    for (int k = 0; k < 36; ++k) EXPECT_EQ(phonemes[k].values.at(2), 100 + k);
    EXPECT_EQ(short_of(global::phoneme_number), 136);
}

// setup_lang_reg gives the caller Portuguese and dialect 0 only when the
// language's name could be put into the structure.
TEST_F(RegistrationCalls, TheLanguageIsWrittenBackOnlyWithItsName) {
    const std::uint32_t language = caller_cell(kTypeInt16, 99);
    const std::uint32_t dialect = caller_cell(kTypeInt16, 99);
    ASSERT_EQ(run(kSetupLangReg, {language, dialect}), kProcedureSucceeded);
    EXPECT_EQ(cell_value(language), 7);
    EXPECT_EQ(cell_value(dialect), 0);
    EXPECT_EQ(inp_text(), "Portugu\xEAs' 'Brasil");  // a blank's name is quoted

    // With both edges of the structure on one place, no span can be made.
    const std::uint32_t again_language = caller_cell(kTypeInt16, 99);
    const std::uint32_t again_dialect = caller_cell(kTypeInt16, 99);
    set_word(global::ruvel_end, word_of(global::ruvel_start));
    EXPECT_EQ(run(kSetupLangReg, {again_language, again_dialect}), kProcedureFailed);
    EXPECT_EQ(cell_value(again_language), 99);
    EXPECT_EQ(cell_value(again_dialect), 99);
}

}  // namespace
}  // namespace lorvana::test
