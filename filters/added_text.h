// The filter steps of a text added to a front-end API instance: the
// character-set hooks, the SSML test, the filter annotations that switch an
// automatic filter on around a text its detector accepts, the text-add
// preparation that strings them together, and the front-end wrappers over
// the filter operations.
//
// Filter annotations in engine text: " `fa%d " and " `fd%d " switch filter
// number %d (0 to 19) of the text's language on and off; " `gfa%d " and
// " `gfd%d " a filter registered for every language. The engine reads them
// when the text is added and loads and activates (or deactivates and
// unloads) that filter.
//
// The instance is a FilterClient (filters/filter_client.h); its handle a
// FilterCommandHandle. A null client answers as each function says.
//
// Threads: the thread that uses the instance (the main thread in this
// system). Locks: those of the filter manager's operations (its own Mutex)
// and of the command-interface entry points; none of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/filter_client.h"
#include "filters/filter_command_handle.h"
#include "filters/filter_interface.h"
#include "filters/filter_manager.h"

namespace lorvana {

inline constexpr char kSsmlFilterDescription[] = "Orlen SSML Filter";
inline constexpr int kCharsetFailed = 4096;

// A dialect whose text is UTF-16 (bits 8 to 15 hold 8, 9 or 10). 0x70000,
// the dialect of this system, is not one.
bool is_wide_text_dialect(std::uint32_t dialect);

// 1 when the UTF-16 text holds "<?xml" or "<speak" (exact case); 0 else and
// for null.
int is_ssml_text(const char16_t* text);

// The added text in the engine's character set. Null client: 4096. For a
// wide-text dialect the instance's code converter fills *place; its failure
// sets error bit 0x1000 and last error 4096 and answers 4096. For every other
// dialect *place is the text itself. Else 0. `flag` is not consulted.
int text_to_engine_charset(FilterClient* client, const char* text, const char** place, int flag);
// The same towards the client, with the converter's other direction.
int text_from_engine_charset(FilterClient* client, const char* text, const char** place);

// 1 when the kind described as "Orlen SSML Filter" is registered for
// language 0 and a filter with its index is loaded and active; else 0 (also
// for null).
int instance_ssml_filter_active(FilterManager* manager);

// Wraps the text in the switch-on and switch-off annotations of filter
// `index`: " `fa%d " / " `fd%d " for a nonzero language, " `gfa%d " /
// " `gfd%d " for language 0. When the text already holds either annotation,
// answers 1 and leaves *place; else stores a new text in the engine memory
// (the caller frees it with ralMemFree) and answers 1. 0 for a null text or
// place, or when no engine memory is left (then *place is left).
int filter_wrap_text(const char* text, char** place, std::int32_t index, std::uint32_t language);

// For each index registered for the language (ascending, through the
// handle's list): the filter qualifies when the instance has a manager, the
// filter is not both loaded and active, its registration has the auto flag
// and its detector accepts the text. The first qualifying filter's wrap goes
// into *place while *place is still null. 1 when any filter qualified, else 0.
int instance_filter_annotations(FilterClient* client, std::uint32_t language, const char* text,
                                char** place);

// Skips the UTF-8 byte-order mark EF BB BF at the start of a text longer
// than two bytes; other texts are answered as they are.
const char* skip_byte_order_mark(const char* text);

// What the text-add step makes of one added text.
struct AddedText {
    const char* text;      // what to send; null when nothing is to be sent
    char* converted;       // UTF-8 made from a wide-text SSML text (engine memory), or null
    char* wrap;            // the annotated wrap (engine memory), or null
    std::uint8_t annotated;  // 1: switch the instance to annotated input (parameter 1 = 1)
};

// The filter steps of the text-add step, in order: for a wide-text dialect
// with SSML (is_ssml_text, or the SSML filter active) the UTF-16 text becomes
// UTF-8, else the text goes through text_to_engine_charset (a failure is the
// answer); an empty or null text is accepted with nothing to send; the
// byte-order mark goes; instance_filter_annotations runs for language 0 and
// then for the instance's dialect into one wrap. The text to send is the
// wrap when one was made and is not empty, else the text. `text` is UTF-16
// for a wide-text dialect, bytes otherwise. Answers 0 or the charset failure
// (4096, also when no memory is left for the UTF-8 text, with error bit
// 0x1000); *out is always filled, and added_text_release frees what it holds.
int added_text_prepare(FilterClient* client, const void* text, AddedText* out);
void added_text_release(AddedText* added);

// --- Front-end wrappers (nothing in the module calls them).

// filter_run_one over the instance's manager; its output in *place. 0.
int instance_filter_text(FilterClient* client, FilterInterface* filter, const char* text,
                         const char** place);
// filter_register / filter_unregister over the instance's manager; 6 without
// a client or manager. The auto flag is made 0 or 1.
int instance_filter_register(FilterClient* client, FilterInfo* info, std::uint32_t index,
                             const FilterFactory* factory, int auto_flag);
int instance_filter_unregister(FilterClient* client, const FilterInfo* info, std::uint32_t index);
// cmd_activate_filter; answers 0 (4 without a client or handle).
int instance_filter_enable(FilterClient* client, FilterInterface* filter);
// cmd_activate_filter / cmd_deactivate_filter: 0, or 6 when it failed or
// there is no client or handle.
int instance_filter_activate(FilterClient* client, FilterInterface* filter);
int instance_filter_deactivate(FilterClient* client, FilterInterface* filter);
// cmd_unload_filter; answers 0.
int instance_filter_unload(FilterClient* client, FilterInterface* filter);
// Loads filter `index` through the command interface, for language 0 when
// `global` is 1, else for the instance's dialect: null while a synthesis
// request is in progress (error bit 0x2000, last error 8192); else pushes
// what changed, ends the pending synthesis request and waits for it first.
// The loaded filter, or null.
FilterInterface* instance_filter_load(FilterClient* client, std::uint32_t index, std::uint8_t global);
// cmd_filter_query over the texts in the engine's character set: 4 without a
// client, handle or filter; 3 when a conversion fails; 2 when the copy of the
// first text finds no memory; else 0.
int instance_filter_query(FilterClient* client, FilterInterface* filter, const char* first,
                          const char* second);
// filter_active, filter_auto_flag, filter_detect over the instance's manager,
// as 0 or 1; 0 without a client or manager.
int filter_active_test(FilterClient* client, std::uint32_t language, std::uint32_t index);
int filter_auto_test(FilterClient* client, std::uint32_t language, std::uint32_t index);
int filter_detect_test(FilterClient* client, const char* text, std::uint32_t language,
                       std::uint32_t index);

}  // namespace lorvana
