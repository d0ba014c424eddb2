// The heteronym filter: heteronym_rewrite (filters/heteronym_rewrite.h) as
// a text filter of every language.
//
// It is optional: heteronym_filter_register puts it into an instance only
// when the environment variable QLM_HETERO is exactly "on" at the moment the
// instance is created, and then registers it under index 19 for every
// language, loads it and switches it on, so that it runs over every text
// added to the instance on the thread that adds it.
//
// Threads: as filters/filter_interface.h; the filter takes no lock of its
// own. heteronym_filter_register runs on the thread that creates the
// instance and takes the manager's lock inside the manager's operations.
#pragma once

#include <cstdint>

#include "filters/filter_base.h"
#include "filters/filter_command_handle.h"
#include "filters/filter_manager.h"

namespace lorvana {

inline constexpr char kHeteronymFilterDescription[] = "Ombrel heteronym filter";
inline constexpr std::uint32_t kHeteronymFilterIndex = 19;

// Made by heteronym_filter_create in the engine memory. Keeps the base
// activate, deactivate, isActive, setHost, language (0), flags (0) and
// processCounted (none).
class HeteronymFilter final : public FilterBase {
public:
    // Clears the status word. Active or forced, with an input: rewrites it,
    // keeps the rewrite as the current output (freeing the previous one) and
    // stores it in *output (null when there was no memory for it).
    // Otherwise stores null in *output when `output` is given. Answers the
    // status word, always 0.
    std::uint32_t process(const char* input, const char** output, std::uint8_t force) override;
    // Frees the current output, then the filter itself.
    std::int32_t release() override;
    // The status word.
    std::int32_t query(const char* first, const char* second) override;
    const char* description() override;
    // 7.0.0.0.
    std::int32_t version(FilterVersion* out) override;

private:
    std::uint32_t status_ = 0;
    char* output_ = nullptr;  // engine memory, owned; the text last stored by process
};

// The kind's FilterFactory: kinds 1 and 7 make a filter, kind 8 gives
// heteronym_filter_detect.
int heteronym_filter_create(int kind, void** place);
// The kind's FilterDetector: every text is meant for it (answers 1).
int heteronym_filter_detect(const char* text);

// Called once by every front-end instance creation, after its
// command-interface handle and FilterManager exist. Does nothing for a null
// manager or handle, or unless QLM_HETERO is exactly "on". Otherwise
// registers the kind under index 19 (auto flag 1), and when that answers 0
// loads the filter through the handle for the registered language (0) and
// activates it. With QLM_HETERO_TRACE set (to any value) it then writes
//   "hetero: register %d load %s activate %d language %u\n"
// to the error stream: the registration's answer, "yes" or "no" for the
// load, the activation's answer (-1 when none was tried), the language.
void heteronym_filter_register(FilterManager* manager, FilterCommandHandle* handle);

}  // namespace lorvana
