// The engine instance's user-dictionary operations: handles made for a
// language's engine, kept count of in the language's holder (a holder with
// dictionaries keeps its engine across language switches), and the
// client's texts converted in and out.
#include "engine/engine_object/engine_holder.h"
#include "engine/engine_object/engine_object.h"
#include "engine/user_dictionary/user_dictionary_handle.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::uint32_t kEngineVolumes = 3;     // volumes 0 to 2 live in the engine
constexpr std::uint32_t kExtensionVolume = 3;   // volume 3 belongs to the extension
constexpr std::int32_t kNotFound = 5;
constexpr std::int32_t kUseExtension = 1;

// Indexes into conversion_, which holds the last texts handed to the client. Lookups and walks
// have their own places, so a lookup leaves the key and value of the last entry readable. The
// places are shared by all handles of the instance.
enum ConversionBuffer { kLookupValue = 0, kEntryKey = 1, kEntryValue = 2 };

// Clearing the pointer matters because the calls that use this can fail before storing a new text;
// the next call would otherwise free the old block twice.
void free_text(void*& buffer) {
    if (buffer != nullptr) ralMemFree(buffer);
    buffer = nullptr;
}

// The extension's slot for a handle, null when there is none.
template <class Operation>
Operation extension_op(const UserDictionaryHandle* handle, Operation DictionaryExtensionOps::*which) {
    const DictionaryExtensionOps* ops = handle->extension.ops;
    return ops == nullptr ? nullptr : ops->*which;
}

}  // namespace

// The callers here hold mutex_ around this, since the language table and the holders' fields are
// shared. Only newDictionary asks for a holder to be made; the others accept that there may be
// none.
EngineHolder* ZPIInstance::dictionaryHolder(std::uint32_t language, bool make) {
    if (make) return get_engine_holder(&languages_, language);
    return static_cast<EngineHolder*>(language_table_get(&languages_, language));
}

// Makes the engine's dictionary first, then the extension's, then the handle that joins them,
// undoing the earlier steps when the handle cannot be allocated. The mutex is held only for
// finding the holder and for raising its count, not while the engine makes the dictionary. The
// client gives the handle back through deleteDictionary.
std::int32_t ZPIInstance::newDictionary(std::uint32_t language, UserDictionaryHandle** out) {
    if (out == nullptr) return kZpiBadArgument;
    *out = nullptr;
    if (!mutex_.wait()) return kZpiNoMemory;
    EngineHolder* holder = dictionaryHolder(language, true);
    EngineObject* engine = holder == nullptr ? nullptr : holder->engine;
    mutex_.release();
    if (engine == nullptr) return kZpiNoEngine;

    UserDictionary* dictionary = engine->newDictionary();
    if (dictionary == nullptr) return kZpiNoMemory;
    const DictionaryExtension extension = dictionary_extension_none();
    void* extension_dictionary = nullptr;
    if (extension.ops != nullptr && extension.ops->new_dictionary != nullptr) {
        extension_dictionary = extension.ops->new_dictionary(extension.self, language);
    }
    auto* handle = static_cast<UserDictionaryHandle*>(ralMemAlloc(sizeof(UserDictionaryHandle)));
    if (handle == nullptr) {
        if (extension_dictionary != nullptr && extension.ops->delete_dictionary != nullptr) {
            extension.ops->delete_dictionary(extension.self, extension_dictionary);
        }
        engine->deleteDictionary(dictionary);
        return kZpiNoMemory;
    }
    *handle = {language, engine, dictionary, extension, extension_dictionary};
    if (mutex_.wait()) {
        holder->dictionary_count += 1;
        mutex_.release();
    }
    *out = handle;
    return kZpiOk;
}

