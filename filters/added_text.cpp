/*
 * Turns a client's text into what is sent to the engine and gives the instance a thin layer over
 * the filter operations. added_text_prepare drives the first part: it converts the text, drops a
 * byte-order mark, lets the registered detectors look at it and may enclose it in switch-on and
 * switch-off annotations. Memory made on the way is held in AddedText until added_text_release.
 * The wrappers below fetch the manager or command handle from the client on each call and keep no
 * state of their own.
 */
#include "filters/added_text.h"

#include <cstdio>
#include <cstring>

#include "filters/unicode_conversions.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr int kDialectParam = 9;
// The longest case, -2147483648, takes 5 + 11 + 1 + 1 = 18 bytes, so snprintf does not cut an
// annotation.
constexpr std::size_t kAnnotationSize = 24;  // " `gfa" + any int + " " + NUL

// A copy of a NUL-terminated text in the engine memory, or null.
char* engine_copy(const char* text) {
    const std::size_t n = std::strlen(text);
    // The size passed on is 32 bits wide: a length of UINT32_MAX plus the NUL would wrap to a
    // request for 0 bytes.
    if (n >= UINT32_MAX) return nullptr;
    char* copy = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(n + 1)));
    if (copy != nullptr) std::memcpy(copy, text, n + 1);
    return copy;
}

std::int32_t text_length(const char* text) {
    return text == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(text));
}

FilterCommandHandle* handle_of(FilterClient* client) {
    return client == nullptr ? nullptr : client->filterHandle();
}

FilterManager* manager_of(FilterClient* client) {
    return client == nullptr ? nullptr : client->filterManager();
}

// UTF-8 of a UTF-16 text in a new engine block, NUL-ended; null without
// memory. Three bytes per unit always suffice, so nothing is cut.
char* utf8_from_utf16(const char16_t* units) {
    const std::size_t count = utf16_length(units);
    // Keeps 3 * count + 1 within the 32-bit size of the allocation.
    if (count >= (UINT32_MAX - 1) / 3) return nullptr;
    char* out = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(3 * count + 1)));
    if (out == nullptr) return nullptr;
    // size goes in as the room for text and comes back as the bytes written, so the NUL lands
    // right behind them. A single unit needs at most three bytes, and a surrogate pair four for
    // its two units.
    std::size_t size = 3 * count;
    utf16_to_utf8(units, count, out, &size);
    out[size] = '\0';
    return out;
}

}  // namespace

// Only bits 8 to 15 count: 0x10800 gives 8 and is wide, 0x70000 gives 0 and is not. A parameter
// failure of -1, cast to unsigned, gives 255 and so is handled as byte text.
bool is_wide_text_dialect(std::uint32_t dialect) {
    const std::uint32_t variant = (dialect >> 8) & 0xFF;
    return variant == 8 || variant == 9 || variant == 10;
}

int is_ssml_text(const char16_t* text) {
    if (text == nullptr) return 0;
    static constexpr char16_t kXml[] = u"<?xml";
    static constexpr char16_t kSpeak[] = u"<speak";
    // The markers count anywhere in the text, not just at its start, so plain text that quotes
    // "<speak" is taken as SSML too.
    return utf16_find(text, kXml) != nullptr || utf16_find(text, kSpeak) != nullptr ? 1 : 0;
}

// After a conversion *place belongs to the converter's side, otherwise it is the caller's own
// pointer; in neither case does the caller free it. The converter may leave *place alone, so
// callers here set it to null first.
int text_to_engine_charset(FilterClient* client, const char* text, const char** place, int) {
    if (client == nullptr || place == nullptr) return kCharsetFailed;
    const auto dialect = static_cast<std::uint32_t>(client->filterInstanceParam(kDialectParam));
    if (!is_wide_text_dialect(dialect)) {
        *place = text;
        return 0;
    }
    if (client->filterCodeconvToEngine(dialect, text, place) != 0) {
        client->filterSetError(kFilterErrorCharset, kFilterLastErrorCharset);
        return kCharsetFailed;
    }
    return 0;
}

