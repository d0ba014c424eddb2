// The protocol client's two ways of taking a message: its samples gathered
// into the utterance, or kept in the client's read buffer where they were
// unescaped. Both must read the same bytes into the same samples, marks and
// events, also when the message outgrows the buffer's first size and lines
// are cut between reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ferramentas/cliente/cliente_modulo.h"

namespace {

namespace fs = std::filesystem;
using lorvana::cliente::ModuleClient;
using lorvana::cliente::unescape_bytes;
using lorvana::cliente::Utterance;

// The escape of the output-module protocol, byte by byte.
std::string escaped(const std::string& raw) {
    std::string out;
    for (const char c : raw) {
        if (c == '}' || c == '\n') {
            out += '}';
            out += static_cast<char>(c ^ 0x20);
        } else {
            out += c;
        }
    }
    return out;
}

// A message of `blocks` audio blocks of random bytes, many of them the two
// escaped values, of odd and even lengths, with an index mark every few
// blocks; `expected` gets what a client must read from it.
std::string message_text(int blocks, std::uint32_t seed, Utterance* expected) {
    std::mt19937 random(seed);
    std::string text = "701 BEGIN\n";
    expected->events.push_back("701 BEGIN");
    expected->sample_rate = 11025;
    for (int b = 0; b < blocks; ++b) {
        const std::size_t bytes = 1 + random() % 1500;
        std::string raw(bytes, '\0');
        for (char& c : raw) {
            const std::uint32_t pick = random() % 16;
            c = static_cast<char>(pick == 0 ? '}' : pick == 1 ? '\n' : static_cast<char>(random()));
        }
        text += "705-bits=16\n705-num_channels=1\n705-sample_rate=11025\n705-num_samples=" +
                std::to_string(bytes / 2) + "\n705-big_endian=0\n705-AUDIO";
        text += '\0';
        text += escaped(raw) + "\n705 AUDIO\n";
        // A last odd byte makes no sample.
        const std::size_t first = expected->samples.size();
        expected->samples.resize(first + bytes / 2);
        std::memcpy(expected->samples.data() + first, raw.data(), bytes / 2 * 2);
        if (b % 7 == 3) {
            const std::string mark = "marca" + std::to_string(b);
            text += "700-" + mark + "\n700 INDEX MARK\n";
            expected->marks.push_back(mark);
            expected->mark_samples.push_back(expected->samples.size());
            expected->events.push_back("700 " + mark);
        }
    }
    text += "702 END\n";
    expected->events.push_back("702 END");
    expected->end = "702 END";
    return text;
}

// A shell standing in for the module: answers INIT, and each SPEAK with the
// file named by its first argument, until QUIT.
constexpr const char* kStandIn = R"(read l
printf '299 OK LOADED SUCCESSFULLY\n'
while read l; do
  [ "$l" = QUIT ] && exit 0
  printf '202 OK RECEIVING MESSAGE\n'
  while read l; do [ "$l" = "." ] && break; done
  printf '200 OK SPEAKING\n'
  cat "$1"
done
)";

void expect_same_reading(const Utterance& got, const Utterance& expected) {
    EXPECT_EQ(got.sample_rate, expected.sample_rate);
    EXPECT_EQ(got.marks, expected.marks);
    EXPECT_EQ(got.mark_samples, expected.mark_samples);
    EXPECT_EQ(got.events, expected.events);
    EXPECT_EQ(got.end, expected.end);
}

// Messages from a few blocks up to several MiB (the buffer grows while it
// holds the samples kept so far), taken in turn both ways by one client:
// each way reads every sample, mark and event, and a kept message holds
// only its own samples.
TEST(ModuleClientReading, KeptSamplesAreTheSamplesGatheredIntoTheUtterance) {
    const fs::path file = fs::temp_directory_path() / ("cliente_mensagem_" + std::to_string(getpid()) + ".txt");
    for (const int blocks : {1, 40, 9000}) {
        SCOPED_TRACE(blocks);
        Utterance expected;
        std::ofstream(file, std::ios::binary) << message_text(blocks, 124u + static_cast<std::uint32_t>(blocks),
                                                              &expected);
        ModuleClient client;
        std::string error;
        ASSERT_TRUE(client.start("/bin/sh", {"-c", kStandIn, "sh", file.string()}, &error) && client.init(&error))
            << error;
        for (const bool whole : {true, false, true}) {
            SCOPED_TRACE(whole ? "kept" : "gathered");
            Utterance speech;
            ASSERT_TRUE(whole ? client.speak_whole("<speak>x</speak>", &speech, &error)
                              : client.speak("<speak>x</speak>", &speech, &error))
                << error;
            expect_same_reading(speech, expected);
            if (whole) {
                EXPECT_TRUE(speech.samples.empty());
                const std::vector<std::int16_t> kept(client.kept_samples().begin(), client.kept_samples().end());
                EXPECT_EQ(kept, expected.samples);
            } else {
                EXPECT_EQ(speech.samples, expected.samples);
                EXPECT_TRUE(client.kept_samples().empty());
            }
        }
        EXPECT_EQ(client.quit(), 0);
    }
    fs::remove(file);
}

// Unescaping in place, at an earlier place of the same bytes, or into
// another buffer reads the same: escapes at the start, the end and side by
// side, an escaped "}" followed by a "}", and a last "}" that escapes
// nothing and stays as it is.
TEST(ModuleClientReading, UnescapingInPlaceReadsAsIntoAnotherBuffer) {
    struct Case {
        std::string escaped;
        std::string raw;
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"}]", "}"},
        {"}*", "\n"},
        {"a}]b}*c", "a}b\nc"},
        {"}]}]}*}*", "}}\n\n"},
        {"}]}", "}}"},
        {"x}", "x}"},
        {"}", "}"},
        {"}}", "]"},
        {std::string("\0}]\0", 4), std::string("\0}\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        std::string other(c.escaped.size(), '?');
        ASSERT_EQ(unescape_bytes(c.escaped.data(), c.escaped.size(), other.data()), c.raw.size());
        EXPECT_EQ(other.substr(0, c.raw.size()), c.raw);
        for (std::size_t before = 0; before <= 3; ++before) {
            std::string shared = std::string(before, '#') + c.escaped;
            ASSERT_EQ(unescape_bytes(shared.data() + before, c.escaped.size(), shared.data()), c.raw.size());
            EXPECT_EQ(shared.substr(0, c.raw.size()), c.raw) << before << " before";
        }
    }
}

}  // namespace
