// The stream schema of the language in force on the calling thread: the
// runtime reaches every unit field through these descriptors.
#pragma once

#include "platform/threads/thread_runtime.h"
#include "rules/runtime/language/language_record.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

inline const StreamDescriptor& stream_descriptor(int s) { return language_in_force()->streams[s]; }

inline std::int16_t stream_name_type(int s) { return stream_descriptor(s).fields[0].type; }

// The stream's units have a length: their `name` is an integer.
inline bool stream_name_is_integer(int s) {
    const std::int16_t t = stream_name_type(s);
    return t == kTypeInt32 || t == kTypeInt16;
}

inline bool stream_is_time(int s) { return stream_descriptor(s).time_flag != 0; }

}  // namespace lorvana
