// The whole engine on arbitrary text: an instance of the built-in language,
// set up as the speech module sets one up, speaks the text into a buffer
// through the rule program, followed by a mark. Checks: the run ends (the
// instance stops speaking within a bound of polls, which the rules' step
// limit keeps far away), and the closing mark comes back exactly once,
// after every mark the text's own annotations may have asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/api/api_instance.h"
#include "engine/text_queue/text_queue.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace lorvana;

constexpr std::uint32_t kDialect = 0x70000;
constexpr std::int32_t kBufferSamples = 512;
constexpr std::uint32_t kClosingMark = 0x7E57;
constexpr std::size_t kLongestText = 2048;
constexpr long kPollLimit = 200000000;

struct Run {
    int closing_marks = 0;
    bool mark_after_closing = false;
    std::int16_t buffer[kBufferSamples] = {};
};

std::int32_t on_message(ZPIHandle*, std::int32_t type, std::uint32_t value, void* data) {
    auto* run = static_cast<Run*>(data);
    if (type == kApiMsgIndexMark) {
        if (run->closing_marks > 0) run->mark_after_closing = true;
        if (value == kClosingMark) ++run->closing_marks;
    }
    return 1;
}

// The module's defaults after creation and after an interrupted job.
void module_defaults(ApiInstance* instance, Run* run) {
    instance_set_output_buffer(instance, kBufferSamples, run->buffer);
    instance_set_param(instance, 0, 1);
    instance_set_param(instance, 1, 0);
    instance_set_param(instance, 2, 0);
    instance_set_param(instance, 3, 1);
    instance_set_param(instance, 5, 1);
    instance_set_param(instance, 11, 0);
    instance_set_param(instance, 33, 0);
    voice_copy(instance, 1, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Run run;
    static ApiInstance* instance = [] {
        if (engine_global_init() == 0) std::abort();
        ApiInstance* made = instance_create_for_dialect(kDialect);
        if (made == nullptr) std::abort();
        instance_register_callback(made, on_message, &run);
        return made;
    }();
    if (size < 1) return 0;
    // Whatever the text's annotations changed goes, as between the module's jobs.
    instance_restore_defaults(instance);
    module_defaults(instance, &run);
    voice_set_param(instance, 0, 6, data[0] % 101);
    instance_set_param(instance, 2, (data[0] >> 7) & 1);

    std::string text(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kLongestText));
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    run.closing_marks = 0;
    run.mark_after_closing = false;
    instance_add_text(instance, text.c_str());
    LORVANA_FUZZ_CHECK(instance_insert_index(instance, kClosingMark) != 0);
    LORVANA_FUZZ_CHECK(instance_synchronize(instance) != 0);
    long polls = 0;
    while (instance_is_speaking(instance) != 0) {
        LORVANA_FUZZ_CHECK(++polls < kPollLimit);
        std::this_thread::yield();
    }
    LORVANA_FUZZ_CHECK(run.closing_marks == 1);
    LORVANA_FUZZ_CHECK(!run.mark_after_closing);
    return 0;
}
