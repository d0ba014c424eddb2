/*
 * Passes text through a one-place buffer: romAddText stores a pointer, and the next romProcess or
 * romRemain hands it out and empties the place. Parameter and index texts bypass that buffer and
 * enter the owner's engine input at once. The stopped flag blocks both adding and handing out
 * until romResume.
 */
#include "engine/romanizer_host_standin.h"

#include <cstring>
#include <new>

#include "engine/zpi_instance.h"
#include "platform/ral.h"

namespace lorvana {

RomanizerHost* rom_host_new(ZPIInstance* owner) {
    void* memory = ralMemAlloc(sizeof(RomanizerHost));
    return memory == nullptr ? nullptr : new (memory) RomanizerHost(owner);
}

void rom_host_delete(RomanizerHost* host) {
    if (host == nullptr) return;
    // The object was built by placement new in arena memory, so the destructor must be run by hand
    // before the memory is returned.
    host->~RomanizerHost();
    ralMemFree(host);
}

std::int32_t romAddText(RomanizerHost* host, const char* text, std::int32_t length, std::int32_t flag) {
    if (host->stopped.load() != 0) return 1;
    // Replaces a text still pending. Only the pointer is kept, so the caller's buffer must stay
    // valid until the text has been processed.
    host->pending_text = text;
    host->pending_length = length;
    host->annotation_mode = flag;
    return 1;
}

std::int32_t romProcess(RomanizerHost* host, const char** out, std::int32_t) {
    *out = nullptr;
    if (host->stopped.load() != 0 || host->pending_length == 0 || host->pending_text == nullptr) return 0;
    *out = host->pending_text;
    // Clearing the length makes the following call answer 0, which ends a caller's loop.
    host->pending_length = 0;
    return static_cast<std::int32_t>(std::strlen(*out));
}

std::int32_t romRemain(RomanizerHost* host, const char** out) { return romProcess(host, out, 1); }

std::int32_t romAddParam(RomanizerHost* host, const char* text, std::int32_t length) {
    host->owner()->addEngineText(text, static_cast<std::uint32_t>(length));
    return 1;
}

std::int32_t romIndex(RomanizerHost* host) {
    host->owner()->addEngineText("`ui", 3);
    return 1;
}

std::int32_t romSetParam(RomanizerHost*, std::int32_t, std::int32_t) { return 0; }

std::int32_t romStop(RomanizerHost* host) {
    host->stopped.store(1);
    return 0;
}

std::int32_t romResume(RomanizerHost* host) {
    host->stopped.store(0);
    return 0;
}

void romClearPending(RomanizerHost* host) {
    host->pending_text = nullptr;
    host->pending_length = 0;
}

void romResetAll(RomanizerHost*) {}

void romLanguageChanged(RomanizerHost*, std::uint32_t) {}

}  // namespace lorvana
