// The front-end API layer: what a client holds to speak. An ApiInstance
// sits over one command-interface handle and keeps a client-side copy of
// every setting (18 instance parameters, three instance-only parameters,
// the active voice and eight user voices); settings reach the command
// interface only through a push, which sends what differs from the copies
// last sent. The instance selects where the audio goes (the audio device,
// the client's sample buffer or phoneme output), relays the engine's
// callback messages to the client's callback and turns every negative
// status of the command interface into bits of its error-flag word.
//
// Answers: 1 or 0 (or a value, -1 on refusal); a null instance answers 0
// (-1 where a value is answered) unless a line says otherwise. An
// operation that "refuses while busy" ORs 0x800 into the error flags,
// makes 0x800 the last error and fails without doing anything else.
//
// Threads: every operation runs on the client's thread (the main thread of
// the module); the instance has no lock of its own. The busy field keeps
// the blocking operations from re-entering each other while the client's
// callback runs inside them. The command interface below does its own
// locking. The process-wide part (engine_global_init, the defaults) runs on
// the same thread.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/instance/output_rate.h"
#include "engine/voices/voice_presets.h"
#include "engine/voices/voice_slot.h"
#include "filters/filter_client.h"

namespace lorvana {

class ZPIHandle;
class RomanizerHost;
class FilterInterface;
struct FilterManager;
struct TextQueueNode;

// ---- Constants ---------------------------------------------------------------

inline constexpr std::int32_t kInstanceParamCount = 18;  // indexes 0 to 17

// Instance parameter indexes.
enum InstanceParam : std::int32_t {
    kIpQueued = 0,          // 1: text and marks wait for instance_synchronize
    kIpAnnotated = 1,       // 1: added text carries annotations
    kIpTextMode = 2,        // "ts"
    kIpDa = 3,              // "da", stored inverted
    kIpClient4 = 4,         // kept for the client only
    kIpOutputRate = 5,      // index 0..6 or Hz 8000..48000
    kIpClient6 = 6,         // kept for the client only
    kIpControl = 7,         // 1: phoneme events
    kIpUnits = 8,           // 1: voice parameters 2, 6, 7 in units
    kIpDialect = 9,         // dialect code
    kIpTy = 10,             // "ty"
    kIpPp = 11,             // "pp"; only annotations change it
    kIpParam14 = 12,        // the engine's parameter 14
    kIpDevice0 = 13,        // the four device-request values
    kIpDevice1 = 14,
    kIpDevice2 = 15,
    kIpDevice3 = 16,
    kIpVoice = 17,          // current voice number
    kIpWideBand = 32,       // instance only
    kIpEndPause = 33,       // instance only
    kIpUserDictionaries = 34,  // instance only
};

// Output modes.
inline constexpr std::int32_t kOutputDevice = 0;
inline constexpr std::int32_t kOutputBuffer = 1;
inline constexpr std::int32_t kOutputPhonemes = 2;

// Error bits of the error-flag word.
inline constexpr std::uint32_t kApiErrStatus1 = 0x1;
inline constexpr std::uint32_t kApiErrNoMemory = 0x2;
inline constexpr std::uint32_t kApiErrEngine = 0x10;
inline constexpr std::uint32_t kApiErrDevice = 0x20;
inline constexpr std::uint32_t kApiErrArgument = 0x80;
inline constexpr std::uint32_t kApiErrSpeaking = 0x100;
inline constexpr std::uint32_t kApiErrDeviceRefuses = 0x200;
inline constexpr std::uint32_t kApiErrStopped = 0x400;
inline constexpr std::uint32_t kApiErrBusy = 0x800;
inline constexpr std::uint32_t kApiErrCharset = 0x1000;
inline constexpr std::uint32_t kApiErrSynthesizing = 0x2000;
inline constexpr std::uint32_t kApiErrLanguage = 0x4000;

// Message types the relay gives the client.
inline constexpr std::int32_t kApiMsgAudio = 0;         // value: samples in the buffer
inline constexpr std::int32_t kApiMsgPhonemeText = 1;
inline constexpr std::int32_t kApiMsgIndexMark = 2;     // value: the mark
inline constexpr std::int32_t kApiMsgPhonemeEvent = 3;  // value: low-region address of 24 bytes
inline constexpr std::int32_t kApiMsgWordMark = 4;
inline constexpr std::int32_t kApiMsgNamedMark4 = 5;    // value: low-region address of a text
inline constexpr std::int32_t kApiMsgNamedMark5 = 6;
inline constexpr std::int32_t kApiMsgBackendState = 50;

// Client answers.
inline constexpr std::int32_t kApiAnswerNotYet = 0;  // the message comes again at the next poll
inline constexpr std::int32_t kApiAnswerStop = 2;    // stops the instance

// The user callback: (handle, message type, value, user data) -> answer.
using ApiCallback = std::int32_t (*)(ZPIHandle* handle, std::int32_t type, std::uint32_t value,
                                     void* user_data);

// ---- The instance ------------------------------------------------------------

class ApiInstance final : public FilterClient {
public:
    // FilterClient, for the added-text steps of the filters.
    FilterCommandHandle* filterHandle() override;
    FilterManager* filterManager() override;
    std::int32_t filterInstanceParam(int number) override;
    void filterPushChanged() override;
    void filterSetError(std::uint32_t bit, std::int32_t last_error) override;
    int filterCodeconvToEngine(std::uint32_t dialect, const char* text, const char** place) override;
    int filterCodeconvFromEngine(std::uint32_t dialect, const char* text, const char** place) override;

