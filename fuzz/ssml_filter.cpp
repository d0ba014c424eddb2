// The whole SSML filter on arbitrary documents, in a Portuguese instance
// that knows one voice. Checks: the filter always answers done with a
// stored engine text, and a fixed document comes out the same before and
// after it (nothing of one document stays for the next).
#include <cstddef>
#include <cstdint>
#include <string>

#include "filters/ssml_test_support.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    // A filter for each input: it lives in the engine memory, where the leak
    // checker does not look for the buffers it holds.
    test::SsmlFilterFixture fixture_of_input;
    test::SsmlFilterFixture* fixture = &fixture_of_input;
    if (fixture->filter == nullptr) std::abort();
    fixture->host.services.voices = {{"clara", 6}};
    static const std::string control = test::speak("controle <break/>fim");
    // What the control document gives after a document of its own.
    const std::string control_text = fixture->run(control);
    const std::string document(reinterpret_cast<const char*>(data), size);
    std::uint32_t status = 99;
    const std::string text = fixture->run(document, &status);
    LORVANA_FUZZ_CHECK(status == kSsmlDone);
    LORVANA_FUZZ_CHECK(text != "<null>");
    LORVANA_FUZZ_CHECK(fixture->run(control) == control_text);
    return 0;
}
