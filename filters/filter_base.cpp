/*
 * Supplies neutral answers for the filter operations; the only state is active_, which activate
 * and deactivate set and isActive reports.
 */
#include "filters/filter_base.h"

namespace lorvana {

std::uint32_t FilterBase::process(const char*, const char**, std::uint8_t) { return 0; }

// A kind that replaces this must set active_ or call this version, or isActive keeps its old
// answer.
std::int32_t FilterBase::activate() {
    active_ = 1;
    return 0;
}

std::int32_t FilterBase::deactivate() {
    active_ = 0;
    return 0;
}

std::int32_t FilterBase::release() { return 0; }

std::uint8_t FilterBase::isActive() { return active_; }

std::int32_t FilterBase::query(const char*, const char*) { return 0; }

void FilterBase::setHost(HostServices*) {}

const char* FilterBase::description() { return nullptr; }

std::uint32_t FilterBase::language() { return 0; }

std::int32_t FilterBase::version(FilterVersion*) { return 0; }

std::uint64_t FilterBase::flags() { return 0; }

const char* FilterBase::processCounted(const char*, std::uint32_t) { return nullptr; }

}  // namespace lorvana