// Takes the handle apart in a fixed order: the holder stops naming it as active, then the
// dictionaries go, then the handle's own memory. The holder's count comes down last, because a
// counted dictionary is what keeps the engine, and the engine is needed to delete its dictionary.
std::int32_t ZPIInstance::deleteDictionary(UserDictionaryHandle* handle) {
    if (handle == nullptr) return kZpiBadArgument;
    EngineHolder* holder = nullptr;
    if (mutex_.wait()) {
        holder = dictionaryHolder(handle->language, false);
        // Compared first, so that deleting one dictionary leaves another active one of the same
        // language in place. Without the reset getActiveDictionary would hand out a freed handle.
        if (holder != nullptr && holder->active_dictionary == handle) holder->active_dictionary = nullptr;
        mutex_.release();
    }
    handle->engine->deleteDictionary(handle->engine_dictionary);
    if (auto remove = extension_op(handle, &DictionaryExtensionOps::delete_dictionary)) {
        remove(handle->extension.self, handle->extension_dictionary);
    }
    ralMemFree(handle);
    if (holder != nullptr && mutex_.wait()) {
        if (holder->dictionary_count > 0) holder->dictionary_count -= 1;
        mutex_.release();
    }
    return kZpiOk;
}

// Activation is recorded twice: the holder keeps the handle, which getActiveDictionary answers,
// and the engine is given its own dictionary. A missing holder skips the first record only, and
// the call still succeeds.
std::int32_t ZPIInstance::activateDictionary(UserDictionaryHandle* handle) {
    if (handle == nullptr) return kZpiBadArgument;
    if (mutex_.wait()) {
        if (EngineHolder* holder = dictionaryHolder(handle->language, false)) holder->active_dictionary = handle;
        mutex_.release();
    }
    handle->engine->setActiveDictionary(handle->engine_dictionary);
    if (auto activate = extension_op(handle, &DictionaryExtensionOps::activate)) {
        activate(handle->extension.self, handle->extension_dictionary);
    }
    return kZpiOk;
}

// The handle serves to find the language and the engine. Whichever dictionary is active there is
// cleared, with no check that it is this one.
std::int32_t ZPIInstance::deactivateDictionary(UserDictionaryHandle* handle) {
    if (handle == nullptr) return kZpiBadArgument;
    if (mutex_.wait()) {
        if (EngineHolder* holder = dictionaryHolder(handle->language, false)) holder->active_dictionary = nullptr;
        mutex_.release();
    }
    handle->engine->setActiveDictionary(nullptr);
    if (auto activate = extension_op(handle, &DictionaryExtensionOps::activate)) {
        // A null dictionary through the same operation tells the extension that none is active.
        activate(handle->extension.self, nullptr);
    }
    return kZpiOk;
}

// A language with a holder but no active dictionary answers kZpiOk with a null handle;
// kZpiNoEngine means that the language has no holder at all.
std::int32_t ZPIInstance::getActiveDictionary(std::uint32_t language, UserDictionaryHandle** out) {
    if (out == nullptr) return kZpiBadArgument;
    *out = nullptr;
    if (!mutex_.wait()) return kZpiNoMemory;
    EngineHolder* holder = dictionaryHolder(language, false);
    if (holder != nullptr) *out = static_cast<UserDictionaryHandle*>(holder->active_dictionary);
    mutex_.release();
    return holder == nullptr ? kZpiNoEngine : kZpiOk;
}

std::int32_t ZPIInstance::dictionaryLanguage(UserDictionaryHandle* handle, std::uint32_t* out) {
    if (handle == nullptr || out == nullptr) return kZpiBadArgument;
    *out = handle->language;
    return kZpiOk;
}

// Sends volumes 0 to 2 to the engine and volume 3 to the extension, which gives kZpiBadArgument
// while the extension is empty; 4 and up are refused outright. Whatever nonzero code either side
// gives, the client sees only kZpiEngineRefused.
std::int32_t ZPIInstance::loadDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* path) {
    if (handle == nullptr || path == nullptr || volume > kExtensionVolume) return kZpiBadArgument;
    std::int32_t answer;
    if (volume == kExtensionVolume) {
        auto load = extension_op(handle, &DictionaryExtensionOps::load);
        if (load == nullptr) return kZpiBadArgument;
        answer = load(handle->extension.self, handle->extension_dictionary, volume, path);
    } else {
        answer = handle->engine->loadDictionary(handle->engine_dictionary, static_cast<std::int32_t>(volume), path);
    }
    return answer != 0 ? kZpiEngineRefused : kZpiOk;
}

