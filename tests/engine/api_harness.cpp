/*
 * Drives one engine instance through whole speech jobs and gathers the audio, marks and timings
 * that come back through the callback. A job queues its chunks, synchronises and polls; the
 * callback runs inside those polls and writes into the outcome of the running job, reached through
 * a pointer that is set only while a job is under way. A stop is a flag that the callback raises
 * and answers, and an interrupted job leaves a second flag that makes the next job restore the
 * engine first.
 */
#include "api_harness.h"

#include <thread>
#include <utility>

#include "engine/text_queue/text_queue.h"
#include "rules/program/builtin_language.h"
#include "scripted_language.h"

namespace lorvana::test {
namespace {

constexpr std::uint32_t kModuleDialect = 0x70000;
constexpr std::int32_t kModuleBufferSamples = 512;
constexpr std::int32_t kTypeAudio = 0;
constexpr std::int32_t kTypeIndexMark = 2;

// Copies only the five entry procedures; the rest of the built-in record stays as it was. The same
// function installs the scripted entries and puts the saved ones back.
void swap_entries(LanguageRecord& into, const LanguageRecord& from) {
    into.entry_start = from.entry_start;
    into.entry_end = from.entry_end;
    into.entry_flush = from.entry_flush;
    into.entry_process_sentences = from.entry_process_sentences;
    into.entry_process_remaining = from.entry_process_remaining;
}

}  // namespace

JobItem text_item(std::string text) {
    JobItem item;
    item.text = std::move(text);
    return item;
}

JobItem mark_item(std::uint32_t number) {
    JobItem item;
    item.is_mark = true;
    item.mark = number;
    return item;
}

ApiHarness::ApiHarness(Entries entries) : entries_(entries) {
    // The module's start-up makes it once per process.
    static const int global = engine_global_init();
    (void)global;
    if (entries_ == Entries::kScripted) {
        const LanguageRecord* scripted = scripted_language();
        // The record is saved before the swap, or the destructor would restore the scripted
        // entries.
        saved_entries_ = builtin_language();
        swap_entries(builtin_language(), *scripted);
    }
}

ApiHarness::~ApiHarness() {
    // The instance goes first, so that it never runs while the entries change under it.
    destroy();
    if (entries_ == Entries::kScripted) swap_entries(builtin_language(), saved_entries_);
}

bool ApiHarness::create() {
    if (instance_ == nullptr) instance_ = instance_create_for_dialect(kModuleDialect);
    if (instance_ == nullptr) return false;
    instance_register_callback(instance_, &ApiHarness::callback, this);
    if (instance_set_output_buffer(instance_, kModuleBufferSamples, buffer_) == 0) return false;
    return defaults();
}

bool ApiHarness::defaults() {
    // Parameter 11 is refused by instance_set_param; the module sets it all
    // the same and does not look at the answer.
    bool ok = instance_set_param(instance_, 0, 1) != -1;
    // The call stands left of the && so that it is made even when an earlier one failed; the
    // result still remembers the failure.
    ok = instance_set_param(instance_, 1, 0) != -1 && ok;
    ok = instance_set_param(instance_, 2, 0) != -1 && ok;
    ok = instance_set_param(instance_, 3, 1) != -1 && ok;
    ok = instance_set_param(instance_, 5, 1) != -1 && ok;
    instance_set_param(instance_, 11, 0);
    ok = instance_set_param(instance_, 33, 0) != -1 && ok;
    ok = voice_copy(instance_, 1, 0) == 1 && ok;
    interrupted_ = false;
    return ok;
}

void ApiHarness::destroy() {
    if (instance_ != nullptr) instance_delete(instance_);
    instance_ = nullptr;
}

std::int32_t ApiHarness::callback(ZPIHandle*, std::int32_t type, std::uint32_t value, void* data) {
    return static_cast<ApiHarness*>(data)->onMessage(type, value);
}

// With a stop after 1 block, the first block is recorded and answered 1; the next message, of
// whatever type, is answered 2 and not recorded. If no message follows, the job ends
// uninterrupted.
std::int32_t ApiHarness::onMessage(std::int32_t type, std::uint32_t value) {
    if (stop_requested_) {
        interrupted_ = true;
        // Only the first stop answer sets the time, so later ones do not shorten stop_to_idle.
        if (outcome_ != nullptr && !outcome_->interrupted) {
            outcome_->interrupted = true;
            stop_answered_ = std::chrono::steady_clock::now();
        }
        return 2;
    }
    if (outcome_ == nullptr) return 1;
    if (type == kTypeIndexMark) {
        outcome_->marks.push_back(value);
        // After two full blocks of 512 samples a mark gets position 1024.
        outcome_->mark_positions.push_back(outcome_->audio.size());
    } else if (type == kTypeAudio && value >= 1 && value <= static_cast<std::uint32_t>(kModuleBufferSamples)) {
        if (outcome_->audio_blocks == 0) outcome_->first_audio = std::chrono::steady_clock::now() - job_start_;
        ++outcome_->audio_blocks;
        // Copied here because every block arrives in the same buffer.
        outcome_->audio.insert(outcome_->audio.end(), buffer_, buffer_ + value);
        // The module reads its input after every audio block: the STOP.
        if (stop_after_ >= 0 && outcome_->audio_blocks >= stop_after_) stop_requested_ = true;
    }
    return 1;
}

bool ApiHarness::waitWhileSpeaking(const Job& job) {
    for (long polls = 0; instance_is_speaking(instance_) != 0; ++polls) {
        if (polls >= poll_limit_) return false;
        if (job.poll_pause.count() > 0) {
            std::this_thread::sleep_for(job.poll_pause);
        } else {
            std::this_thread::yield();
        }
    }
    if (outcome_->interrupted) outcome_->stop_to_idle = std::chrono::steady_clock::now() - stop_answered_;
    return true;
}

JobOutcome ApiHarness::speak(const Job& job) {
    JobOutcome outcome;
    // Cleared before any engine call, or a message during the set-up would still be answered 2.
    stop_requested_ = false;
    if (instance_ == nullptr && !create()) {
        outcome.gave_up = true;
        return outcome;
    }
    if (interrupted_) {
        instance_restore_defaults(instance_);
        instance_set_output_buffer(instance_, kModuleBufferSamples, buffer_);
        defaults();
    }
    voice_set_param(instance_, 0, 6, job.speed);
    voice_set_param(instance_, 0, 2, job.pitch);
    voice_set_param(instance_, 0, 7, job.volume);
    instance_set_param(instance_, 2, job.spelling);

    // Set after the parameters, so messages they cause are not counted in the job.
    outcome_ = &outcome;
    stop_after_ = job.stop_after_audio_blocks;
    job_start_ = std::chrono::steady_clock::now();
    for (std::size_t c = 0; c < job.chunks.size(); ++c) {
        if (stop_requested_) break;
        bool taken = false;
        for (const JobItem& item : job.chunks[c]) {
            if (item.is_mark) {
                if (instance_insert_index(instance_, item.mark) == 0) ++outcome.marks_refused;
            } else if (instance_add_text(instance_, item.text.c_str()) != 0) {
                taken = true;
            } else {
                ++outcome.texts_refused;
            }
        }
        // A chunk with no accepted text is not synchronised on its own: for {mark 1}, {text} the
        // mark waits and goes out with the text. The last chunk is always synchronised, so
        // trailing marks are not left queued.
        if (!taken && c + 1 != job.chunks.size()) continue;
        if (instance_synchronize(instance_) == 0) {
            ++outcome.synchronize_failures;
            continue;
        }
        if (!waitWhileSpeaking(job)) {
            outcome.gave_up = true;
            break;
        }
    }
    // The outcome is a local, so the callback must not keep a pointer to it after the return.
    outcome_ = nullptr;
    return outcome;
}

}  // namespace lorvana::test
