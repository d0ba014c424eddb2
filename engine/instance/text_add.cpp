/*
 * Sends text to the worker in pieces so that settings written into it take effect at their place.
 * text_add walks a private copy for annotations of code 20, which change the filters, and hands
 * the text before each one to text_prescan before applying it. text_prescan filters that piece,
 * and PieceWalk posts the filtered text up to each remaining setting or mark, applies it and goes
 * on. Both walks keep a cut, the start of the text not yet sent.
 */
#include "engine/instance/text_add.h"

#include <cstring>

#include "engine/instance/annotation_parse.h"
#include "engine/language/dialect_key.h"
#include "engine/instance/param_set.h"
#include "engine/instance/zpi_command.h"
#include "engine/instance/zpi_status.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

char* copy_of(const char* text, std::size_t n) {
    auto* copy = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(n + 1)));
    if (copy == nullptr) return nullptr;
    if (n > 0) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

bool double_byte(ParamBlock* block) { return dialect_is_double_byte(static_cast<std::uint32_t>(param_value(block, 2))) != 0; }

bool starts_annotation(const char* text, std::size_t i) { return text[i] == '`' && (i == 0 || text[i - 1] != '\\'); }

// Overwriting with spaces keeps the length, so the size, the cut and the walk position stay valid.
void blank(char* text, std::size_t from, std::size_t count) { std::memset(text + from, ' ', count); }

// The walk of one filtered piece.
class PieceWalk {
public:
    PieceWalk(TextAddState* state, char* text, std::size_t size, std::uint32_t flag)
        : state_(state), text_(text), size_(size), flag_(flag) {}

    std::int32_t run() {
        const bool wide = double_byte(state_->block);
        std::size_t i = 0;
        while (i < size_) {
            const auto c = static_cast<unsigned char>(text_[i]);
            // A double-byte character is stepped over whole, since its second byte can be 0x60,
            // the backquote, and would pass for an annotation.
            if (wide && c > 0x80) {
                i += 2;
                continue;
            }
            if (flag_ == 0 || !starts_annotation(text_, i)) {
                ++i;
                continue;
            }
            i = annotation(i);
            if (failed_post_ != kZpiOk) break;
        }
        // After a failed post only a piece that ended there is sent whole.
        if (failed_post_ == kZpiOk || i >= size_) {
            // A double-byte step from the last byte lands one past the end.
            if (i > size_) i = size_;
            if (size_ > cut_) {
                const std::int32_t status = post(size_);
                if (status != kZpiOk) return status;
            }
        }
        // A lost piece is a failure even when the settings went through.
        if (failed_post_ != kZpiOk && last_setting_ == kZpiOk) return failed_post_;
        return last_setting_;
    }

private:
    // Posts [cut, to) when not empty and moves the cut to `to`.
    std::int32_t post(std::size_t to) {
        std::int32_t status = kZpiOk;
        if (to > cut_) status = state_->instance->addText(text_ + cut_, static_cast<std::uint32_t>(to - cut_), flag_);
        if (status != kZpiOk && failed_post_ == kZpiOk) failed_post_ = status;
        // Moves even when the post failed, so lost text is not sent again; run() stops the walk on
        // the kept failure.
        cut_ = to;
        return status;
    }

    // "ui" or "aud", a double quote, the mark's text and the closing quote.
    std::size_t named_mark(std::size_t at, std::size_t lead, std::int32_t command) {
        // `lead` covers the backquote, the letters and the opening quote. With a ui mark at 0
        // whose text is abc, open is at 4, the closing quote at 7 and end is 8: the text before is
        // posted, then the mark, and bytes 0 to 7 become spaces that go out with the next post.
        // Without a closing quote the walk just passes the backquote.
        const char* open = text_ + at + lead;
        const char* close = std::strchr(open, '"');
        if (close == nullptr) return at + 1;
        const std::size_t end = static_cast<std::size_t>(close - text_) + 1;
        post(at);
        char* mark = copy_of(open, static_cast<std::size_t>(close - open));
        if (mark != nullptr) {
            state_->instance->postNamedMark(command, mark);
            ralMemFree(mark);
        }
        blank(text_, at, end - at);
        return end;
    }

