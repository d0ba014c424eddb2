// The settings of a ParamBlock written again into a newly selected engine,
// after a language switch: each setting as its annotation, then the
// phoneme-output pair.
//
// Threads: the instance's worker (the language switch). Takes the block's
// Mutex for each read.
#pragma once

#include <cstdint>

#include "engine/instance/param_block.h"

namespace lorvana {

class EngineObject;

// One setting into the engine: code 4 as its control value; codes 0, 1,
// 3, 5..13 as their annotation; 16 as "v" n (n at most 8, 0 written as 1;
// nothing above 8); the others nothing. 1 when done, 0 when the engine
// refused the text.
int param_to_annotation(ParamBlock* block, std::int32_t code, EngineObject* engine);
// Codes 0 to 19 (16 only `with_voice`), then "espr1 esp0" with phoneme
// output on or "espr0 esp1" without. 1, or 0 at the first refusal.
int params_reapply(ParamBlock* block, EngineObject* engine, std::int32_t with_voice);

}  // namespace lorvana
