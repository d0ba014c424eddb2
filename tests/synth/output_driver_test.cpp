// Output drivers, the "pcm" driver, the audio output stream and the null
// audio device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "synth/null_audio_device.h"
#include "synth/output_driver.h"

namespace lorvana {
namespace {

// Follows audio output from choosing a driver to the bytes in a file. A registry holds pointers to
// driver records and finds them by name or format; a stream is cleared, opened on a driver, given
// its format and file name, started, and then used through the driver's operations until it is
// stopped. The process-wide registry must be initialized before streams look up a driver, which is
// why the stream tests call output_drivers_init first. The null device is separate and answers
// numbered commands without playing anything.
TEST(OutputDriverRegistry, RefusesThe21stAndFindsIgnoringCase) {
    OutputDriverRegistry r;
    // Nineteen of the twenty records accepted below are named "x", so equal names are no reason
    // for refusal. Lookups return the very addresses that were added, so the vector must not grow
    // after the first add.
    std::vector<OutputDriver> drivers(21, OutputDriver{"x", {}, nullptr, false});
    drivers[3].name = "Pcm";
    EXPECT_EQ(r.first(), nullptr);
    for (int i = 0; i < kMaxOutputDrivers; ++i) EXPECT_EQ(r.add(&drivers[static_cast<std::size_t>(i)]), 1) << i;
    EXPECT_EQ(r.add(&drivers[20]), 0);
    EXPECT_EQ(r.count(), kMaxOutputDrivers);
    EXPECT_EQ(r.find("PCM"), &drivers[3]);
    EXPECT_EQ(r.find("pcm"), &drivers[3]);
    EXPECT_EQ(r.find("wav"), nullptr);
    EXPECT_EQ(r.first(), &drivers[0]);
}

TEST(OutputDriverRegistry, TheProcessRegistersTheEngineRecordAndPcmOnce) {
    EXPECT_EQ(output_drivers_init(), 1);
    const int count = output_drivers().count();
    // A second call still reports success but adds nothing, so each user may call it without
    // knowing whether another already did.
    EXPECT_EQ(output_drivers_init(), 1);
    EXPECT_EQ(output_drivers().count(), count);
    const OutputDriver* first = output_driver_default();
    ASSERT_NE(first, nullptr);
    // The default record has no name, yet it sits in the same registry that the name lookup below
    // searches.
    EXPECT_EQ(first->name, nullptr);
    EXPECT_EQ(output_driver_find("PCM"), &pcm_output_driver());
    AudioStreamFormat f{1, 0, 22050, 0, 16, 0};
    EXPECT_EQ(output_driver_for_format(f), &pcm_output_driver());
    f.rate = 16000;
    EXPECT_EQ(output_driver_for_format(f), nullptr);
    f.rate = 0;
    EXPECT_EQ(output_driver_for_format(f), nullptr);  // no rate: none asked
}

TEST(PcmDriver, AcceptsRawSixteenBitAtItsRates) {
    const OutputDriver& d = pcm_output_driver();
    EXPECT_EQ(d.format.rate, 11025);
    struct Case {
        AudioStreamFormat in;
        int accepted;
        std::int32_t rate, kind;
    };
    // Zero means unspecified: the first case comes back with rate 11025 and kind 2 filled in. The
    // other cases keep their rate and kind, even when they are refused.
    const Case cases[] = {{{1, 0, 0, 0, 16, 0}, 1, 11025, 2},
                          {{1, 2, 8000, 0, 16, 0}, 1, 8000, 2},
                          {{1, 1, 8000, 0, 16, 0}, 0, 8000, 1},
                          {{1, 2, 8000, 0, 8, 0}, 0, 8000, 2},
                          {{1, 2, 44100, 0, 16, 0}, 0, 44100, 2}};
    for (const Case& c : cases) {
        // accept may write to the format it is given, so it works on a copy of the case.
        AudioStreamFormat f = c.in;
        EXPECT_EQ(d.ops->accept(&d, &f), c.accepted);
        EXPECT_EQ(f.rate, c.rate);
        EXPECT_EQ(f.kind, c.kind);
    }
}

TEST(AudioOutputStream, WritesRawSamplesThroughPcmAndReadsTheLengthBack) {
    output_drivers_init();
    const std::string path = testing::TempDir() + "/lorvana_pcm_test.raw";
    AudioStream s;
    audio_stream_clear(&s);
    ASSERT_EQ(audio_stream_open(&s, "PCM", kStreamWrite), 1);
    EXPECT_EQ(s.driver, &pcm_output_driver());
    s.format = {1, kStreamKindRaw, 11025, 0, 16, 0};
    // The stream gets a bare pointer into path, so the string has to stay alive and unchanged
    // while the stream uses it.
    s.file_name = path.c_str();
    ASSERT_EQ(audio_stream_start(&s), 1);
    EXPECT_EQ(s.busy, 1);
    const std::int32_t samples[] = {1, -2, 0x12345, 32767};
    EXPECT_EQ(s.driver->ops->write(&s, &s.format, samples, 4), 1);
    EXPECT_EQ(s.driver->ops->length(&s), 4);
    // Starting from -1 proves that both values are written. The range isn't measured from the
    // data: low is 0 although -2 was just written.
    std::int32_t low = -1, high = -1;
    EXPECT_EQ(s.driver->ops->sample_range(&s, &low, &high), 1);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
    EXPECT_EQ(s.driver->ops->seek(&s, 5), 0);  // beyond the length
    // Moving back to sample 2 before stopping must not shorten the file, which is still 8 bytes
    // below.
    EXPECT_EQ(s.driver->ops->seek(&s, 2), 1);
    audio_stream_stop(&s);
    EXPECT_EQ(s.busy, 0);
    // Stopping leaves the driver pointer set, so its operations can still be called; the length of
    // a stopped stream is -1.
    EXPECT_EQ(s.driver->ops->length(&s), -1);

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 8u);
    std::int16_t back[4];
    // The bytes are read back as native 16-bit integers, so the file is expected in the host's
    // byte order.
    std::memcpy(back, bytes.data(), sizeof back);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(back[2], 0x2345);  // the low 16 bits
    EXPECT_EQ(back[3], 32767);

