// The voices read from the engine configuration: the process-wide global
// presets ("Voice1" to "Voice8" of each language section) and an instance's
// VoiceTable of dataset voices per sample rate (filled by registrations).
//
// Threads: voice_presets_build runs once in the engine's global set-up on
// the main thread, before any instance exists; afterwards the presets are
// only read. A VoiceTable belongs to one instance and is used on the
// client's thread. No lock.
#pragma once

#include <cstdint>

#include "engine/language/config_reader.h"
#include "engine/voices/voice_slot.h"

namespace lorvana {

inline constexpr std::int32_t kVoiceLanguages = 18;   // language numbers 1 to 18
inline constexpr std::int32_t kVoiceDialects = 2;     // dialect 0 or 1
inline constexpr std::int32_t kVoiceRateIndexes = 3;  // 8000, 11025 and 22050 Hz
inline constexpr std::int32_t kPresetBlocks = kVoiceLanguages * kVoiceDialects;
inline constexpr std::int32_t kVoiceTableBlocks = kPresetBlocks * kVoiceRateIndexes;
inline constexpr std::int32_t kVoiceTableRates[kVoiceRateIndexes] = {8000, 11025, 22050};

inline constexpr const char* kVoicePresetNames[kPresetCount] = {
    "Adult Male 1", "Adult Female 1", "Child 1",          "Adult Male 2",
    "Adult Male 3", "Adult Female 2", "Elderly Female 1", "Elderly Male 1",
};
inline constexpr char kUserVoiceName[] = "User-Defined";

// The voices of one language and dialect (and, in a VoiceTable, one rate).
struct VoiceBlock {
    std::int32_t present;            // the language and dialect have voices
    VoiceSlot voices[kVoiceCount];   // voice numbers 1 to 16
};

struct GlobalPresets {
    VoiceBlock blocks[kPresetBlocks];  // (language - 1) * 2 + dialect
};

struct VoiceTable {
    VoiceBlock blocks[kVoiceTableBlocks];  // ((language - 1) * 2 + dialect) * 3 + rate index
};

// The process-wide presets (static storage).
GlobalPresets* voice_presets();
// Clears and fills the global presets from the configuration; answers them.
GlobalPresets* voice_presets_build();
// Clears and fills an instance's table (every entry ends absent); answers it.
VoiceTable* voice_table_build(VoiceTable* table);
// The section readers of the two walks (owner: the presets or the table).
void voice_presets_read_section(void* owner, const char* name, ConfigReader* reader);
void voice_table_read_section(void* owner, const char* name, ConfigReader* reader);

// The language (bits 16 to 23) and dialect (low byte) of a dialect code.
std::int32_t voice_code_language(std::uint32_t code);
std::int32_t voice_code_dialect(std::uint32_t code);

// The preset block of (language, dialect); null outside 1..18 and 0..1.
VoiceBlock* voice_preset_block(std::int32_t language, std::int32_t dialect);
// The table's block of (language, dialect, rate index); null for a null
// table or any index outside its range (rate indexes 0 to 2 only).
VoiceBlock* voice_table_block(VoiceTable* table, std::int32_t language, std::int32_t dialect,
                              std::int32_t rate_index);
// The entry of voice 1..16 in a block; null for a null block or number.
VoiceSlot* voice_block_entry(VoiceBlock* block, std::int32_t voice);
// The dataset entry of (dialect code, rate index, voice), or null.
VoiceSlot* voice_dataset_entry(VoiceTable* table, std::uint32_t code, std::int32_t rate_index,
                               std::int32_t voice);
// The global preset of (dialect code, voice), present or not; null when the
// code or the number has no place.
VoiceSlot* voice_global_preset(std::uint32_t code, std::int32_t voice);
// The dataset entry's voice when it is present, else the global preset's
// voice (present or not); null when neither has a place.
const VoiceSlot* voice_lookup_preset(std::int32_t rate_index, std::uint32_t code, VoiceTable* table,
                                     std::int32_t voice);

}  // namespace lorvana
