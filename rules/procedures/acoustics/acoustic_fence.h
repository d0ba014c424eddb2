// The fence of the acoustic procedures: their walks cross every word and
// phrase boundary of the sentence (the streams of the constant
// acoustic_fence).
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include "rules/program/rule_body.h"

namespace lorvana::acoustics {

inline void acoustic_fence(RuleBody& b) { b.fence(0, constant::acoustics::acoustic_fence); }

}  // namespace lorvana::acoustics
