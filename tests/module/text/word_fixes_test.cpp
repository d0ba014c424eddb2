/*
 * Runs fix_words over short texts and compares the whole result, one group of cases for each kind
 * of rewriting. The helper fixed converts UTF-8 to Latin-1 for the call and back for the
 * comparison, and expect_cases feeds it rows of text, options and expected answer. Later tests
 * check the order of the passes, reuse of the buffers between calls, the answer when memory runs
 * out, and the growing WordFixBuffer on its own.
 */
#include "module/text/word_fixes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "latin1_test_support.h"
#include "sanitizer_build.h"

namespace lorvana {
namespace {

// kBetter turns on the rewriting of punctuation and words, kDigits the spelling out of long digit
// runs, and kSplit the cutting of joined words. They are bits and can be combined.
constexpr SettingsOptions kBetter = kOptionFalaMelhorada;
constexpr SettingsOptions kDigits = kOptionNumerosPorDigitos;
constexpr SettingsOptions kSplit = kOptionSepararPalavras;

// fix_words over UTF-8 text, answered in UTF-8.
std::string fixed(std::string_view utf8, SettingsOptions options) {
    const std::string in = to_latin1(utf8);
    const char* out = nullptr;
    const int n = fix_words(in.data(), static_cast<int>(in.size()), options, &out);
    // A failed call becomes a text that no case expects, so it shows up as an ordinary mismatch
    // beside the input.
    if (n < 0) return "<failed>";
    EXPECT_EQ(out[n], '\0');
    // Converted before in goes out of scope, because out can point straight into the input when no
    // pass has run.
    return to_utf8(std::string_view(out, static_cast<std::size_t>(n)));
}

// The text and the expected answer are UTF-8 literals; a case fails with its input and the option
// bits as a number.
struct Case {
    const char* in;
    SettingsOptions options;
    const char* out;
};

void expect_cases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(fixed(c.in, c.options), c.out) << c.in << " options " << c.options;
}

// A run of one mark becomes its count and the mark: !!! gives 3!, with a space put before it
// unless one is there or the text starts with the run. Three dots stay as an ellipsis, and four
// become 4. with a space in front. The at sign is spoken only when it has text directly on both
// sides.
TEST(WordFixes, PunctuationAndAtSign) {
    expect_cases({
        {"Que legal!!!", kBetter, "Que legal 3!"},
        {"Espera...", kBetter, "Espera..."},
        {"Espera....", kBetter, "Espera 4."},
        {"Oi !!", kBetter, "Oi 2!"},
        {"??? sim", kBetter, "3? sim"},
        {"Sim, não; talvez: fim.", kBetter, "Sim, não; talvez: fim."},
        {"!?", kBetter, "!?"},
        {"fulano@dominio", kBetter, "fulano arroba dominio"},
        {"fulano @dominio", kBetter, "fulano @dominio"},
        {"@fulano", kBetter, "@fulano"},
        {"fulano@", kBetter, "fulano@"},
        {"a@b", kBetter, "a arroba b"},
        {"fim  ", kBetter, "fim"},
        // Without the option punctuation stays as it is.
        {"Que legal!!!", kSplit, "Que legal!!!"},
    });
}

// Laughter needs three k or two full rs pairs, so kk and rsr stay. A capital first letter carries
// over to the answer. A plural acronym is read letter by letter with the s on the last name: CDs
// gives Cê dês. A hyphenated word with a row of its own, such as e-mail, is replaced whole, while
// blog-site is respelled half by half.
TEST(WordFixes, RespellingsAcronymsAndLaughter) {
    expect_cases({
        {"Vc viu?", kBetter, "Você viu?"},
        {"Vcs viram", kBetter, "Vocês viram"},
        {"kkkkk", kBetter, "risos"},
        {"Kkk", kBetter, "Risos"},
        {"kk", kBetter, "kk"},
        {"rsrs", kBetter, "risos"},
        {"Rsrsrs", kBetter, "Risos"},
        {"rsr", kBetter, "rsr"},
        {"MT", kBetter, "MT"},
        {"mt bom", kBetter, "muito bom"},
        {"CDs", kBetter, "Cê dês"},
        {"DVDs e PDFs", kBetter, "Dê vê dês e Pê dê éfes"},
        {"ONGs", kBetter, "Ongues"},
        {"CDs", kSplit, "CDs"},
        {"Vc", kSplit, "Vc"},
        {"e-mail", kBetter, "imeio"},
        {"E-mails", kBetter, "Imeios"},
        {"blog-site", kBetter, "blógue-saite"},
        {"bem-vindo", kBetter, "bem-vindo"},
        {"d'água", kBetter, "d'água"},
    });
}

// A cut falls where a small letter meets a capital, and before the last capital of a run that goes
// on in small letters: PDFArquivo gives PDF and Arquivo. YouTube stays whole, and so it can still
// be respelled as Iutube when both options are on.
TEST(WordFixes, JoinedWordsAreSplit) {
    expect_cases({
        {"meuArquivoPDF", kSplit, "meu Arquivo PDF"},
        {"PDFArquivo", kSplit, "PDF Arquivo"},
        {"YouTube", kSplit, "YouTube"},
        {"Youtube", kSplit, "Youtube"},
        {"meuArquivo", kBetter, "meuArquivo"},
        // Both: the pieces go through the word rules too.
        {"meuVcFrequente", kBetter | kSplit, "meu Você Freqüente"},
        {"YouTube", kBetter | kSplit, "Iutube"},
    });
}

// Inserted and replaced letters follow the case of the word, as in POSSÍVEHL and VÊEM. An accent
// works in opposite ways here: it keeps ona and ores unchanged, as in pôrona, but the vel words
// that gain an h are the accented ones, while nivel and vel stay.
TEST(WordFixes, OlderSpellingAndEndings) {
    expect_cases({
        {"frequente", kBetter, "freqüente"},
        {"FREQUENTE", kBetter, "FREQÜENTE"},
        {"ideia", kBetter, "idéia"},
        {"Ideias", kBetter, "Idéias"},
        {"motores", kBetter, "motôres"},
        {"MOTORES", kBetter, "MOTÔRES"},
        {"dona", kBetter, "dôna"},
        {"donas", kBetter, "dônas"},
        {"ona", kBetter, "ôna"},
        {"asteroide", kBetter, "asteróide"},
        {"ovoides", kBetter, "ovóides"},
        {"têm", kBetter, "têem"},
        {"VÊM", kBetter, "VÊEM"},
        {"amável", kBetter, "amávehl"},
        {"POSSÍVEL", kBetter, "POSSÍVEHL"},
        {"nivel", kBetter, "nivel"},
        {"vel", kBetter, "vel"},
        // An accented vowel anywhere keeps the endings off.
        {"sábado cantores", kBetter, "sábado cantôres"},
        {"cantórees", kBetter, "cantórees"},
        {"pôrona", kBetter, "pôrona"},
        {"frequente", kSplit, "frequente"},
    });
}

// madona has the same shape as abandona but is not held back, so it is the list and not the ending
// that decides.
TEST(WordFixes, ExceptionListBlocksTheEndings) {
    expect_cases({
        {"abandona", kBetter, "abandona"},
        {"Abandonas", kBetter, "Abandonas"},
        {"funciona", kBetter, "funciona"},
        {"ignores", kBetter, "ignores"},
        {"bona", kBetter, "bona"},
        // bona has no plural flag, so its plural gets the ending.
        {"bonas", kBetter, "bônas"},
        // ores words carry no plural flag either.
        {"ignoress", kBetter, "ignoress"},
        {"telefona", kBetter, "telefona"},
        {"telefonar", kBetter, "telefonar"},
        {"madona", kBetter, "madôna"},
    });
}

// The answer's first letter follows the first letter of the word and the rest comes from the
// table, so BACKUP gives Becape and not BECAPE. The mode is tested on the word without its plural
// s: IPhones fails because IPhone is none of the forms accepted for a brand.
TEST(WordFixes, RespellingModes) {
    expect_cases({
        // 0: any case, plural through the flag.
        {"backup", kBetter, "becape"},
        {"Backup", kBetter, "Becape"},
        {"BACKUP", kBetter, "Becape"},
        {"backups", kBetter, "becapes"},
        {"BACKUPS", kBetter, "Becapes"},
        {"tbs", kBetter, "tbs"},  // tb has no plural flag
        // 1: the upper-case key exactly.
        {"AM", kBetter, "Aême"},
        {"Am", kBetter, "Am"},
        {"am", kBetter, "am"},
        {"USA", kBetter, "Estados unidos da américa"},
        {"SE", kBetter, "Sergipe"},
        {"se", kBetter, "se"},
        {"usa", kBetter, "usa"},
        // 2: the lower-case key exactly.
        {"mt", kBetter, "muito"},
        {"Mt", kBetter, "Mt"},
        // 3: exact, all lower, all upper or capitalised.
        {"YouTube", kBetter, "Iutube"},
        {"youtube", kBetter, "iutube"},
        {"YOUTUBE", kBetter, "Iutube"},
        {"Youtube", kBetter, "Iutube"},
        {"youTube", kBetter, "youTube"},
        {"iPhones", kBetter, "aifones"},
        // The plural also needs the stem to meet the mode.
        {"IPhones", kBetter, "IPhones"},
    });
    // Starts at a value the lookup is not expected to give, so the 1 and then the 0 must both have
    // been written by the calls.
    int plural = -1;
    const RespellRow* row = respell_lookup("Vcs", &plural);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(pool_text(row->key), "vc");
    EXPECT_EQ(plural, 1);
    EXPECT_NE(respell_lookup("vc", &plural), nullptr);
    EXPECT_EQ(plural, 0);
    // Without its plural s nothing is left of this word, and an empty stem must match no row.
    EXPECT_EQ(respell_lookup("s", &plural), nullptr);
    EXPECT_EQ(respell_lookup("", &plural), nullptr);
}

// Six digits are the shortest run written out; five stay as they are. The full stop after 123456
// ends up outside the brackets, and an empty text is a success of length 0.
TEST(WordFixes, DigitRuns) {
    expect_cases({
        {"1234567", kDigits, "(1, 2, 3, 4, 5, 6, 7)"},
        {"12345", kDigits, "12345"},
        {"tel 123456.", kDigits, "tel (1, 2, 3, 4, 5, 6)."},
        {"1234567", kBetter, "1234567"},
        {"", kDigits, ""},
    });
}

TEST(WordFixes, PassesRunInOrderOverEachOther) {
    // Punctuation first, then words, then digits.
    EXPECT_EQ(fixed("Vc ligou p/ 11987654321??  kkk", kBetter | kDigits | kSplit),
              "Você ligou p/ (1, 1, 9, 8, 7, 6, 5, 4, 3, 2, 1) 2? risos");
    // No bit of a pass: the text itself comes back.
    const std::string text = "abc!!!";
    const char* out = nullptr;
    EXPECT_EQ(fix_words(text.data(), static_cast<int>(text.size()), 1u << 5, &out), 6);
    // With no pass to run, the answer is the caller's own pointer: it is valid only as long as the
    // input is, and it must not be freed.
    EXPECT_EQ(out, text.data());
    // The same buffers serve a longer text on the next call.
    const std::string longer(5000, 'a');
    EXPECT_EQ(fixed(longer, kBetter), longer);
    // A short text straight after the long one: characters left over from the 5000 would show up
    // here.
    EXPECT_EQ(fixed("ok", kBetter), "okei");
}

// A pass whose buffer cannot grow answers -1, in a child with little
// address space. The sanitizers reserve address space of their own.
using test::kSanitized;

// The first field of statm is the size of the whole address space in pages, taken here as 4096
// bytes each. The answer is 0 when the file cannot be read.
long address_space_bytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * 4096;
}