    ZPIHandle* handle = nullptr;
    ApiCallback user_callback = nullptr;
    void* user_data = nullptr;
    std::int32_t params[kInstanceParamCount] = {};
    std::int32_t pushed_params[kInstanceParamCount] = {};
    VoiceSlot active_voice{};
    VoiceSlot pushed_voice{};
    VoiceSlot user_voices[kLastUserVoice - kFirstUserVoice + 1] = {};  // voices 9 to 16
    std::int16_t* output_buffer = nullptr;
    std::int16_t* saved_output_buffer = nullptr;
    std::int32_t output_samples = 0;
    std::int32_t saved_output_samples = 0;
    std::int32_t last_callback_value = 0;
    std::int32_t output_mode = kOutputDevice;
    char output_name[256] = {};
    char saved_output_name[256] = {};
    std::uint8_t phoneme_event[24] = {};
    TextQueueNode* queue_head = nullptr;
    TextQueueNode* queue_tail = nullptr;
    std::int32_t voice_changed = 0;
    std::int32_t engine_table_changed = 0;
    std::uint32_t error_flags = 0;
    std::uint32_t last_error = 0;
    std::int32_t busy = 0;
    RomanizerHost* code_converter = nullptr;
    FilterManager* filter_manager = nullptr;
    void* reserved_buffers[2] = {nullptr, nullptr};
    VoiceTable* voice_table = nullptr;
    std::int32_t wide_band = 0;
    std::int32_t pushed_wide_band = 0;
    std::int32_t end_pause = 0;
    std::int32_t pushed_end_pause = 0;
    std::int32_t user_dictionaries = 0;
    std::int32_t pushed_user_dictionaries = 0;
};

// ---- Process-wide operations (api_instance_global.cpp) -------------------------

// Registers the output drivers, creates the four process-wide Mutex objects
// (filter manager, SSML filter, shared instance set-up, one unused) and
// builds the global presets. 1.
int engine_global_init();
// 1 when a registered language record accepts the code (with the built-in
// language alone only 0x70000), else 0.
int dialect_available(std::uint32_t code);
// The rate of index 0..6, the number itself for 8000..48000, else 0.
std::uint32_t output_rate_value(std::uint32_t rate);
// Index 0..5: the device's format bit for it (0 when the query fails);
// index 6: 1; above 6: 1 within 8000..48000, else 0.
std::int32_t output_rate_available(std::int32_t rate);
// The process defaults: 33 and 34 kept apart; -1 above 17 (unsigned).
std::int32_t default_get_param(std::int32_t index);
// The old value or -1 (range, dialect and rate checked; 3 stored inverted).
std::int32_t default_set_param(std::int32_t index, std::int32_t value);

// ---- Creation and deletion (api_instance.cpp) ---------------------------------

// A new instance with device output open, or null. With use_dialect set
// parameter 9 becomes `dialect`; the handle is made for `dialect` in any case.
ApiInstance* instance_create(std::uint32_t dialect, std::int32_t use_dialect);
ApiInstance* instance_create_default();                      // (default dialect, 0)
ApiInstance* instance_create_for_dialect(std::uint32_t dialect);  // (dialect, 1)
// Refuses while busy; else destroys the handle (stopping and joining the
// worker) and frees everything. 0.
int instance_delete(ApiInstance* instance);
// Refuses while busy; else stores both. The relay delivers there.
void instance_register_callback(ApiInstance* instance, ApiCallback callback, void* user_data);

// ---- Errors --------------------------------------------------------------------

// The error bit of a status -21..-1 (0 for none or outside).
std::uint32_t status_error_bit(std::int32_t status);
// ORs the status's bit into the error flags and makes it the last error;
// answers the status unchanged.
std::int32_t instance_set_error(std::int32_t status, ApiInstance* instance);
// ORs `bit` into the error flags and makes it the last error.
void instance_raise_error(ApiInstance* instance, std::uint32_t bit);
// True (and the busy error raised) when the instance is busy.
bool instance_refuses_busy(ApiInstance* instance);

// ---- Parameters (api_instance_params.cpp) --------------------------------------

// 0..10 and 12..16 (3 inverted), 32..34; -1 for 11, 17, others and null.
std::int32_t instance_get_param(ApiInstance* instance, std::int32_t index);
// The old value (0 for 13..16), or -1 on refusal. Does not push.
std::int32_t instance_set_param(ApiInstance* instance, std::int32_t index, std::int32_t value);
// The table's range of parameter 0..17 (17 accepts 0 only).
bool instance_param_in_range(std::int32_t index, std::int32_t value);
// The stored process default of 0..17, 33 or 34 (3 as stored; 0 else).
std::int32_t instance_default_param(std::int32_t index);
// Process defaults into the instance (4, 6 and 9 kept), the dialect read
// back from the command interface, all 18 copied into the pushed copies.
int instance_reset_params(ApiInstance* instance, std::int32_t check_speaking);

// ---- The push (api_instance_push.cpp) -----------------------------------------

int instance_push_changed(ApiInstance* instance);
int instance_push_params(ApiInstance* instance, std::int32_t force, const std::int32_t* params);
int instance_push_voice_params(ApiInstance* instance, std::int32_t force, VoiceSlot voice);
int instance_push_engine_params(ApiInstance* instance);

// ---- Output selection (api_instance_output.cpp) --------------------------------

int instance_set_output_device(ApiInstance* instance, std::int32_t device);
int instance_set_output_buffer(ApiInstance* instance, std::int32_t samples, std::int16_t* buffer);
int instance_synthesize_output(ApiInstance* instance, std::int32_t capacity, char* buffer);
// rate: an index 0..6 or Hz 8000..48000; devices: the four device values.
int instance_open_device(ApiInstance* instance, std::int32_t rate, const std::int32_t devices[4]);
int instance_open_buffer(ApiInstance* instance, std::int32_t rate);
int instance_open_phoneme_output(ApiInstance* instance, std::int32_t capacity, char* buffer);
void instance_save_output_name(ApiInstance* instance);
void instance_restore_output_name(ApiInstance* instance);

// ---- Control (api_instance_control.cpp) ----------------------------------------

// Empties the queue and stops synthesis: 1 when the stop succeeded.
int instance_reset(ApiInstance* instance);
// 1 while the engine still has work; runs the pending callbacks. A callback
// that refused a message resets the instance (and the answer is 0).
int instance_is_speaking(ApiInstance* instance);
// Blocks until the request ends; 0 when stopped (state 1, error 0x400).
int instance_wait(ApiInstance* instance);
// Waits at most limit_ms until instance_is_speaking has an audio buffer,
// a mark or the request's end to deliver, or at once when nothing is
// awaited; runs no callback. 1 when it waited so, 0 when it could not (a
// paused instance, a message a callback left for later, an instance that
// is busy or null): the caller then waits its period by itself.
int instance_wait_for_output(ApiInstance* instance, std::int32_t limit_ms);
int instance_set_pause(ApiInstance* instance, std::int32_t flag);
// Back to the process defaults with device output open; clears the errors.
int instance_restore_defaults(ApiInstance* instance);
int instance_test_phrase(ApiInstance* instance);

// ---- One-shot speaking ----------------------------------------------------------

int speak_text_once(ApiInstance* instance, const char* text, std::int32_t annotated);
int speak_text(const char* text, std::int32_t annotated);
int speak_text_dialect(const char* text, std::int32_t annotated, std::uint32_t dialect);

// ---- The relay (api_instance_callback.cpp) -------------------------------------

// Registered with the command interface at creation (data: the instance);
// answers 0 go on, -1 not yet, -18 stop. Client's thread, inside cmd_wait
// or cmd_query_state.
std::int32_t instance_callback_relay(std::uintptr_t handle, std::int32_t kind, std::int32_t value,
                                     std::uintptr_t instance);

// ---- Small operations of the API surface (api_instance_surface.cpp) ------------

std::int32_t instance_last_callback_value(ApiInstance* instance);
int api_list_dialects(std::uint32_t* codes, std::int32_t* count);
void api_version_text(char* out);  // "%d.%d.%d.%d"
int instance_filter_run(ApiInstance* instance, FilterInterface* filter, const char* text, const char** place);
int instance_reserved_checked_1(ApiInstance* instance);
int instance_reserved_checked_2(ApiInstance* instance);
int api_reserved_zero_1();
int api_reserved_zero_2();
int api_reserved_zero_3();
int api_reserved_zero_4();
int api_reserved_zero_5();
void api_reserved_void_1();
void api_reserved_void_2();
void api_reserved_void_3();
void api_reserved_void_4();
void api_reserved_void_5();
int api_reserved_one();

// ---- Voices of an instance (voice_instance.cpp) --------------------------------

// A back end's voice registration: where the voice goes and what it is.
struct VoiceRegistration {
    std::int32_t rate_index;   // 0..2
    std::uint32_t dialect;     // dialect code
    char name[kVoiceNameMax + 1];
    std::int32_t params[kVoiceParamCount];
};
// {rate index, dialect code}: the place of a registered voice.
struct VoicePlace {
    std::int32_t rate_index;
    std::uint32_t dialect;
};

// source 0..16 onto target 0 or 9..16: 1 or 0. Refuses while busy.
int voice_copy(ApiInstance* instance, std::int32_t source, std::int32_t target);
// The value (units for 2, 6, 7 in units mode) or -1.
std::int32_t voice_get_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter);
// Voice 0 or 9..16: the old value, or -1. Refuses while busy.
std::int32_t voice_set_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter,
                             std::int32_t value);