    // The annotation at `at`: applied; answers where the walk goes on.
    std::size_t annotation(std::size_t at) {
        if (std::strncmp(text_ + at + 1, "ui\"", 3) == 0) return named_mark(at, 4, kCmdNamedMark4);
        if (std::strncmp(text_ + at + 1, "aud\"", 4) == 0) return named_mark(at, 5, kCmdNamedMark5);
        ParsedAnnotation a = annotation_parse(text_ + at);
        // At least one byte, so an annotation that does not parse cannot hold the walk in place.
        const std::size_t after = at + static_cast<std::size_t>(a.length > 0 ? a.length : 1);
        switch (a.code) {
        case 7: case 8: case 11: case 12: case 30: case 31: case 32:
            // The text before goes out ahead of the setting. The cut stays at the backquote, so
            // the annotation itself is sent with the text that follows.
            post(at);
            last_setting_ = param_set(state_->block, 1, a.code, a.value, state_->instance, a.code == 12 ? 0 : a.extra);
            break;
        case 16:
            post(at);
            last_setting_ = param_set(state_->block, 0, 16, a.value, state_->instance, 0);
            break;
        case 19: case 20:
            post(at);
            last_setting_ = param_set(state_->block, 0, a.code, a.value, state_->instance, a.extra);
            // A filter annotation that took effect becomes spaces, so it does not reach the engine
            // as text; a refused one stays in the piece.
            if (last_setting_ == kZpiOk) blank(text_, at, after - at);
            break;
        default:
            break;
        }
        release_annotation(&a);
        return after;
    }

    TextAddState* state_;
    char* text_;
    std::size_t size_;
    std::uint32_t flag_;
    std::size_t cut_ = 0;
    std::int32_t last_setting_ = kZpiOk;
    std::int32_t failed_post_ = kZpiOk;
};

}  // namespace

void text_add_state_init(TextAddState* state) { *state = TextAddState{nullptr, nullptr}; }

void text_add_state_fini(TextAddState*) {}

std::int32_t text_prescan(TextAddState* state, const char* start, const char* end, std::int32_t annotation_flag) {
    // The piece may end inside a longer text, so the filters get a NUL-terminated copy.
    char* copy = copy_of(start, static_cast<std::size_t>(end - start));
    if (copy == nullptr) return kZpiNoMemory;
    const char* filtered = state->instance->runFilters(copy, 0);
    char* text = copy;
    // Null or the same pointer means the first copy itself is walked.
    if (filtered != nullptr && filtered != copy) {
        // The filters' output is theirs; annotations are blanked in a copy.
        text = copy_of(filtered, std::strlen(filtered));
        ralMemFree(copy);
        copy = text;
        if (text == nullptr) return kZpiNoMemory;
    }
    // The length is measured again because filtering can change it.
    PieceWalk walk(state, text, std::strlen(text), static_cast<std::uint32_t>(annotation_flag));
    const std::int32_t status = walk.run();
    ralMemFree(copy);
    return status;
}

std::int32_t text_add(TextAddState* state, const char* text, std::int32_t length, std::int32_t,
                      std::int32_t annotation_flag, std::int32_t reserved, ParamBlock* block,
                      ParamTarget* instance) {
    state->block = block;
    state->instance = instance;
    if (reserved != 0) return kZpiReservedNotZero;
    if (text == nullptr) return kZpiBadArgument;
    std::size_t size = 0;
    while ((length < 0 || size < static_cast<std::size_t>(length)) && text[size] != '\0') ++size;
    // Filter annotations are blanked, so the walk runs on a copy.
    char* work = copy_of(text, size);
    if (work == nullptr) return kZpiNoMemory;
    const bool wide = double_byte(block);
    std::size_t cut = 0;
    std::int32_t kept = kZpiOk;
    std::int32_t answer = kZpiOk;
    bool done = false;
    std::size_t i = 0;
    while (i < size && !done) {
        const auto c = static_cast<unsigned char>(work[i]);
        if (wide && c > 0x80) {
            i += 2;
            continue;
        }
        if (annotation_flag == 0 || !starts_annotation(work, i)) {
            ++i;
            continue;
        }
        ParsedAnnotation a = annotation_parse(work + i);
        release_annotation(&a);
        const std::size_t after = i + static_cast<std::size_t>(a.length > 0 ? a.length : 1);
        if (a.code == kParamEveryLanguageFilter) {
            std::int32_t scanned = kZpiOk;
            // The text before runs through the filters as they stood ahead of this setting.
            if (i > cut) kept = scanned = text_prescan(state, work + cut, work + i, annotation_flag);
            const std::int32_t set = param_set(block, 0, kParamEveryLanguageFilter, a.value, instance, a.extra);
            // With the annotation at bytes 10 to 14 of 40, the next piece starts at 10, led by
            // five spaces, or by the annotation itself when the setting was refused.
            cut = i;
            if (set == kZpiOk) blank(work, i, after - i);
            if (scanned != kZpiOk) {
                // The rest is sent only when the text ends with this annotation.
                if (after < size) {
                    answer = scanned;
                    done = true;
                    cut = size;
                }
            }
        }
        i = after;
    }
    // Sends the tail from the last code 20 annotation on, or the whole text when there was none;
    // an empty text posts nothing and answers kZpiOk.
    if (!done) answer = cut < size ? text_prescan(state, work + cut, work + size, annotation_flag) : kept;
    ralMemFree(work);
    return answer;
}

}  // namespace lorvana
