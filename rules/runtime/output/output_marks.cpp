// Index marks of the speech output record, queued by sample position.
//
// A mark is placed at the target time, the end of the range the rule
// program has reached. Each queued entry counts the samples between it and
// the entry before it (the head: from the current output position), so
//   samples = (target - base) x output rate / 1000,
// base being the last mark's time when it lies beyond what was
// synthesized, else the synthesized time. The product is taken in 64 bits
// and limited to the count's range, so long times do not wrap.
#include <algorithm>
#include <limits>

#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

std::uint32_t samples_for(std::int32_t ms, std::int32_t rate) {
    const std::int64_t n = static_cast<std::int64_t>(ms) * rate / 1000;
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(n, 0, std::numeric_limits<std::uint32_t>::max()));
}

int fire(OutputControl* c, std::uint32_t value) {
    if (c->sample_callback == nullptr) return 0;
    if (c->mark_callback != nullptr) c->mark_callback(static_cast<std::int32_t>(value), c->mark_user);
    return 1;
}

}  // namespace

int output_queue_mark(RuleContext* ctx, std::int32_t value) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr || r->control == nullptr) return 0;
    OutputControl* c = r->control;
    const auto v = static_cast<std::uint32_t>(value);
    std::uint32_t count = 0;
    if (r->last_mark_time > r->synthesized_time) {
        if (r->target_time > r->last_mark_time)
            count = samples_for(r->target_time - r->last_mark_time, r->output_rate);
        else
            r->target_time = r->last_mark_time;
    } else {
        r->last_mark_time = r->synthesized_time;
        if (r->target_time <= r->last_mark_time) {
            // Due already: nothing that is still to come lies before it.
            r->target_time = r->last_mark_time;
            return fire(c, v);
        }
        count = samples_for(r->target_time - r->synthesized_time, r->output_rate);
    }
    if (!c->marks.append(v, count)) return 0;
    r->last_mark_time = r->target_time;
    return 1;
}

int output_place_phoneme_mark(RuleContext* ctx, std::int32_t value, std::int32_t time) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 1;
    if (c->event_callback != nullptr)
        c->event_callback(value, time, c->event_user);
    else
        output_queue_mark(ctx, value);
    return 1;
}

int output_fire_mark(RuleContext* ctx, std::int32_t value) {
    OutputControl* c = output_control_of(ctx);
    return c == nullptr ? 0 : fire(c, static_cast<std::uint32_t>(value));
}

void output_clear_marks(RuleContext* ctx) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return;
    while (!c->marks.isEmpty()) c->marks.pop();
}

int output_drain_events(RuleContext* ctx) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 1;
    while (!c->marks.isEmpty()) {
        if (!fire(c, c->marks.pop())) return 0;
    }
    return 1;
}

int output_fire_due_marks(OutputControl* c) {
    while (!c->marks.isEmpty() && CountedList::countOf(c->marks.head()) == 0) {
        if (!fire(c, c->marks.pop())) return 0;
    }
    return 1;
}

}  // namespace lorvana
