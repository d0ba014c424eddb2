// UserDictionary: the engine side of one user dictionary, made for one
// engine context, with three volumes (0 main, 1 root, 2 abbreviation) of
// key and value texts. The engine object's dictionary methods run these
// operations; the rules reach the dictionary in use through
// user_dictionary_lookup.h.
//
// Answers: 0 done, 1 file not found or not writable, 2 no memory or no
// table, 3 bad arguments (a volume above 2, a null name or key), 4 no more
// entries. A dictionary whose volumes could not all be made has status 2,
// and every operation on it answers 2 (lookup: null) and does nothing.
//
// Threads: the client's thread through the engine object; the worker reads
// the dictionary in use while it processes text. No lock of its own; the
// arena calls take the arena lock.
#pragma once

#include <cstdint>

#include "engine/user_dictionary/user_dictionary_volume.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

class UserDictionary {
public:
    // In the arena for the context: null when the arena refuses. Check
    // status() before use.
    static UserDictionary* make(RuleContext* ctx);
    // Destroys and frees; null is ignored.
    static void release(UserDictionary* dictionary);

    // Makes the three volumes; status 2 when one cannot be made.
    explicit UserDictionary(RuleContext* ctx);
    // Releases the volumes with their tables and, when this dictionary is
    // the context's dictionary in use, clears that.
    ~UserDictionary();
    UserDictionary(const UserDictionary&) = delete;
    UserDictionary& operator=(const UserDictionary&) = delete;

    std::int32_t status() const { return status_; }
    // 0 done or nothing to load, 1 file not found, 2 no memory.
    std::int32_t load(std::uint32_t volume, const char* name);
    // 0, or 1 when the file cannot be written.
    std::int32_t save(std::uint32_t volume, const char* name);
    // Stores the value under the key; a null value removes the key. 0, 2.
    std::int32_t update(std::uint32_t volume, const char* key, const char* value);
    // The volume's first or next entry: 0, or 4 when there is none. The
    // texts stay valid until the volume changes.
    std::int32_t first(std::uint32_t volume, const char** key, const char** value);
    std::int32_t next(std::uint32_t volume, const char** key, const char** value);
    // The key's value in the volume, or null.
    const char* lookup(std::uint32_t volume, const char* key);

    // Volume n (0 to 2), or null.
    DictionaryVolume* volume(std::uint32_t n) const { return n < kUserDictVolumes ? volumes_[n] : nullptr; }
    RuleContext* context() const { return context_; }

private:
    DictionaryVolume* volumes_[kUserDictVolumes] = {};
    UserDictionary** active_slot_ = nullptr;  // the output record's dictionary in use
    RuleContext* context_ = nullptr;
    std::int32_t status_ = 0;
};

}  // namespace lorvana
