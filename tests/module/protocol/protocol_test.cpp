// The command loop, the message and settings readers and the audio writer,
// each run in a child process whose standard input is a script and whose
// standard output is captured; the speech job is replaced by a recorder, so
// that each message is seen as the job receives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "module/speak_job/audio_blocks.h"
#include "module/protocol/events.h"
#include "module/protocol/line_reader.h"
#include "module/protocol/pending_audio.h"
#include "module/module_lifecycle.h"
#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"
#include "module/settings/server_settings.h"
#include "module/process_support.h"

namespace lorvana {
namespace {

using test::ChildResult;
using test::in_child;

// The recorder: "job KIND [TEXT] LENGTH\n" on standard output.
void record_job(const char* text, std::size_t length, MessageKind kind) {
    // The text is printed up to its NUL and the length as the job was told it, so a length that
    // disagrees with the text shows in the output.
    reply("job %d [%s] %zu\n", static_cast<int>(kind), text, length);
}

// The body of a child: the blocking loop answers -1 when the script is used up, and that becomes
// exit status 0. A loop that ends for another reason gives 1.
int run_loop() {
    set_speak_job(record_job);
    return process_commands(0, 1) == -1 ? 0 : 1;
}

TEST(ReceiveMessage, TheJobGetsTheTextAsSent) {
    // The number after "job" is the message kind: 0 for SPEAK, 1 for SOUND_ICON, 2 for CHAR, 3 for
    // KEY. The length counts inner line feeds but not the last one, so "um", an empty line and
    // "dois" make 2 + 1 + 1 + 4 = 8. An empty second line is still a second line, which is why the
    // SOUND_ICON with one is refused. A message cut off by the end of the input never reaches the
    // job.
    const struct {
        const char* name;
        std::string input;
        std::string out;
    } cases[] = {
        {"dot unstuffed", "SPEAK\n..x\n.\n", "202 OK RECEIVING MESSAGE\njob 0 [.x] 2\n"},
        {"lines keep their line feeds but the last", "SPEAK\num\n\ndois\n.\n",
         "202 OK RECEIVING MESSAGE\njob 0 [um\n\ndois] 8\n"},
        {"CHAR space", "CHAR\nspace\n.\n", "202 OK RECEIVING MESSAGE\njob 2 [ ] 1\n"},
        {"KEY space", "KEY\nspace\n.\n", "202 OK RECEIVING MESSAGE\njob 3 [ ] 1\n"},
        {"SPEAK space stays a word", "SPEAK\nspace\n.\n", "202 OK RECEIVING MESSAGE\njob 0 [space] 5\n"},
        {"SOUND_ICON", "SOUND_ICON\nbell\n.\n", "202 OK RECEIVING MESSAGE\njob 1 [bell] 4\n"},
        {"KEY of two lines", "KEY\na\nb\n.\n", "202 OK RECEIVING MESSAGE\n305 DATA MORE THAN ONE LINE\n"},
        {"SOUND_ICON of two lines", "SOUND_ICON\na\n\n.\n",
         "202 OK RECEIVING MESSAGE\n305 DATA MORE THAN ONE LINE\n"},
        {"empty", "CHAR\n.\n", "202 OK RECEIVING MESSAGE\n301 ERROR CANT SPEAK\n"},
        {"one dot escaped", "CHAR\n..\n.\n", "202 OK RECEIVING MESSAGE\njob 2 [.] 1\n"},
        {"a long message", "SPEAK\n" + std::string(300, 'a') + "\n.\n",
         "202 OK RECEIVING MESSAGE\njob 0 [" + std::string(300, 'a') + "] 300\n"},
        {"the input ends inside", "SPEAK\nola\n", "202 OK RECEIVING MESSAGE\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = in_child(c.input, run_loop);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

// The job of the first message polls the protocol as a speech job does.
void polling_job(const char* text, std::size_t length, MessageKind kind) {
    // Recorded before the poll, because the process may end inside it and the output must still
    // show that the job began.
    record_job(text, length, kind);
    process_commands(0, 0);
    reply("the job outlived its input\n");
}

// The poll reads the input to its end, so the job is ended there.
TEST(ReceiveMessage, MessageReadDuringAJobIsRefused) {
    const ChildResult r = in_child("SPEAK\nfirst\n.\nSPEAK\nsecond\n.\nCHAR\nx\n.\n", [] {
        set_speak_job(polling_job);
        process_commands(0, 1);
        return 7;  // never reached
    });
    // The end of the input met inside a job ends the process with 255, whereas at rest the loop
    // just returns -1 to its caller, as run_loop() relies on.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out,
              "202 OK RECEIVING MESSAGE\njob 0 [first] 5\n"
              "202 OK RECEIVING MESSAGE\n301 ERROR CANT SPEAK\n"
              "202 OK RECEIVING MESSAGE\n301 ERROR CANT SPEAK\n"
              "399 ERR MODULE CLOSED\n");
}

TEST(ReceiveMessage, QuitReadDuringAJobEndsTheProcess) {
    const ChildResult r = in_child("SPEAK\nola\n.\nQUIT\nLIST VOICES\n", [] {
        set_speak_job(polling_job);
        process_commands(0, 1);
        return 7;  // never reached
    });
    // Status 0 tells an ordered QUIT from an input that ended, which gives 255. LIST VOICES behind
    // it gets no reply, so nothing after QUIT is executed.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "202 OK RECEIVING MESSAGE\njob 0 [ola] 3\n210 OK QUIT\n");
}

TEST(ReceiveMessage, StopOutputIsClearedForTheNextMessage) {
    // This STOP comes with no job running and gets no reply. If its mark were still set when the
    // job starts, the message would be silent, since send_audio() writes nothing while output is
    // stopped.
    const ChildResult r = in_child("STOP\nSPEAK\nola\n.\n", [] {
        set_speak_job([](const char*, std::size_t, MessageKind) {
            reply("output stopped %d\n", stop_output() ? 1 : 0);
        });
        process_commands(0, 1);
        return 0;
    });
    EXPECT_EQ(r.out, "202 OK RECEIVING MESSAGE\noutput stopped 0\n");
}

// A grower that refuses anything above 256 bytes.
void* small_realloc(void* block, std::size_t size) { return size > 256 ? nullptr : std::realloc(block, size); }

// The first line takes 201 bytes with its line feed and fits within 256; the second brings the
// text to 302, so the grower refuses in the middle of the message. The line ".x" begins with a dot
// but does not end the data. Each check in the child returns its own number, so the exit status
// names the one that failed.
TEST(ReadMessageData, NoMemoryReadsTheRestUpToTheDot) {
    const std::string lines = "SPEAK\n" + std::string(200, 'a') + "\n" + std::string(100, 'b') +
                              "\n.x\n.\nQUIT\n";
    const ChildResult r = in_child(lines, [] {
        LineReader& reader = standard_input_reader();
        if (reader.read(0, true).view() != "SPEAK\n") return 1;
        MessageBuffer message;
        std::size_t count = 0;
        if (read_message_data(reader, 0, message, count, true, small_realloc) != MessageRead::no_memory) {
            return 2;
        }
        // Lines read after memory ran out are counted too: the a's, the b's and ".x".
        if (count != 3) return 3;
        const Line next = reader.read(0, true);
        free_message_buffer(message);
        return next.view() == "QUIT\n" ? 0 : 4;  // the data was not taken as commands
    });
    EXPECT_EQ(r.status, 0);
}

TEST(ReadMessageData, EndOfInputWhileDiscarding) {
    // The first line alone needs more than 256 bytes, so the reader is already discarding when the
    // input ends with no dot. The answer must then be ended and not no_memory, because there is no
    // further command to go on with.
    const ChildResult r = in_child(std::string(300, 'a') + "\nmore\n", [] {
        MessageBuffer message;
        std::size_t count = 0;
        const MessageRead read =
            read_message_data(standard_input_reader(), 0, message, count, true, small_realloc);
        // The buffer is the caller's to free whatever the answer was, also when the message was
        // not read whole.
        free_message_buffer(message);
        return read == MessageRead::ended ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
}

TEST(ReceiveSettings, RepliesAndStoredValues) {
    // Each block gets one closing reply however many lines it has. In the first, "==x=" is bad
    // syntax, yet the good lines before it are stored, with 150 and -150 brought into range as 100
    // and -100. In the second no line is valid, so the values of the first must survive.
    const ChildResult r = in_child(
        "SET\nrate=150\npitch= -150\nvolume=+7\npunctuation_mode=most\nspelling_mode=on\n"
        "cap_let_recogn=icon\nvoice_type=MALE1\n==x=\n.\n"
        "SET\nrate=abc\npitch=12x\nvolume=99999999999\npunctuation_mode=loud\n.\n",
        [] {
            process_commands(0, 1);
            // Read inside the child, since the settings it stored are in its own memory and the
            // parent never sees them.
            const ServerSettings& s = server_settings();
            reply("%d %d %d %d %d %d\n", s.rate, s.pitch, s.volume, s.punctuation_mode,
                  s.spelling_mode, s.capital_mode);
            return 0;
        });
    EXPECT_EQ(r.out,
              "203 OK RECEIVING SETTINGS\n302 ERROR BAD SYNTAX\n"
              "203 OK RECEIVING SETTINGS\n303 ERROR INVALID PARAMETER OR VALUE\n"
              "100 -100 7 3 1 2\n");
}

TEST(SetHandler, Values) {
    // Numbers may have blanks in front but nothing behind, so " \t-42" is taken and "12 " is
    // refused. 2147483648 does not fit in an int and is refused, while -2147483648 fits and is
    // clamped to -100. An unknown key answers 0 and changes nothing. Unknown words differ by key:
    // "None" leaves the punctuation mode as it was, but "ON" turns spelling off.
    const struct {
        const char* key;
        const char* value;
        // A pointer to member, so that one table can set and check a different field in each row.
        int ServerSettings::*field;
        // Differs from the expected result wherever a value is to be stored, so that a handler
        // that does nothing fails. Refused rows start at 9, which must still be there afterwards.
        int before;
        int answer;
        int after;
    } cases[] = {
        {"rate", "150", &ServerSettings::rate, 0, 0, 100},
        {"rate", "-101", &ServerSettings::rate, 0, 0, -100},
        {"rate", " \t-42", &ServerSettings::rate, 0, 0, -42},
        {"rate", "abc", &ServerSettings::rate, 9, 1, 9},
        {"rate", "12x", &ServerSettings::rate, 9, 1, 9},
        {"rate", "12 ", &ServerSettings::rate, 9, 1, 9},
        {"rate", "", &ServerSettings::rate, 9, 1, 9},
        {"rate", "2147483648", &ServerSettings::rate, 9, 1, 9},
        {"pitch", "-2147483648", &ServerSettings::pitch, 0, 0, -100},
        {"volume", "0", &ServerSettings::volume, 100, 0, 0},
        {"Rate", "50", &ServerSettings::rate, 9, 0, 9},  // keys are case-sensitive
        {"punctuation_mode", "all", &ServerSettings::punctuation_mode, 1, 0, 0},
        {"punctuation_mode", "some", &ServerSettings::punctuation_mode, 1, 0, 2},
        {"punctuation_mode", "None", &ServerSettings::punctuation_mode, 3, 0, 3},
        {"spelling_mode", "on", &ServerSettings::spelling_mode, 0, 0, 1},
        {"spelling_mode", "ON", &ServerSettings::spelling_mode, 1, 0, 0},
        {"cap_let_recogn", "spell", &ServerSettings::capital_mode, 0, 0, 1},
        {"cap_let_recogn", "none", &ServerSettings::capital_mode, 2, 0, 0},
    };
    for (const auto& c : cases) {
        // These calls run in the test process itself, not in a child, so each row has to start
        // from defaults instead of what the row before left.
        server_settings() = ServerSettings{};
        server_settings().*c.field = c.before;
        EXPECT_EQ(set_handler(c.key, c.value), c.answer) << c.key << "=" << c.value;
        EXPECT_EQ(server_settings().*c.field, c.after) << c.key << "=" << c.value;
    }
    // Leaves defaults behind for the tests that run later in this process.
    server_settings() = ServerSettings{};
}

TEST(AudioSettingCheck, OnlyTheServerMethod) {
    // Zero means accepted. Key and value must both match, case included: "server" under another
    // key is refused as well.
    EXPECT_EQ(audio_setting_check("audio_output_method", "server"), 0);
    EXPECT_NE(audio_setting_check("audio_output_method", "pipe"), 0);
    EXPECT_NE(audio_setting_check("audio_output_method", "Server"), 0);
    EXPECT_NE(audio_setting_check("audio_pulse_device", "server"), 0);
}

TEST(Events, Texts) {
    const ChildResult r = in_child("", [] {
        // A name is joined to the code with a hyphen; without one the event falls back to a fixed
        // text, as the null mark and the null icon show.
        event_index_mark("m1");
        event_index_mark(nullptr);
        event_begin();
        event_end();
        event_stop();
        event_pause();
        event_icon("bell");
        event_icon(nullptr);
        return 0;
    });
    EXPECT_EQ(r.out, "700-m1\n700 INDEX MARK\n701 BEGIN\n702 END\n703 STOP\n704 PAUSE\n"
                     "706-bell\n706 ICON\n");
}

// The header's count is in samples, before escaping, so it does not tell how many bytes follow.
// The NUL that ends the header is added as a string of its own, because appending a literal would
// stop at its first NUL.
std::string block_header(int samples) {
    return "705-bits=16\n705-num_channels=1\n705-sample_rate=11025\n705-num_samples=" +
           std::to_string(samples) + "\n705-big_endian=0\n705-AUDIO" + std::string(1, '\0');
}

// The track's bytes as the machine holds them, escaped.
std::string escaped(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data() + from);
    // Two bytes for each sample. A plain byte by byte version of the rule, to hold the module's
    // output against: 0x7D becomes 7D 5D and 0x0A becomes 7D 2A.
    for (std::size_t i = 0; i < count * 2; ++i) {
        if (bytes[i] == 0x7D || bytes[i] == 0x0A) {
            out += '\x7D';
            out += static_cast<char>(bytes[i] ^ 0x20);
        } else {
            out += static_cast<char>(bytes[i]);
        }
    }
    return out;
}

// Needs a count of at least 2, as the first two samples are set by hand.
std::vector<std::int16_t> test_track(int count) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    // From sample 1427 on the value exceeds 32767 and the cast wraps it: 1427 * 37 - 20000 = 32799
    // is stored as -32737. The track thus runs through many different byte values.
    for (int i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 37 - 20000);
    samples[0] = 0x7D0A;  // both escaped bytes in one sample
    samples[1] = 0x0000;  // NUL bytes are written as they are
    // Puts escapes at the very end of the track, where the last sample's two bytes become four.
    samples[static_cast<std::size_t>(count - 1)] = 0x7D7D;
    return samples;
}

// Returns 0 so that it can be the whole body of a child.
int write_track(const std::vector<std::int16_t>& samples) {
    send_audio({16, 1, 11025, static_cast<int>(samples.size()), samples.data()}, 0);
    return 0;
}

TEST(SendAudio, BlocksOf5000SamplesWithEscapes) {
    const std::vector<std::int16_t> samples = test_track(5001);
    const ChildResult r = in_child("", [&] { return write_track(samples); });
    // One sample more than a block holds, so a second block must carry it alone. That sample is
    // 0x7D7D, which makes the second block's data 7D 5D 7D 5D.
    const std::string expected = block_header(5000) + escaped(samples, 0, 5000) + "\n705 AUDIO\n" +
                                 block_header(1) + escaped(samples, 5000, 1) + "\n705 AUDIO\n";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
}

TEST(SendAudio, EscapeBytes) {
    // 0x5D and 0x2A are what the two escaped bytes turn into, yet on their own they must pass
    // unchanged: only a 0x7D in front gives them the other meaning. Two of the eight bytes are
    // escaped, so ten come out.
    const unsigned char in[] = {0x7D, 0x0A, 0x00, 0x5D, 0x2A, 0x7E, 0x0B, 0xFF};
    // Room for the worst case, in which every byte is escaped.
    unsigned char out[2 * sizeof in];
    const std::size_t n = escape_audio_bytes(in, sizeof in, out);
    const unsigned char expected[] = {0x7D, 0x5D, 0x7D, 0x2A, 0x00, 0x5D, 0x2A, 0x7E, 0x0B, 0xFF};
    ASSERT_EQ(n, sizeof expected);
    EXPECT_EQ(std::memcmp(out, expected, n), 0);
}

// Runs of every length, the two bytes anywhere in a word or not at all, and
// their neighbours (0x7C, 0x7E, 0x09, 0x0B, 0xFD, 0x8A) that a word-wide
// test could take for them.
TEST(SendAudio, EscapeBytesAsOneByOne) {
    const unsigned char pool[] = {0x7D, 0x0A, 0x7C, 0x7E, 0x09, 0x0B, 0xFD, 0x8A, 0x00, 0xFF, 0x5D, 0x2A};
    // A fixed start makes the sequence the same on each run, so the length and round in a failure
    // message are enough to find the case again. The arithmetic below wraps at 32 bits, which is
    // well defined for unsigned values.
    std::uint32_t seed = 12345;
    // Long enough for several whole words, with every possible number of bytes left over behind
    // them.
    for (std::size_t length = 0; length <= 40; ++length) {
        for (int round = 0; round < 200; ++round) {
            std::vector<unsigned char> in(length);
            for (unsigned char& b : in) {
                seed = seed * 1664525u + 1013904223u;
                // Mostly plain bytes, so that whole words without either come up.
                b = (seed >> 28) < 3 ? pool[(seed >> 8) % sizeof pool] : static_cast<unsigned char>(seed >> 16);
                // Two rounds in three lose their bytes that need escaping, which leaves runs that
                // should be copied untouched.
                if (b == 0x7D || b == 0x0A) b = round % 3 == 0 ? b : 0x41;
            }
            // Plants one such byte at a varying place: round 1 gets a 0x0A, round 16 a 0x7D. In a
            // round that was stripped above it is the only one, so a test that misses one position
            // in a word shows up. Length 0 has no place for it, and the remainder would divide by
            // zero.
            if (length > 0 && round % 5 == 1) in[(seed >> 4) % length] = round % 2 == 0 ? 0x7D : 0x0A;
            std::string expected;
            for (unsigned char b : in) {
                if (b == 0x7D || b == 0x0A) {
                    expected += static_cast<char>(0x7D);
                    expected += static_cast<char>(b ^ 0x20);
                } else {
                    expected += static_cast<char>(b);
                }
            }
            // Twice the length for the worst case, and one more so that the buffer is not empty at
            // length 0.
            std::vector<unsigned char> out(2 * length + 1);
            const std::size_t n = escape_audio_bytes(in.data(), length, out.data());
            // Only the first n bytes are compared; what lies behind them is not part of the
            // result.
            ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expected)
                << "length " << length << ", round " << round;
        }
    }
}

TEST(SendAudio, StopReadAfterABlockEndsTheTrack) {
    const std::vector<std::int16_t> samples = test_track(12000);
    const ChildResult r = in_child("STOP\n", [&] { return write_track(samples); });
    // The track would make blocks of 5000, 5000 and 2000 samples. The STOP is waiting from the
    // start but takes effect only behind the first block, which goes out whole with its end line,
    // so the server never gets half a block.
    EXPECT_EQ(r.out, block_header(5000) + escaped(samples, 0, 5000) + "\n705 AUDIO\n");
}

// While a speech job holds the audio, the track's blocks all wait and the
// commands are left to the job, which reads them before it sends: a STOP
// read then drops every block.
TEST(SendAudio, HeldBlocksLeaveTheCommandsToTheHolder) {
    const std::vector<std::int16_t> samples = test_track(12000);
    const ChildResult r = in_child("STOP\n", [&] {
        hold_pending_audio(true);
        write_track(samples);
        // Checked before any command is read. The samples alone take 24000 bytes, and headers and
        // escapes come on top, so more than that pending means that all the blocks wait and none
        // was written or dropped.
        const bool waited_unread = !stop_output() && pending_audio_bytes() > 2 * samples.size();
        // Reads the STOP while the blocks are still held. After the two calls below it would be
        // too late, as the audio would already be on its way.
        process_commands(0, 0);
        hold_pending_audio(false);
        send_pending_audio();
        return waited_unread ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0) << "a command was read between held blocks";
    EXPECT_EQ(r.out, "");
}

TEST(SendAudio, NothingWhileOutputIsStopped) {
    const std::vector<std::int16_t> samples = test_track(10);
    const ChildResult r = in_child("", [&] {
        set_stop_output(true);
        return write_track(samples);
    });
    // Not even a header may appear, since a server that got one would wait for the rest of the
    // block.
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace lorvana
