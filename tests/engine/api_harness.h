// An end-to-end driver of the front-end API: it makes the calls the speech
// module makes, in the module's order, and records what reaches the
// module's callback.
//
//   creation   an instance for 0x70000, the callback, buffer output into a
//              512-sample buffer, then the module's defaults (parameters
//              0=1, 1=0, 2=0, 3=1, 5=1, 11=0, 33=0, and voice 1 copied to
//              voice 0);
//   each job   voice parameters 6, 2 and 7 and instance parameter 2; per
//              chunk the text and mark inserts, the synchronisation and the
//              is-speaking poll loop;
//   after an interrupted job only: restore-defaults, the buffer selected
//              again and the defaults again, before the next job.
//
// The engine runs either the scripted entry procedures of the test language
// (scripted_language.h) or the rule program's own. With the scripted ones,
// the built-in record's entry procedures are swapped for the scripted ones
// while the harness lives, so that the instance made for 0x70000 runs them.
//
// Threads: one test thread makes every call; the callback runs on it inside
// instance_is_speaking. The engine's worker runs the entry procedures.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/api_instance.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana::test {

// A piece of a chunk: a text to add, or a mark number to insert.
struct JobItem {
    bool is_mark = false;
    std::string text;
    std::uint32_t mark = 0;
};
using Chunk = std::vector<JobItem>;

JobItem text_item(std::string text);
JobItem mark_item(std::uint32_t number);

struct Job {
    std::int32_t speed = 50;   // voice parameter 6
    std::int32_t pitch = 65;   // voice parameter 2
    std::int32_t volume = 92;  // voice parameter 7
    std::int32_t spelling = 0; // instance parameter 2
    std::vector<Chunk> chunks;
    // The module's STOP: after this many audio blocks the next callback
    // answers 2 and the job is interrupted. Negative: never.
    int stop_after_audio_blocks = -1;
    // Sleep between polls (the module sleeps 1 ms); zero yields.
    std::chrono::microseconds poll_pause{0};
};

struct JobOutcome {
    bool interrupted = false;
    bool gave_up = false;         // a poll loop never saw the engine idle
    int texts_refused = 0;        // instance_add_text answered 0
    int marks_refused = 0;
    int synchronize_failures = 0;
    int audio_blocks = 0;
    std::vector<std::int16_t> audio;
    std::vector<std::uint32_t> marks;
    std::vector<std::size_t> mark_positions;  // samples received before each mark
    // From the first add-text to the first audio block (zero when none came),
    // and from the callback's stop answer to the engine reported idle.
    std::chrono::nanoseconds first_audio{0};
    std::chrono::nanoseconds stop_to_idle{0};
};

class ApiHarness {
public:
    enum class Entries { kScripted, kRuleProgram };

    explicit ApiHarness(Entries entries = Entries::kScripted);
    ~ApiHarness();
    ApiHarness(const ApiHarness&) = delete;
    ApiHarness& operator=(const ApiHarness&) = delete;

    // The module's creation: instance, callback, output buffer, defaults.
    bool create();
    // The module's defaults; clears the interrupted flag.
    bool defaults();
    // One job; first restores the engine when the previous job was
    // interrupted.
    JobOutcome speak(const Job& job);
    // instance_delete; nothing is left afterwards.
    void destroy();

    ApiInstance* instance() const { return instance_; }
    bool interrupted() const { return interrupted_; }
    // The polls one wait loop makes before it gives up (a hang guard).
    void setPollLimit(long polls) { poll_limit_ = polls; }

private:
    static std::int32_t callback(ZPIHandle* handle, std::int32_t type, std::uint32_t value, void* data);
    std::int32_t onMessage(std::int32_t type, std::uint32_t value);
    bool waitWhileSpeaking(const Job& job);

    Entries entries_;
    LanguageRecord saved_entries_{};
    ApiInstance* instance_ = nullptr;
    std::int16_t buffer_[512] = {};
    bool interrupted_ = false;
    long poll_limit_ = 2000000;

    // The job in progress.
    JobOutcome* outcome_ = nullptr;
    int stop_after_ = -1;
    bool stop_requested_ = false;
    std::chrono::steady_clock::time_point job_start_{};
    std::chrono::steady_clock::time_point stop_answered_{};
};

}  // namespace lorvana::test
