/*
 * Reads, writes, clears and compares the tokens of one stream around sync marks. A stream is
 * walked from sync to sync: sync_view gives the unit on either side of a sync, and is_token or
 * is_sync tells which kind it is. The entry points test the stream number and the syncs before
 * they touch the structure. Insertion and marking report a completed change through
 * mark_structure_changed.
 */
#include "rules/runtime/dictionaries/stream_text.h"

#include <cstring>

#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/sync_neighbours.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/structure/unit_record.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana {

namespace {

// Both limits must hold, the context's own count and the fixed kStreamCount; the functions below
// rely on this before they index the language's streams with s.
bool stream_ok(RuleContext* ctx, int s) { return s >= 0 && s < stream_count_of(ctx) && s < kStreamCount; }

// The value of `name` whose name is the one character c, or -1.
std::int32_t value_of_character(const FieldDescriptor& name, char c) {
    if (name.value_names == nullptr) return -1;
    // The character with its NUL makes strcmp compare whole names: 'a' finds a value named "a" but
    // passes over "ab". If two values share a name, the lower number wins.
    const char text[2] = {c, 0};
    for (std::uint32_t v = 0; v < name.value_count; ++v) {
        if (name.value_names[v] != nullptr && std::strcmp(name.value_names[v], text) == 0) {
            return static_cast<std::int32_t>(v);
        }
    }
    return -1;
}

}  // namespace

char* copy_stream_text(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b, char* buffer, std::size_t size) {
    if (!stream_ok(ctx, s) || a == 0 || b == 0 || buffer == nullptr || size == 0) return nullptr;
    if (sync_precedes(ctx, a, b) == 0) return nullptr;
    const int n = stream_count_of(ctx);
    std::size_t used = 0;
    // One byte is held back for the NUL. With size 4 and tokens named "a", "bc" and "d" the result
    // is "abc"; a long name can also be cut in its middle.
    const std::size_t room = size - 1;
    StepCounter steps = step_counter(ctx);
    for (std::uint32_t x = a; x != 0 && x != b && used < room;) {
        const std::uint32_t u = sync_view(x, n).fwd(s);
        if (is_token(u)) {
            for (const char* t = value_text(s, u, 0); *t != 0 && used < room; ++t) buffer[used++] = *t;
        }
        // The counter bounds the walk; when it refuses a step, the text gathered so far is still
        // ended and returned.
        if (!steps.step()) break;
        x = next_sync_of_stream(ctx, x, s);
    }
    buffer[used] = 0;
    return buffer;
}

int insert_stream_text(RuleContext* ctx, int s, std::uint32_t x, const char* text) {
    if (!stream_ok(ctx, s) || x == 0) return 0;
    const StreamDescriptor& d = required_language().streams[s];
    const FieldDescriptor& name = d.fields[0];
    const bool enumerated = name.type == kTypeByteEnum || name.type == kTypeWordEnum;
    if (!enumerated && d.text_flag == 0) return 0;
    const int n = stream_count_of(ctx);
    // Each token is made between x and the sync before it, so a token that already touches x must
    // first be parted from x by a new sync.
    if (!is_sync(sync_view(x, n).back(s)) && insert_sync_beside(ctx, s, x, 1) == 0) return 0;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c) {
        const std::int32_t v = value_of_character(name, *c);
        if (v < 0) return 0;
        // The TypedValue points at one of these locals, so that the storage has the width of the
        // field: a word for kTypeWordEnum, otherwise a byte.
        std::uint8_t byte = static_cast<std::uint8_t>(v);
        std::uint16_t word = static_cast<std::uint16_t>(v);
        const TypedValue value{name.type == kTypeWordEnum ? static_cast<void*>(&word) : static_cast<void*>(&byte),
                               name.type, static_cast<std::uint8_t>(name.key_flag)};
        if (create_token(ctx, s, prev_sync_of_stream(ctx, x, s), x, value) == 0) return 0;
        // Another sync is made only when a character follows, so the last token ends at x itself.
        // For "ab" after a sync p: a goes between p and x, a new sync q parts it from x, and b
        // goes between q and x.
        if (c[1] != 0 && insert_sync_beside(ctx, s, x, 1) == 0) return 0;
    }
    mark_structure_changed(ctx);
    return 1;
}

int clear_stream_span(RuleContext* ctx, int s, std::uint32_t a, std::uint32_t b) {
    if (stream_ok(ctx, s) && a != 0 && b != 0) clear_between_syncs(ctx, s, a, b);
    return 1;
}

int mark_token_before(RuleContext* ctx, int s, int k, const void* value, std::uint32_t x) {
    // The field_descriptor test also covers k, which picks the setter below.
    if (!stream_ok(ctx, s) || x == 0 || value == nullptr || field_descriptor(s, k) == nullptr) return 0;
    const std::uint32_t token = sync_view(x, stream_count_of(ctx)).back(s);
    if (!is_token(token)) return 0;
    required_language().streams[s].setters[k](token_data(token), value);
    mark_structure_changed(ctx);
    return 1;
}

int tokens_alike(RuleContext* ctx, int s, std::uint32_t x) {
    if (!stream_ok(ctx, s) || x == 0 || x == first_sync(ctx) || x == last_sync(ctx)) return 0;
    const SyncView v = sync_view(x, stream_count_of(ctx));
    const std::uint32_t left = v.back(s);
    const std::uint32_t right = v.fwd(s);
    if (is_sync(left) || is_sync(right)) return 1;
    if (!is_token(left) || !is_token(right)) return 0;
    const StreamDescriptor& d = required_language().streams[s];
    // Field 0 is the name and may differ; it is looked at afterwards, and only in a stream without
    // time.
    for (std::uint32_t k = 1; k < d.field_count; ++k) {
        const int f = static_cast<int>(k);
        if (read_field_value(d, f, token_data(left)) != read_field_value(d, f, token_data(right))) return 0;
    }
    if (d.time_flag != 0) return 1;
    return std::strcmp(value_text(s, left, 0), "GAP") == 0 && std::strcmp(value_text(s, right, 0), "GAP") == 0 ? 1
                                                                                                             : 0;
}

}  // namespace lorvana
