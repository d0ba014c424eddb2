// The reading road: get_tok and get_input read the text, the text rules
// take its tokens, the phrasing closes each sentence at its end, and the
// sentence loop speaks it and takes it out. All real bodies; a stand-in
// for printouts, which runs once per sentence just before the sentence is
// taken out, notes what the sentence was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "context_globals.h"
#include "procedure_test_support.h"
#include "../program/stream_walk.h"
#include "../program/track_points.h"
#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/output/durations.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kStart = procedure_numbered("RuvelProc_start");
constexpr std::uint32_t kProcessRemaining = procedure_numbered("RuvelProc_process_remaining");
constexpr std::uint32_t kPrintouts = procedure_numbered("printouts");

// The sentences as they were when each was spoken.
std::vector<std::string>& sentences() {
    static std::vector<std::string> s;
    return s;
}

// The characters of inp from the structure's start to `to`, a blank as a space.
std::string from_start(RuleContext* ctx, std::uint32_t to) {
    char text[512] = "";
    if (copy_stream_text(ctx, kStreamInp, ruvel_of(ctx).begin_sync, to, text, sizeof text) == nullptr) return "";
    std::string out = text;
    for (std::size_t at; (at = out.find("' '")) != std::string::npos;) out.replace(at, 3, " ");
    return out;
}

// The times of the F0 track's points as each sentence left them (no
// synthesizer takes them out in this test), in whole ms.
std::vector<std::vector<std::int64_t>>& f0_times() {
    static std::vector<std::vector<std::int64_t>> t;
    return t;
}

std::vector<std::int64_t> f0_point_times(RuleContext* ctx) {
    std::vector<std::int64_t> times;
    for (const TrackPoint& p : track_points(ctx, kTrackF0)) times.push_back(p.time);
    return times;
}

// The text positions the rules report to the host's word callback, in
// characters since the last report, and how many had come when each
// sentence had been spoken.
std::vector<int>& reports() {
    static std::vector<int> r;
    return r;
}
std::vector<std::size_t>& reports_by_sentence_end() {
    static std::vector<std::size_t> r;
    return r;
}
void note_report(int characters, void*) { reports().push_back(characters); }

// The words of each sentence as it was spoken: the letters under each word
// unit, one blank between two words.
std::vector<std::string>& sentence_words() {
    static std::vector<std::string> w;
    return w;
}

// The kinds of its intonation phrases, in order.
std::vector<std::string>& phrase_types() {
    static std::vector<std::string> t;
    return t;
}

// The subcategories of its words, in order.
std::vector<std::string>& word_subcats() {
    static std::vector<std::string> t;
    return t;
}

// printouts: the sentence, from the start to its end.
std::int32_t noting_printouts(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    sentence_words().push_back(stream_cover_text(ctx, kStreamWord, kStreamInp));
    phrase_types().push_back(stream_field_text(ctx, kStreamIntonPhr, field_of(Stream::inton_phr, "type")));
    word_subcats().push_back(stream_field_text(ctx, kStreamWord, field_of(Stream::word, "subcat")));
    reports_by_sentence_end().push_back(reports().size());
    f0_times().push_back(f0_point_times(ctx));
    sentences().push_back(from_start(ctx, pointer_of(ctx, global::sentence_end)));
    return kProcedureSucceeded;
}

class ReadingRoad : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        sentences().clear();
        sentence_words().clear();
        phrase_types().clear();
        word_subcats().clear();
        f0_times().clear();
        reports().clear();
        reports_by_sentence_end().clear();
        reset_globals(ctx_);
        ASSERT_NE(create_begin_end_syncs(ctx_, 1), 0);
        ASSERT_NE(reset_rule_state(ctx_), 0);
        ASSERT_EQ(run(kStart), kProcedureSucceeded);
        ASSERT_EQ(run(procedure_numbered("reset_sent_vars")), kProcedureSucceeded);
        stand_in_for(kPrintouts, &noting_printouts);
    }
    void hand_in(const char* text) {
        ASSERT_EQ(setBufferText(command_of(ctx_)->input_pair, text), 1);
        clearLogicalFileBuffer(ctx_, findLogicalFile(ctx_, "wordsin"));
    }
    std::string inp() const { return from_start(ctx_, pointer_of(ctx_, global::input_end)); }
};

// Both reading procedures are written and in effect: nothing guards them.
TEST_F(ReadingRoad, TheReadingBodiesRun) {
    for (std::uint32_t reading : {procedure_numbered("get_tok"), procedure_numbered("get_input")}) {
        EXPECT_TRUE(body_written(reading));
        EXPECT_TRUE(body_in_effect(reading));
    }
}

// Processing all that remains: two sentences are closed at their marks,
// spoken and taken out, and the loop ends with nothing left; a second run
// finds nothing to do.
TEST_F(ReadingRoad, TwoSentencesAreClosedSpokenAndTakenOut) {
    hand_in("Bom dia. Tudo bem?");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(sentences().size(), 2u);
    EXPECT_EQ(sentences()[0].rfind("bom dia.", 0), 0u) << sentences()[0];
    EXPECT_NE(sentences()[1].find("tudo bem?"), std::string::npos) << sentences()[1];
    EXPECT_EQ(inp(), "");

    sentences().clear();
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    EXPECT_TRUE(sentences().empty());
}

