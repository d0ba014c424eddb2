// ParamBlock: the engine and voice settings of one command-interface
// handle, as the client reads them back. The client's thread reads them
// (param_get); the instance's worker stores what the engine took over
// (param_put), also settings made by annotations inside the text.
//
// Parameter index 0 to 19 (kind 0 engine codes 0..4 and 13..16, kind 1
// voice codes 5..12 are readable).
//
// Threads: any thread; every access takes the block's own Mutex, which is
// taken alone (nothing else is locked while it is held).
#pragma once

#include <cstdint>

#include "platform/sync/mutex.h"

namespace lorvana {

inline constexpr int kParamCount = 20;
inline constexpr std::int32_t kParamDialect = 2;        // the language code in force
inline constexpr std::int32_t kParamControlValue = 4;   // phoneme events on (nonzero)
inline constexpr std::int32_t kParamOutputRate = 16;

// Answers of param_get (an unsigned byte).
inline constexpr std::uint8_t kParamOk = 0;
inline constexpr std::uint8_t kParamBadCode = 250;
inline constexpr std::uint8_t kParamNoOut = 253;

struct ParamBlock {
    // Values and the phoneme-output word zero, no owned block, the Mutex made.
    ParamBlock();
    // The owned block goes back to the arena; parameter 0 becomes 0.
    ~ParamBlock();
    ParamBlock(const ParamBlock&) = delete;
    ParamBlock& operator=(const ParamBlock&) = delete;

    std::int32_t values[kParamCount];  // guarded by lock
    std::int32_t phoneme_output;       // 1 while phoneme output is on; guarded by lock
    void* owned_block;                 // arena block released with the ParamBlock
    Mutex lock;                        // guards values and phoneme_output
};

// Under the block's Mutex: 253 for a null out; else *out = -1, then kind 0
// with code 0..4 or 13..16 and kind 1 with code 5..12 store the value and
// answer 0; anything else answers 250.
std::uint8_t param_get(ParamBlock* block, std::int32_t kind, std::int32_t code, std::int32_t* out);
// Stores values[code] under the Mutex. The code comes from the engine
// (annotations in the text), so one outside 0..19 is ignored.
void param_put(ParamBlock* block, std::int32_t code, std::int32_t value);
// values[code] under the Mutex; 0 outside 0..19.
std::int32_t param_value(ParamBlock* block, std::int32_t code);

// The phoneme-output word, under the Mutex.
void param_set_phoneme_output(ParamBlock* block, std::int32_t on);
std::int32_t param_phoneme_output(ParamBlock* block);

}  // namespace lorvana
