/*
 * Runs the process from its first input line to its exit code. module_main reads the
 * configuration, demands INIT and calls module_init, which starts the platform layer and the
 * engine, loads the text tables and creates one instance before the command loop begins. A failure
 * before the loop goes through module_close and ends with its own exit code. A single ModuleState
 * holds the instance, the buffer it writes to and the voice list, and module_close deletes the
 * instance before it shuts the platform down.
 */
#include "module/module_lifecycle.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "module/debug_log.h"
#include "module/text/embedded_tables.h"
#include "module/speak_job/engine_calls.h"
#include "module/protocol/line_reader.h"
#include "module/settings/module_config.h"
#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"
#include "module/speak_job/speak_job.h"
#include "module/speak_job/speech_state.h"
#include "module/text/text_sanitizer.h"
#include "platform/sys/sys.h"

namespace lorvana {
namespace {

constexpr const char* kReadyMessage = "Lorvana 4.0.1 pronta";
constexpr const char* kTablesFailed = "Lorvana: as tabelas de texto nao carregaram";
constexpr const char* kEngineFailed = "Lorvana: o motor de voz nao foi criado";

// The pauses after the first, second and third failed creation.
constexpr int kCreatePauseMs[kEngineCreateAttempts] = {200, 400, 600};

// The instance parameters the module puts, in this order.
struct ParamDefault {
    std::int32_t index;
    std::int32_t value;
};
constexpr ParamDefault kParamDefaults[] = {
    {0, 1},   // queued mode: text and marks wait for the synchronisation
    {1, 0},
    {2, 0},
    {3, 1},
    {5, 1},   // output sample-rate index 1: 11025 Hz
    {11, 0},
    {33, 0},
};

constexpr VoiceRecord kVoice{"Lorvana", "pt-BR", "none"};
// The null ends the list, and kVoiceList + 1 therefore serves as an empty list.
constexpr const VoiceRecord* kVoiceList[] = {&kVoice, nullptr};

// The module's state (main thread only).
struct ModuleState {
    engine_seam::ApiInstance* instance = nullptr;
    // Belongs to the static state, so the address given to the engine stays valid for as long as
    // the instance lives.
    std::int16_t samples[kModuleSampleBuffer] = {};  // the engine writes here
    bool platform_initialised = false;
    const VoiceRecord* const* voices = nullptr;
};

ModuleState& module_state() {
    static ModuleState state;
    return state;
}

void pause_ms(int ms) {
    // The nanosecond field must stay below one second, hence the split: 600 ms becomes 0 s and
    // 600000000 ns.
    timespec rest{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in rest, so the loop sleeps just
    // that remainder.
    while (nanosleep(&rest, &rest) != 0) {
    }
}

engine_seam::ApiInstance* create_instance() {
    if (engine_creation_refused_for_test()) return nullptr;
    return engine().instance_create_for_dialect(kModuleDialect);
}

char* new_text(const char* text) { return strdup(text); }

}  // namespace

// Any non-empty value refuses, "0" included; without the test hooks the answer is always false.
bool engine_creation_refused_for_test() {
#ifdef LORVANA_TEST_HOOKS
    const char* refuse = std::getenv("LORVANA_TEST_REFUSE_ENGINE");
    return refuse && refuse[0] != '\0';
#else
    return false;
#endif
}

engine_seam::ApiInstance* module_instance() { return module_state().instance; }

std::int16_t* module_samples() { return module_state().samples; }

// Keeps an instance that already exists and only sets it up again. Otherwise it tries up to
// kEngineCreateAttempts times, and three failures cost 200 + 400 + 600 = 1200 ms before it answers
// -1.
int module_engine_create() {
    ModuleState& state = module_state();
    for (int attempt = 0; !state.instance; ++attempt) {
        // Tested before the pause is looked up, so attempt never indexes past the end of
        // kCreatePauseMs.
        if (attempt == kEngineCreateAttempts) return -1;
        state.instance = create_instance();
        if (!state.instance) pause_ms(kCreatePauseMs[attempt]);
    }
    // Must come before the output buffer, which the engine may refuse while no callback is
    // registered.
    engine().instance_register_callback(state.instance, module_engine_callback, nullptr);
    if (!engine().instance_set_output_buffer(state.instance, kModuleSampleBuffer, state.samples)) {
        // The instance stays in the state, and module_close deletes it.
        return -1;
    }
    module_engine_defaults();
    return 0;
}

// Needs an existing instance. It puts every listed parameter back, copies voice 1 over voice 0 and
// clears the interrupted flag.
void module_engine_defaults() {
    ModuleState& state = module_state();
    for (const ParamDefault& param : kParamDefaults) {
        engine().instance_set_param(state.instance, param.index, param.value);
    }
    engine().voice_copy(state.instance, 1, 0);
    speech_state().interrupted = 0;
}

const VoiceRecord* const* module_voices() {
    const VoiceRecord* const* voices = module_state().voices;
    return voices ? voices : kVoiceList + 1;  // before start-up: no voice
}

int module_load_text_tables() {
    const EmbeddedText descriptions = embedded_descriptions();
    const EmbeddedText flags = embedded_flags();
    const EmbeddedText isolated = embedded_isolated();
    return load_tables(descriptions.bytes, descriptions.length, flags.bytes, flags.length, isolated.bytes,
                       isolated.length);
}

// On every return message holds a strdup copy that the caller must free, or null when memory ran
// out, which is why module_main has fallback texts.
int module_init(char** message) {
    ModuleState& state = module_state();
    sysInit();
    state.platform_initialised = true;
    engine().engine_global_init();
    if (module_load_text_tables() != 0) {
        *message = new_text(kTablesFailed);
        return -1;
    }
    if (module_engine_create() != 0) {
        *message = new_text(kEngineFailed);
        return -1;
    }
    // Set only after all steps succeeded, so a failed start still shows no voice.
    state.voices = kVoiceList;
    *message = new_text(kReadyMessage);
    log_debug("iniciada");
    return 0;
}

int module_loop() { return process_commands(0, 1); }

int module_close() {
    ModuleState& state = module_state();
    if (state.instance) {
        engine().instance_delete(state.instance);
        state.instance = nullptr;
    }
    marks_release();
    debug_close_file();
    // The flag lets module_close run before module_init, as when INIT is missing, or run twice,
    // without an unmatched sysFini.
    if (state.platform_initialised) {
        sysFini();
        state.platform_initialised = false;
    }
    return 0;
}

void module_main(int argc, char** argv) {
    // A server that closes the pipe makes writes fail instead of killing
    // the module; the command loop then ends as at the end of its input.
    std::signal(SIGPIPE, SIG_IGN);
    // Comes before module_init so that its log message already follows the debug setting.
    module_read_config(argc > 1 ? argv[1] : nullptr);

    const Line first = read_line(0, 1);
    // The view includes the line feed, so "INIT\r\n" or "INIT" with a trailing space is turned
    // away.
    if (!first || first.view() != "INIT\n") {
        std::fputs("ERROR: Server did not start with INIT\n", stderr);
        module_close();
        std::exit(3);
    }

    // Before the loop runs nothing else writes, so no output mutex here.
    char* message = nullptr;
    if (module_init(&message) != 0) {
        std::printf("399-%s\n", message ? message : "Unspecified initialization error");
        std::fputs("399 ERR CANT INIT MODULE\n", stdout);
        flush_output();
        std::free(message);
        module_close();
        std::exit(1);
    }
    std::printf("299-%s\n", message ? message : "Unspecified initialization success");
    std::fputs("299 OK LOADED SUCCESSFULLY\n", stdout);
    flush_output();
    std::free(message);

    const int result = module_loop();
    if (result == 0) std::exit(0);
    std::fputs("399 ERR MODULE CLOSED\n", stdout);
    flush_output();
    module_close();
    // Only the low eight bits reach the parent process, so -1 becomes 255.
    std::exit(result & 0xFF);
}

}  // namespace lorvana
