// The speech output record: creation, destruction and the settings.
#include "rules/runtime/output/output_record.h"

#include <cstring>
#include <ctime>

#include "platform/ral/ral.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/unit_pool.h"
#include "rules/runtime/values/value_stack.h"

namespace lorvana {
namespace {

constexpr std::int32_t kLowestRate = 8000;
constexpr std::int32_t kHighestRate = 44100;

// Written once by the engine's global initialisation, read by every
// context's creation and ranges: the one process-wide link from the rule
// runtime up to the synthesis side.
std::atomic<const OutputSynthesisOps*> g_synthesis{nullptr};

// Control memory comes from the platform allocator, not the region, so control_destroy returns it
// with ralMemFree while the file name goes back through region_free.
OutputControl* control_create() {
    void* memory = ralMemAlloc(sizeof(OutputControl));
    if (memory == nullptr) return nullptr;
    std::memset(memory, 0, sizeof(OutputControl));
    // Placement new constructs the members in raw memory, among them the atomic and the mark list.
    // The explicit destructor call in control_destroy is its counterpart.
    auto* c = new (memory) OutputControl{};
    c->device_handle = -1;
    return c;
}

void control_destroy(OutputControl* c) {
    if (c == nullptr) return;
    if (c->file_name != nullptr) region_free(c->file_name);
    c->~OutputControl();
    ralMemFree(c);
}

// Clears the caller's pointer through the reference, so a second call on the same field does
// nothing. The const is stripped so that fields pointing to const data can be freed too.
template <typename T>
void free_field(T*& p) {
    if (p == nullptr) return;
    region_free(const_cast<std::remove_const_t<T>*>(p));
    p = nullptr;
}

}  // namespace

// The release store pairs with the acquire load in output_synthesis: a thread that sees the
// pointer also sees the table contents written before it was installed.
void install_output_synthesis(const OutputSynthesisOps* ops) { g_synthesis.store(ops, std::memory_order_release); }
const OutputSynthesisOps* output_synthesis() { return g_synthesis.load(std::memory_order_acquire); }

int output_create(RuleContext* ctx) {
    auto* r = static_cast<OutputRecord*>(region_malloc(sizeof(OutputRecord)));
    // Stored before anything else is built, because createStreamArraySet and output_destroy both
    // find the record through the context.
    ctx->output = region_value(r);
    if (r == nullptr) return -2;
    std::memset(r, 0, sizeof(OutputRecord));
    r->parameter_map = static_cast<ParameterMap*>(region_calloc(1, sizeof(ParameterMap)));
    r->control = r->parameter_map == nullptr ? nullptr : control_create();
    // Each allocation is tried only when the one before it succeeded, so a non-null engine_word
    // stands for all three parts.
    r->engine_word = r->control == nullptr ? nullptr : static_cast<std::int32_t*>(region_calloc(1, sizeof(std::int32_t)));
    bool made = r->engine_word != nullptr;
    if (made) {
        r->default_names[0] = "wav";
        r->default_names[1] = "audio.cdv";
        r->remap = 1;
        r->user_dict_stream = -1;
        // createStreamArraySet answers 0 also when it finds no record to store into, so the
        // pointer is checked as well as the result.
        made = createStreamArraySet(ctx) == 0 && r->track_set != nullptr;
    }
    const OutputSynthesisOps* ops = output_synthesis();
    // Attached last, so the synthesis side receives a record whose other parts are complete. With
    // no operations installed, creation still succeeds.
    if (made && ops != nullptr) made = ops->attach(ctx, r) != 0;
    if (made) return 0;
    // The record was zeroed at the start, so parts never reached are null and output_destroy
    // passes over them.
    output_destroy(ctx);
    return -2;
}

void sampler_state_free(OutputRecord* r) {
    if (r == nullptr || r->sampler == nullptr) return;
    // The cursors go first, since their pointer lives inside the sampler block.
    free_field(r->sampler->cursors);
    free_field(r->sampler);
}

void output_destroy(RuleContext* ctx) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr) return;
    if (r->control != nullptr) output_close_device(r->control);
    // Detached while the control, map and tracks still exist; the record is taken apart only
    // afterwards.
    if (const OutputSynthesisOps* ops = output_synthesis(); ops != nullptr) ops->detach(r);
    // Must run before ctx->output is cleared, because it reaches the record through the context.
    if (r->track_set != nullptr) freeStreamArraySet(ctx);
    control_destroy(r->control);
    r->control = nullptr;
    free_field(r->parameter_map);
    free_field(r->engine_word);
    free_field(r->owned_bw_table);
    free_field(r->owned_freq_table);
    sampler_state_free(r);
    std::memset(r, 0, sizeof(OutputRecord));
    region_free(r);
    ctx->output = 0;
}

