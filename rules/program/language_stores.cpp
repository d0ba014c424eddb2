#include "rules/program/language_stores.h"

namespace lorvana {
namespace {

template <std::size_t N, std::size_t RowSize>
consteval std::array<DictionaryRow<RowSize>, N> empty_dictionary_rows(bool action) {
    std::array<DictionaryRow<RowSize>, N> rows{};
    for (auto& row : rows) {
        row[kDictionaryRowStream] = 1;  // keys are inp values in every dictionary
        if (action) {
            // The reserved 16-bit words 0, 0xFFFF, 0xFFFF, 0 from byte 32.
            row[34] = row[35] = row[36] = row[37] = 0xFF;
        }
    }
    return rows;
}

// With no keys yet, every dictionary starts at the start of its store.
template <std::size_t N>
consteval std::array<DictionaryRef, N> refs_to(const std::uint8_t* data) {
    std::array<DictionaryRef, N> refs{};
    for (auto& r : refs) r = data;
    return refs;
}

}  // namespace

alignas(16) constinit const std::uint8_t kConstantStore[kConstantStoreSize] = {};
constinit const std::uint8_t* const kConstants[kConstantCount] = {};

constinit const StoreSource kFirstStoreList[] = {{nullptr, 0}};
constinit const StoreSource kSecondStoreList[] = {{kConstantStore, kConstantStoreSize}, {nullptr, 0}};

alignas(16) constinit const std::uint8_t kSetDictionaryStore[kSetDictionaryStoreSize] = {};
constexpr std::array<DictionaryRef, kSetDictionaryCount> kSetDictionaryRefs =
    refs_to<kSetDictionaryCount>(kSetDictionaryStore);
constexpr std::array<DictionaryRow<kSetDictionaryRowSize>, kSetDictionaryCount> kSetDictionaryRows =
    empty_dictionary_rows<kSetDictionaryCount, kSetDictionaryRowSize>(false);

alignas(16) constinit const std::uint8_t kActionDictionaryStore[kActionDictionaryStoreSize] = {};
constexpr std::array<DictionaryRef, kActionDictionaryCount> kActionDictionaryRefs =
    refs_to<kActionDictionaryCount>(kActionDictionaryStore);
constexpr std::array<DictionaryRow<kActionDictionaryRowSize>, kActionDictionaryCount> kActionDictionaryRows =
    empty_dictionary_rows<kActionDictionaryCount, kActionDictionaryRowSize>(true);

constinit const CharacterMapEntry kCharacterMap[1] = {{0, 0, {0, 0, 0}}};
constinit const BuiltinLexicon kBuiltinLexicon = {{nullptr, nullptr, nullptr}, {0, 0, 0}};

}  // namespace lorvana