// While a sentence is spoken the host hears of its text up to the end of
// its closing punctuation, a word's and its mark's token included; the
// space after it is heard of with the next sentence, before its speech.
TEST_F(ReadingRoad, ASpokenSentenceReportsItsTextToItsPunctuation) {
    command_of(ctx_)->word_callback = {&note_report, nullptr};
    const struct {
        const char* text;
        int first;  // the characters of the first sentence, its punctuation included
    } cases[] = {
        {"Bom dia. Tudo bem?", 8},
        {"Um. Dois.", 3},
        {"Veja (casa), bem-vindo! Fim.", 23},
        {"Bom dia, tudo bem? Sim.", 18},
    };
    for (const auto& c : cases) {
        sentences().clear();
        reports().clear();
        reports_by_sentence_end().clear();
        hand_in(c.text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << c.text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << c.text;
        ASSERT_EQ(reports_by_sentence_end().size(), 2u) << c.text;
        const std::vector<int>& r = reports();
        const auto first_end = static_cast<std::ptrdiff_t>(reports_by_sentence_end()[0]);
        int heard = 0;
        for (auto it = r.begin(); it != r.begin() + first_end; ++it) heard += *it;
        EXPECT_EQ(heard, c.first) << c.text;
        // The next sentence's first report, made before its first phone is
        // spoken, is the space between the two.
        ASSERT_LT(reports_by_sentence_end()[0], r.size()) << c.text;
        EXPECT_EQ(r[reports_by_sentence_end()[0]], 1) << c.text;
    }
}

// The intonation of the real rules: the sentence's F0 track has points,
// each later than the one before.
TEST_F(ReadingRoad, ASentenceGetsAnF0TrackThatMovesOnInTime) {
    hand_in("A casa \xE9 bonita.");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(f0_times().size(), 1u);
    const std::vector<std::int64_t>& times = f0_times()[0];
    ASSERT_FALSE(times.empty());
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << "point " << i;
}

// The word classes of real text: every word of the sentence is classified
// as it is spoken, aqui a word of place inside its phrase.
TEST_F(ReadingRoad, TheWordsOfASentenceGetTheirClasses) {
    hand_in("Ele mora aqui.");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(sentence_words().size(), 1u);
    EXPECT_EQ(sentence_words()[0], "ele mora aqui");
    EXPECT_EQ(word_subcats()[0], "subj noSC placex");
}

// Quotes, apostrophes, parentheses, dashes and slashes as the text has
// them: which letters make each word, a mark's name among them where it is
// spoken, and the kinds of the phrases the marks leave. Quoted speech gives
// the words and the quotation's comma phrase that the phrase-building rows
// build by hand.
TEST_F(ReadingRoad, MarksBetweenWordsShapeTheWordsAndPhrases) {
    const struct {
        const char* text;
        const char* words;
        const char* phrases;
    } cases[] = {
        {"'Vou sair', disse ela.", "vou sair disse ela", ", ."},
        {"\"Vou sair\", disse ela.", "vou sair disse ela", ", ."},
        {"\x93Vou sair\x94, disse ela.", "vou sair disse ela", ", ."},
        {"Rock'n'roll e amigos'' e d'\xE1gua.", "rocknroll e amigos e d\xE1gua", "."},
        {"Veja o texto (nota) fim.", "veja o texto nota fim", ", , ."},
        {"Uma fun\xE7\xE3o() e um aluno(s) bom.", "uma fun\xE7\xE3o e um alunos bom", "."},
        {"Um guarda-chuva novo.", "um guarda chuva novo", "."},
        {"Isto - aquilo.", "isto aquilo", ", ."},
        {"Sim \x97 n\xE3o.", "sim n\xE3o", ", ."},
        {"Sim -- n\xE3o.", "sim n\xE3o", ", ."},
        {"Sim -> n\xE3o.", "sim n\xE3o", ", ."},
        {"Foi \x96 disse.", "foi disse", ", ."},
        {"Fez -5 graus.", "fez menos cinco graus", "."},
        {"Diga ' agora.", "diga ap\xF3strofo agora", "."},
        {"Veja a)b.", "veja a fecha par\xEAnteses b\xEA", "."},
        {"Toma duas vezes/dia.", "toma duas vezes por dia", "."},
        {"Ele/ela vem.", "ele barra ela vem", "."},
    };
    for (const auto& c : cases) {
        sentences().clear();
        sentence_words().clear();
        phrase_types().clear();
        hand_in(c.text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << c.text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << c.text;
        ASSERT_EQ(sentence_words().size(), 1u) << c.text;
        EXPECT_EQ(sentence_words()[0], c.words) << c.text;
        EXPECT_EQ(phrase_types()[0], c.phrases) << c.text;
    }
}

// Letters and abbreviations as the text has them: foreign letters
// respelled, a run of capitals spelled or read as a word, an abbreviation
// expanded by what stands around it, and a title whose period ends no
// sentence. The built-in abbreviations are on, as the rules start them
// (the engine and the module switch them off); off, Sr. is spelled and its
// period ends the sentence. Where a number stands before the abbreviation,
// only the words from the abbreviation on are compared: the number's own
// reading is the number rules' business.
TEST_F(ReadingRoad, LettersAndAbbreviationsAreReadAsWords) {
    const struct {
        const char* text;
        std::int16_t abbreviations_on;
        const char* words;  // the sentence's words, or how they end
        bool whole;
    } cases[] = {
        {"O se\xF1or e o \xC5ngstr\xF6m.", 1, "o senhor e o angstrom", true},
        {"A ONU e o CPF.", 1, "a onu e o c\xEA p\xEA \xE9" "fe", true},
        {"A USP e o IBGE.", 1, "a usp e o i b\xEA g\xEA \xE9", true},
        {"A PETROBRAS.", 1, "a petrobras", true},
        {"Sr. Silva chegou.", 1, "senhor silva chegou", true},
        {"A letra h.", 1, "a letra ag\xE1", true},
        {"O W.", 1, "o d\xE1" "blio", true},
        {"O vice-pres. falou.", 1, "o vice presidente falou", true},
        {"Falou o pres.", 1, "falou o pres", true},
        {"Av.", 1, "avenida", true},
        {"Tem 10 km.", 1, " quil\xF4metros", false},
        {"Vamos a 80 km/h.", 1, " quil\xF4metros por hora", false},
        {"A 10 Mbps.", 1, " megabits por segundo", false},
        {"Tem 10 km.", 0, " c\xE1 eme", false},
    };
    for (const auto& c : cases) {
        sentences().clear();
        sentence_words().clear();
        set_short_global(ctx_, global::abbr_dict_on, c.abbreviations_on);
        hand_in(c.text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << c.text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << c.text;
        ASSERT_EQ(sentence_words().size(), 1u) << c.text;
        const std::string& words = sentence_words()[0];
        const std::string want = c.words;
        if (c.whole) {
            EXPECT_EQ(words, want) << c.text;
        } else {
            EXPECT_TRUE(words.size() >= want.size() && words.compare(words.size() - want.size(), want.size(), want) == 0)
                << c.text << ": " << words;
        }
    }
    // The abbreviations off, Sr. is left to the letter rules, and its period
    // ends the sentence.
    sentences().clear();
    sentence_words().clear();
    set_short_global(ctx_, global::abbr_dict_on, 0);
    hand_in("Sr. Silva chegou.");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    ASSERT_EQ(sentence_words().size(), 2u);
    EXPECT_EQ(sentence_words()[0], "\xE9sse \xE9rre");
}

// Mid-sentence, the chapter and the flat are read out before their number.
TEST_F(ReadingRoad, ChapterAndFlatBeforeTheirNumber) {
    for (const char* text : {"Veja o cap. 3 agora.", "No ap. 3 mora."}) {
        sentence_words().clear();
        set_short_global(ctx_, global::abbr_dict_on, 1);
        hand_in(text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << text;
        ASSERT_EQ(sentence_words().size(), 1u) << text;
        const std::string& words = sentence_words()[0];
        EXPECT_TRUE(words.rfind("veja o cap\xEDtulo ", 0) == 0 || words.rfind("no apartamento ", 0) == 0) << words;
    }
}

// An abbreviation after a number read as a number: the unit in the plural
// but after one, the hour and the watt only there.
TEST_F(ReadingRoad, UnitsAfterANumberAgreeWithIt) {
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"Tem 10 km.", "tem dez quil\xF4metros"},
        {"Tem 1 km.", "tem um quil\xF4metro"},
        {"Em 5 h.", "em cinco horas"},
        {"Foram 100 W.", "foram cem watts"},
        {"No ap. 12 mora.", "no apartamento doze mora"},
        {"Vamos a 80 km/h.", "vamos a oitenta quil\xF4metros por hora"},
    };
    for (const auto& c : cases) {
        sentence_words().clear();
        set_short_global(ctx_, global::abbr_dict_on, 1);
        hand_in(c.text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << c.text;
        ASSERT_EQ(sentence_words().size(), 1u) << c.text;
        EXPECT_EQ(sentence_words()[0], c.words) << c.text;
    }
}

// Numbers up to 999 through the whole road: their words as the sentence is
// spoken, one blank between two, the 0 of a round ten gone, a hundreds
// word's ending given by the gender pass from the noun after it; a leading
// 0 spells the number; a number that ends a sentence without beginning it
// is no ordinal.
TEST_F(ReadingRoad, NumbersUpTo999AreSaidInWords) {
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"Tem 7.", "tem sete"},
        {"Tem 16.", "tem dezesseis"},
        {"Tem 20.", "tem vinte"},
        {"Tem 45.", "tem quarenta e cinco"},
        {"Tem 100.", "tem cem"},
        {"Tem 105.", "tem cento e cinco"},
        {"Tem 110.", "tem cento e dez"},
        {"Tem 345.", "tem trezentos e quarenta e cinco"},
        {"Tem 200 pessoas.", "tem duzentas pessoas"},
        {"Tem 200%.", "tem duzentos por cento"},
        {"Tem 0345.", "tem zero tr\xEAs quatro cinco"},
        {"O 1\xBA lugar.", "o primeiro lugar"},
        {"A 2\xAA vez.", "a segunda vez"},
        {"O 21\xBA lugar.", "o vig\xE9simo primeiro lugar"},
        {"O 10\xBA, o 100\xBA e o 300\xBA.", "o d\xE9" "cimo o cent\xE9simo e o trecent\xE9simo"},
        {"O 1.\xBA lugar.", "o primeiro lugar"},
        {"Ganhou por 3 a 5. Depois saiu.", "ganhou por tr\xEAs a cinco"},
    };
    for (const auto& c : cases) {
        sentence_words().clear();
        hand_in(c.text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << c.text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << c.text;
        ASSERT_FALSE(sentence_words().empty()) << c.text;
        EXPECT_EQ(sentence_words()[0], c.words) << c.text;
    }
}

// A numbered item at a sentence's start is an ordinal; its period ends no sentence.
TEST_F(ReadingRoad, ANumberedItemIsReadAsAnOrdinal) {
    hand_in("1. Introdu\xE7\xE3o.");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    ASSERT_EQ(sentence_words().size(), 1u);
    EXPECT_EQ(sentence_words()[0], "primeiro introdu\xE7\xE3o");
}

// A spelled run too long for one sentence: forced synthesis closes the
// sentence right after the name that reaches the limit, after a word and
// inside the input, and the names left are spelled in the next sentence.
// Each sentence holds whole names, and none is lost.
TEST_F(ReadingRoad, ASpelledRunTooLongForOneSentenceGoesOnInTheNext) {
    const std::string name = "\xE1 com acento agudo";
    std::string text = "`ts1 ";
    for (int i = 0; i < 59; ++i) text += "\xE1";
    hand_in(text.c_str());
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(sentence_words().size(), 2u);
    int names = 0;
    for (const std::string& words : sentence_words()) {
        std::string whole;
        for (std::size_t at = 0; at < words.size(); at += name.size() + 1, ++names) {
            whole += (whole.empty() ? "" : " ") + name;
        }
        EXPECT_EQ(words, whole);
    }
    EXPECT_EQ(names, 59);
}

// The words of every sentence spoken, in order.
std::vector<std::string> words_spoken() {
    std::vector<std::string> words;
    for (const std::string& sentence : sentence_words()) {
        for (std::size_t at = 0; at < sentence.size();) {
            const std::size_t end = std::min(sentence.find(' ', at), sentence.size());
            if (end > at) words.push_back(sentence.substr(at, end - at));
            at = end + 1;
        }
    }
    return words;
}

// `count` times `piece`.
std::string times(int count, const std::string& piece) {
    std::string all;
    for (int k = 0; k < count; ++k) all += piece;
    return all;
}

// The words of `text`, one blank between two.
std::vector<std::string> words_of_text(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The sentences of one text are counted each from its own start: sixty
// ordinary sentences, a thousand characters and more, are sixty sentences
// of whole words, none cut into sentences of a word each.
TEST_F(ReadingRoad, SixtySentencesOfOneTextAreSixtySentences) {
    hand_in(times(60, "A casa \xE9 bonita e grande para n\xF3s dois. ").c_str());
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(sentence_words().size(), 60u);
    for (const std::string& words : sentence_words()) EXPECT_EQ(words, "a casa \xE9 bonita e grande para n\xF3s dois");
}

// Sentences as long as the input limits allow, in ordinary reading and
// spelled: each is read whole, none of its words lost, whatever the
// number of tokens, words or letters it holds. A sentence of more than a
// thousand characters goes on in the next one, where forced synthesis
// cuts it; a run of capitals is read as the names of its letters.
TEST_F(ReadingRoad, LongSentencesAreReadWhole) {
    std::string varied;
    for (const char* word : {"casa", "livro", "mesa", "porta", "janela", "cadeira", "rua", "cidade", "tempo", "vida",
                             "mundo", "pessoa", "trabalho", "dia", "noite", "amigo", "escola", "caminho", "festa",
                             "viagem"}) {
        varied += std::string(word) + " ";
    }
    varied = varied + varied + varied + varied + varied.substr(0, varied.find("mundo"));  // 90 words
    const struct {
        std::string text;
        std::string words;     // of all its sentences
        std::size_t sentences;
    } cases[] = {
        {"`ts0 " + varied + "fim.", varied + "fim", 1},
        {times(20, "eu vi o sol e a lua no mar azul ") + "fim.", times(20, "eu vi o sol e a lua no mar azul ") + "fim", 1},
        {times(80, "casa, ") + "fim.", times(80, "casa ") + "fim", 1},
        {times(80, "casa ") + "fim.", times(80, "casa ") + "fim", 1},
        {times(200, "cidade ") + "fim.", times(200, "cidade ") + "fim", 2},
        {times(495, "a ") + "fim.", times(495, "a ") + "fim", 1},
        {times(495, "a ") + "fim?", times(495, "a ") + "fim", 1},
        {times(495, "1 ") + "fim!", times(495, "um ") + "fim", 1},
        {"`ts1 " + std::string(500, 'a'), times(500, "\xE1 "), 2},
        {std::string(10, '\xDB'), times(10, "u com acento circunflexo "), 1},
        {std::string(15, '\xC1'), times(15, "\xE1 com acento agudo "), 1},
        {std::string(90, 'B'), times(90, "b\xEA "), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        sentence_words().clear();
        hand_in(c.text.c_str());
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
        EXPECT_EQ(get_abort_flag(ctx_), 0);
        EXPECT_EQ(sentence_words().size(), c.sentences);
        EXPECT_EQ(words_spoken(), words_of_text(c.words));
    }
}

// Addresses, URLs and paths as the text has them: each is read in its
// pieces (words, spelled letters, the marks' names), the silent "://" and
// separators leave no word, and the period after an address still ends
// the sentence.
TEST_F(ReadingRoad, AddressesAreReadInPieces) {
    const struct {
        const char* text;
        const char* first_words;  // the words of the first sentence
    } cases[] = {
        {"Escreva para fulano.tal@empresa.com.br. Obrigado.",
         "escreva para fulano ponto t\xEA \xE1 \xE9le arroba empresa ponto com ponto b\xEA \xE9rre"},
        {"Veja http://www.exemplo.com.br/pagina-inicial agora. Sim.",
         "veja ag\xE1 t\xEA t\xEA p\xEA d\xE1" "blio d\xE1" "blio d\xE1" "blio ponto exemplo ponto com ponto b\xEA \xE9rre barra pagina h\xED" "fen inicial agora"},
        {"Abra /usr/local/bin agora. Sim.", "abra barra usr barra local barra bin agora"},
    };
    for (const auto& c : cases) {
        sentences().clear();
        sentence_words().clear();
        phrase_types().clear();
        hand_in(c.text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << c.text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << c.text;
        ASSERT_EQ(sentence_words().size(), 2u) << c.text;
        EXPECT_EQ(sentence_words()[0], c.first_words) << c.text;
        EXPECT_EQ(phrase_types()[0], ".") << c.text;
    }
}

// The phrase-final lengthening on the road: a stand-in for
// phrase_word_final_dur runs the real body (its own stand-in taken out for
// the call) and notes, for each syllable, the word, the syllable's stress
// and the nucleus duration before and after the step.
struct NucleusStep {
    std::string word;
    std::int16_t stress;
    std::int32_t before;  // ms times 10000
    std::int32_t after;
};
std::vector<NucleusStep>& phrase_final_steps() {
    static std::vector<NucleusStep> s;
    return s;
}

std::int32_t nuc_dur_of(RuleContext* ctx) {
    return cell_read32(static_cast<std::uint8_t*>(global_cell(ctx, global::nuc_dur)) + kCellValueAt);
}

std::int32_t watched_phrase_final(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    constexpr std::uint32_t kStep = procedure_numbered("phrase_word_final_dur");
    char word[64] = "";
    copy_stream_text(ctx, kStreamInp, pointer_of(ctx, global::word_cursor), pointer_of(ctx, global::current_word),
                     word, sizeof word);
    NucleusStep step{word, short_global(ctx, global::syll_stress), nuc_dur_of(ctx), 0};
    const BodyFunction watcher = test_body(kStep);
    set_test_body(kStep, nullptr);
    const std::int32_t answer = procedure_body(kStep)(ctx, args, count);
    set_test_body(kStep, watcher);
    step.after = nuc_dur_of(ctx);
    phrase_final_steps().push_back(step);
    return answer;
}

// "Um cafÃ©, por favor.": the stressed last syllable of cafÃ© ends the comma
// phrase with its nucleus, so it gains the phrase end's 1.40 (120 ms to
// 168) and not the 1.20 of a stressed syllable inside its word; the
// sentence is read, timed and spoken to its end.
TEST_F(ReadingRoad, APhraseEndLengthensItsLastStressedVowel) {
    phrase_final_steps().clear();
    stand_in_for(procedure_numbered("phrase_word_final_dur"), &watched_phrase_final);
    hand_in("Um caf\xE9, por favor.");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(sentence_words().size(), 1u);
    EXPECT_EQ(sentence_words()[0], "um caf\xE9 por favor");
    EXPECT_EQ(phrase_types()[0], ", .");
    const NucleusStep* fe = nullptr;
    for (const NucleusStep& s : phrase_final_steps()) {
        if (s.word == "caf\xE9" && s.stress == 1) fe = &s;
    }
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->before, 1200000);
    EXPECT_EQ(fe->after, 1680000);
}

// The weak syllables on the road: a stand-in for distribute_nucdur notes
// each syllable's word, stress and nucleus duration as the steps before
// left it, runs the real body (its own stand-in taken out for the call),
// and notes the milliseconds of Ms units the acoustic nucleus then holds.
struct TimedNucleus {
    std::string word;
    std::int16_t stress;
    std::int32_t nuc_dur;  // ms times 10000
    std::int32_t ms;       // the acoustic nucleus's Ms units, whole ms
};
std::vector<TimedNucleus>& timed_nuclei() {
    static std::vector<TimedNucleus> t;
    return t;
}

std::int32_t watched_distribution(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    constexpr std::uint32_t kStep = procedure_numbered("distribute_nucdur");
    char word[64] = "";
    copy_stream_text(ctx, kStreamInp, pointer_of(ctx, global::word_cursor), pointer_of(ctx, global::current_word),
                     word, sizeof word);
    TimedNucleus n{word, short_global(ctx, global::syll_stress), nuc_dur_of(ctx), 0};
    const BodyFunction watcher = test_body(kStep);
    set_test_body(kStep, nullptr);
    const std::int32_t answer = procedure_body(kStep)(ctx, args, count);
    set_test_body(kStep, watcher);
    const Pta from{pointer_of(ctx, global::acoustic_nuc_start), kStreamMs, 0, kPtaResolved};
    const Pta to{pointer_of(ctx, global::acoustic_nuc_end), kStreamMs, 0, kPtaResolved};
    n.ms = span_sum(ctx, from, to, kStreamMs);
    timed_nuclei().push_back(n);
    return answer;
}

// "Uma casa de pedra.": "de", a function word said [dZi] before the
// voiceless p, comes to 30 ms before the distribution, and its acoustic
// nucleus is shorter than the stressed vowels of casa and pedra; the
// sentence is read, timed and spoken to its end.
TEST_F(ReadingRoad, AFunctionWordVowelIsShorterThanTheStressedVowelsAroundIt) {
    timed_nuclei().clear();
    stand_in_for(procedure_numbered("distribute_nucdur"), &watched_distribution);
    hand_in("Uma casa de pedra.");
    EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded);
    EXPECT_EQ(get_abort_flag(ctx_), 0);
    ASSERT_EQ(sentence_words().size(), 1u);
    EXPECT_EQ(sentence_words()[0], "uma casa de pedra");
    const TimedNucleus* de = nullptr;
    const TimedNucleus* casa = nullptr;
    const TimedNucleus* pedra = nullptr;
    for (const TimedNucleus& n : timed_nuclei()) {
        if (n.word == "de") de = &n;
        if (n.word == "casa" && n.stress == 1) casa = &n;
        if (n.word == "pedra" && n.stress == 1) pedra = &n;
    }
    ASSERT_NE(de, nullptr);
    ASSERT_NE(casa, nullptr);
    ASSERT_NE(pedra, nullptr);
    EXPECT_EQ(de->nuc_dur, 300000);
    EXPECT_LT(de->ms, casa->ms);
    EXPECT_LT(de->ms, pedra->ms);
}

// Large numbers, decimals and the agreement of numbers with their noun:
// each text one sentence, and the words it is read as.
class NumberReading : public ReadingRoad {
protected:
    std::string words_of(const char* text) {
        sentence_words().clear();
        hand_in(text);
        EXPECT_EQ(run(kProcessRemaining), kProcedureSucceeded) << text;
        EXPECT_EQ(get_abort_flag(ctx_), 0) << text;
        return sentence_words().size() == 1 ? sentence_words()[0]
                                            : std::to_string(sentence_words().size()) + " sentences";
    }
};

// A text and the words it is read as.
struct Reading {
    const char* text;
    const char* words;
};

// Thousands and millions, inside a sentence and at its start. A thousand
// alone is mil; a group of one before a million word is um; "e" joins a
// last group below 100 or of whole hundreds; each word stands apart.
TEST_F(NumberReading, LargeNumbersAreReadGroupByGroup) {
    const Reading rows[] = {
        {"S\xE3o 1.000.", "s\xE3o mil"},
        {"S\xE3o 2.000.", "s\xE3o dois mil"},
        {"S\xE3o 1.200.", "s\xE3o mil e duzentos"},
        {"S\xE3o 1.230.", "s\xE3o mil duzentos e trinta"},
        {"S\xE3o 1.045.", "s\xE3o mil e quarenta e cinco"},
        {"S\xE3o 1.001.", "s\xE3o mil e um"},
        {"S\xE3o 21.000.", "s\xE3o vinte e um mil"},
        {"S\xE3o 1.000.000.", "s\xE3o um milh\xE3o"},
        {"S\xE3o 1000000.", "s\xE3o um milh\xE3o"},
        {"1.000.000 agora.", "um milh\xE3o agora"},
        {"S\xE3o 2.000.000.", "s\xE3o dois milh\xF5" "es"},
        {"S\xE3o 10.000.000.", "s\xE3o dez milh\xF5" "es"},
        {"S\xE3o 21.000.000.", "s\xE3o vinte e um milh\xF5" "es"},
        {"S\xE3o 1.000.000.000.", "s\xE3o um bilh\xE3o"},
        {"S\xE3o 1.001.000.000.", "s\xE3o um bilh\xE3o e um milh\xE3o"},
        {"S\xE3o 1.500.000.", "s\xE3o um milh\xE3o e quinhentos mil"},
        {"S\xE3o 1.001.000.", "s\xE3o um milh\xE3o e mil"},
        {"S\xE3o 1.000.200.", "s\xE3o um milh\xE3o e duzentos"},
        {"S\xE3o 2.340.000.", "s\xE3o dois milh\xF5" "es trezentos e quarenta mil"},
        {"S\xE3o 123.456.789.012.345.",
         "s\xE3o cento e vinte e tr\xEAs trilh\xF5" "es quatrocentos e cinq\xFC" "enta e seis bilh\xF5" "es setecentos e oitenta "
         "e nove milh\xF5" "es e doze mil trezentos e quarenta e cinco"},
    };
    for (const Reading& r : rows) EXPECT_EQ(words_of(r.text), r.words) << r.text;
}

// Sixteen digits are too many to read: they are spelled, with the letters
// glued to them.
TEST_F(NumberReading, SixteenDigitsAreSpelled) {
    EXPECT_EQ(words_of("C\xF3" "digo 1234567890123456ab."),
              "c\xF3" "digo um dois tr\xEAs quatro cinco seis sete oito nove zero um dois tr\xEAs quatro cinco seis \xE1 b\xEA");
}

// The decimal comma, two digits as a number, others one by one; the 1 and
// 2 of a decimal are masculine.
TEST_F(NumberReading, DecimalDigitsAfterTheComma) {
    const Reading rows[] = {
        {"S\xE3o 3,14.", "s\xE3o tr\xEAs v\xEDrgula quatorze"},
        {"S\xE3o 3,05.", "s\xE3o tr\xEAs v\xEDrgula zero cinco"},
        {"S\xE3o 2,125.", "s\xE3o dois v\xEDrgula um dois cinco"},
    };
    for (const Reading& r : rows) EXPECT_EQ(words_of(r.text), r.words) << r.text;
}

// The noun right after the number gives 1, 2, the hundreds and the groups
// before mil their gender; a masculine noun that looks feminine keeps
// them masculine.
TEST_F(NumberReading, NumbersAgreeWithTheNounAfterThem) {
    const Reading rows[] = {
        {"Vi 2.000 pessoas.", "vi duas mil pessoas"},
        {"Vi 22000 pessoas.", "vi vinte e duas mil pessoas"},
        {"Pesa 2.000,5 toneladas.", "pesa dois mil v\xEDrgula cinco toneladas"},
        {"Vi 200.000 casas.", "vi duzentas mil casas"},
        {"Vi 21 casas.", "vi vinte e uma casas"},
        {"Vi 200 pessoas.", "vi duzentas pessoas"},
        {"Vi 2 dias.", "vi dois dias"},
        {"Vi 2 viagens.", "vi duas viagens"},
        {"Vi 2 carros.", "vi dois carros"},
        {"Vi 22 casas.", "vi vinte e duas casas"},
        {"Vi 1.001 pessoas.", "vi mil e uma pessoas"},
        {"Vi 201.000 casas.", "vi duzentas e uma mil casas"},
        {"Vi 2.000.000 de casas.", "vi dois milh\xF5" "es de casas"},
        {"Vi 1 casa.", "vi uma casa"},
        {"Os 3\xBA colocados.", "os terceiros colocados"},
    };
    for (const Reading& r : rows) EXPECT_EQ(words_of(r.text), r.words) << r.text;
}

// An ordinal's mark may come as its lower-case letter, typed so or folded
// so by the server: the letter, or the letter and a plural s, ending the
// word right after the digits or after "1.", reads as the mark does. The
// letter in capitals, or with more letters after it, is no mark.
TEST_F(NumberReading, TheLetterOfAnOrdinalMarkReadsAsTheMark) {
    const Reading rows[] = {
        {"Chegou em 3o lugar.", "chegou em terceiro lugar"},
        {"Chegou em 3\xBA lugar.", "chegou em terceiro lugar"},
        {"Moro no 5o andar.", "moro no quinto andar"},
        {"A 1a vez.", "a primeira vez"},
        {"Li o 1.o cap\xEDtulo.", "li o primeiro cap\xEDtulo"},
        {"A 1.a vez.", "a primeira vez"},
        {"O 21o lugar.", "o vig\xE9simo primeiro lugar"},
        {"Os 1os colocados.", "os primeiros colocados"},
        {"As 2as colocadas.", "as segundas colocadas"},
        {"Foram os 1os.", "foram os primeiros"},
        {"Ficou em 2o, e ela em 3a.", "ficou em segundo e ela em terceira"},
        {"Sala 3A.", "sala tr\xEAs a"},
        {"Nota 5O.", "nota cinco o"},
        {"Vale 50.", "vale cinq\xFC" "enta"},
        {"Tem 3ab.", "tem tr\xEAs ab"},
        {"Fez 1ano.", "fez um ano"},
    };
    for (const Reading& r : rows) EXPECT_EQ(words_of(r.text), r.words) << r.text;
}

// The noun past a written mil gives the number its gender, and so it does
// to the group joined to mil by e (duas mil e trezentas pessoas); a
// million word keeps its own; a number that runs on into other signs has no noun after
// it; -ite, -ções and -dade are feminine, the masculine nouns that end
// alike are not; a third before feira is the weekday. The exceptions turn
// either way: feminine nouns that end as masculine ones (mulher, mão,
// parte, questão) and the plurals whose stem hides -ise or -iz.
TEST_F(NumberReading, GenderComesFromTheCountedNounAndItsEnding) {
    const Reading rows[] = {
        {"Vi 300 mil pessoas.", "vi trezentas mil pessoas"},
        {"Vi 2 mil pessoas.", "vi duas mil pessoas"},
        {"Vi 2 mil e 300 pessoas.", "vi duas mil e trezentas pessoas"},
        {"Vi 2 mil e 300 livros.", "vi dois mil e trezentos livros"},
        {"Vi 2 mil e 321 pessoas.", "vi duas mil e trezentas e vinte e uma pessoas"},
        {"Vi 300 mil e 200 casas.", "vi trezentas mil e duzentas casas"},
        {"Vi 2 mil e 5 pessoas.", "vi duas mil e cinco pessoas"},
        {"Vi 2 milh\xF5" "es e 300 mil pessoas.", "vi dois milh\xF5" "es e trezentas mil pessoas"},
        {"Vi 2 mil e vendi 3 casas.", "vi dois mil e vendi tr\xEAs casas"},
        {"Vi 300 milh\xF5" "es de pessoas.", "vi trezentos milh\xF5" "es de pessoas"},
        {"Vi 300 mil reais.", "vi trezentos mil reais"},
        {"O n\xFAmero 2024/0001234.", "o n\xFAmero dois mil e vinte e quatro barra zero zero zero um dois tr\xEAs quatro"},
        {"Vi 2.000 pessoas.", "vi duas mil pessoas"},
        {"Foram 2 noites.", "foram duas noites"},
        {"As 1.001 noites.", "as mil e uma noites"},
        {"Foram 200 noites.", "foram duzentas noites"},
        {"Vi 2 esta\xE7\xF5" "es.", "vi duas esta\xE7\xF5" "es"},
        {"H\xE1 2 op\xE7\xF5" "es.", "h\xE1 duas op\xE7\xF5" "es"},
        {"Vi 1 esta\xE7\xE3o.", "vi uma esta\xE7\xE3o"},
        {"S\xE3o 2 cidades.", "s\xE3o duas cidades"},
        {"Vi 2 vezes.", "vi duas vezes"},
        {"Tem 2 limites.", "tem dois limites"},
        {"Vi 2 sites.", "vi dois sites"},
        {"Vi 2 frades.", "vi dois frades"},
        {"Vi 2 dias.", "vi dois dias"},
        {"Foi 1 dia.", "foi um dia"},
        {"Tenho 1 cora\xE7\xE3o.", "tenho um cora\xE7\xE3o"},
        {"S\xE3o 2 cora\xE7\xF5" "es.", "s\xE3o dois cora\xE7\xF5" "es"},
        {"Vi 200 cora\xE7\xF5" "es.", "vi duzentos cora\xE7\xF5" "es"},
        {"Cantou 2 can\xE7\xF5" "es.", "cantou duas can\xE7\xF5" "es"},
        {"H\xE1 1 op\xE7\xE3o.", "h\xE1 uma op\xE7\xE3o"},
        {"H\xE1 2 problemas.", "h\xE1 dois problemas"},
        {"Foi 1 noite.", "foi uma noite"},
        {"Tem 1 limite.", "tem um limite"},
        {"Vi 2 mulheres.", "vi duas mulheres"},
        {"Tem 2 m\xE3os.", "tem duas m\xE3os"},
        {"Tem 1 m\xE3o.", "tem uma m\xE3o"},
        {"Vi 2 m\xE3" "es.", "vi duas m\xE3" "es"},
        {"Li 2 partes.", "li duas partes"},
        {"Vi 2 leis.", "vi duas leis"},
        {"Vi 2 cores.", "vi duas cores"},
        {"Fez 2 quest\xF5" "es.", "fez duas quest\xF5" "es"},
        {"Fez 1 quest\xE3o.", "fez uma quest\xE3o"},
        {"Vi 2 fotos.", "vi duas fotos"},
        {"Vi 21 ordens.", "vi vinte e uma ordens"},
        {"Vi 2 bases.", "vi duas bases"},
        {"Vi 2 crises.", "vi duas crises"},
        {"Vi 2 \xE1rvores.", "vi duas \xE1rvores"},
        {"Tomou 2 decis\xF5" "es.", "tomou duas decis\xF5" "es"},
        {"Vi 1 vers\xE3o.", "vi uma vers\xE3o"},
        {"Vi 2 avi\xF5" "es.", "vi dois avi\xF5" "es"},
        {"Vi 2 cart\xF5" "es.", "vi dois cart\xF5" "es"},
        {"Vi 2 p\xE3" "es.", "vi dois p\xE3" "es"},
        {"Vi 2 meses.", "vi dois meses"},
        {"Vi 2 pa\xEDses.", "vi dois pa\xEDses"},
        {"Vi 2 homens.", "vi dois homens"},
        {"Vou na 3\xAA feira.", "vou na ter\xE7" "a feira"},
        {"Vou na 2\xAA feira.", "vou na segunda feira"},
        {"Ficou em 3\xAA coloca\xE7\xE3o.", "ficou em terceira coloca\xE7\xE3o"},
    };
    for (const Reading& r : rows) EXPECT_EQ(words_of(r.text), r.words) << r.text;
}

// Short tokens said as words, on the road: the square metre agrees with a
// number one before it (prev_number_is_one), nÂº is nÃºmero, c/ is com.
TEST_F(NumberReading, ShortTokensAreSaidAsWords) {
    const Reading rows[] = {
        {"Tem 1 m\xB2.", "tem um metro quadrado"},
        {"Tem 3 m\xB2.", "tem tr\xEAs metros quadrados"},
        {"N\xBA 5.", "n\xFAmero cinco"},
        {"Caf\xE9 c/ leite.", "caf\xE9 com leite"},
        {"Fez 30 \xB0" "C.", "fez trinta graus cent\xEDgrados"},
    };
    for (const Reading& r : rows) EXPECT_EQ(words_of(r.text), r.words) << r.text;
}

}  // namespace
}  // namespace lorvana::test
