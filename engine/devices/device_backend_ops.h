// The engine instance's two interfaces without an implementation behind
// them in this program: the code-conversion hooks of the double-byte
// dialects (the text stays as it is) and the external-synthesizer back end
// (never active, supports no dialect, keeps only the parameters it is
// given). Every operation is a stub; the instance calls them all the same
// so that its paths stay those of a system with a back end.
//
// Threads: any thread; the back-end record is the instance's, used by the
// thread that holds the instance.
#pragma once

#include <cstdint>

namespace lorvana {

// The external-synthesizer back end's record, zeroed at creation with its
// flag word set to 1.
struct BackendRecord {
    std::int32_t flag;          // 1 once initialised
    std::int32_t param16;       // the value of parameter type 16
    std::int32_t param17;       // the value of parameter type 17 (backendGetParam17)
    std::int32_t param2;        // the value of parameter type 2
    std::int32_t param2_bits;   // bits 16 to 23 of that value
};

inline constexpr std::int32_t kBackendParam2 = 2;
inline constexpr std::int32_t kBackendParam16 = 16;
inline constexpr std::int32_t kBackendParam17 = 17;

// A callback handed to the back end; the stubs never call it.
using BackendFunction = void (*)(void* user);

// Code conversion: *out = null (no converted copy; the caller keeps its
// text); 0. A null out is left alone.
int codeconv_to_engine(const char* in, std::int32_t length, char** out);
int codeconv_from_engine(const char* in, std::int32_t length, char** out);

void backendInit(BackendRecord* record);  // zeroed, flag 1
void backendTerm();
void backendNotify(std::int32_t value);
int backendSupportsDialect(BackendRecord* record, std::int32_t language, std::int32_t dialect);  // 0
std::int32_t backendGetParam17(const BackendRecord* record);  // 0 for null
void backendTakeText(std::int32_t first, std::int32_t second);
void backendSetCallback(BackendRecord* record, std::int32_t kind, BackendFunction function, void* user);
void backendSetCallback6(BackendRecord* record, std::int32_t kind, BackendFunction function, void* user);
void backendSetEventCallback(BackendRecord* record, BackendFunction function, void* user);
int backendSetParamNone();  // 0
// Types 16 and 17 keep the value in a word of their own; type 2 keeps the
// value and its bits 16 to 23; other types change nothing. 0.
int backendSetParam(BackendRecord* record, std::int32_t type, std::int32_t value);
int backendCommand(BackendRecord* record, std::int32_t first, std::int32_t second);   // 0
int backendCommand2(BackendRecord* record, std::int32_t first, std::int32_t second);  // 0
// *out = 0 (when given); 0.
int backendUnregisterVoice(std::int32_t first, std::int32_t second, std::int32_t third, std::int32_t* out);
int backendIsActive(const BackendRecord* record);  // 0
int backendReady();                                // 0

}  // namespace lorvana