int text_from_engine_charset(FilterClient* client, const char* text, const char** place) {
    if (client == nullptr || place == nullptr) return kCharsetFailed;
    const auto dialect = static_cast<std::uint32_t>(client->filterInstanceParam(kDialectParam));
    if (!is_wide_text_dialect(dialect)) {
        *place = text;
        return 0;
    }
    if (client->filterCodeconvFromEngine(dialect, text, place) != 0) {
        client->filterSetError(kFilterErrorCharset, kFilterLastErrorCharset);
        return kCharsetFailed;
    }
    return 0;
}

int instance_ssml_filter_active(FilterManager* manager) {
    if (manager == nullptr) return 0;
    std::int32_t indexes[kFilterIndexCount];
    // Goes in as the capacity of indexes and comes back as the number of entries filled.
    std::uint32_t count = kFilterIndexCount;
    filter_list_indexes(manager, 0, indexes, &count);
    for (std::uint32_t i = 0; i < count; ++i) {
        char description[kFilterDescriptionSize];
        const auto index = static_cast<std::uint32_t>(indexes[i]);
        filter_describe(manager, 0, index, description);
        // The kind is found by its description because its index is not fixed here; the first
        // match decides the answer and ends the search.
        if (std::strcmp(description, kSsmlFilterDescription) == 0) {
            return filter_index_active(manager, index) != 0 ? 1 : 0;
        }
    }
    return 0;
}

// With index 3, a nonzero language and the text "hi" the result is " `fa3 hi `fd3 ": 6 + 2 + 6 =
// 14 bytes and a NUL.
int filter_wrap_text(const char* text, char** place, std::int32_t index, std::uint32_t language) {
    if (text == nullptr || place == nullptr) return 0;
    char on[kAnnotationSize];
    char off[kAnnotationSize];
    std::snprintf(on, sizeof on, language != 0 ? " `fa%d " : " `gfa%d ", index);
    std::snprintf(off, sizeof off, language != 0 ? " `fd%d " : " `gfd%d ", index);
    // The spaces on both sides belong to the search, so number 1 is not mistaken for 12. Answering
    // 1 without touching *place means a caller must test *place, not the answer, to know whether a
    // block was made.
    if (std::strstr(text, on) != nullptr || std::strstr(text, off) != nullptr) return 1;

    const std::size_t on_length = std::strlen(on);
    const std::size_t text_length = std::strlen(text);
    const std::size_t off_length = std::strlen(off);
    // Written as a subtraction so that the check itself cannot overflow; past it, total + 1 fits
    // the 32-bit allocation size.
    if (text_length >= UINT32_MAX - on_length - off_length) return 0;
    const std::size_t total = on_length + text_length + off_length;
    char* wrap = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(total + 1)));
    if (wrap == nullptr) return 0;
    std::memcpy(wrap, on, on_length);
    std::memcpy(wrap + on_length, text, text_length);
    // The extra byte copies the NUL of the switch-off annotation, which ends the whole text.
    std::memcpy(wrap + on_length + text_length, off, off_length + 1);
    *place = wrap;
    return 1;
}

int instance_filter_annotations(FilterClient* client, std::uint32_t language, const char* text,
                                char** place) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle == nullptr) return 0;
    std::int32_t indexes[kFilterIndexCount];
    std::uint32_t count = kFilterIndexCount;
    handle->cmdListFilters(language, indexes, &count);
    if (count > kFilterIndexCount) count = kFilterIndexCount;  // the handle's answer is not ours
    int answer = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        FilterManager* manager = client->filterManager();
        const auto index = static_cast<std::uint32_t>(indexes[i]);
        // An active filter is passed over: it needs no switching on, and the closing annotation
        // would switch it off behind the text. The detector comes last, so it reads the text only
        // for inactive filters with the auto flag.
        if (manager == nullptr || filter_active(manager, language, index) != 0 ||
            filter_auto_flag(manager, language, index) == 0 ||
            filter_detect(manager, text, language, index) == 0) {
            continue;
        }
        // One wrap at most: if filters 2 and 5 both qualify, only 2 is annotated. The answer still
        // becomes 1 when no wrap was made, for example because the text already carries the
        // annotation.
        if (place != nullptr && *place == nullptr) {
            filter_wrap_text(text, place, indexes[i], language);
        }
        answer = 1;
    }
    return answer;
}

