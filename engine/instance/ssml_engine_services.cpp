/*
 * Answers the SSML filter's requests from the engine's dialect configuration and voice datasets.
 * The filter loads a dataset list, selects voices from it by name and hands it back to be freed;
 * in between it holds the list only as an untyped pointer.
 */
#include "engine/instance/ssml_engine_services.h"

#include <cstring>

#include "engine/language/config_reader.h"
#include "engine/voices/voice_dataset.h"

namespace lorvana {
namespace {

static_assert(kVoiceNameLength == static_cast<std::size_t>(kVoiceDatasetNameMax));

class EngineSsmlServices final : public SsmlEngineServices {
public:
    int ssmlListDialects(std::uint32_t* codes, std::int32_t* count) override {
        return config_list_dialects(codes, count);
    }

    // Null when no list could be made; ssmlSelectVoice answers kVoiceSelectMissing for it.
    void* ssmlLoadVoiceDatasets() override {
        VoiceDatasetList* list = voice_dataset_list_new();
        if (list != nullptr) voice_datasets_load(list);
        return list;
    }

    void ssmlFreeVoiceDatasets(void* list) override {
        voice_dataset_list_free(static_cast<VoiceDatasetList*>(list));
    }

    int ssmlSelectVoice(void* list, const char* name, std::int32_t* voice) override {
        if (list == nullptr || name == nullptr) return kVoiceSelectMissing;
        VoiceDataset criteria{};
        // The record's name field holds at most 127 characters: a longer
        // name is cut there, never written past it.
        std::strncpy(criteria.name, name, kVoiceDatasetNameMax);
        criteria.name[kVoiceDatasetNameMax] = '\0';
        const std::int32_t answer = voice_select(static_cast<VoiceDatasetList*>(list), &criteria, kVoiceSelectName);
        // The chosen voice's number is read back from criteria; on any other answer *voice keeps
        // the caller's value.
        if (answer == kVoiceSelectOk && voice != nullptr) *voice = criteria.voice_number;
        return answer;
    }
};

}  // namespace

SsmlEngineServices* engine_ssml_services() {
    static EngineSsmlServices services;
    return &services;
}

}  // namespace lorvana
