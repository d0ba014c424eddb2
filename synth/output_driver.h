// Output drivers: a process-wide registry of named drivers that write audio
// somewhere, with the built-in "pcm" driver (raw 16-bit samples in a file),
// and the audio output stream that opens a driver by name.
//
// The speech path does not use them (samples leave the engine through the
// output record's sample callback); the engine's global initialisation
// registers the drivers once per process (output_drivers_init) so that the
// facility exists.
//
// Threads: the registry may be used from any thread; its lock guards the
// table (never held while a driver operation runs). A stream belongs to
// one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace lorvana {

// Six words: channels, kind (0 unset, 2 raw), rate, reserved, sample width,
// reserved.
struct AudioStreamFormat {
    std::int32_t channels;
    std::int32_t kind;
    std::int32_t rate;
    std::int32_t reserved3;
    std::int32_t width;
    std::int32_t reserved5;
};
inline constexpr std::int32_t kStreamKindRaw = 2;

struct OutputDriver;
struct AudioStream;
using AudioStreamCallback = int (*)(std::int32_t value, void* user);

// The 16 operations of a driver, in slot order.
struct OutputDriverOps {
    int (*accept)(const OutputDriver* driver, AudioStreamFormat* format);                  // 0
    int (*open)(AudioStream* stream);                                                     // 1
    int (*close)(AudioStream* stream);                                                    // 2
    int (*sample_range)(AudioStream* stream, std::int32_t* low, std::int32_t* high);     // 3
    int (*write)(AudioStream* stream, const AudioStreamFormat* format, const std::int32_t* samples,
                 std::int32_t count);                                                     // 4
    int (*slot5)(AudioStream* stream);                                                    // 5
    int (*rewind)(AudioStream* stream);                                                   // 6
    int (*seek)(AudioStream* stream, std::int32_t sample);                                // 7
    int (*slot8)(AudioStream* stream);                                                    // 8
    std::int32_t (*length)(AudioStream* stream);                                          // 9
    int (*slot10)(AudioStream* stream);                                                   // 10
    int (*slot11)(AudioStream* stream);                                                   // 11
    int (*slot12)(AudioStream* stream);                                                   // 12
    int (*set_callback)(AudioStream* stream, AudioStreamCallback callback, void* user);   // 13
    int (*call_callback)(AudioStream* stream, std::int32_t value);                        // 14
    int (*slot15)(AudioStream* stream);                                                   // 15
};

struct OutputDriver {
    const char* name;           // null for the engine's own record
    AudioStreamFormat format;   // (1, 0, default rate, 0, width, 0)
    const OutputDriverOps* ops; // null for the engine's own record
    bool needs_file;            // start opens the stream's file first
};

inline constexpr int kMaxOutputDrivers = 20;

// A table of at most 20 drivers in registration order.
class OutputDriverRegistry {
public:
    // 1, or 0 when 20 are registered (or the driver is null).
    int add(const OutputDriver* driver);
    // The first driver whose name equals name ignoring case, or null.
    const OutputDriver* find(const char* name);
    // The first registered driver, or null.
    const OutputDriver* first();
    // The first driver whose slot 0 accepts the format; null at once for a
    // format without rate.
    const OutputDriver* for_format(const AudioStreamFormat& format);
    int count();

private:
    std::mutex lock_;  // guards drivers_ and count_
    const OutputDriver* drivers_[kMaxOutputDrivers] = {};
    int count_ = 0;
};

// The process's registry (the one place the drivers are listed).
OutputDriverRegistry& output_drivers();
int output_driver_register(const OutputDriver* driver);
const OutputDriver* output_driver_find(const char* name);
const OutputDriver* output_driver_default();
const OutputDriver* output_driver_for_format(const AudioStreamFormat& format);
// Once per process registers the engine's own record and "pcm"; answers 1.
int output_drivers_init();

// ---- The "pcm" driver -----------------------------------------------------

const OutputDriver& pcm_output_driver();
// Never called by the system: one 16-bit sample to the stream's file (1
// when written), a file's length in bytes (its end position), and -1.
int pcm_write_sample(AudioStream* stream, std::int32_t sample);
long pcm_file_length(std::FILE* file);
int pcm_unsupported();

// ---- The audio output stream ----------------------------------------------

inline constexpr std::int32_t kStreamRead = 0;
inline constexpr std::int32_t kStreamWrite = 1;

// Where a "pcm" stream stands (region memory).
struct PcmPosition {
    std::int32_t length;     // samples
    std::int32_t rate;
    std::int32_t width;
    std::int32_t position;   // samples
    std::int32_t range_low, range_high;
};

struct AudioStream {
    const OutputDriver* driver;
    AudioStreamFormat format;
    std::int32_t mode;           // kStreamRead or kStreamWrite
    const char* file_name;       // for drivers that need a file
    std::FILE* file;
    PcmPosition* position;       // the driver's record
    std::int32_t busy;           // from start until stop
    AudioStreamCallback callback;
    void* callback_user;
};

void audio_stream_clear(AudioStream* stream);
// A name that no driver has falls back to the default driver: 1, or 0 when
// no driver is registered.
int audio_stream_open(AudioStream* stream, const char* driver_name, std::int32_t mode);
// The default device driver "dev" with a rate.
int audio_stream_open_device(AudioStream* stream, std::int32_t rate, std::int32_t mode);
// Opens the stream's file with "wb" for drivers that need one, then the
// driver: 1 and busy, or 0.
int audio_stream_start(AudioStream* stream);
// Closes the driver and the file; busy cleared.
void audio_stream_stop(AudioStream* stream);
// Hands the completion callback to the driver (slot 13): 1, or 0 without.
int audio_stream_set_done_callback(AudioStream* stream, AudioStreamCallback callback, void* user);
// Asks the driver to poll (slot 14 with value 0): its answer, 0 without.
int audio_stream_poll(AudioStream* stream);
// The text after the last "." of a file name (at most 255 characters), in
// a buffer of the calling thread; "" without a ".".
const char* file_name_extension(const char* name);

}  // namespace lorvana
