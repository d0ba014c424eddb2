/*
 * Holds the settings behind one mutex, so the client can read them while the worker stores new
 * ones. Client reads go through a table of readable kind and code pairs and report a status; the
 * other accessors check the index alone or use the separate phoneme-output word.
 */
#include "engine/instance/param_block.h"

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

bool readable(std::int32_t kind, std::int32_t code) {
    if (kind == 0) return (code >= 0 && code <= 4) || (code >= 13 && code <= 16);
    if (kind == 1) return code >= 5 && code <= 12;
    return false;
}

bool in_block(std::int32_t code) { return code >= 0 && code < kParamCount; }

}  // namespace

ParamBlock::ParamBlock() : values{}, phoneme_output(0), owned_block(nullptr) {}

ParamBlock::~ParamBlock() {
    if (owned_block != nullptr) ralMemFree(owned_block);
    owned_block = nullptr;
    values[0] = 0;
}

std::uint8_t param_get(ParamBlock* block, std::int32_t kind, std::int32_t code, std::int32_t* out) {
    // A failed wait gives the same answer as a null out and leaves *out untouched.
    if (!block->lock.wait()) return kParamNoOut;
    std::uint8_t answer = kParamNoOut;
    if (out != nullptr) {
        *out = -1;
        answer = kParamBadCode;
        // This check also bounds the index: no accepted code is above 16.
        if (readable(kind, code)) {
            *out = block->values[code];
            answer = kParamOk;
        }
    }
    block->lock.release();
    return answer;
}

void param_put(ParamBlock* block, std::int32_t code, std::int32_t value) {
    // The index is tested first, so a bad code does not take the mutex.
    if (!in_block(code) || !block->lock.wait()) return;
    block->values[code] = value;
    block->lock.release();
}

std::int32_t param_value(ParamBlock* block, std::int32_t code) {
    if (!in_block(code) || !block->lock.wait()) return 0;
    const std::int32_t value = block->values[code];
    block->lock.release();
    return value;
}

void param_set_phoneme_output(ParamBlock* block, std::int32_t on) {
    if (!block->lock.wait()) return;
    block->phoneme_output = on;
    block->lock.release();
}

std::int32_t param_phoneme_output(ParamBlock* block) {
    if (!block->lock.wait()) return 0;
    const std::int32_t on = block->phoneme_output;
    block->lock.release();
    return on;
}

}  // namespace lorvana