// Routes volumes and folds error codes in the same way as loadDictionary.
std::int32_t ZPIInstance::saveDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* path) {
    if (handle == nullptr || path == nullptr || volume > kExtensionVolume) return kZpiBadArgument;
    std::int32_t answer;
    if (volume == kExtensionVolume) {
        auto save = extension_op(handle, &DictionaryExtensionOps::save);
        if (save == nullptr) return kZpiBadArgument;
        answer = save(handle->extension.self, handle->extension_dictionary, volume, path);
    } else {
        answer = handle->engine->saveDictionary(handle->engine_dictionary, static_cast<std::int32_t>(volume), path);
    }
    return answer != 0 ? kZpiEngineRefused : kZpiOk;
}

// Converts the key and value into temporary copies, passes them to the engine and frees them. In
// encoding 0 the key is exactly key_length bytes, but the value is read up to its terminator,
// value_length being tested only for its sign. A null value reaches the engine as null, distinct
// from an empty text.
std::int32_t ZPIInstance::updateDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* key,
                                           std::int32_t key_length, const char* value, std::int32_t value_length,
                                           std::int32_t encoding) {
    if (handle == nullptr || volume >= kEngineVolumes || key == nullptr || key_length < 1 || value_length < 0) {
        return kZpiBadArgument;
    }
    char* converted_key = nullptr;
    std::int32_t status = dictTextIn(key, key_length, encoding, &converted_key, handle, kUseExtension);
    if (status != kZpiOk) return status;
    char* converted_value = nullptr;
    if (value != nullptr) {
        status = dictTextIn(value, kDictTextTerminated, encoding, &converted_value, handle, kUseExtension);
        if (status != kZpiOk) {
            // The key's copy already exists when the value fails to convert, so this path has to
            // free it.
            ralMemFree(converted_key);
            return status;
        }
    }
    const std::int32_t answer = handle->engine->updateDictionary(
        handle->engine_dictionary, static_cast<std::int32_t>(volume), converted_key, converted_value);
    // The copies live no longer than the engine's call, whatever it answered, so the engine may
    // not keep these pointers.
    ralMemFree(converted_key);
    if (converted_value != nullptr) ralMemFree(converted_value);
    return answer != 0 ? kZpiEngineRefused : kZpiOk;
}

// Looks the key up in an engine volume and answers a converted copy that the instance owns. The
// client does not free it, and may read it at most until the next lookup, on whatever handle of
// this instance. The length counts the terminator, so a found "cat" gives 4.
std::int32_t ZPIInstance::lookupDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* key,
                                           std::int32_t key_length, const char** value, std::int32_t* value_length,
                                           std::int32_t encoding) {
    if (handle == nullptr || volume >= kEngineVolumes || key == nullptr || key_length < 1 || value == nullptr ||
        value_length == nullptr) {
        return kZpiBadArgument;
    }
    *value = nullptr;
    *value_length = 0;
    // The old value goes before the key is read, so a key must not point into the text of the
    // previous lookup. It goes even if this lookup then finds nothing.
    free_text(conversion_[kLookupValue]);
    char* converted_key = nullptr;
    const std::int32_t status = dictTextIn(key, key_length, encoding, &converted_key, handle, kUseExtension);
    if (status != kZpiOk) return status;
    const char* found =
        handle->engine->lookupDictionary(handle->engine_dictionary, static_cast<std::int32_t>(volume), converted_key);
    ralMemFree(converted_key);
    if (found == nullptr) return kNotFound;
    char* out = nullptr;
    const std::int32_t converted = dictTextOut(found, encoding, &out, value_length, handle, kUseExtension);
    if (converted != kZpiOk) return converted;
    conversion_[kLookupValue] = out;
    *value = out;
    return kZpiOk;
}

