/*
 * Replays stored settings into an engine by walking the codes in order and sending the matching
 * annotation or control value, then the phoneme-output pair. It stops at the first refused text,
 * and settings sent before that stay in the engine.
 */
#include "engine/instance/param_reapply.h"

#include <cstdio>

#include "engine/engine_object/engine_object.h"

namespace lorvana {
namespace {

// The annotation letters of codes 0 to 13; null where the code has none.
constexpr const char* kLetters[14] = {"ts", "ty", nullptr, "da", nullptr, "vg", "vh",
                                      "vb", "vf", "vr",    "vy", "vs",    "vv", "pp"};

constexpr int kAnnotationMax = 72;

}  // namespace

int param_to_annotation(ParamBlock* block, std::int32_t code, EngineObject* engine) {
    char text[kAnnotationMax + 1] = {};
    // Read through the block's mutex, which is released again before the engine is called.
    const std::int32_t value = param_value(block, code);
    if (code == 4) {
        engine->setControlValue(value);
        return 1;
    }
    if (code == 16) {
        // A stored 0 is sent as "`v1", and 3 as "`v3".
        if (value <= 8) std::snprintf(text, sizeof text, "`v%u", static_cast<unsigned>(value == 0 ? 1 : value));
    } else if (code >= 0 && code < 14 && kLetters[code] != nullptr) {
        std::snprintf(text, sizeof text, "`%s%u", kLetters[code], static_cast<unsigned>(value));
    } else {
        return 1;
    }
    return engine->addTextAndFlush(text) == 0 ? 1 : 0;
}

int params_reapply(ParamBlock* block, EngineObject* engine, std::int32_t with_voice) {
    for (std::int32_t code = 0; code < kParamCount; ++code) {
        // Code 17 has no annotation and counts as done, so swapping it in skips the voice without
        // ending the loop.
        const std::int32_t used = code == 16 && with_voice == 0 ? 17 : code;
        if (param_to_annotation(block, used, engine) == 0) return 0;
    }
    const char* pair = param_phoneme_output(block) != 0 ? "`espr1 `esp0" : "`espr0 `esp1";
    return engine->addTextAndFlush(pair) == 0 ? 1 : 0;
}

}  // namespace lorvana
