// The annotation pre-pass of added text on arbitrary text, with one copy or
// two, in both unit systems. Checks: it ends, within the text, and the
// text only gets shorter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/text_queue/annotation_prepass.h"
#include "engine/api/api_instance.h"
#include "engine/voices/voice_presets.h"
#include "engine/voices/voice_slot.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    static const int global = engine_global_init();
    (void)global;
    if (size < 1) return 0;
    VoiceSlot voices[2];
    std::int32_t params[2][kInstanceParamCount];
    for (int c = 0; c < 2; ++c) {
        voices[c] = *voice_global_preset(0x70000, 1);
        voice_update_units(&voices[c]);
        std::fill(params[c], params[c] + kInstanceParamCount, 0);
        params[c][kIpDialect] = 0x70000;
        params[c][kIpOutputRate] = 1;
        params[c][kIpVoice] = 1;
    }
    const bool with_b = (data[0] & 1) != 0;
    const std::int32_t units = (data[0] >> 1) & 1;
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    const std::size_t before = std::strlen(text.data());
    annotation_prepass(nullptr, &voices[0], params[0], with_b ? &voices[1] : nullptr, with_b ? params[1] : nullptr,
                       units, text.data());
    LORVANA_FUZZ_CHECK(std::strlen(text.data()) <= before);
    return 0;
}
