// Voice datasets: the descriptions of recorded voices that a language's
// configuration section may list ("Voice<n>Dataset<a.b>.<rate>", with an
// optional ".mrcp" name), loaded into a list that the text filters own,
// and the choice of one dataset by criteria. The built-in configuration
// lists none.
//
// Threads: any thread, on the caller's own list. No lock (the
// configuration text is only read).
#pragma once

#include <cstdint>

#include "engine/language/config_reader.h"

namespace lorvana {

inline constexpr int kVoiceDatasetNameMax = 127;
inline constexpr int kVoiceDatasetDialects = 32;

// One dataset, from the ordinary heap (std::malloc). Also the criteria
// record of voice_select, which writes the chosen dataset into it.
struct VoiceDataset {
    char name[kVoiceDatasetNameMax + 1];  // empty when none
    std::uint32_t dialect_code;
    std::int32_t voice_number;   // 1 .. 7
    std::int32_t dataset_number;
    std::int32_t rate;           // 8000, 11025 or 22050 Hz
    std::int32_t age_class;      // 0 child (voice 3), 2 elderly (voice 7), 1 the others
    std::int32_t ordinal;        // 1 for voices 4 and 6, 2 for voice 5, else 0
    std::uint32_t reserved;
    char* texts[2];              // ordinary heap or null; freed with the record
    std::uint32_t last_word;     // compared by criterion 2
};

// The list, from the platform allocator (ralMemAlloc).
struct VoiceDatasetList {
    std::int32_t count;
    std::int32_t capacity;                           // places for dialect codes: 32 once loaded
    std::uint32_t dialect_codes[kVoiceDatasetDialects];
    VoiceDataset** records;                          // count references, ordinary heap
};

// Criteria bits of voice_select, applied in this order.
enum VoiceSelectFlag : std::uint32_t {
    kVoiceSelectName = 1,      // the name, case-insensitively; an empty name answers -12
    kVoiceSelectLastWord = 2,
    kVoiceSelectDialect = 4,
    kVoiceSelectVoice = 8,
    kVoiceSelectDataset = 16,
    kVoiceSelectRate = 32,
};

inline constexpr std::int32_t kVoiceSelectOk = 0;
inline constexpr std::int32_t kVoiceSelectMissing = -12;   // no flags, no list or no criteria name
inline constexpr std::int32_t kVoiceSelectNoneFits = -17;  // no dataset, or not exactly one fits

// An empty list (platform allocator), or null when the arena refuses.
VoiceDatasetList* voice_dataset_list_new();

// Appends the datasets of every dialect that the combined configuration
// lists.
void voice_datasets_load(VoiceDatasetList* list);
// The same over the reader's own text.
void voice_datasets_load_from(VoiceDatasetList* list, ConfigReader* reader);

// 0 with the one dataset that fits copied into `criteria`; -12 or -17
// (see the constants). An empty list is loaded first.
std::int32_t voice_select(VoiceDatasetList* list, VoiceDataset* criteria, std::uint32_t flags);

// Sets the reference to none.
void voice_dataset_list_clear(VoiceDatasetList** reference);
// Frees each record with its two texts; the count becomes 0.
void voice_dataset_list_free_records(VoiceDatasetList* list);
// The records, then the list; 0 (also for null).
std::int32_t voice_dataset_list_free(VoiceDatasetList* list);
void voice_dataset_noop();
std::int32_t voice_dataset_zero();

}  // namespace lorvana
