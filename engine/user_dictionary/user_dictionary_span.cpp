/*
 * Reads and rewrites the stretch of the user-dictionary stream between two syncs. Each operation
 * finds the stream anew through user_dict_stream, whose -1 turns into a refusal. Reading checks
 * that both syncs pass the stream; replacing does not repeat that check. Whether a text can be
 * written is a separate question, to be put before the replacement.
 */
#include "engine/user_dictionary/user_dictionary_span.h"

#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana {

int user_dict_stream(RuleContext* ctx) {
    const OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    if (out == nullptr) return -1;
    const std::int32_t s = out->user_dict_stream;
    // The number in the output record is checked against this context's stream count before it
    // serves as an index.
    return s >= 0 && s < ctx->stream_count ? s : -1;
}

bool user_dict_span_passes(RuleContext* ctx, std::uint32_t left, std::uint32_t right) {
    const int s = user_dict_stream(ctx);
    // Sync 0 stands for no sync and is refused before the stream is asked.
    return s >= 0 && left != 0 && right != 0 && sync_passes_stream(ctx, s, left) != 0 &&
           sync_passes_stream(ctx, s, right) != 0;
}

bool user_dict_span_text(RuleContext* ctx, std::uint32_t left, std::uint32_t right, char* buffer, std::size_t size) {
    if (!user_dict_span_passes(ctx, left, right)) return false;
    return copy_stream_text(ctx, user_dict_stream(ctx), left, right, buffer, size) != nullptr;
}

bool user_dict_replace_span(RuleContext* ctx, std::uint32_t left, std::uint32_t right, const char* text) {
    const int s = user_dict_stream(ctx);
    if (s < 0) return false;
    // The old units go before the insertion is tried, so a caller that must keep the span on
    // unsuitable text has to ask user_dict_text_fits first.
    clear_stream_span(ctx, s, left, right);
    mark_structure_changed(ctx);
    return insert_stream_text(ctx, s, right, text) != 0;
}

bool user_dict_char_fits(RuleContext* ctx, char c) {
    const int s = user_dict_stream(ctx);
    if (s < 0 || c == '\0') return false;
    const char text[2] = {c, '\0'};
    const char* accepted = nullptr;
    const void* value = nullptr;
    return parse_field_value(ctx, s, 0, text, &accepted, &value) != 0;
}

bool user_dict_text_fits(RuleContext* ctx, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        // Spaces pass without being looked up as value names.
        if (*p == ' ') continue;
        if (!user_dict_char_fits(ctx, *p)) return false;
    }
    return true;
}

}  // namespace lorvana
