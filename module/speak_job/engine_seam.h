// What the module front end uses of the engine's front-end API layer: one
// instance for the built-in dialect, its callback, buffer output, its
// parameters and voices, and the queue of text and index marks that the
// speech job feeds and waits for.
//
// module/speak_job/engine_binding.cpp forwards each call to the engine's front-end
// API layer (engine/api/api_instance.h).
//
// Threads: main thread only (the module runs every engine call there).
#pragma once

#include <cstdint>

namespace lorvana::engine_seam {

// The engine's instance, opaque to the module.
struct ApiInstance;

// The user callback: (instance, message type, value, user data). Type 0 is
// an audio buffer (value: samples now in the output buffer), type 2 an
// index mark (value: the mark's number). Answers 1 handled, 2 stop this
// utterance.
using UserCallback = std::int32_t (*)(ApiInstance* instance, std::int32_t type,
                                      std::uint32_t value, void* user);

// The process-wide engine set-up; the module does not examine its result.
int engine_global_init();
// A new instance for the dialect code (language << 16 | variant << 8 |
// dialect), or null when it could not be made.
ApiInstance* instance_create_for_dialect(std::uint32_t dialect);
void instance_register_callback(ApiInstance* instance, UserCallback callback, void* user);
// Output into the caller's buffer of `samples` signed 16-bit samples: 1, or
// 0 when refused.
int instance_set_output_buffer(ApiInstance* instance, std::int32_t samples, std::int16_t* buffer);
// The old value, or -1 when refused.
std::int32_t instance_set_param(ApiInstance* instance, std::int32_t index, std::int32_t value);
// Copies voice `from` over voice `to` (0 is the active voice): 1, or 0.
int voice_copy(ApiInstance* instance, std::int32_t from, std::int32_t to);
// Sets a parameter of a voice (0 the active voice; 6 speed, 2 pitch
// baseline, 7 volume among others): the old value, or -1 when refused.
std::int32_t voice_set_param(ApiInstance* instance, std::int32_t voice, std::int32_t parameter,
                             std::int32_t value);
// Stops and releases the instance; 0.
int instance_delete(ApiInstance* instance);

// Queues NUL-terminated engine text (Latin-1): nonzero when it was taken.
int instance_add_text(ApiInstance* instance, const char* text);
// Queues an index mark between the texts: 1, or 0 when refused.
int instance_insert_index(ApiInstance* instance, std::uint32_t value);
// Sends the queue and starts its synthesis: nonzero when started.
int instance_synchronize(ApiInstance* instance);
// Nonzero while the engine still works on the queued input. Delivers the
// pending audio buffers and index marks to the callback on the calling
// thread; a callback that answers 2 makes the instance reset itself
// (instance_reset), and the answer is then 0.
int instance_is_speaking(ApiInstance* instance);
// Waits at most limit_ms until instance_is_speaking has something to
// deliver (an audio buffer, an index mark, the end of the input), running
// no callback: 1 when it waited so, 0 when it could not (the caller then
// waits the period by itself).
int instance_wait_for_output(ApiInstance* instance, std::int32_t limit_ms);
// Stops synthesis and forgets queued input: 1, or 0.
int instance_reset(ApiInstance* instance);
// The instance's defaults again after an interrupted utterance, with
// device output: a client of buffer output selects its buffer again. 1,
// or 0.
int instance_restore_defaults(ApiInstance* instance);

}  // namespace lorvana::engine_seam
