// Stand-in for the romanizer host until the real one lands: it keeps an
// added text as pending and hands it back unchanged on the next process
// call; parameter texts and index requests go straight to the engine input
// through the owner. No romanizer is ever loaded, so every parameter call
// answers 0 and the notifications do nothing.
//
// Threads: the owner's worker, except romStop, romResume, romClearPending
// and romResetAll, which the owner's stop and status calls make on the
// client's thread while the worker is idle or leaving (the stopped flag is
// atomic).
#pragma once

#include <atomic>
#include <cstdint>

namespace lorvana {

class ZPIInstance;

class RomanizerHost {
public:
    explicit RomanizerHost(ZPIInstance* owner) : owner_(owner) {}

    ZPIInstance* owner() const { return owner_; }
    const char* pending_text = nullptr;  // the caller's text, not owned
    std::int32_t pending_length = 0;     // nonzero while pending
    std::int32_t annotation_mode = 0;
    std::atomic<std::int32_t> stopped{0};

private:
    ZPIInstance* owner_;
};

// Arena object; null when the arena refuses. Ends through rom_host_delete.
RomanizerHost* rom_host_new(ZPIInstance* owner);
void rom_host_delete(RomanizerHost* host);

// Keeps the text pending (nothing while stopped): 1.
std::int32_t romAddText(RomanizerHost* host, const char* text, std::int32_t length, std::int32_t flag);
// The pending text itself as output, once: its length; 0 when none.
std::int32_t romProcess(RomanizerHost* host, const char** out, std::int32_t flag);
std::int32_t romRemain(RomanizerHost* host, const char** out);
// The parameter text goes to the engine input: 1.
std::int32_t romAddParam(RomanizerHost* host, const char* text, std::int32_t length);
// Annotation "ui" into the engine input: 1.
std::int32_t romIndex(RomanizerHost* host);
std::int32_t romSetParam(RomanizerHost* host, std::int32_t which, std::int32_t value);  // 0
std::int32_t romStop(RomanizerHost* host);
std::int32_t romResume(RomanizerHost* host);
void romClearPending(RomanizerHost* host);
void romResetAll(RomanizerHost* host);
void romLanguageChanged(RomanizerHost* host, std::uint32_t code);

}  // namespace lorvana
