/*
 * Writes an optional text trace of the parameter tracks for the whole process. Each entry point
 * goes through opened(), which reads the environment on the first call and tries to open the
 * output at most once, then takes the lock, so lines from several threads do not mix. A null file
 * means the trace is off, and the writers then return without output. A track must be mapped
 * before its segments for their lines to carry a name.
 */
#include "synth/array_tap.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace lorvana {
namespace {

constexpr int kNamedTracks = 62;

// The one trace of the process: its file and the names remembered per
// track, guarded by one lock.
struct ArrayTrace {
    std::mutex lock;
    std::once_flag env_read;
    std::FILE* file = nullptr;
    // Only the pointers are kept, so a mapped string must stay alive while later segment lines may
    // print it.
    const char* names[kNamedTracks] = {};
};

ArrayTrace& trace() {
    static ArrayTrace* t = new ArrayTrace;  // never destroyed: the file stays open to the end
    return *t;
}

ArrayTrace& opened() {
    ArrayTrace& t = trace();
    std::call_once(t.env_read, [&t] {
        const char* name = std::getenv("QLM_ARRAY_TAP");
        if (name == nullptr || name[0] == '\0') return;
        std::lock_guard<std::mutex> guard(t.lock);
        t.file = std::fopen(name, "w");
    });
    return t;
}

}  // namespace

bool array_tap_on() {
    ArrayTrace& t = opened();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.file != nullptr;
}

void array_tap_run(std::int32_t start, std::int32_t end, std::int32_t step) {
    ArrayTrace& t = opened();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file != nullptr) std::fprintf(t.file, "run from %d to %d step %d\n", start, end, step);
}

void array_tap_map(const char* name, std::int32_t track, std::int32_t default_value) {
    ArrayTrace& t = opened();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file == nullptr) return;
    // A track outside the table still gets its map line, but its segments print "?".
    if (track >= 0 && track < kNamedTracks) t.names[track] = name;
    std::fprintf(t.file, "map %s\tstream %d\tdefault %d\n", name, track, default_value);
}

void array_tap_frame(std::int32_t time) {
    ArrayTrace& t = opened();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file != nullptr) std::fprintf(t.file, "frame %d\n", time);
}

void array_tap_segment(std::int32_t ta, std::int32_t track, std::int32_t dt, std::int32_t va, std::int32_t vb) {
    ArrayTrace& t = opened();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file == nullptr) return;
    const char* name = track >= 0 && track < kNamedTracks && t.names[track] != nullptr ? t.names[track] : "?";
    std::fprintf(t.file, "at %d\t%s\tspan %d\t%d..%d\n", ta, name, dt, va, vb);
}

}  // namespace lorvana
