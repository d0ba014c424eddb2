#include "synth/klatt_tap.h"

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace lorvana {

namespace {
// The one trace of the process: its file, the lines written, and the lock
// that guards both (frames may come from the workers of several engines).
struct FrameTrace {
    std::mutex lock;
    std::once_flag env_read;
    std::FILE* file = nullptr;
    std::int64_t lines = 0;
    // Set while file is open, so that a process without a trace (the usual
    // case) passes every frame without taking the lock.
    std::atomic<bool> open{false};
    // Set once the environment was read: the usual frame then skips even
    // call_once, which prepares its callable on every call.
    std::atomic<bool> env_done{false};
};

FrameTrace& trace() {
    static FrameTrace* t = new FrameTrace;  // never destroyed: the exit handler still uses it
    return *t;
}

void report_at_exit() {
    FrameTrace& t = trace();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file == nullptr) return;
    std::fprintf(stderr, "klatttap: %ld frames\n", static_cast<long>(t.lines));
    std::fclose(t.file);
    t.file = nullptr;
    t.open.store(false, std::memory_order_release);
}

void open_from_environment(FrameTrace& t) {
    const char* name = std::getenv("QLM_KLATT_TAP");
    if (name == nullptr || name[0] == '\0') return;
    std::FILE* f = std::fopen(name, "a");
    if (f == nullptr) return;
    if (std::ftell(f) == 0) klatt_tap_write_header(f);
    t.file = f;
    t.open.store(true, std::memory_order_release);
    std::atexit(report_at_exit);
}
}  // namespace

void klatt_tap_write_header(std::FILE* f) {
    for (int i = 0; i < kKlattFrameSize; ++i)
        std::fprintf(f, "%s%c", kKlattTraceNames[i], i + 1 < kKlattFrameSize ? '\t' : '\n');
}

void klatt_tap_write_frame(std::FILE* f, const KlattFrame& frame) {
    for (int i = 0; i < kKlattFrameSize; ++i)
        std::fprintf(f, "%" PRId32 "%c", frame[i], i + 1 < kKlattFrameSize ? '\t' : '\n');
}

void klatt_tap(const KlattFrame& frame) {
    FrameTrace& t = trace();
    if (!t.env_done.load(std::memory_order_acquire)) {
        std::call_once(t.env_read, [&t] {
            std::lock_guard<std::mutex> guard(t.lock);
            open_from_environment(t);
        });
        t.env_done.store(true, std::memory_order_release);
    }
    if (!t.open.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file == nullptr) return;
    klatt_tap_write_frame(t.file, frame);
    ++t.lines;
}

}  // namespace lorvana
