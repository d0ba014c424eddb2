/*
 * Reads voices from the configuration into two fixed tables and answers lookups in them. Both
 * builders clear their table, then walk the configuration sections with a reader callback that
 * skips sections not named by a valid language and dialect. Global presets count as present as
 * soon as their key is found, while dataset voices stay absent until a registration marks them.
 * Lookups take a dialect code apart, turn it into a block index and pass null along when a part is
 * out of range, so only the final result needs a test.
 */
#include "engine/voices/voice_presets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

GlobalPresets g_presets;

constexpr int kValueMax = 255;

// The section name as (language, dialect) when it reads as two numbers
// and both lie in range.
bool section_place(const char* name, std::int32_t* language, std::int32_t* dialect) {
    int first = 0;
    int second = 0;
    // Serves only as a filter: a section name such as "general" yields no numbers and is skipped.
    // The values used come from version_text_parse.
    if (std::sscanf(name, "%d . %d", &first, &second) != 2) return false;
    std::uint8_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    version_text_parse(name, &a, &b, &c);
    if (a < 1 || a > kVoiceLanguages || b > 1) return false;
    *language = a;
    *dialect = static_cast<std::int32_t>(b);
    return true;
}

// The key's value split into the eight parameters; false when the key is
// missing. Missing numbers stay 0.
bool read_voice(ConfigReader* reader, const char* section, const char* key, VoiceSlot* voice) {
    char* value = config_get_value(reader, section, key);
    if (value == nullptr) return false;
    char text[kValueMax + 1];
    std::strncpy(text, value, kValueMax);
    text[kValueMax] = '\0';
    // The text was copied, so the value can go back before parsing. Anything beyond 255 characters
    // is cut off.
    ralMemFree(value);
    char* cursor = text;
    for (std::int32_t i = 0; i < kVoiceParamCount; ++i) {
        char* end = nullptr;
        const long number = std::strtol(cursor, &end, 10);
        // No progress means the end of the text or something that is not a number. "50 60,70"
        // gives 50 and 60, then stops at the comma.
        if (end == cursor) break;
        voice->params[i] = static_cast<std::int32_t>(number);
        cursor = end;
    }
    voice_update_units(voice);
    return true;
}

}  // namespace

GlobalPresets* voice_presets() { return &g_presets; }

void voice_presets_read_section(void* owner, const char* name, ConfigReader* reader) {
    std::int32_t language = 0;
    std::int32_t dialect = 0;
    if (!section_place(name, &language, &dialect)) return;
    auto* presets = static_cast<GlobalPresets*>(owner);
    VoiceBlock& block = presets->blocks[(language - 1) * kVoiceDialects + dialect];
    // Set even when the section has no voice keys; each voice carries its own present flag.
    block.present = 1;
    for (std::int32_t v = 1; v <= kPresetCount; ++v) {
        char key[16];
        std::snprintf(key, sizeof key, "Voice%u", static_cast<unsigned>(v));
        VoiceSlot& voice = block.voices[v - 1];
        // A missing key leaves the slot zeroed and absent, and the remaining voices are still
        // read.
        if (!read_voice(reader, name, key, &voice)) continue;
        voice_store_name(&voice, kVoicePresetNames[v - 1]);
        voice.present = 1;
    }
}

void voice_table_read_section(void* owner, const char* name, ConfigReader* reader) {
    std::int32_t language = 0;
    std::int32_t dialect = 0;
    if (!section_place(name, &language, &dialect)) return;
    auto* table = static_cast<VoiceTable*>(owner);
    for (std::int32_t v = 1; v <= kPresetCount; ++v) {
        for (std::int32_t r = 0; r < kVoiceRateIndexes; ++r) {
            char key[64];
            std::snprintf(key, sizeof key, "Voice%uDataset%u.%u.%u", static_cast<unsigned>(v),
                          static_cast<unsigned>(language), static_cast<unsigned>(dialect),
                          static_cast<unsigned>(kVoiceTableRates[r]));
            // The block cannot be null here, because section_place has checked the language and
            // dialect and r stays below the number of rates.
            VoiceSlot& voice = voice_table_block(table, language, dialect, r)->voices[v - 1];
            if (read_voice(reader, name, key, &voice)) voice_store_name(&voice, kVoicePresetNames[v - 1]);
            // A configured dataset voice counts only once it is registered.
            voice.present = 0;
        }
    }
}

GlobalPresets* voice_presets_build() {
    // Must come before the walk, since read_voice writes only the numbers it finds and relies on
    // zeros for the rest.
    std::memset(&g_presets, 0, sizeof g_presets);
    ConfigReader reader;
    config_reader_open(&reader);
    config_for_each_section(&g_presets, &reader, &voice_presets_read_section);
    config_reader_close(&reader);
    return &g_presets;
}

VoiceTable* voice_table_build(VoiceTable* table) {
    if (table == nullptr) return nullptr;
    std::memset(table, 0, sizeof *table);
    ConfigReader reader;
    config_reader_open(&reader);
    config_for_each_section(table, &reader, &voice_table_read_section);
    config_reader_close(&reader);
    return table;
}

std::int32_t voice_code_language(std::uint32_t code) { return static_cast<std::int32_t>((code >> 16) & 0xFF); }

// Bits 8 to 15 are ignored: 0x60801 gives language 6 and dialect 1, just as 0x60001 does.
std::int32_t voice_code_dialect(std::uint32_t code) { return static_cast<std::int32_t>(code & 0xFF); }

VoiceBlock* voice_preset_block(std::int32_t language, std::int32_t dialect) {
    if (language < 1 || language > kVoiceLanguages || dialect < 0 || dialect >= kVoiceDialects) return nullptr;
    return &g_presets.blocks[(language - 1) * kVoiceDialects + dialect];
}

VoiceBlock* voice_table_block(VoiceTable* table, std::int32_t language, std::int32_t dialect,
                              std::int32_t rate_index) {
    if (table == nullptr || language < 1 || language > kVoiceLanguages || dialect < 0 ||
        dialect >= kVoiceDialects || rate_index < 0 || rate_index >= kVoiceRateIndexes) {
        return nullptr;
    }
    // Rates lie next to each other within a dialect. Language 2, dialect 1 and rate index 2 give
    // ((2 - 1) * 2 + 1) * 3 + 2 = 11.
    return &table->blocks[((language - 1) * kVoiceDialects + dialect) * kVoiceRateIndexes + rate_index];
}

VoiceSlot* voice_block_entry(VoiceBlock* block, std::int32_t voice) {
    if (block == nullptr || voice < 1 || voice > kVoiceCount) return nullptr;
    return &block->voices[voice - 1];
}

VoiceSlot* voice_dataset_entry(VoiceTable* table, std::uint32_t code, std::int32_t rate_index,
                               std::int32_t voice) {
    return voice_block_entry(
        voice_table_block(table, voice_code_language(code), voice_code_dialect(code), rate_index), voice);
}

VoiceSlot* voice_global_preset(std::uint32_t code, std::int32_t voice) {
    return voice_block_entry(voice_preset_block(voice_code_language(code), voice_code_dialect(code)), voice);
}

const VoiceSlot* voice_lookup_preset(std::int32_t rate_index, std::uint32_t code, VoiceTable* table,
                                     std::int32_t voice) {
    const VoiceSlot* dataset = voice_dataset_entry(table, code, rate_index, voice);
    // Having a place is not enough: a dataset entry read from the configuration but not registered
    // is passed over.
    if (dataset != nullptr && dataset->present != 0) return dataset;
    return voice_global_preset(code, voice);
}

}  // namespace lorvana
