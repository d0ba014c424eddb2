// The IPA tables of the dialects and the selectors over them.
//
// Six table sets exist. Set E, the one of the Portuguese dialect 0x70000,
// carries its phone symbols. Sets A to D and F cover the characters of
// languages the rule program does not speak: their records match and consume
// as they should but carry empty phone texts, so those characters are taken
// out of the input and write nothing.
//
// Threads: any thread; the tables are constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "filters/ipa_lookup.h"

namespace lorvana {

struct IpaTableSet {
    std::span<const IpaPair> pairs;
    std::span<const IpaSingle> singles;
};

// The sets themselves, for callers that walk them.
const IpaTableSet& ipa_table_set_a();
const IpaTableSet& ipa_table_set_b();
const IpaTableSet& ipa_table_set_c();
const IpaTableSet& ipa_table_set_d();
const IpaTableSet& ipa_table_set_e();
const IpaTableSet& ipa_table_set_f();

// ipa_lookup over one set's tables (same arguments after the tables, same
// answers).
using IpaSelector = int (*)(std::uint32_t code, std::uint32_t next, char* out,
                            std::size_t out_size, std::uint8_t* consumed);
int ipa_lookup_set_a(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed);
int ipa_lookup_set_b(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed);
int ipa_lookup_set_c(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed);
int ipa_lookup_set_d(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed);
int ipa_lookup_set_e(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed);
int ipa_lookup_set_f(std::uint32_t code, std::uint32_t next, char* out, std::size_t out_size,
                     std::uint8_t* consumed);

// The selector of a dialect code:
//   A 0x10000; B 0x10001; C 0x30001, 0x40000; D 0x30000;
//   E 0x50000, 0x60000, 0x60001, 0x60100, 0x60101, 0x60201, 0x60800, 0x60801,
//     0x70000, 0x80000;
//   F 0x80800, 0x90000, 0xa0000.
// Null for any other dialect, which has no table.
IpaSelector ipa_selector_for_dialect(std::uint32_t dialect);

}  // namespace lorvana