void engine_clear_utterance(RuleContext* ctx) {
    if (ctx->ruvel != 0) unit_pool_destroy(ctx);
    // Of the output record only the sampler state goes here; its settings, control and tracks stay
    // until output_destroy.
    sampler_state_free(output_of(ctx));
    if (ctx->ruvel != 0) free_value_stack(ctx);
    if (ctx->rule_state != 0 && ctx->ruvel != 0) free_stream_flags(ctx);
    freeLogicalFiles(ctx);
}

int output_set_rate(RuleContext* ctx, std::int32_t rate) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr) return 0;
    // Both limits are accepted: 8000 and 44100 pass, 7999 and 44101 do not. A refused rate leaves
    // the earlier request in place.
    if (rate != 0 && (rate < kLowestRate || rate > kHighestRate)) return 0;
    r->requested_rate = rate;
    return 1;
}

int output_set_wide_band(RuleContext* ctx, std::int32_t flag) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr) return 0;
    r->wide_band = flag != 0 ? 1 : 0;
    return 1;
}

int output_set_sample_callback(RuleContext* ctx, OutputSampleFn fn, void* user) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr || c->busy) return 0;
    // The file name and the sample callback exclude each other. The name is dropped even when fn
    // is null, which leaves neither set.
    free_field(c->file_name);
    c->sample_callback = fn;
    c->sample_user = user;
    return 1;
}

int output_set_file_name(RuleContext* ctx, const char* name) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr || c->busy) return 0;
    // The callback is removed before the copy is tried, so after a failed copy the control has
    // neither a callback nor a name.
    c->sample_callback = nullptr;
    c->sample_user = nullptr;
    free_field(c->file_name);
    if (name == nullptr || name[0] == '\0') return 1;
    c->file_name = region_strdup(name);
    return c->file_name != nullptr ? 1 : 0;
}

// Has no busy test, unlike the sample callback and the file name, so it can be changed while a
// range is running. The mark and event setters behave the same.
int output_set_duration_callback(RuleContext* ctx, OutputDurationFn fn, void* user) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 0;
    c->duration_callback = fn;
    c->duration_user = user;
    return 1;
}

int output_set_mark_callback(RuleContext* ctx, OutputMarkFn fn, void* user) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 0;
    c->mark_callback = fn;
    c->mark_user = user;
    return 1;
}

int output_set_event_callback(RuleContext* ctx, OutputEventFn fn, void* user) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 0;
    c->event_callback = fn;
    c->event_user = user;
    return 1;
}

int turnLazyWriteOn(RuleContext* ctx) {
    if (OutputControl* c = output_control_of(ctx)) c->lazy = 1;
    return 0;
}

int output_is_busy(RuleContext* ctx) {
    const OutputControl* c = output_control_of(ctx);
    return c == nullptr ? 0 : c->busy;
}

int output_ready(RuleContext*) { return 1; }

// Counts processor time used by the whole process, not wall time, so it hardly advances while the
// process sleeps. Nanoseconds are truncated: 1 s and 234567890 ns give 1234567.
std::int64_t output_processor_time_us() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

int output_busy_or_just_closed(RuleContext* ctx) {
    const OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 0;
    // With a close at 5000, a reading of 6999 answers 1 and 7000 answers 0, unless the control is
    // busy.
    return c->busy != 0 || output_processor_time_us() - c->close_time < 2000 ? 1 : 0;
}

std::int32_t output_close_device(OutputControl* c) {
    c->device_handle = -1;
    return -1;  // the null device has no handle to close
}

int turnLazyWriteOff(RuleContext* ctx) {
    if (OutputControl* c = output_control_of(ctx)) c->lazy = 0;
    return 0;
}

// The file name, the lazy flag, the busy flag and the close time keep their values.
void output_control_reset(OutputControl* c) {
    c->sample_callback = nullptr;
    c->sample_user = nullptr;
    c->duration_callback = nullptr;
    c->duration_user = nullptr;
    c->mark_callback = nullptr;
    c->mark_user = nullptr;
    c->event_callback = nullptr;
    c->event_user = nullptr;
    while (!c->marks.isEmpty()) c->marks.pop();
    c->device_handle = -1;
}

}  // namespace lorvana
