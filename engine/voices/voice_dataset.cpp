/*
 * Builds a list of voice dataset records from the configuration and picks the single record that
 * meets a caller's criteria. Loading walks the listed dialects, then voices 1 to 7, then three
 * sample rates, and appends one record for each key that has a value. Selection loads an empty
 * list first, counts the records that pass the requested tests and copies the winner into the
 * criteria record. Records and their pointer array come from the C heap but the list itself from
 * the platform allocator, so each must go back through its own family of calls.
 */
#include "engine/voices/voice_dataset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/language/dialect_key.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::int32_t kRates[] = {8000, 11025, 22050};
constexpr int kFirstVoice = 1;
constexpr int kLastVoice = 7;
// Language 6 may name its 8000 Hz data by a corpus at 7938 Hz instead.
constexpr std::uint8_t kCorpusLanguage = 6;
constexpr int kKeyMax = 96;

std::int32_t age_class_of(int voice) {
    if (voice == 3) return 0;  // "Child 1"
    if (voice == 7) return 2;  // "Elderly Female 1"
    return 1;
}

// Counts from zero among voices of one kind: the adult males are voices 1, 4 and 5 and get 0, 1
// and 2.
std::int32_t ordinal_of(int voice) {
    if (voice == 4 || voice == 6) return 1;  // "Adult Male 2", "Adult Female 2"
    if (voice == 5) return 2;                // "Adult Male 3"
    return 0;
}

// The first word of the value (leading blanks skipped), at most 127
// characters.
void copy_first_word(char* out, const char* value) {
    while (*value == ' ' || *value == '\t') ++value;
    int n = 0;
    for (; value[n] != '\0' && value[n] != ' ' && value[n] != '\t' && n < kVoiceDatasetNameMax; ++n) {
        out[n] = value[n];
    }
    // The loop stops with n at 127 at the latest, so the terminator still lands inside the 128
    // characters of a record's name.
    out[n] = '\0';
}

// Grows the pointer array by one place; for the first record the array is null and realloc acts as
// malloc. On failure the old array and count stay valid, and the record still belongs to the
// caller, which must free it.
bool append(VoiceDatasetList* list, VoiceDataset* record) {
    auto* grown = static_cast<VoiceDataset**>(
        std::realloc(list->records, sizeof(VoiceDataset*) * static_cast<std::size_t>(list->count + 1)));
    if (grown == nullptr) return false;
    list->records = grown;
    list->records[list->count++] = record;
    return true;
}

// One dataset key's record appended; false when memory ran out (the load
// ends then).
bool load_one(VoiceDatasetList* list, ConfigReader* reader, const char* section, const char* key,
              const char* value, std::uint32_t code, int voice, std::int32_t rate) {
    // Zeroed memory gives an empty name and null texts, so a record without a ".mrcp" key is
    // already complete and its texts can go to free as they are.
    auto* record = static_cast<VoiceDataset*>(std::calloc(1, sizeof(VoiceDataset)));
    if (record == nullptr) return false;
    // Takes the leading number only: "12 abc" gives 12, and a value that starts with no number
    // gives 0.
    record->dataset_number = static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
    record->dialect_code = code;
    record->voice_number = voice;
    record->rate = rate;
    record->age_class = age_class_of(voice);
    record->ordinal = ordinal_of(voice);
    // A key has at most 95 characters, so with ".mrcp" and the terminator the longest result needs
    // 101 of these 104 bytes.
    char name_key[kKeyMax + 8];
    std::snprintf(name_key, sizeof name_key, "%s.mrcp", key);
    if (char* name = config_get_value(reader, section, name_key)) {
        copy_first_word(record->name, name);
        ralMemFree(name);
    }
    if (!append(list, record)) {
        std::free(record);
        return false;
    }
    return true;
}

bool load_dialect(VoiceDatasetList* list, ConfigReader* reader, std::uint32_t code) {
    // Two ints of at most 11 characters each, the dot and the terminator just fit in 24 bytes.
    char section[24];
    std::snprintf(section, sizeof section, "%d.%d", static_cast<int>(code_language(code)),
                  static_cast<int>(code_dialect(code)));
    for (int voice = kFirstVoice; voice <= kLastVoice; ++voice) {
        for (const std::int32_t rate : kRates) {
            char key[kKeyMax];
            std::snprintf(key, sizeof key, "Voice%dDataset%s.%d", voice, section, static_cast<int>(rate));
            char* value = config_get_value(reader, section, key);
            // The corpus key is tried only when the normal 8000 Hz key is missing. It overwrites
            // key, so load_one looks for the name under it, for example
            // "Voice2Corpus6.1.7938.mrcp", while the record still gets rate 8000.
            if (value == nullptr && code_language(code) == kCorpusLanguage && rate == 8000) {
                std::snprintf(key, sizeof key, "Voice%dCorpus%s.7938", voice, section);
                value = config_get_value(reader, section, key);
            }
            if (value == nullptr) continue;
            const bool loaded = load_one(list, reader, section, key, value, code, voice, rate);
            // Released before the result is tested, so the value is not leaked when loading stops.
            ralMemFree(value);
            if (!loaded) return false;
        }
    }
    return true;
}

