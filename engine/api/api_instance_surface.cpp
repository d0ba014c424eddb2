// The small operations of the front-end API surface that nothing inside
// the system calls.
#include <cstdio>

#include "engine/api/api_instance.h"
#include "engine/instance/command_interface.h"
#include "engine/language/config_reader.h"
#include "filters/added_text.h"

namespace lorvana {

// A null instance gives 0, which cannot be told apart from a stored value of 0.
std::int32_t instance_last_callback_value(ApiInstance* instance) {
    return instance == nullptr ? 0 : instance->last_callback_value;
}

int api_list_dialects(std::uint32_t* codes, std::int32_t* count) { return config_list_dialects(codes, count); }

// The caller must provide at least 32 bytes. A longer text is cut to 31 characters and its end
// mark.
void api_version_text(char* out) {
    if (out == nullptr) return;
    // Starts at zero, so a part that cmd_version left unset would print as 0.
    std::uint32_t v[4] = {};
    cmd_version(&v[0], &v[1], &v[2], &v[3]);
    std::snprintf(out, 32, "%d.%d.%d.%d", static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                  static_cast<int>(v[3]));
}

// The return value is 0 in every case, so it says nothing about the filter; a result can reach the
// caller only through place.
int instance_filter_run(ApiInstance* instance, FilterInterface* filter, const char* text, const char** place) {
    if (instance != nullptr) instance_filter_text(instance, filter, text, place);
    return 0;
}

// Runs the busy check for its effects alone and drops the result.
int instance_reserved_checked_1(ApiInstance* instance) {
    if (instance != nullptr) instance_refuses_busy(instance);
    return 0;
}

int instance_reserved_checked_2(ApiInstance* instance) {
    if (instance != nullptr) instance_refuses_busy(instance);
    return 0;
}

// The functions from here on take no arguments and touch no state; their answers are constant.
int api_reserved_zero_1() { return 0; }
int api_reserved_zero_2() { return 0; }
int api_reserved_zero_3() { return 0; }
int api_reserved_zero_4() { return 0; }
int api_reserved_zero_5() { return 0; }
void api_reserved_void_1() {}
void api_reserved_void_2() {}
void api_reserved_void_3() {}
void api_reserved_void_4() {}
void api_reserved_void_5() {}
int api_reserved_one() { return 1; }

}  // namespace lorvana
