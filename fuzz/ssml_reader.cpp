// The speech job's small SSML reader on arbitrary text. Checks: it answers
// 0, and every segment is a NUL-terminated copy of its length, a text or a
// mark with a name.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "module/speak_job/job_buffers.h"
#include "module/text/ssml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    const auto* text = reinterpret_cast<const char*>(data);
    // Whether the text is read as SSML at all; the reader runs either way.
    (void)is_ssml_text(text, size);
    JobBytes work;
    SegmentList segments;
    const int answer = ssml_read(text, size, work, segments);
    LORVANA_FUZZ_CHECK(answer == 0);
    for (std::size_t i = 0; i < segments.count; ++i) {
        const Segment& s = segments.items[i];
        LORVANA_FUZZ_CHECK(s.text != nullptr && s.text[s.length] == '\0');
        LORVANA_FUZZ_CHECK(s.kind == SegmentKind::text || s.kind == SegmentKind::mark);
        if (s.kind == SegmentKind::mark) LORVANA_FUZZ_CHECK(s.length > 0);
    }
    segments_free(segments);
    buffer_free(work);
    return 0;
}
