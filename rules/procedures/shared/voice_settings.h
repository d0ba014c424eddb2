// Reads of the voice settings in force for the word being spoken, as its
// klatt token holds them: a setting by its field, whether the voice's
// vocal tract is the female one, and whether its head is a small one.
// Reads only.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana::voice_settings {

// The setting in field `k` of the klatt token.
inline std::int32_t klatt_field(RuleBody& b, std::uint8_t k) { return b.read(field(global::klatt_prev, k)); }

// Is the vocal tract the female one (1)?
inline bool female_voice(RuleBody& b) {
    return klatt_field(b, field_of(Stream::klatt, "vocal_tract")) == 1;
}

// Is the head size below 30, the small heads whose targets some rules
// correct?
inline bool small_head(RuleBody& b) { return klatt_field(b, field_of(Stream::klatt, "hed_size")) < 30; }

}  // namespace lorvana::voice_settings
