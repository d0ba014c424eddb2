// Respellings as the listener hears them: with FalaMelhorada a word is
// respelled, and the rules read the respelling. The key names the module
// speaks, and the loan words whose t must not take the i that the rules
// give a t before a consonant (pitchissa), each with its phones.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../process_support.h"
#include "ferramentas/analise/analysis_text.h"
#include "ferramentas/analise/rule_analysis.h"
#include "latin1_test_support.h"
#include "module/text/word_fixes.h"

namespace lorvana {
namespace {

// fix_words with FalaMelhorada over UTF-8 text, answered in UTF-8.
std::string respelled(const std::string& utf8) {
    const std::string in = to_latin1(utf8);
    const char* out = nullptr;
    const int n = fix_words(in.data(), static_cast<int>(in.size()), kOptionFalaMelhorada, &out);
    return n < 0 ? "<failed>" : to_utf8(std::string_view(out, static_cast<std::size_t>(n)));
}

// The phones of each word of `text` (UTF-8) as the rules read it, in the
// analysis's own form ("'p i . s a"), " | " between words. Read in a
// child: an analysis keeps the process's synthesis for itself.
std::string phones_of(const std::string& text) {
    const test::ChildResult child = test::in_child("", [&text] {
        analise::RuleAnalysis analysis;
        std::vector<analise::SentenceReading> sentences;
        std::string error;
        if (!analysis.ready() || !analysis.analyse(text, &sentences, &error)) return 1;
        std::fputs(analise::analysis_text(text, sentences).c_str(), stdout);
        return 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
    std::string words;
    std::istringstream lines(child.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind, letters, phone, phones;
        if (!(fields >> kind >> letters) || kind != "word") continue;
        while (fields >> phone) phones += (phones.empty() ? "" : " ") + phone;
        words += (words.empty() ? "" : " | ") + phones;
    }
    return words;
}

struct Respelled {
    const char* word;
    const char* respelling;
    const char* phones;
};

void expect_read(const Respelled& r) {
    const std::string text = respelled(r.word);
    EXPECT_EQ(text, r.respelling) << r.word;
    EXPECT_EQ(phones_of(text + "."), r.phones) << r.word;
}

TEST(RespelledReadings, KeyNamesAndLoanWordsAreReadAsABrazilianSaysThem) {
    const Respelled rows[] = {
        {"shift", "xífti", "'S i f . t S i"},
        {"backspace", "béquispêice", "b E . k i s . 'p e y . s i"},
        {"esc", "ésqui", "'E s . k i"},
        {"caps lock", "képis lóqui", "'k E . p i z | 'l c . k i"},
        {"Caps Lock", "Képis Lóqui", "'k E . p i z | 'l c . k i"},
        {"pizza", "pissa", "'p i . s a"},
        {"pizzas", "pissas", "'p i . s a s"},
        {"pizzaria", "pissaria", "p i . s a . 'r i . a"},
        {"WhatsApp", "Uassápi", "w a . 's a . p i"},
        {"Petrobras", "Petrobrás", "p e . t r o . 'b r a s"},
    };
    for (const Respelled& r : rows) expect_read(r);
}

// Key names that the rules already read as a Brazilian says them have no
// row: their letters are their reading.
TEST(RespelledReadings, KeyNamesReadRightAsWrittenStayAsWritten) {
    const Respelled rows[] = {
        {"tab", "tab", "'t a . b i"},
        {"control", "control", "k o~ M . 't r c w"},
        {"insert", "insert", "i~ M . 's E r . t S i"},
    };
    for (const Respelled& r : rows) expect_read(r);
}

}  // namespace
}  // namespace lorvana
