// The settings file's parser on arbitrary text, cut as the reader cuts a
// file. Checks: every field ends inside its key's range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "module/settings/settings_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    std::string_view text(reinterpret_cast<const char*>(data), std::min(size, kSettingsFileMaxBytes));
    text = text.substr(0, text.find('\0'));
    SettingsRecord record;
    settings_parse_text(text, record);
    for (const SettingsKey& key : kSettingsKeys) {
        const int value = record.*key.field;
        LORVANA_FUZZ_CHECK(value >= key.minimum && value <= key.maximum);
    }
    return 0;
}
