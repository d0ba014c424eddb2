/*
 * Makes heteronym_rewrite available as a loadable text filter and, when the environment asks for
 * it, puts that filter into a new instance. Registration hands the manager
 * heteronym_filter_create, loading yields the filter object, and activation lets process rewrite
 * without being forced. The object owns its latest rewrite, which lives until the next rewrite or
 * release.
 */
#include "filters/heteronym_filter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filters/heteronym_rewrite.h"
#include "platform/ral/ral.h"

namespace lorvana {

std::uint32_t HeteronymFilter::process(const char* input, const char** output, std::uint8_t force) {
    status_ = 0;
    if ((active_ != 0 || force != 0) && input != nullptr) {
        // Rewrite before freeing: the input may be this filter's last output.
        char* rewritten = heteronym_rewrite(input);
        // The previous output ends here, so callers must be done with that pointer; a failed
        // rewrite drops it as well.
        ralMemFree(output_);
        output_ = rewritten;
        if (output != nullptr) *output = output_;
        return status_;
    }
    // output_ is kept on this path, so text stored by an earlier call stays valid.
    if (output != nullptr) *output = nullptr;
    return status_;
}

std::int32_t HeteronymFilter::release() {
    ralMemFree(output_);
    output_ = nullptr;
    // Comes last, because the object's own memory goes with it and no member may be read
    // afterwards.
    filter_free_self(this);
    return 0;
}

std::int32_t HeteronymFilter::query(const char*, const char*) {
    return static_cast<std::int32_t>(status_);
}

const char* HeteronymFilter::description() { return kHeteronymFilterDescription; }

std::int32_t HeteronymFilter::version(FilterVersion* out) {
    if (out != nullptr) *out = FilterVersion{7, 0, 0, 0};
    return 0;
}

int heteronym_filter_create(int kind, void** place) {
    return filter_factory_answer<HeteronymFilter>(kind, place, &heteronym_filter_detect);
}

int heteronym_filter_detect(const char*) { return 1; }

void heteronym_filter_register(FilterManager* manager, FilterCommandHandle* handle) {
    if (manager == nullptr || handle == nullptr) return;
    const char* switch_value = std::getenv("QLM_HETERO");
    if (switch_value == nullptr || std::strcmp(switch_value, "on") != 0) return;

    FilterInfo info{};
    const FilterFactory factory = &heteronym_filter_create;
    const int registered = filter_register(manager, &info, kHeteronymFilterIndex, &factory, 1);
    FilterInterface* filter = nullptr;
    int activated = -1;
    if (registered == kFilterDone) {
        // A failed load becomes a null filter, so activation is skipped and activated stays -1.
        if (handle->cmdLoadFilter(info.language, kHeteronymFilterIndex, &filter) != 0) filter = nullptr;
        if (filter != nullptr) activated = handle->cmdActivateFilter(filter);
    }
    if (std::getenv("QLM_HETERO_TRACE") != nullptr) {
        std::fprintf(stderr, "hetero: register %d load %s activate %d language %u\n", registered,
                     filter != nullptr ? "yes" : "no", activated, info.language);
    }
}

}  // namespace lorvana
