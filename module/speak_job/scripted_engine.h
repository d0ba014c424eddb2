// A scripted engine for the module's tests (test builds only, selected by
// LORVANA_TEST_ENGINE=roteiro): it speaks every byte of the engine text it
// is given as kScriptedSamplesPerByte samples that carry the byte
// (sample j of byte b is b << 6 | j), so a transcript of the module's
// audio blocks can be read back as the text the engine spoke.
//
// It behaves towards the module as the real engine does: text and index
// marks wait in a queue until the synchronisation; each speaking test
// delivers, through the callback on the calling thread, the marks that
// come before the next buffer and then at most one buffer (a full one, or
// the part-filled one before a mark and at the end of the queue, so every
// sample before a mark is sent before the mark); a callback that answers
// 2 resets the instance, which then answers that it no longer speaks.
//
// Threads: main thread only, like the module's engine calls.
#pragma once

#include "module/speak_job/engine_calls.h"

namespace lorvana {

inline constexpr int kScriptedSamplesPerByte = 64;

// The scripted engine's calls. Test builds only.
const EngineCalls& scripted_engine_calls();

}  // namespace lorvana
