// Cutting engine text into chunks: sentence ends, abbreviations and long
// stretches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "module/speak_job/chunking.h"

namespace lorvana {
namespace {

std::vector<int> split(const std::string& text) {
    int count = -1;
    const int* ends = split_sentences(text.data(), static_cast<int>(text.size()), &count);
    EXPECT_NE(ends, nullptr);
    if (ends == nullptr) return {};
    return std::vector<int>(ends, ends + count);
}

// Lower-case words and spaces, no punctuation: never a break of its own.
std::string filler(std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += (s.size() % 6 == 5) ? ' ' : 'm';
    if (!s.empty() && s.back() == ' ') s.back() = 'm';
    return s;
}

const std::string kFirst = "Hoje o dia amanheceu claro e frio na serra inteira. ";  // 52
const std::string kSecond = "Depois veio a chuva forte que durou a tarde toda. ";   // 50

TEST(SplitSentences, ShortTextIsOneChunkWhateverItsSentences) {
    const std::string text = kFirst + kSecond + "Todos ficaram em casa lendo livro e conversando.";
    ASSERT_EQ(text.size(), 150u);
    EXPECT_EQ(split(text), (std::vector<int>{150}));
    EXPECT_EQ(split("Oi."), (std::vector<int>{3}));
    EXPECT_EQ(split(""), (std::vector<int>{0}));
}

TEST(SplitSentences, LongerTextIsCutAtSentenceEndsAtLeast60BytesOn) {
    const std::string text = kFirst + kSecond + "Todos ficaram em casa lendo livros e conversando.";
    ASSERT_EQ(text.size(), 151u);
    // The end at 52 is too close to the start; the one at 102 counts.
    EXPECT_EQ(split(text), (std::vector<int>{102, 151}));
    // Each cut counts from the one before.
    const std::string five = kSecond + kSecond + kSecond + kSecond + kSecond;
    EXPECT_EQ(split(five), (std::vector<int>{100, 200, 250}));
}

TEST(SplitSentences, WhatComesBeforeTheDotDecides) {
    const struct {
        const char* middle;  // placed after 80 bytes of filler, followed by 80 more
        bool cuts;
    } cases[] = {
        {" casa. Depois", true},       {" casa! Depois", true},      {" casa? Depois", true},
        {" casa.    Depois", true},    {" o Sr. Silva", false},      {" a dra. Maria", false},
        {" a Dra. Maria", false},      {" a DRA. Maria", false},     {" J. Silva", false},
        {" U.S.A. Hoje", false},       {" B.Sc. Hoje", false},       {" na p\xE1g. Dez", false},
        {" na P\xC1G. Dez", false},    {" etc. Depois", false},      {" o Sr! Silva", true},
        {" 2020. Depois", false},      {" casa. depois", false},     {" casa.Depois", false},
        {" casa. \xC9poca", true},     {" casa. \xD7poca", false},   {" casa, Depois", false},
        {" srtass. Depois", true},     {" abcdefghi. Depois", true}, {" p\xE7. Cinco", false},
        {" P\xC7. Cinco", false},      {" p\xE1gs. Dez", false},     {" n\xFAm. Dez", false},
        {" m\xE1x. Dez", false},       {" m\xEDn. Dez", false},      {" s\xE9" "c. Vinte", false},
        {" S\xC9" "C. Vinte", false},  {" sec. Vinte", true},         {" Ltda. Depois", false},
    };
    for (const auto& c : cases) {
        const std::string middle = c.middle;
        const std::string text = filler(80) + middle + " " + filler(80);
        const int length = static_cast<int>(text.size());
        // A sentence end cuts before the letter after the spaces.
        const int k = 80 + static_cast<int>(middle.find_first_not_of(' ', middle.find_last_of(".!?") + 1));
        const std::vector<int> want = c.cuts ? std::vector<int>{k, length} : std::vector<int>{length};
        EXPECT_EQ(split(text), want) << c.middle;
    }
}

TEST(SplitSentences, SentenceEndTooCloseToTheStartIsPassedOver) {
    const std::string text = filler(40) + " fim. Depois " + filler(200);
    EXPECT_EQ(split(text), (std::vector<int>{static_cast<int>(text.size())}));
}

TEST(ChunkSplit, CommasWithoutSentenceEndsAreCutAtTheLastCommaInEachWindow) {
    std::string text;
    while (text.size() < 999) text += "palavra, ";
    text += "x";
    ASSERT_EQ(text.size(), 1000u);
    // Comma-and-space pairs end at 8 + 9n: the last within the first 400
    // bytes is at 395, so the cut is at 396; then 791 and 792.
    EXPECT_EQ(split(text), (std::vector<int>{396, 792, 1000}));
}

TEST(ChunkSplit, TextWithoutSpacesIsCutEvery400Bytes) {
    EXPECT_EQ(split(std::string(900, 'a')), (std::vector<int>{400, 800, 900}));
    EXPECT_EQ(split(std::string(800, 'a')), (std::vector<int>{400, 800}));
    EXPECT_EQ(split(std::string(400, 'a')), (std::vector<int>{400}));
    EXPECT_EQ(split(std::string(401, 'a')), (std::vector<int>{400, 401}));
}

std::string run(std::size_t bytes) { return std::string(bytes, 'm'); }

TEST(ChunkSplit, MarksInOrderOfPreferenceThenSpaces) {
    const std::string rest(600, 'z');
    const struct {
        std::string head;  // followed by 600 bytes without a space
        int cut;
    } cases[] = {
        {run(100) + ". " + run(100) + ", " + run(100) + ", ", 102},    // "." before ","
        {run(100) + "... " + run(100) + ". " + run(50) + " ", 104},    // "..." before "."
        {run(100) + "; " + run(100) + ": ", 102},                      // ";" before ":"
        {run(100) + "? " + run(100) + "! ", 204},                      // "!" before "?"
        {run(100) + ", " + run(100) + ", " + run(100), 204},           // the last comma
        {run(120) + " " + run(100) + " " + run(400), 222},             // the last space
        {run(100) + ",    " + run(50), 105},                           // spaces go along
        {run(394) + ",      ", 400},                                   // but not past 400
        {run(59) + ", ", 61},                                          // mark 59 bytes on
        {run(58) + ", ", 400},                                         // too near
        {run(61) + " ", 62},                                           // space 61 bytes on
        {run(60) + " ", 400},                                          // too near
    };
    for (const auto& c : cases) {
        const std::string text = c.head + rest;
        const std::vector<int> got = split(text);
        ASSERT_GE(got.size(), 2u) << c.head;
        EXPECT_EQ(got[0], c.cut) << c.head;
        EXPECT_EQ(got.back(), static_cast<int>(text.size()));
    }
}

TEST(ChunkSplit, CutsCountFromTheStretchStart) {
    // A sentence end at 106 starts the stretch; its cuts lie 400 bytes on,
    // or after a comma 59 bytes on.
    const std::string head = filler(100) + " fim. ";
    ASSERT_EQ(head.size(), 106u);
    EXPECT_EQ(split(head + "D" + std::string(900, 'q')), (std::vector<int>{106, 506, 906, 1007}));
    EXPECT_EQ(split(head + "D" + std::string(58, 'q') + ", " + std::string(500, 'q')),
              (std::vector<int>{106, 167, 567, 667}));
}

TEST(ChunkSplit, AnswersTheNewCount) {
    const std::string text(1000, 'a');
    EXPECT_EQ(chunk_split(text.data(), 0, 1000, 0), 3);
    EXPECT_EQ(chunk_split(text.data(), 0, 400, 3), 4);
    EXPECT_EQ(chunks_add(4, 1000), 5);
}

TEST(SplitSentences, TheListIsReusedAndGrows) {
    EXPECT_EQ(split(std::string(40000, 'a')).size(), 100u);
    EXPECT_EQ(split(std::string(900, 'a')), (std::vector<int>{400, 800, 900}));
    EXPECT_EQ(split(std::string(40000, 'a')).back(), 40000);
}

bool latin1_upper(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

// Random Latin-1 texts, rich in the bytes that matter: spaces, marks,
// upper-case letters, abbreviations and long runs without a break.
std::string random_text(std::mt19937& rng) {
    static const char* const pieces[] = {
        " ", "  ", ". ", "... ", ", ", "; ", ": ", "! ", "? ", "Sr. ", "dra. ", "J. ", "U.S.A. ",
        "casa", "Depois", "\xC9poca", "p\xE1g. ", "\xC1", "x", "\xFF", "\x01", "\x80\x9F", "\xD7",
    };
    std::uniform_int_distribution<int> piece_pick(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> byte_pick(1, 255);
    std::uniform_int_distribution<int> run_pick(50, 700);
    const unsigned kind = rng() % 10;
    const std::size_t length = kind == 0 ? 150 : kind == 1 ? 151 : kind < 8 ? rng() % 2500 : rng() % 20000;
    std::string text;
    while (text.size() < length) {
        const unsigned what = rng() % 20;
        if (what == 0) {
            text.append(static_cast<std::size_t>(run_pick(rng)), static_cast<char>('a' + rng() % 26));
        } else if (what < 4) {
            text += static_cast<char>(byte_pick(rng));
        } else {
            text += pieces[piece_pick(rng)];
        }
    }
    text.resize(length);
    return text;
}

// The common rules: increasing ends, the last the length, none longer than
// 400 bytes, and the chunks joined give the text back.
void expect_chunk_rules(const std::string& text, const std::vector<int>& ends) {
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back(), static_cast<int>(text.size()));
    std::string joined;
    int previous = 0;
    for (std::size_t n = 0; n < ends.size(); ++n) {
        if (n > 0 || !text.empty()) {
            ASSERT_GT(ends[n], previous) << "chunk " << n;
        }
        ASSERT_LE(ends[n] - previous, kMaxChunk) << "chunk " << n;
        joined.append(text, static_cast<std::size_t>(previous), static_cast<std::size_t>(ends[n] - previous));
        previous = ends[n];
    }
    EXPECT_EQ(joined, text);
}

TEST(SplitSentences, RandomTextsKeepTheChunkRules) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_text(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", length " + std::to_string(text.size()));

        const std::vector<int> ends = split(text);
        expect_chunk_rules(text, ends);
        // A chunk under 60 bytes is the tail of a stretch: a sentence starts
        // right after it (a space, then an upper-case letter), or the text
        // ends there.
        int previous = 0;
        for (const int end : ends) {
            if (end - previous < kMinChunk && end != static_cast<int>(text.size())) {
                EXPECT_EQ(text[static_cast<std::size_t>(end) - 1], ' ');
                EXPECT_TRUE(latin1_upper(static_cast<unsigned char>(text[static_cast<std::size_t>(end)])));
            }
            previous = end;
        }

        // Without upper-case letters the whole text is one stretch, so every
        // chunk but the last is a cut, and a cut chunk holds at least 60
        // bytes.
        std::string lower = text;
        for (char& c : lower) {
            if (latin1_upper(static_cast<unsigned char>(c))) c = static_cast<char>(c + 0x20);
        }
        const std::vector<int> cuts = split(lower);
        expect_chunk_rules(lower, cuts);
        previous = 0;
        for (std::size_t n = 0; n + 1 < cuts.size(); ++n) {
            EXPECT_GE(cuts[n] - previous, kMinChunk) << "cut " << n;
            previous = cuts[n];
        }
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace lorvana
