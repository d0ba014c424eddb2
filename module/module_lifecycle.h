// The module's life from process start to exit: the "INIT" exchange, the
// initialisation of the engine and the character tables, the one engine
// instance, the voice list and the orderly shutdown.
//
//   exit status 0    after "QUIT"
//               1    the initialisation failed ("399 ERR CANT INIT MODULE")
//               3    the first line was not "INIT\n"
//             255    standard input ended or failed ("399 ERR MODULE CLOSED")
//
// Threads: main thread only. The module-wide state (the instance, its
// sample buffer, the voice list) is process-wide because the module is one
// process serving one server.
#pragma once

#include <cstdint>

#include "module/speak_job/engine_seam.h"

namespace lorvana {

inline constexpr std::uint32_t kModuleDialect = 0x70000;  // Brazilian Portuguese
inline constexpr int kModuleSampleBuffer = 512;           // samples
inline constexpr int kEngineCreateAttempts = 3;

struct VoiceRecord {
    const char* name;
    const char* language;
    const char* variant;
};

// The program: reads the configuration, expects "INIT", initialises, runs
// the protocol and exits with the statuses above. Never returns.
[[noreturn]] void module_main(int argc, char** argv);

// 0 or -1; either way *message is a new text (malloc) that the caller
// writes and frees, without a line feed of its own.
int module_init(char** message);
// Loads the sanitiser's character tables from the texts compiled into the
// program, as module_init does: 0, or -1, -2 or -3 (no memory).
int module_load_text_tables();
// Creates the instance (at most three attempts, pausing 0.2, 0.4 and 0.6 s
// after the failed ones), registers the callback, selects the 512-sample
// buffer output and puts the defaults. 0 or -1.
int module_engine_create();
// The module's defaults: queued mode, output at 11025 Hz, voice 1 as the
// active voice; clears the interrupted flag of the speech state.
void module_engine_defaults();
// The null-terminated voice list: after module_init one voice, "Lorvana",
// "pt-BR", "none"; before it, none.
const VoiceRecord* const* module_voices();
// The protocol loop on standard input, blocking: 0 after "QUIT", -1 when
// the input ended or failed.
int module_loop();
// Releases everything; safe more than once and before anything was made.
// 0.
int module_close();

// The instance, or null.
engine_seam::ApiInstance* module_instance();
// The module's 512-sample buffer that the engine writes into.
std::int16_t* module_samples();

// Test builds only: true when LORVANA_TEST_REFUSE_ENGINE is set, so that
// every engine creation fails; always false otherwise.
bool engine_creation_refused_for_test();

}  // namespace lorvana