TEST(WordFixesDeathTest, NoMemoryAnswersMinusOne) {
    if (kSanitized) GTEST_SKIP() << "address-space limits do not mix with sanitizers";
    // The threadsafe style runs the test binary anew for the child instead of going on from a
    // plain fork, so the child does not depend on threads of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 64 MiB text is made before the limit is set; after that just 8 MiB more can be mapped,
    // too little for a buffer of the text's size. A child is needed because an ordinary process
    // cannot raise its hard limit again. Status 0 needs both the -1 and a length that out_putc
    // left alone after the error; _Exit leaves without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            std::string text(64 << 20, 'a');
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(address_space_bytes() + (8 << 20));
            setrlimit(RLIMIT_AS, &limit);
            const char* out = nullptr;
            const int n = fix_words(text.data(), static_cast<int>(text.size()), kBetter, &out);
            // The buffer keeps refusing once it has failed.
            WordFixBuffer b{};
            while (!b.error) out_write(b, text);
            const int held = b.length;
            out_putc(b, 'x');
            std::_Exit(n == -1 && b.length == held ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WordFixBuffer, GrowsFromItsFirstCapacityAndStaysTerminated) {
    // A zeroed struct is a valid empty buffer; its storage comes with the first write.
    WordFixBuffer b{};
    out_putc(b, 'a');
    EXPECT_EQ(b.capacity, kWordFixBufferStart);
    out_write(b, std::string(2000, 'b'));
    // 1 + 2000 characters and the terminator no longer fit the first capacity but fit twice that,
    // so one doubling is enough.
    EXPECT_EQ(b.capacity, 2 * kWordFixBufferStart);
    EXPECT_EQ(b.length, 2001);
    EXPECT_EQ(b.data[b.length], '\0');
    out_write(b, "   ");
    out_trim_spaces(b);
    EXPECT_EQ(b.length, 2001);
    // A reset empties the buffer but keeps its storage for the next text; out_free is what gives
    // the storage back and clears the pointer.
    out_reset(b);
    EXPECT_EQ(b.length, 0);
    EXPECT_EQ(b.capacity, 2 * kWordFixBufferStart);
    out_free(b);
    EXPECT_EQ(b.data, nullptr);
}

}  // namespace
}  // namespace lorvana
