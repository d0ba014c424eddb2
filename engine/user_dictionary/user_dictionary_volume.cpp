/*
 * Holds one volume's entries in a hash table that is made on the first load or update and then
 * kept until the volume is destroyed. Keys and values are stored as region copies cut to their
 * limits, so the caller's texts need not outlive the call. Client calls edit and walk the table,
 * while replaceSpan answers the rules from it. replaceSpan leaves the text it read in word, which
 * insertLast later writes back.
 */
#include "engine/user_dictionary/user_dictionary_volume.h"

#include <climits>
#include <cstring>
#include <new>

#include "engine/user_dictionary/user_dictionary_file.h"
#include "engine/user_dictionary/user_dictionary_span.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

constexpr std::int64_t kBytesPerBucket = 15;
constexpr std::int32_t kTableRequestForTinyFile = 256;

// An arena copy of at most `limit` characters of the text; null when the
// arena refuses.
char* copy_at_most(const char* text, std::size_t limit) {
    // The limit is tested first, so no character beyond it is read.
    std::size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    auto* copy = static_cast<char*>(region_malloc(n + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

}  // namespace

DictionaryVolume* DictionaryVolume::create() {
    // The volume starts out zeroed: no table, state kVolumeNoTable, and an empty word and path.
    void* memory = region_calloc(1, sizeof(DictionaryVolume));
    return memory == nullptr ? nullptr : new (memory) DictionaryVolume{};
}

void DictionaryVolume::destroy() {
    // The iterator is cleared while the table it may refer to still exists.
    iterator.clear();
    if (table != nullptr) table->destroy(true, true);
    table = nullptr;
    region_free(this);
}

bool DictionaryVolume::ensure_table(std::int32_t size) {
    // The size counts only when the table is made; a later load adds to the existing table without
    // resizing it.
    if (table != nullptr) return true;
    table = DictHashTable::create(size, 1, 1);
    if (table == nullptr) return false;
    state = kVolumeLoaded;
    return true;
}

int DictionaryVolume::load(RuleContext* ctx, const char* name) {
    std::FILE* file = nullptr;
    std::int64_t size = 0;
    if (!dict_file_open_read(name, &file, &size)) return 1;
    // An empty file counts as success but makes no table and leaves path alone.
    if (size == 0) {
        std::fclose(file);
        return 0;
    }
    // A file of 3000 bytes asks for 200 buckets. One below 15 bytes divides to 0 and asks for 256
    // instead.
    std::int64_t request = size / kBytesPerBucket;
    if (request == 0) request = kTableRequestForTinyFile;
    // The range test must precede the cast, which would otherwise cut a large request short.
    if (request > INT_MAX || !ensure_table(static_cast<std::int32_t>(request))) {
        std::fclose(file);
        return 2;
    }
    loadUserDictionary(this, ctx, file);
    std::fclose(file);
    // The name as the client gave it; it fits, the open checked its length.
    std::strncpy(path, name, kDictPathSize - 1);
    // strncpy adds no terminator when the name fills the space, so one is set here.
    path[kDictPathSize - 1] = '\0';
    return 0;
}

int DictionaryVolume::save(const char* name) const { return dict_file_write(table, name); }

int DictionaryVolume::store(const char* key, const char* value) {
    // Unlike update, this does not make a table; one must already exist.
    if (table == nullptr) return 2;
    char* k = copy_at_most(key, kDictKeyLimit);
    char* v = k == nullptr ? nullptr : copy_at_most(value, kDictValueLimit);
    // A successful insert hands both copies to the table, which releases them with its entries.
    // Until then they belong to this function, and v is null if either copy failed.
    if (v == nullptr || table->insert(k, v) == 0) {
        region_free(k);
        region_free(v);
        return 2;
    }
    state = kVolumeChanged;
    return 0;
}

int DictionaryVolume::update(const char* key, const char* value) {
    if (!ensure_table(kTableRequestOnUpdate)) return 2;
    // The new texts are copied before the old entry goes, since the caller
    // may hand in the very value the table holds.
    char* k = nullptr;
    char* v = nullptr;
    bool copied = true;
    // A null value asks for removal only, so nothing is copied.
    if (value != nullptr) {
        k = copy_at_most(key, kDictKeyLimit);
        v = k == nullptr ? nullptr : copy_at_most(value, kDictValueLimit);
        copied = v != nullptr;
    }
    // store skips this step, so storing a key twice keeps both entries, while update takes out the
    // newest before adding its own.
    if (table->find(key) != nullptr) {
        table->remove(key, true, true, &iterator);
        state = kVolumeChanged;
    }
    // Removing a key that is not there also answers 0.
    if (value == nullptr) return 0;
    if (!copied || table->insert(k, v) == 0) {
        region_free(k);
        region_free(v);
        return 2;
    }
    state = kVolumeChanged;
    return 0;
}

int DictionaryVolume::first(const char** key, const char** value) {
    *key = nullptr;
    *value = nullptr;
    // A missing table and a table without entries give the same answer, with both outputs already
    // null.
    if (table == nullptr || !iterator.first(table)) return 4;
    *key = iterator.key();
    *value = iterator.value();
    return 0;
}

int DictionaryVolume::next(const char** key, const char** value) {
    *key = nullptr;
    *value = nullptr;
    // Continues from the iterator's position, so first has to come before it.
    if (table == nullptr || !iterator.next()) return 4;
    *key = iterator.key();
    *value = iterator.value();
    return 0;
}

const char* DictionaryVolume::lookup(const char* key) const {
    return table == nullptr || key == nullptr ? nullptr : table->find(key);
}

int DictionaryVolume::replaceSpan(RuleContext* ctx, std::uint32_t left, std::uint32_t right) {
    if (table == nullptr) return 2;
    // The word is filled in before the search, so it is remembered even when the table lacks it.
    if (!user_dict_span_text(ctx, left, right, word, sizeof word)) return 3;
    const char* value = table->find(word);
    if (value == nullptr) return 5;
    // A value the stream cannot hold would be cut short inside the span,
    // so the span is left whole instead.
    if (!user_dict_text_fits(ctx, value)) return 3;
    return user_dict_replace_span(ctx, left, right, value) ? 0 : 3;
}

int DictionaryVolume::insertLast(RuleContext* ctx, std::uint32_t left, std::uint32_t right) {
    // An empty word means there is nothing to put back, and the span stays untouched.
    if (word[0] == '\0') return 5;
    return user_dict_replace_span(ctx, left, right, word) ? 0 : 3;
}

}  // namespace lorvana
