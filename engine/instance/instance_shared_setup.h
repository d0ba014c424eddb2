// The set-up that every engine instance of the process shares: the cache
// of audio-device threads (with its timer) and the per-language phoneme
// tables, made by the first instance and destroyed with the last, under one
// process-wide Mutex. Also the engine's once-per-process output set-up (the
// synthesis operations and the output drivers), which must precede the
// first engine context.
//
// Process-wide by nature: one cache of devices and one timer serve every
// instance. They live here and nowhere else.
//
// Threads: any thread; join, leave and the readers take the shared set-up
// mutex alone.
#pragma once

#include <cstdint>

namespace lorvana {

class AudioDeviceCache;
struct LanguageTable;

// Installs the synthesis operations and registers the output drivers,
// once; makes the shared set-up mutex. Any thread.
void engine_output_global_init();

// Counts an instance in; the first makes the cache and the phoneme tables.
// 0, or -2 when one of them could not be made (the instance still counts).
std::int32_t shared_setup_join();
// Counts an instance out; the last destroys both.
void shared_setup_leave();

// The cache and the tables while an instance exists (null otherwise).
AudioDeviceCache* shared_device_cache();
LanguageTable* shared_phoneme_tables();
// Live instances (for the tests).
std::int32_t shared_setup_instances();

}  // namespace lorvana