    // Opened for reading, the file is measured.
    s.file = std::fopen(path.c_str(), "rb");
    // The file and mode are set by hand and the driver's open is called directly, bypassing
    // audio_stream_start. The 8 bytes count as 4 samples of 16 bits.
    s.mode = kStreamRead;
    ASSERT_EQ(s.driver->ops->open(&s), 1);
    EXPECT_EQ(s.driver->ops->length(&s), 4);
    audio_stream_stop(&s);
    std::remove(path.c_str());
}

TEST(AudioOutputStream, UnknownNamesFallBackToTheDefaultAndExtensionsAreCut) {
    output_drivers_init();
    AudioStream s;
    audio_stream_clear(&s);
    ASSERT_EQ(audio_stream_open_device(&s, 22050, kStreamWrite), 1);
    // Opening by device takes the default driver, even though pcm is the one found for 22050 Hz
    // when searching by format.
    EXPECT_EQ(s.driver, output_driver_default());
    EXPECT_EQ(s.format.rate, 22050);
    EXPECT_EQ(audio_stream_start(&s), 0);  // the engine's own record has no operations
    EXPECT_STREQ(file_name_extension("fala.wav"), "wav");
    // Only the part after the last dot counts, and a name without a dot gives an empty string, not
    // null.
    EXPECT_STREQ(file_name_extension("a.b.pcm"), "pcm");
    EXPECT_STREQ(file_name_extension("semponto"), "");
    EXPECT_EQ(pcm_unsupported(), -1);
}

TEST(NullAudioDevice, AnswersEveryCommand) {
    AudioDevice device;
    ASSERT_EQ(audio_device_init(&device), &device);
    const std::int32_t format[kDeviceFormatWords] = {1, 1, 11025, 22050, 2, 16, 0, 0};
    const std::int16_t buffer[4] = {};
    struct Case {
        std::int32_t code;
        std::int64_t answer;
    };
    // kDeviceOpen stands last, so the other commands are answered on a device that hasn't been
    // opened.
    const Case cases[] = {{kDeviceQuery, 0},     {kDeviceWrite, 0},     {kDeviceSetPause, 0}, {kDeviceStop, 0},
                          {kDeviceFlush, 0},     {kDeviceQuery2, 0},    {kDevicePlaceMark, 1}, {kDevicePoll, 0},
                          {kDeviceSetDone, 0},   {kDeviceOpen, 1}};
    const AudioDeviceArgs args{buffer, 4, format, nullptr, nullptr};
    for (const Case& c : cases) EXPECT_EQ(audio_device_command(&device, c.code, args), c.answer) << c.code;
    EXPECT_EQ(audio_device_command(&device, 999, args), -1);
    // The direct call returns null, whereas the command kDevicePlaceMark answers 1.
    EXPECT_EQ(audio_device_place_mark(&device, 3), nullptr);
    // The 4 is the second field of args, kept by the device after the commands have run.
    EXPECT_EQ(device.pause_value, 4);
    EXPECT_EQ(audio_device_close_handle(-1), -1);
    audio_device_terminate(&device);
}

}  // namespace
}  // namespace lorvana