const char* skip_byte_order_mark(const char* text) {
    // The length test keeps memcmp from reading past the end of a short text. The result points
    // into the same text, so it must not be freed in place of the block's start.
    if (text == nullptr || std::strlen(text) <= 2) return text;
    if (std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) return text + 3;
    return text;
}

// out->text owns nothing: it points to the wrap, into the converted block, or to text held by the
// caller or the converter, and all of these must outlive its use. The reset of *out frees nothing,
// so an AddedText still holding blocks has to be released before it is used again.
int added_text_prepare(FilterClient* client, const void* text, AddedText* out) {
    *out = AddedText{};
    if (client == nullptr) return kCharsetFailed;
    const auto dialect = static_cast<std::uint32_t>(client->filterInstanceParam(kDialectParam));

    const char* current = nullptr;
    const auto* units = static_cast<const char16_t*>(text);
    // The markers are looked for first, so the manager is searched only for a text without them.
    // With the SSML filter active even unmarked text takes the UTF-8 path.
    if (is_wide_text_dialect(dialect) && text != nullptr &&
        (is_ssml_text(units) != 0 || instance_ssml_filter_active(client->filterManager()) != 0)) {
        out->converted = utf8_from_utf16(units);
        if (out->converted == nullptr) {
            client->filterSetError(kFilterErrorCharset, kFilterLastErrorCharset);
            return kCharsetFailed;  // no memory: refused rather than dropped unheard
        }
        current = out->converted;
    } else {
        const int rc = text_to_engine_charset(client, static_cast<const char*>(text), &current, 0);
        if (rc != 0) return rc;
    }
    if (current == nullptr || *current == '\0') return 0;  // accepted, nothing to send

    current = skip_byte_order_mark(current);
    // Both passes read the unwrapped text and share one wrap. Language 0 goes first, so its filter
    // wins when both qualify; the second pass then only adds to the answer.
    int annotated = instance_filter_annotations(client, 0, current, &out->wrap);
    annotated |= instance_filter_annotations(client, dialect, current, &out->wrap);
    out->annotated = annotated != 0 ? 1 : 0;
    out->text = out->wrap != nullptr && out->wrap[0] != '\0' ? out->wrap : current;
    return 0;
}

// The whole struct is cleared because text may point into either freed block.
void added_text_release(AddedText* added) {
    if (added == nullptr) return;
    ralMemFree(added->wrap);
    ralMemFree(added->converted);
    *added = AddedText{};
}

int instance_filter_text(FilterClient* client, FilterInterface* filter, const char* text,
                         const char** place) {
    if (client == nullptr) return 0;
    // The filter runs even when place is null; only its output is dropped then.
    const char* output = filter_run_one(client->filterManager(), filter, text);
    if (place != nullptr) *place = output;
    return 0;
}

int instance_filter_register(FilterClient* client, FilterInfo* info, std::uint32_t index,
                             const FilterFactory* factory, int auto_flag) {
    FilterManager* manager = manager_of(client);
    if (manager == nullptr) return kFilterBadArgument;
    return filter_register(manager, info, index, factory, auto_flag != 0 ? 1 : 0);
}

int instance_filter_unregister(FilterClient* client, const FilterInfo* info, std::uint32_t index) {
    FilterManager* manager = manager_of(client);
    if (manager == nullptr) return kFilterBadArgument;
    return filter_unregister(manager, info, index);
}

