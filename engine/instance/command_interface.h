// The command interface: the engine's in-process entry points over a
// ZPIHandle. Each is a thin forward to the handle's instance, its
// ParamBlock or the instance's filter methods, and answers 0 or a negative
// status (zpi_status.h) unless said otherwise. A null handle answers -3
// (a null result where the entry point hands out an object).
//
// Threads: one client thread (the main thread here) calls them all;
// cmd_wait blocks it and runs the client callback on it. Locks: those of
// the operations forwarded to (the instance mutex around posts and state
// changes, the filter manager's lock, the ParamBlock's Mutex).
#pragma once

#include <cstdint>

#include "engine/instance/zpi_handle.h"
#include "engine/instance/zpi_instance.h"
#include "engine/instance/zpi_status.h"

namespace lorvana {

class FilterInterface;
struct UserDictionaryHandle;

inline constexpr std::uint32_t kCommandVersion[4] = {7, 0, 0, 0};

// ---- Creation, destruction, version ---------------------------------------
// -3 for a null out; -2 when the handle cannot be made; else the handle's
// construction status (the handle is destroyed and *out null unless 0).
std::int32_t cmd_create(ZPIHandle** out, std::uint32_t dialect);
std::int32_t cmd_destroy(ZPIHandle* handle);  // -3 for null
// 7, 0, 0, 0 in order; -3 at the first null pointer (earlier ones written).
std::int32_t cmd_version(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* build, std::uint32_t* revision);
std::int32_t cmd_default_callback();  // does nothing; 0
// One text spoken on a temporary handle with device output (11025 Hz, then
// 8000 Hz tried when the default rate is refused); the device's or the
// text's status.
std::int32_t cmd_speak_once(const char* text, std::int32_t length, std::int32_t unused, std::int32_t annotation_flag);

// ---- Text, marks and requests -----------------------------------------------
std::int32_t cmd_add_text(ZPIHandle* handle, const char* text, std::int32_t length, std::int32_t unused,
                          std::int32_t annotation_flag, std::int32_t reserved);  // -8: reserved not 0
std::int32_t cmd_insert_index(ZPIHandle* handle, std::uint32_t value);
std::int32_t cmd_insert_hold(ZPIHandle* handle);
std::int32_t cmd_release_hold(ZPIHandle* handle);  // -2 before any hold
std::int32_t cmd_synthesize(ZPIHandle* handle);
// The sync state: 4 reached, 3 more to do, 2 nothing awaited, 1 or 6
// stopped, -2, -18. cmd_query_state never waits.
std::int32_t cmd_wait(ZPIHandle* handle);
std::int32_t cmd_query_state(ZPIHandle* handle);
// Waits at most limit_ms until cmd_query_state has something to deliver,
// running no callback: 1 waited, 0 when no message can end the wait
// (paused, or a message the callback left for later), -2 no handle.
std::int32_t cmd_wait_for_output(ZPIHandle* handle, std::int32_t limit_ms);
std::int32_t cmd_is_busy(ZPIHandle* handle);  // 3 while a request is in progress, else 2
std::int32_t cmd_stop(ZPIHandle* handle);     // 0, -15, -16
std::int32_t cmd_set_pause(ZPIHandle* handle, std::int32_t flag);  // 0, -16
std::int32_t cmd_clear_status(ZPIHandle* handle);
// The callback's handle argument is the handle itself. -9 while busy.
std::int32_t cmd_register_callback(ZPIHandle* handle, ClientCallback callback, std::uintptr_t user_data,
                                   std::int16_t flags, std::uint32_t extra);

// ---- Parameters, voice and dialect ------------------------------------------
std::int32_t cmd_set_param(ZPIHandle* handle, std::int32_t kind, std::int32_t index, std::int32_t value);
// 0, -3 for a null value, -6 for a code outside its kind (the value -1).
std::int32_t cmd_get_param(ZPIHandle* handle, std::int32_t kind, std::int32_t index, std::int32_t* value);
std::int32_t cmd_select_voice(ZPIHandle* handle, std::uint32_t voice);
// The stop first (its failure answers), then the dialect choice.
std::int32_t cmd_set_dialect(ZPIHandle* handle, std::uint32_t dialect);

// ---- Output ------------------------------------------------------------------
// A null buffer switches the output off; -3 for a capacity below 2 or a
// length that is not positive and even.
std::int32_t cmd_set_phoneme_output(ZPIHandle* handle, char* buffer, std::int32_t capacity);
std::int32_t cmd_set_audio_output(ZPIHandle* handle, std::int16_t* buffer, std::int32_t length,
                                  const OutputFormat* format);
std::int32_t cmd_set_output_device(ZPIHandle* handle, DeviceRequest* request);
std::int32_t cmd_close_audio_device(ZPIHandle* handle);

// ---- User dictionaries (statuses as ZPIInstance's) -----------------------------
std::int32_t cmd_new_dictionary(ZPIHandle* handle, std::uint32_t language, UserDictionaryHandle** out);
std::int32_t cmd_delete_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary);
std::int32_t cmd_activate_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary);
std::int32_t cmd_deactivate_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary);
std::int32_t cmd_get_active_dictionary(ZPIHandle* handle, std::uint32_t language, UserDictionaryHandle** out);
std::int32_t cmd_dictionary_language(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t* code);
std::int32_t cmd_load_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                 const char* path);
std::int32_t cmd_save_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                 const char* path);
std::int32_t cmd_update_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                   const char* key, std::int32_t key_length, const char* value,
                                   std::int32_t value_length, std::int32_t encoding);