// The name of voice 0..16 into out: 1 or 0.
int voice_get_name(ApiInstance* instance, std::int32_t voice, void* out);
// Stores at most 30 characters in voice 0 or 9..16 (other numbers store
// nothing and still answer 1). Refuses while busy.
int voice_set_name(ApiInstance* instance, std::int32_t voice, const char* name);
// 0 registered, 1 bad arguments or refused place or synthesizing, else the
// status's class.
std::int32_t voice_register(ApiInstance* instance, std::int32_t slot, const VoiceRegistration* request,
                            VoicePlace* result);
std::int32_t voice_unregister(ApiInstance* instance, std::int32_t slot, const VoicePlace* request,
                              std::uint64_t* result);
// -24: 3; -23, -22, -20: 2; other negatives and positives: 1; 0: 0.
std::int32_t status_class(std::int32_t status);
// The active voice from parameter 17 (dataset entry or global preset), its
// units recomputed, the pushed voice a copy: 1, or 0 while speaking when
// asked to check.
int instance_reset_voice(ApiInstance* instance, std::int32_t check_speaking);
// Voices 9 to 16 as copies of presets 1 to 8 of parameter 9, named
// "User-Defined".
void instance_fill_user_voices(ApiInstance* instance);

// ---- The text queue (defined with the text queue) -------------------------------

int instance_add_text(ApiInstance* instance, const char* text);
int instance_synchronize(ApiInstance* instance);
int instance_flush_queue(ApiInstance* instance);
void instance_free_queue(ApiInstance* instance);

}  // namespace lorvana
