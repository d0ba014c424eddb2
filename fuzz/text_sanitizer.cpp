// The text sanitiser on arbitrary UTF-16 (two input bytes a unit, lone
// surrogates included) under every option word. Checks what engine text
// promises: NUL-terminated, no byte from 0x80 to 0x9F, no backquote, no
// two spaces in a row.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "module/text/embedded_tables.h"
#include "module/text/text_sanitizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    static TextSanitizer* sanitizer = [] {
        auto* s = new TextSanitizer;
        const EmbeddedText d = embedded_descriptions();
        const EmbeddedText f = embedded_flags();
        const EmbeddedText i = embedded_isolated();
        if (s->load_tables(d.bytes, d.length, f.bytes, f.length, i.bytes, i.length) != 0) std::abort();
        return s;
    }();
    if (size < 1) return 0;
    sanitizer->set_options(static_cast<SettingsOptions>(data[0] & 7));
    const int single = (data[0] >> 3) & 1;
    std::vector<char16_t> units;
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    const char* out = nullptr;
    const std::size_t n = sanitizer->sanitize(units.data(), units.size(), single, &out);
    if (n == 0) return 0;
    LORVANA_FUZZ_CHECK(out != nullptr);
    LORVANA_FUZZ_CHECK(out[n] == '\0');
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        LORVANA_FUZZ_CHECK(c != 0);
        LORVANA_FUZZ_CHECK(c < 0x80 || c > 0x9F);
        LORVANA_FUZZ_CHECK(c != '`');
        LORVANA_FUZZ_CHECK(!(c == ' ' && i > 0 && out[i - 1] == ' '));
    }
    return 0;
}
