// Romanizers: optional text pre-processors that a romanizer host can hold
// per language and dialect. A romanizer object carries its table of
// operations first; factories that make them are kept in the process-wide
// registry (romanizer_registry.h). Nothing in this program supplies one,
// so these types are the contract for romanizers that come from outside.
//
// Slots of the operation table, in order: 0 destroy, 1 add text, 2 index,
// 3 process (2 = output ready), 4 stop, 5 resume, 6 language-variant call,
// 7 set parameter, 8 get parameter, 9 reset, 10 status, 11 error text,
// 12 add parameter, 13 to 23 the user-dictionary extension. A null slot
// means the romanizer lacks that operation.
//
// Threads: a romanizer is called by the host's callers (the instance's
// worker, and the client's thread for the dialect change, stop and reset).
// No lock of its own is taken for it.
#pragma once

#include <cstdint>

namespace lorvana {

struct Romanizer;

struct RomanizerOps {
    void (*destroy)(Romanizer* self);                                                         // 0
    std::int32_t (*add_text)(Romanizer* self, const char* text, std::int32_t length, std::int32_t flag);  // 1
    std::int32_t (*index)(Romanizer* self);                                                   // 2
    // 3: stores its output (terminated) and answers 2 when it is ready;
    // remaining 1 asks for what is still held back.
    std::int32_t (*process)(Romanizer* self, char** output, std::int32_t remaining);
    std::int32_t (*stop)(Romanizer* self);                                                    // 4
    void (*resume)(Romanizer* self);                                                          // 5
    std::int32_t (*variant_call)(Romanizer* self, std::uint32_t a, std::uint32_t b, std::uint32_t c);  // 6
    std::int32_t (*set_param)(Romanizer* self, std::int32_t which, std::int32_t value);      // 7
    std::int32_t (*get_param)(Romanizer* self, std::int32_t which);                          // 8
    void (*reset)(Romanizer* self);                                                           // 9
    std::int32_t (*status)(Romanizer* self);                                                  // 10
    void (*error_text)(Romanizer* self, char* buffer, std::int32_t size);                    // 11
    std::int32_t (*add_param)(Romanizer* self, const char* text, std::int32_t length);       // 12
    // 13 to 23: the user-dictionary extension (volume 3 of a user
    // dictionary): new, delete, activate, load, save, four entry operations
    // with the argument lists of volumes 0 to 2, and the two text
    // conversions of dictionary keys and values.
    void* (*dict_new)(Romanizer* self);                                                       // 13
    std::int32_t (*dict_delete)(Romanizer* self, void* dictionary);                           // 14
    std::int32_t (*dict_activate)(Romanizer* self, void* dictionary);                         // 15
    std::int32_t (*dict_load)(Romanizer* self, void* dictionary, std::int32_t volume, const char* path);  // 16
    std::int32_t (*dict_save)(Romanizer* self, void* dictionary, std::int32_t volume, const char* path);  // 17
    std::int32_t (*dict_entry_18)(Romanizer* self, void* dictionary, std::int32_t volume, void* a, void* b);  // 18
    std::int32_t (*dict_entry_19)(Romanizer* self, void* dictionary, std::int32_t volume, void* a, void* b);  // 19
    std::int32_t (*dict_entry_20)(Romanizer* self, void* dictionary, std::int32_t volume, void* a, void* b);  // 20
    std::int32_t (*dict_entry_21)(Romanizer* self, void* dictionary, std::int32_t volume, void* a, void* b);  // 21
    std::int32_t (*dict_text_in)(Romanizer* self, const char* text, std::int32_t length, char** out);        // 22
    std::int32_t (*dict_text_out)(Romanizer* self, const char* text, char** out, std::int32_t* length);      // 23
};

struct Romanizer {
    const RomanizerOps* ops;  // first, always
};

// Makes a romanizer; `directory` is the running program's directory (at
// most 260 characters, empty when unknown). Null when it cannot.
using RomanizerFactory = Romanizer* (*)(const char* directory);

// Languages 1 to 18, dialects 0 and 1: one slot each.
inline constexpr int kRomanizerLanguages = 18;
inline constexpr int kRomanizerSlots = kRomanizerLanguages * 2;

// The slot of (language, dialect), or -1 outside 1..18 and 0..1.
inline int romanizer_slot(std::uint32_t language, std::uint32_t dialect) {
    if (language < 1 || language > kRomanizerLanguages || dialect > 1) return -1;
    return static_cast<int>((language - 1) * 2 + dialect);
}

}  // namespace lorvana