std::int32_t cmd_lookup_dictionary(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                   const char* key, std::int32_t key_length, const char** value,
                                   std::int32_t* value_length, std::int32_t encoding);
std::int32_t cmd_first_dictionary_entry(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                        const char** key, std::int32_t* key_length, const char** value,
                                        std::int32_t* value_length, std::int32_t encoding);
std::int32_t cmd_next_dictionary_entry(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       const char** key, std::int32_t* key_length, const char** value,
                                       std::int32_t* value_length, std::int32_t encoding);
std::int32_t cmd_ext_dictionary_slot18(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e);
std::int32_t cmd_ext_dictionary_slot19(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e);
std::int32_t cmd_ext_dictionary_slot20(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e);
std::int32_t cmd_ext_dictionary_slot21(ZPIHandle* handle, UserDictionaryHandle* dictionary, std::uint32_t volume,
                                       void* a, void* b, void* c, void* d, std::int32_t e);

// ---- Filters (the instance's filter methods) ------------------------------------
std::int32_t cmd_load_filter(ZPIHandle* handle, std::uint32_t language, std::uint32_t index, FilterInterface** out);
std::int32_t cmd_unload_filter(ZPIHandle* handle, FilterInterface* filter);
std::int32_t cmd_activate_filter(ZPIHandle* handle, FilterInterface* filter);
std::int32_t cmd_deactivate_filter(ZPIHandle* handle, FilterInterface* filter);
std::int32_t cmd_activate_filter_index(ZPIHandle* handle, std::uint32_t index);    // current language; 0
std::int32_t cmd_deactivate_filter_index(ZPIHandle* handle, std::uint32_t index);  // current language; 0
std::int32_t cmd_filter_is_active(ZPIHandle* handle, std::uint32_t index);
std::int32_t cmd_filter_query(ZPIHandle* handle, FilterInterface* filter, const char* query, std::int32_t flag,
                              const char* result);  // 0
void cmd_list_filters(ZPIHandle* handle, std::uint32_t language, std::int32_t* indexes, std::uint32_t* count);
std::int32_t cmd_filter_description(ZPIHandle* handle, std::uint32_t language, std::uint32_t index, char* out);
FilterManager* cmd_get_filter_manager(ZPIHandle* handle);
RomanizerHost* cmd_get_romanizer_host(ZPIHandle* handle);

// ---- Back end ----------------------------------------------------------------------
// *out = 0; -22 without a back end.
std::int32_t cmd_unregister_voice(ZPIHandle* handle, std::int32_t first, std::int32_t second, std::uint64_t* out);
// The back end takes the values with the second and third swapped. 0.
std::int32_t cmd_set_backend_param(ZPIHandle* handle, std::int32_t first, std::int32_t second, std::int32_t third);

}  // namespace lorvana