// Common body of firstDictionaryEntry and nextDictionaryEntry. No position is passed or kept here;
// the engine's side has to keep it, so a walk begins with the first call and goes on with next
// calls for the same handle and volume.
std::int32_t ZPIInstance::dictionaryEntry(UserDictionaryHandle* handle, std::uint32_t volume, const char** key,
                                          std::int32_t* key_length, const char** value,
                                          std::int32_t* value_length, std::int32_t encoding, bool first) {
    if (handle == nullptr || volume >= kEngineVolumes || key == nullptr || key_length == nullptr ||
        value == nullptr || value_length == nullptr) {
        return kZpiBadArgument;
    }
    *key = nullptr;
    *value = nullptr;
    *key_length = 0;
    *value_length = 0;
    free_text(conversion_[kEntryKey]);
    free_text(conversion_[kEntryValue]);
    const char* found_key = nullptr;
    const char* found_value = nullptr;
    EngineObject* engine = handle->engine;
    const auto v = static_cast<std::int32_t>(volume);
    if (first) {
        engine->firstDictionaryEntry(handle->engine_dictionary, v, &found_key, &found_value);
    } else {
        engine->nextDictionaryEntry(handle->engine_dictionary, v, &found_key, &found_value);
    }
    if (found_key == nullptr || found_value == nullptr) return kNotFound;
    char* out_key = nullptr;
    std::int32_t status = dictTextOut(found_key, encoding, &out_key, key_length, handle, kUseExtension);
    if (status != kZpiOk) return status;
    char* out_value = nullptr;
    status = dictTextOut(found_value, encoding, &out_value, value_length, handle, kUseExtension);
    if (status != kZpiOk) {
        // Key and value are answered together or not at all. The key's length was already written
        // by its conversion and has to be cleared again; the value's was cleared by dictTextOut.
        ralMemFree(out_key);
        *key_length = 0;
        return status;
    }
    conversion_[kEntryKey] = out_key;
    conversion_[kEntryValue] = out_value;
    *key = out_key;
    *value = out_value;
    return kZpiOk;
}

std::int32_t ZPIInstance::firstDictionaryEntry(UserDictionaryHandle* handle, std::uint32_t volume,
                                               const char** key, std::int32_t* key_length, const char** value,
                                               std::int32_t* value_length, std::int32_t encoding) {
    return dictionaryEntry(handle, volume, key, key_length, value, value_length, encoding, true);
}

std::int32_t ZPIInstance::nextDictionaryEntry(UserDictionaryHandle* handle, std::uint32_t volume, const char** key,
                                              std::int32_t* key_length, const char** value,
                                              std::int32_t* value_length, std::int32_t encoding) {
    return dictionaryEntry(handle, volume, key, key_length, value, value_length, encoding, false);
}

std::int32_t ZPIInstance::extensionSlot(int slot, UserDictionaryHandle* handle, std::uint32_t volume, void* a,
                                        void* b, void* c, void* d, std::int32_t e) {
    // Slots 18 and 19 need their first further argument (the key).
    if (handle == nullptr || volume != kExtensionVolume || ((slot == 18 || slot == 19) && a == nullptr)) {
        return kZpiBadArgument;
    }
    const DictionaryExtensionOps* ops = handle->extension.ops;
    // Slot numbers start at 18, so slot 19 takes slot[1]; the array has four places, which limits
    // slot to 18 to 21.
    auto operation = ops == nullptr ? nullptr : ops->slot[slot - 18];
    if (operation == nullptr) return kZpiBadArgument;
    if (operation(handle->extension.self, handle->extension_dictionary, kExtensionVolume, a, b, c, d, e) == 0) {
        return kZpiOk;
    }
    // Slot 19 is the update, so its failure is a refusal; for the lookup and the walk a nonzero
    // answer means that there is no entry.
    return slot == 19 ? kZpiEngineRefused : kNotFound;
}

// This and the next three only fix the slot number; the further arguments go through
// uninterpreted, apart from the null test of a.
std::int32_t ZPIInstance::extDictionarySlot18(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                              void* c, void* d, std::int32_t e) {
    return extensionSlot(18, handle, volume, a, b, c, d, e);
}

std::int32_t ZPIInstance::extDictionarySlot19(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                              void* c, void* d, std::int32_t e) {
    return extensionSlot(19, handle, volume, a, b, c, d, e);
}

std::int32_t ZPIInstance::extDictionarySlot20(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                              void* c, void* d, std::int32_t e) {
    return extensionSlot(20, handle, volume, a, b, c, d, e);
}

std::int32_t ZPIInstance::extDictionarySlot21(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                              void* c, void* d, std::int32_t e) {
    return extensionSlot(21, handle, volume, a, b, c, d, e);
}

}  // namespace lorvana