bool matches(const VoiceDataset& record, const VoiceDataset& criteria, std::uint32_t bit) {
    switch (bit) {
    case kVoiceSelectName: return ralStrNICmp(0, record.name, criteria.name) == 0;
    case kVoiceSelectLastWord: return record.last_word == criteria.last_word;
    case kVoiceSelectDialect: return record.dialect_code == criteria.dialect_code;
    case kVoiceSelectVoice: return record.voice_number == criteria.voice_number;
    case kVoiceSelectDataset: return record.dataset_number == criteria.dataset_number;
    case kVoiceSelectRate: return record.rate == criteria.rate;
    default: return true;
    }
}

}  // namespace

VoiceDatasetList* voice_dataset_list_new() {
    void* memory = ralMemAlloc(sizeof(VoiceDatasetList));
    if (memory == nullptr) return nullptr;
    // Value initialisation sets the count to 0 and the array to null, which the first append and
    // voice_select's empty test depend on.
    return new (memory) VoiceDatasetList{};
}

// Appends without clearing. Loading a list that already has records would list each dataset twice,
// and voice_select would then find two fits where there was one and answer -17. When memory runs
// out, the records appended so far stay in the list.
void voice_datasets_load_from(VoiceDatasetList* list, ConfigReader* reader) {
    if (list == nullptr || reader == nullptr) return;
    list->capacity = kVoiceDatasetDialects;
    std::int32_t listed = kVoiceDatasetDialects;
    if (config_list_dialects_in(reader, list->dialect_codes, &listed) != 0) {
        list->capacity = 0;
        return;
    }
    for (std::int32_t i = 0; i < listed; ++i) {
        if (!load_dialect(list, reader, list->dialect_codes[i])) return;
    }
}

void voice_datasets_load(VoiceDatasetList* list) {
    ConfigReader reader;
    config_reader_open(&reader);
    voice_datasets_load_from(list, &reader);
    config_reader_close(&reader);
}

std::int32_t voice_select(VoiceDatasetList* list, VoiceDataset* criteria, std::uint32_t flags) {
    if (flags == 0 || list == nullptr || criteria == nullptr) return kVoiceSelectMissing;
    if (list->count == 0) voice_datasets_load(list);
    if (list->count == 0) return kVoiceSelectNoneFits;
    // Tested after the load, so a list that stays empty answers -17 even if the criteria name is
    // empty too.
    if ((flags & kVoiceSelectName) != 0 && criteria->name[0] == '\0') return kVoiceSelectMissing;

    // Each criterion keeps the records that still fit; `left` counts them.
    const VoiceDataset* fit = nullptr;
    std::int32_t left = 0;
    for (std::int32_t i = 0; i < list->count; ++i) {
        const VoiceDataset& record = *list->records[i];
        bool fits = true;
        // Walks the bits 1, 2, 4 up to 32 and stops at the first failed test. With flags 12 only
        // the dialect (4) and the voice number (8) are compared.
        for (std::uint32_t bit = kVoiceSelectName; bit <= kVoiceSelectRate && fits; bit <<= 1) {
            if ((flags & bit) != 0) fits = matches(record, *criteria, bit);
        }
        if (!fits) continue;
        fit = &record;
        ++left;
    }
    // Two or more fits fail just as none does, and the criteria record is left unchanged.
    if (left != 1) return kVoiceSelectNoneFits;
    std::memcpy(criteria->name, fit->name, kVoiceDatasetNameMax);
    criteria->name[kVoiceDatasetNameMax] = '\0';
    criteria->voice_number = fit->voice_number;
    criteria->dataset_number = fit->dataset_number;
    criteria->rate = fit->rate;
    criteria->dialect_code = fit->dialect_code;
    criteria->age_class = fit->age_class;
    criteria->ordinal = fit->ordinal;
    // Only the pointers are copied. The texts still belong to the list's record, so the caller
    // must not free them or use them after the records are freed.
    criteria->texts[0] = fit->texts[0];
    criteria->texts[1] = fit->texts[1];
    return kVoiceSelectOk;
}

// Frees nothing; whoever still needs to release the list must hold another pointer to it.
void voice_dataset_list_clear(VoiceDatasetList** reference) {
    if (reference != nullptr) *reference = nullptr;
}

void voice_dataset_list_free_records(VoiceDatasetList* list) {
    if (list == nullptr) return;
    for (std::int32_t i = 0; i < list->count; ++i) {
        VoiceDataset* record = list->records[i];
        if (record == nullptr) continue;
        std::free(record->texts[0]);
        std::free(record->texts[1]);
        std::free(record);
    }
    std::free(list->records);
    // A null array and a zero count make the list usable again: the next voice_select loads it
    // afresh.
    list->records = nullptr;
    list->count = 0;
}

std::int32_t voice_dataset_list_free(VoiceDatasetList* list) {
    if (list == nullptr) return 0;
    voice_dataset_list_free_records(list);
    ralMemFree(list);
    return 0;
}

void voice_dataset_noop() {}

std::int32_t voice_dataset_zero() { return 0; }

}  // namespace lorvana
