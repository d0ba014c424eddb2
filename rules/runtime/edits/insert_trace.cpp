/*
 * Reduces a typed value to one signed number and writes it, with the stream, the type and both
 * region values, as a line of the tap file. The file handle is a static of the writer, so the
 * outcome of the first call, a null handle included, holds for all later ones.
 */
#include "rules/runtime/edits/insert_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lorvana {

namespace {

std::FILE* open_tap() {
    const char* path = std::getenv("QLM_INSERT_TAP");
    if (path == nullptr || *path == 0) return nullptr;
    // Mode "w" empties a file that already exists.
    return std::fopen(path, "w");
}

}  // namespace

std::int32_t insert_trace_value(const TypedValue& value) {
    if (value.data == nullptr) return 0;
    switch (value.type) {
        case kTypeInt16:
        case kTypeWordEnum: {
            // memcpy needs no alignment of the data; the bytes FF FF give -1.
            std::int16_t x;
            std::memcpy(&x, value.data, 2);
            return x;
        }
        case kTypeInt32:
        case kTypeFixed:
        case kTypeUnitRef: {
            std::int32_t x;
            std::memcpy(&x, value.data, 4);
            return x;
        }
        case kTypeByteEnum:
            return *static_cast<const std::uint8_t*>(value.data);
        default:
            return 0;
    }
}

void write_insert_trace(int s, const TypedValue& value, std::uint32_t left, std::uint32_t right) {
    // Looked at once; kept open until the process ends.
    static std::FILE* const tap = open_tap();
    if (tap == nullptr) return;
    std::fprintf(tap, "ins field %d\tkind %d\tvalue %d\tbetween %d %d\n", s, static_cast<int>(value.type),
                 static_cast<int>(insert_trace_value(value)), static_cast<int>(left), static_cast<int>(right));
    // Each line reaches the file even when the process is stopped later.
    std::fflush(tap);
}

}  // namespace lorvana
