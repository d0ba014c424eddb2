// The SSML tokenizer and its parse loop (the XML input) on arbitrary bytes,
// with and without entities in character data. Checks: the answer is 0 or
// 1, names are non-empty, attributes come in name and value pairs, text is
// NUL-ended at its length, every end tag closes an element that opened, and
// a parse that answers 1 closed every element it opened.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filters/xml_parser.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Balance {
    long open = 0;
};

void on_start(void* user, const char* name, const char* const* attributes) {
    LORVANA_FUZZ_CHECK(name != nullptr && name[0] != '\0');
    LORVANA_FUZZ_CHECK(attributes != nullptr);
    for (const char* const* a = attributes; *a != nullptr; a += 2) LORVANA_FUZZ_CHECK(a[1] != nullptr);
    ++static_cast<Balance*>(user)->open;
}

void on_end(void* user, const char* name) {
    LORVANA_FUZZ_CHECK(name != nullptr);
    LORVANA_FUZZ_CHECK(static_cast<Balance*>(user)->open > 0);
    --static_cast<Balance*>(user)->open;
}

void on_text(void*, const char* text, std::size_t length) {
    LORVANA_FUZZ_CHECK(text != nullptr && text[length] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    if (size < 1) return 0;
    // A parser for each input: it lives in the engine memory, where the leak
    // checker does not look for the buffers it holds.
    XmlParser* parser = xml_parser_create();
    if (parser == nullptr) std::abort();
    Balance balance;
    xml_parser_set_element_handlers(parser, on_start, on_end);
    xml_parser_set_text_handler(parser, on_text);
    xml_parser_set_user_data(parser, &balance);
    const auto* text = reinterpret_cast<const char*>(data + 1);
    const int answer =
        xml_parse(parser, text, static_cast<std::uint32_t>(size - 1), 1, static_cast<std::uint8_t>(data[0] & 1));
    LORVANA_FUZZ_CHECK(answer == 0 || answer == 1);
    if (answer == 1) LORVANA_FUZZ_CHECK(balance.open == 0);
    xml_parser_destroy(parser);
    return 0;
}
