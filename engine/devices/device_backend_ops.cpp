/*
 * Answers back-end and code-conversion calls with fixed results, apart from a small parameter
 * store. backendInit resets a caller-owned record, backendSetParam writes values into it and
 * backendGetParam17 reads one back. No state is kept outside that record; the other functions
 * ignore their inputs and at most clear an output.
 */
#include "engine/devices/device_backend_ops.h"

namespace lorvana {

int codeconv_to_engine(const char*, std::int32_t, char** out) {
    if (out != nullptr) *out = nullptr;
    return 0;
}

int codeconv_from_engine(const char*, std::int32_t, char** out) {
    if (out != nullptr) *out = nullptr;
    return 0;
}

void backendInit(BackendRecord* record) {
    if (record == nullptr) return;
    *record = BackendRecord{};
    record->flag = 1;
}

void backendTerm() {}
void backendNotify(std::int32_t) {}
int backendSupportsDialect(BackendRecord*, std::int32_t, std::int32_t) { return 0; }
std::int32_t backendGetParam17(const BackendRecord* record) { return record == nullptr ? 0 : record->param17; }
void backendTakeText(std::int32_t, std::int32_t) {}
void backendSetCallback(BackendRecord*, std::int32_t, BackendFunction, void*) {}
void backendSetCallback6(BackendRecord*, std::int32_t, BackendFunction, void*) {}
void backendSetEventCallback(BackendRecord*, BackendFunction, void*) {}
int backendSetParamNone() { return 0; }

int backendSetParam(BackendRecord* record, std::int32_t type, std::int32_t value) {
    if (record == nullptr) return 0;
    switch (type) {
        case kBackendParam16: record->param16 = value; break;
        case kBackendParam17: record->param17 = value; break;
        case kBackendParam2:
            record->param2 = value;
            // Written together with param2 so that the two agree. Going through unsigned makes the
            // shift bring in zeros for a negative value too: 0x00120034 gives 0x12.
            record->param2_bits = static_cast<std::int32_t>((static_cast<std::uint32_t>(value) >> 16) & 0xFF);
            break;
        default: break;
    }
    // An ignored type answers 0 as well, so the answer does not tell whether a value was stored.
    return 0;
}

int backendCommand(BackendRecord*, std::int32_t, std::int32_t) { return 0; }
int backendCommand2(BackendRecord*, std::int32_t, std::int32_t) { return 0; }

int backendUnregisterVoice(std::int32_t, std::int32_t, std::int32_t, std::int32_t* out) {
    if (out != nullptr) *out = 0;
    return 0;
}

int backendIsActive(const BackendRecord*) { return 0; }
int backendReady() { return 0; }

}  // namespace lorvana
