// The client's handle of a user dictionary, as the engine instance makes
// it (ZPIInstance::newDictionary and kin, user_dictionary_instance.cpp),
// and the conversions of the client's key and value texts.
//
// A romanizer may add a fourth volume (3) and its own text encoding (10)
// through its dictionary extension, operations 13 to 23. No romanizer is
// ever registered in this program, so a handle's extension is always
// empty: volume 3 and encoding 10 answer -3, and the extension slots 18
// to 21 answer -3.
//
// Threads: the client's thread. No lock here (the instance takes its
// mutex around the holder's fields).
#pragma once

#include <cstdint>

namespace lorvana {

class EngineObject;
class UserDictionary;

// The dictionary operations of a romanizer's extension; any may be null.
// `self` is the romanizer, `dictionary` its extension dictionary.
struct DictionaryExtensionOps {
    void* (*new_dictionary)(void* self, std::uint32_t code);                                  // 13
    void (*delete_dictionary)(void* self, void* dictionary);                                  // 14
    void (*activate)(void* self, void* dictionary);                                           // 15 (null: none)
    std::int32_t (*load)(void* self, void* dictionary, std::uint32_t volume, const char* path);  // 16
    std::int32_t (*save)(void* self, void* dictionary, std::uint32_t volume, const char* path);  // 17
    // 18 to 21: the volume-3 lookup, update, first and next entry, with the
    // client's further arguments passed on unchanged.
    std::int32_t (*slot[4])(void* self, void* dictionary, std::uint32_t volume, void* a, void* b, void* c,
                            void* d, std::int32_t e);
    // 22 and 23: encoding 10 into and out of the dictionary's text; null
    // (22) or a zero length (23) when the text cannot be converted.
    const char* (*text_in)(void* self, const char* text, std::int32_t length);
    const char* (*text_out)(void* self, const char* text, std::int32_t* length);
};

struct DictionaryExtension {
    const DictionaryExtensionOps* ops;  // null: none
    void* self;
};

struct UserDictionaryHandle {
    std::uint32_t language;            // the dictionary's language code
    EngineObject* engine;              // that language's engine, not owned
    UserDictionary* engine_dictionary; // made by EngineObject::newDictionary
    DictionaryExtension extension;     // the romanizer's, not owned; empty here
    void* extension_dictionary;        // opaque, or null
};

inline constexpr std::int32_t kDictTextPlain = 0;
inline constexpr std::int32_t kDictTextExtension = 10;
// As the length of dictTextIn: the text is a terminated string.
inline constexpr std::int32_t kDictTextTerminated = -1;

// The client's text as the dictionary stores it, in a fresh ralMemAlloc
// block (*out; the caller frees it). Encoding 0: exactly `length` bytes
// (at least 1), terminated, or with kDictTextTerminated the whole string;
// encoding 10: the extension's conversion (use_extension set and an
// extension given). 0, -2 no memory, -3 a null text, a length below 1 or
// no extension, -7 another encoding.
std::int32_t dictTextIn(const char* text, std::int32_t length, std::int32_t encoding, char** out,
                        const UserDictionaryHandle* handle, std::int32_t use_extension);
// The dictionary's text as the client reads it, in a fresh ralMemAlloc
// block (*out) with its length, terminator counted (*length). Encoding 0
// copies the string; 10 asks the extension. 0, -2, -3, -7.
std::int32_t dictTextOut(const char* text, std::int32_t encoding, char** out, std::int32_t* length,
                         const UserDictionaryHandle* handle, std::int32_t use_extension);

// The extension a handle gets from the instance's romanizer host: none,
// since no romanizer is ever registered.
DictionaryExtension dictionary_extension_none();

}  // namespace lorvana
