// SsmlEngineServices: what the SSML filter needs of the engine.
//
// The filters sit below the engine, so the engine implements this interface
// and hands it out through its instances (FilterHost::filterSsmlServices):
// the dialects that the engine configuration registers, and the voice
// datasets by which a voice element can name a voice.
//
// Threads: any thread; the SSML filter calls it under the SSML Mutex (or
// from processCounted, unlocked). The engine configuration is only read, and
// a dataset list belongs to the caller that loaded it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// The longest voice name a voice choice compares; longer names are cut.
inline constexpr std::size_t kVoiceNameLength = 127;

class SsmlEngineServices {
public:
    // config_list_dialects: with no array, the number of dialect sections in
    // *count; with an array of *count places, their dialect codes and the
    // number stored. 0, or 128 for bad arguments.
    virtual int ssmlListDialects(std::uint32_t* codes, std::int32_t* count) = 0;
    // voice_datasets_load into a new list; null when none could be made.
    virtual void* ssmlLoadVoiceDatasets() = 0;
    // voice_dataset_list_free; null is ignored.
    virtual void ssmlFreeVoiceDatasets(void* list) = 0;
    // voice_select by name (criterion 1) over the list, with a name of at
    // most kVoiceNameLength characters: 0 and the dataset's voice number in
    // *voice; -17 when no dataset has the name, -12 for an empty name.
    virtual int ssmlSelectVoice(void* list, const char* name, std::int32_t* voice) = 0;

protected:
    SsmlEngineServices() = default;
    ~SsmlEngineServices() = default;
    SsmlEngineServices(const SsmlEngineServices&) = default;
    SsmlEngineServices& operator=(const SsmlEngineServices&) = default;
};

}  // namespace lorvana
