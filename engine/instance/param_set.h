// Settings of the command interface: a (kind, code, value) becomes the
// worker commands and the backquote annotations of the setting, posted
// through the instance in a fixed order (see param_set.cpp for the table).
// The worker stores most values in the ParamBlock when it executes the
// commands; codes 14 and 16 are stored here at once.
//
// Threads: the client's thread; the instance mutex is taken inside each
// post, the block's Mutex inside each store.
#pragma once

#include <cstdint>

#include "engine/instance/param_block.h"
#include "engine/instance/param_target.h"

namespace lorvana {

// Kind 0 engine codes 0..4, 13..16, 19..23; kind 1 voice codes 5..13 and
// the text codes 30..32 (value: the region value of a text, 0 for none).
// 0, -6 for another code or a value out of range, -2 when an annotation
// cannot be made, else the status of the posted command or text. `extra`
// is the on flag of the filter codes 19 and 20.
std::int32_t param_set(ParamBlock* block, std::int32_t kind, std::int32_t code, std::int32_t value,
                       ParamTarget* instance, std::int32_t extra);

// Posts backquote + letters + the value in decimal as parameter text
// (2006). -2 when the text cannot be made.
std::int32_t param_annotation(const char* letters, std::uint32_t value, ParamTarget* instance);
// Posts backquote + letters + text the same way.
std::int32_t text_annotation(const char* letters, const char* text, ParamTarget* instance);
// The voice preset annotation "v" n.
std::int32_t param_select_voice(std::uint32_t voice, ParamTarget* instance);

// Kind 1 codes 30 to 32: a speed, pitch or range given as text.
inline constexpr std::int32_t kParamSpeedText = 30;
inline constexpr std::int32_t kParamPitchText = 31;
inline constexpr std::int32_t kParamRangeText = 32;
inline constexpr std::int32_t kParamFilter = 19;
inline constexpr std::int32_t kParamEveryLanguageFilter = 20;
inline constexpr std::int32_t kParamVoicePreset = 16;

}  // namespace lorvana
