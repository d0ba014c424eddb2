/*
 * Keeps one process-wide device cache and one set of phoneme tables alive by counting instances. A
 * join makes what is absent and counts up; a leave counts down and frees both at zero. The same
 * mutex covers the count and both pointers, so making and freeing cannot overlap. The global
 * initialisation separately installs synthesis and the output drivers.
 */
#include "engine/instance/instance_shared_setup.h"

#include <cstring>
#include <new>

#include "engine/devices/audio_device_thread.h"
#include "engine/language/language_table.h"
#include "engine/language/phoneme_table.h"
#include "platform/sync/mutex.h"
#include "platform/ral/ral.h"
#include "synth/output_driver.h"
#include "synth/range_synthesis.h"

namespace lorvana {
namespace {

// The shared set-up and the mutex that guards it: process-wide, since one
// device cache and one timer serve every instance.
struct SharedSetup {
    Mutex lock;                         // guards everything below
    AudioDeviceCache* cache = nullptr;  // arena
    LanguageTable* phonemes = nullptr;  // arena
    std::int32_t instances = 0;
};

SharedSetup& shared() {
    // A function-local static is constructed once at first use, even when several threads arrive
    // together.
    static SharedSetup setup;
    return setup;
}

AudioDeviceCache* make_cache() {
    void* memory = ralMemAlloc(sizeof(AudioDeviceCache));
    if (memory == nullptr) return nullptr;
    // Built in arena memory with placement new, so it must be ended by an explicit destructor call
    // and ralMemFree, not by delete.
    auto* cache = new (memory) AudioDeviceCache();
    if (!cache->made()) {
        cache->~AudioDeviceCache();
        ralMemFree(memory);
        return nullptr;
    }
    return cache;
}

void free_cache(AudioDeviceCache* cache) {
    cache->~AudioDeviceCache();
    ralMemFree(cache);
}

LanguageTable* make_phonemes() {
    auto* table = static_cast<LanguageTable*>(ralMemAlloc(sizeof(LanguageTable)));
    if (table == nullptr) return nullptr;
    // The loader is handed a zeroed table, not raw arena memory.
    std::memset(static_cast<void*>(table), 0, sizeof(LanguageTable));
    return phoneme_tables_load(table);
}

void free_phonemes(LanguageTable* table) {
    language_table_destroy(table);
    ralMemFree(table);
}

}  // namespace

void engine_output_global_init() {
    static const bool done = [] {
        install_speech_output_synthesis();
        output_drivers_init();
        return true;
    }();
    (void)done;
    (void)shared();
}

std::int32_t shared_setup_join() {
    SharedSetup& s = shared();
    if (!s.lock.wait()) return -2;
    std::int32_t status = 0;
    // The two are tested separately, so a later join tries again for whichever is still null.
    if (s.cache == nullptr) s.cache = make_cache();
    if (s.phonemes == nullptr) s.phonemes = make_phonemes();
    if (s.cache == nullptr || s.phonemes == nullptr) status = -2;
    // Counted after a failed make too: the matching leave then balances the count and frees the
    // half that was made.
    ++s.instances;
    s.lock.release();
    return status;
}

void shared_setup_leave() {
    SharedSetup& s = shared();
    if (!s.lock.wait()) return;
    // The test above zero keeps a surplus leave from driving the count negative.
    if (s.instances > 0 && --s.instances == 0) {
        if (s.cache != nullptr) free_cache(s.cache);
        if (s.phonemes != nullptr) free_phonemes(s.phonemes);
        s.cache = nullptr;
        s.phonemes = nullptr;
    }
    s.lock.release();
}

AudioDeviceCache* shared_device_cache() {
    SharedSetup& s = shared();
    if (!s.lock.wait()) return nullptr;
    // The mutex covers reading the pointer, not its later use; the caller's own join must keep the
    // cache alive.
    AudioDeviceCache* cache = s.cache;
    s.lock.release();
    return cache;
}

LanguageTable* shared_phoneme_tables() {
    SharedSetup& s = shared();
    if (!s.lock.wait()) return nullptr;
    LanguageTable* table = s.phonemes;
    s.lock.release();
    return table;
}

std::int32_t shared_setup_instances() {
    SharedSetup& s = shared();
    if (!s.lock.wait()) return 0;
    const std::int32_t n = s.instances;
    s.lock.release();
    return n;
}

}  // namespace lorvana