int instance_filter_enable(FilterClient* client, FilterInterface* filter) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle == nullptr) return 4;
    // The command's result is dropped, so 0 says only that there was a handle;
    // instance_filter_activate reports a failure.
    handle->cmdActivateFilter(filter);
    return 0;
}

int instance_filter_activate(FilterClient* client, FilterInterface* filter) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle == nullptr) return kFilterBadArgument;
    return handle->cmdActivateFilter(filter) != 0 ? kFilterBadArgument : 0;
}

int instance_filter_deactivate(FilterClient* client, FilterInterface* filter) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle == nullptr) return kFilterBadArgument;
    return handle->cmdDeactivateFilter(filter) != 0 ? kFilterBadArgument : 0;
}

int instance_filter_unload(FilterClient* client, FilterInterface* filter) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle != nullptr) handle->cmdUnloadFilter(filter);
    return 0;
}

FilterInterface* instance_filter_load(FilterClient* client, std::uint32_t index, std::uint8_t global) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle == nullptr) return nullptr;
    if (handle->cmdIsBusy() == kCommandStateSynthesizing) {
        client->filterSetError(kFilterErrorBusy, kFilterLastErrorBusy);
        return nullptr;
    }
    // The order matters: changed parameters and voices go out before the pending request is ended,
    // and the load starts only after the wait for that request.
    client->filterPushChanged();
    handle->cmdSynthesize();
    handle->cmdWait();
    std::uint32_t language = 0;
    // Only the exact value 1 means every language; 2, for instance, loads for the dialect.
    if (global != 1) {
        const std::int32_t dialect = client->filterInstanceParam(kDialectParam);
        // A negative value is a failed parameter read; cast to unsigned it would pass for a huge
        // language number.
        if (dialect < 0) return nullptr;
        language = static_cast<std::uint32_t>(dialect);
    }
    FilterInterface* filter = nullptr;
    if (handle->cmdLoadFilter(language, index, &filter) < 0) return nullptr;
    return filter;
}

int instance_filter_query(FilterClient* client, FilterInterface* filter, const char* first,
                          const char* second) {
    FilterCommandHandle* handle = handle_of(client);
    if (handle == nullptr || filter == nullptr) return 4;
    const auto dialect = static_cast<std::uint32_t>(client->filterInstanceParam(kDialectParam));

    const char* converted_first = nullptr;
    if (text_to_engine_charset(client, first, &converted_first, 0) == kCharsetFailed) return 3;
    char* copy = nullptr;
    // Only a text the converter replaced is copied, so that the second conversion cannot overwrite
    // it in the converter's storage. The client's own pointer is used as it is.
    if (converted_first != nullptr && converted_first != first) {
        copy = engine_copy(converted_first);
        if (copy == nullptr) return 2;
        converted_first = copy;
    }
    const char* converted_second = nullptr;
    if (text_to_engine_charset(client, second, &converted_second, 0) != 0) {
        ralMemFree(copy);
        return 3;
    }
    handle->cmdFilterQuery(filter, converted_first, text_length(converted_first), converted_second,
                           text_length(converted_second), dialect);
    // The copy lives only for the duration of the query, so a converted first text must not be
    // used through this pointer afterwards.
    ralMemFree(copy);
    return 0;
}

// Here and in the two tests below, the manager is checked first, so the manager operation is not
// called with null.
int filter_active_test(FilterClient* client, std::uint32_t language, std::uint32_t index) {
    FilterManager* manager = manager_of(client);
    return manager != nullptr && filter_active(manager, language, index) != 0 ? 1 : 0;
}

int filter_auto_test(FilterClient* client, std::uint32_t language, std::uint32_t index) {
    FilterManager* manager = manager_of(client);
    return manager != nullptr && filter_auto_flag(manager, language, index) != 0 ? 1 : 0;
}

int filter_detect_test(FilterClient* client, const char* text, std::uint32_t language,
                       std::uint32_t index) {
    FilterManager* manager = manager_of(client);
    return manager != nullptr && filter_detect(manager, text, language, index) != 0 ? 1 : 0;
}

}  // namespace lorvana
