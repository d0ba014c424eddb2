// Searching the rule program's dictionary data: pure functions over the
// stored bytes, with no structure and no context.
//
// A key is a string of value bytes ended by one 0 byte. Keys compare
// bytewise as unsigned numbers; a key that ends first is the smaller, so a
// key sorts before every longer key that it begins and only an exact match
// is found.
//
// Set data: the keys one after another in ascending order, `total` bytes
// in all (terminators included). Action data: a table of `count` signed
// 16-bit offsets in ascending key order, each relative to the key area
// that follows the table; in the key area each key is followed by its
// 4-byte entry {move A, move B, label (16-bit)}.
//
// No state; any thread, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

inline constexpr std::uint8_t kNoMove = 255;
inline constexpr std::size_t kActionEntrySize = 4;

// The entry that follows an action key.
struct ActionEntry {
    std::uint8_t move_a;  // 255: none
    std::uint8_t move_b;  // 255: none
    std::int16_t label;
};

// <0, 0 or >0 as the key at `a` sorts before, equal to or after the key at
// `b`. `a_end` bounds the key at `a`: its end counts as a terminator.
int compare_keys(const std::uint8_t* a, const std::uint8_t* a_end, const std::uint8_t* b);

// Whether `key` is one of the set's keys: a binary search over byte
// positions, each probe moved back to the start of the key it falls in.
// Empty data (total 0) holds no key, not even the empty one.
bool set_keys_contain(const std::uint8_t* data, std::uint32_t total, const std::uint8_t* key);

// Binary search of the offset table: the address of the key's entry (just
// after the stored key's terminator), or null when the key is not there.
const std::uint8_t* dict_bsearch(const std::uint8_t* offsets, const std::uint8_t* key_area, std::uint32_t count,
                                 const std::uint8_t* key);

ActionEntry action_entry(const std::uint8_t* entry);

}  // namespace lorvana
