/*
 * Wraps three dictionary volumes behind one object that checks arguments before handing each
 * operation to the chosen volume. The constructor records any failure in a status that every
 * operation tests first, so a volume pointer that may be null is not followed. The object also
 * remembers where its context stores the dictionary in use, so that destruction can withdraw it.
 */
#include "engine/user_dictionary/user_dictionary.h"

#include <new>

#include "platform/region/region.h"
#include "rules/runtime/output/output_record.h"

namespace lorvana {
namespace {

constexpr std::int32_t kNoMemory = 2;
constexpr std::int32_t kBadArguments = 3;

}  // namespace

UserDictionary* UserDictionary::make(RuleContext* ctx) {
    void* memory = region_malloc(sizeof(UserDictionary));
    // Null means only that the object itself got no memory; a volume that could not be made shows
    // up in the status instead.
    return memory == nullptr ? nullptr : new (memory) UserDictionary(ctx);
}

void UserDictionary::release(UserDictionary* dictionary) {
    if (dictionary == nullptr) return;
    // The object was built by placement new in region memory, so it is destroyed explicitly and
    // then freed with the matching call.
    dictionary->~UserDictionary();
    region_free(dictionary);
}

UserDictionary::UserDictionary(RuleContext* ctx) : context_(ctx) {
    OutputRecord* out = ctx == nullptr ? nullptr : output_of(ctx);
    active_slot_ = out == nullptr ? nullptr : &out->user_dict_active;
    for (DictionaryVolume*& v : volumes_) {
        v = DictionaryVolume::create();
        if (v == nullptr) status_ = kNoMemory;
    }
}

UserDictionary::~UserDictionary() {
    // The slot is cleared only if it still names this object, so another dictionary made active
    // meanwhile stays in use.
    if (active_slot_ != nullptr && *active_slot_ == this) *active_slot_ = nullptr;
    for (DictionaryVolume*& v : volumes_) {
        if (v != nullptr) v->destroy();
        v = nullptr;
    }
}

std::int32_t UserDictionary::load(std::uint32_t n, const char* name) {
    if (status_ != 0) return status_;
    if (n >= kUserDictVolumes || name == nullptr) return kBadArguments;
    return volumes_[n]->load(context_, name);
}

std::int32_t UserDictionary::save(std::uint32_t n, const char* name) {
    if (status_ != 0) return status_;
    if (n >= kUserDictVolumes || name == nullptr) return kBadArguments;
    return volumes_[n]->save(name);
}

std::int32_t UserDictionary::update(std::uint32_t n, const char* key, const char* value) {
    if (status_ != 0) return status_;
    // A null value passes, since it asks for removal. Volume 2 is accepted and 3 is refused.
    if (n >= kUserDictVolumes || key == nullptr) return kBadArguments;
    return volumes_[n]->update(key, value);
}

std::int32_t UserDictionary::first(std::uint32_t n, const char** key, const char** value) {
    if (status_ != 0) return status_;
    if (n >= kUserDictVolumes || key == nullptr || value == nullptr) return kBadArguments;
    return volumes_[n]->first(key, value);
}

std::int32_t UserDictionary::next(std::uint32_t n, const char** key, const char** value) {
    if (status_ != 0) return status_;
    if (n >= kUserDictVolumes || key == nullptr || value == nullptr) return kBadArguments;
    return volumes_[n]->next(key, value);
}

const char* UserDictionary::lookup(std::uint32_t n, const char* key) {
    if (status_ != 0 || n >= kUserDictVolumes || key == nullptr) return nullptr;
    return volumes_[n]->lookup(key);
}

}  // namespace lorvana
