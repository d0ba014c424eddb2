/*
 * Checks the UTF-8 decoder and its sequence check through a small wrapper that returns the answer
 * together with the units written. Tables pin down which stop gets which code, how much output
 * survives a stop and which second bytes a lead byte allows. A seeded random run then calls the
 * decoder on heap buffers of the exact input and output size.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filters/unicode_conversions.h"

namespace lorvana {
namespace {

// Result of one decoding; the units are meaningful on failure too, as they hold what came before
// the stop.
struct Decoded {
    int answer;
    std::vector<std::uint32_t> units;
};

// The room is both the size of the vector and the count handed in, so the decoder is told exactly
// what it may write. Shrinking to the returned count drops the unwritten zeros, which would
// otherwise look like decoded U+0000.
Decoded decode(const std::string& bytes, std::size_t room = 16) {
    std::vector<std::uint32_t> out(room);
    std::size_t count = room;
    const int answer = utf8_to_utf32(bytes.data(), bytes.size(), out.data(), &count);
    out.resize(count);
    return {answer, out};
}

TEST(Utf8ToUtf32Test, DecodesAndStopsAtTheFirstBadSequence) {
    using Units = std::vector<std::uint32_t>;
    struct Case {
        std::string bytes;
        int answer;
        Units units;  // what was decoded before the stop
    };
    // F8 and FF get -4 because no sequence starts with them, while C0, C1 and F5 get -5: they pass
    // as lead bytes and fail only when the sequence is checked.
    const Case cases[] = {
        {"a\xC3\xA7\xE2\x82\xAC", 0, {0x61, 0xE7, 0x20AC}},
        {"\xF0\x9F\x98\x80", 0, {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", 0, {0xDBFF, 0xDFFF}},
        {"", 0, {}},
        {"a\x80", -4, {0x61}},
        {"\xF8\x80\x80\x80", -4, {}},
        {"\xFF", -4, {}},
        {"a\xE2\x82", -2, {0x61}},
        {"\xF0\x9F\x98", -2, {}},
        {"\xC0\x80", -5, {}},           // overlong
        {"\xC1\xBF", -5, {}},
        {"\xE0\x80\x80", -5, {}},
        {"\xF0\x80\x80\x80", -5, {}},
        {"\xED\xA0\x80", -5, {}},       // a surrogate
        {"\xF4\x90\x80\x80", -5, {}},   // above 10FFFF
        {"\xF5\x80\x80\x80", -5, {}},
        {"b\xC3\x41", -5, {0x62}},      // no continuation byte
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.answer, c.answer) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.units, c.units) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8ToUtf32Test, WritesOnlyWholeCodePointsThatFit) {
    Decoded d = decode("ab", 1);
    EXPECT_EQ(d.answer, -3);
    EXPECT_EQ(d.units, std::vector<std::uint32_t>{0x61});
    d = decode("a\xF0\x9F\x98\x80", 2);  // the surrogate pair needs two
    EXPECT_EQ(d.answer, -3);
    EXPECT_EQ(d.units, std::vector<std::uint32_t>{0x61});
    d = decode("a", 0);
    EXPECT_EQ(d.answer, -3);
    EXPECT_TRUE(d.units.empty());
}

// After E0, F0 and F4 the second byte has a narrower range than 80 to BF. E0 9F 80 would give
// 0x7C0, which fits two bytes; F0 8F 80 80 would give 0xF000, which fits three; F4 90 80 80 would
// give 0x110000, past the last code point.
TEST(Utf8SequenceValidTest, LeadAndContinuationRules) {
    struct Case {
        std::string bytes;
        int length;
        int valid;
    };
    const Case cases[] = {
        {"a", 1, 1},          {"\x80", 1, 0},         {"\xC2\x80", 2, 1},  {"\xC2\x7F", 2, 0},
        {"\xC2\xC0", 2, 0},   {"\xE0\xA0\x80", 3, 1}, {"\xE0\x9F\x80", 3, 0},
        {"\xE1\x80\x7F", 3, 0}, {"\xF0\x90\x80\x80", 4, 1}, {"\xF0\x8F\x80\x80", 4, 0},
        {"\xF4\x8F\x80\x80", 4, 1}, {"\xF4\x90\x80\x80", 4, 0}, {"\xF1\x80\x80\xC0", 4, 0},
        {"\xF5\x80\x80\x80", 4, 0}, {"a", 0, 0},        {"aaaaa", 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_sequence_valid(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.length),
                  c.valid)
            << testing::PrintToString(c.bytes) << " " << c.length;
    }
}

// Random bytes in buffers of their exact size: the address sanitizer sees
// any read or write past them.
TEST(Utf8ToUtf32Test, RandomInputStaysInsideItsBuffers) {
    // The numbers are taken from the engine without a distribution, so the inputs are the same
    // with any conforming standard library.
    std::mt19937 random(42);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t length = random() % 12;
        std::vector<char> bytes(length);
        // A quarter of the bytes are forced into 80 to BF. With those the free draw adds, about 7
        // in 16 are continuation bytes, which makes sound multi-byte sequences likelier.
        for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0x80 | random() % 64 : random());
        // Ranges from 0 to length + 1. Decoding never yields more units than bytes, so the rounds
        // cover both too little room and more than enough.
        const std::size_t room = random() % (length + 2);
        std::vector<std::uint32_t> out(room);
        std::size_t count = room;
        const int answer = utf8_to_utf32(bytes.data(), length, out.data(), &count);
        EXPECT_LE(count, room);
        // -1 is not among the decoder's answers.
        EXPECT_TRUE(answer == 0 || (answer <= -2 && answer >= -5)) << answer;
    }
}

}  // namespace
}  // namespace lorvana
