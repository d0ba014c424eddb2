// The user-dictionary loader on an arbitrary file, read for the built-in
// language's engine. Checks: every stored entry has a non-empty key whose
// lookup finds a value, and the volume lets go of all it took.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_object/engine_factory.h"
#include "engine/engine_object/engine_object.h"
#include "engine/user_dictionary/user_dictionary_file.h"
#include "engine/user_dictionary/user_dictionary_volume.h"
#include "fuzz/fuzz_check.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/builtin_language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lorvana;
    // The engine and the loader read the tables of the language in force,
    // as the module's threads have it while they work.
    static const LanguageRecord* language = [] {
        const LanguageRecord* found = find_language(kPtbrVersionCode);
        if (found == nullptr) std::abort();
        return found;
    }();
    set_language_in_force(language);
    static EngineObject* engine = [] {
        void* made = nullptr;
        if (engine_object_create(1, &made) != 1 || made == nullptr) std::abort();
        auto* e = static_cast<EngineObject*>(made);
        if (e->context() == nullptr || e->start() != 0) std::abort();
        return e;
    }();
    if (size == 0) return 0;
    // fmemopen wants a buffer it may write; the input is read only.
    char* copy = static_cast<char*>(std::malloc(size));
    std::memcpy(copy, data, size);
    std::FILE* file = fmemopen(copy, size, "r");
    if (file == nullptr) {
        std::free(copy);
        return 0;
    }
    DictionaryVolume* volume = DictionaryVolume::create();
    if (volume != nullptr) {
        if (volume->ensure_table(16)) {
            loadUserDictionary(volume, engine->context(), file);
            const char* key = nullptr;
            const char* value = nullptr;
            for (int answer = volume->first(&key, &value); answer == 0; answer = volume->next(&key, &value)) {
                LORVANA_FUZZ_CHECK(key != nullptr && value != nullptr && key[0] != '\0');
                LORVANA_FUZZ_CHECK(volume->lookup(key) != nullptr);
            }
        }
        volume->destroy();
    }
    std::fclose(file);
    std::free(copy);
    return 0;
}
