// A host for the SSML filter tests: an instance with plain parameters and
// engine services whose dialects and voice datasets the test chooses.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filters/filter_host.h"
#include "filters/host_services.h"
#include "filters/ssml_engine_services.h"
#include "filters/ssml_filter.h"
#include "platform/ral/ral.h"

namespace lorvana::test {

// Dialects and voices are set by the test and read at each call, while asked, loaded and freed
// record what the filter did, so a test can compare loads with frees.
class SsmlTestServices final : public SsmlEngineServices {
public:
    std::vector<std::uint32_t> dialects{0x70000};
    std::map<std::string, std::int32_t> voices;  // dataset name (lower case) -> voice number
    std::vector<std::string> asked;              // names given to ssmlSelectVoice
    int loaded = 0;
    int freed = 0;

    int ssmlListDialects(std::uint32_t* codes, std::int32_t* count) override {
        if (count == nullptr || *count < 0 || (*count > 0 && codes == nullptr)) return 128;
        // A null array is accepted only with a count of 0, and asks for the number of dialects.
        // The caller can then make room and call again to get the codes.
        if (codes == nullptr) {
            *count = static_cast<std::int32_t>(dialects.size());
            return 0;
        }
        std::int32_t n = 0;
        for (std::uint32_t d : dialects) {
            // Codes that do not fit are dropped without an error, and count becomes the number
            // written: three dialects with room for two give 2.
            if (n < *count) codes[n++] = d;
        }
        *count = n;
        return 0;
    }
    void* ssmlLoadVoiceDatasets() override {
        ++loaded;
        // The object itself serves as the list, so nothing is allocated and ssmlSelectVoice can
        // recognise a wrong list by comparing pointers.
        return this;
    }
    void ssmlFreeVoiceDatasets(void* list) override {
        if (list != nullptr) ++freed;
    }
    int ssmlSelectVoice(void* list, const char* name, std::int32_t* voice) override {
        if (list != this) return -17;
        // The name is recorded before it is checked, so empty and unknown names show up in asked
        // too. An empty name answers -12, an unknown one -17, and both leave voice untouched.
        asked.emplace_back(name);
        if (name[0] == '\0') return -12;
        std::string key(name);
        // Only A to Z are lowered, so "Ana" finds the key "ana"; a key stored with capitals would
        // not be found.
        for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const auto it = voices.find(key);
        if (it == voices.end()) return -17;
        *voice = it->second;
        return 0;
    }
};

class SsmlTestHost final : public FilterHost {
public:
    std::uint32_t dialect = 0x70000;
    std::int32_t voice = 1;
    std::int32_t volume = 92;
    bool with_services = true;
    SsmlTestServices services;

    std::uint32_t filterCurrentLanguage() override { return dialect; }
    // Three parameters are known: the dialect, the voice and the volume. Any other pair stores -1
    // and answers 250, and a null place answers 253.
    int filterParamGet(int kind, int number, std::int32_t* place) override {
        if (place == nullptr) return 253;
        if (kind == 0 && number == 2) {
            *place = static_cast<std::int32_t>(dialect);
        } else if (kind == 0 && number == 16) {
            *place = voice;
        } else if (kind == 1 && number == 12) {
            *place = volume;
        } else {
            *place = -1;
            return 250;
        }
        return 0;
    }
    // Clearing with_services gives a host without engine services. The pointer refers to a member,
    // so it is valid only as long as this host.
    SsmlEngineServices* filterSsmlServices() override { return with_services ? &services : nullptr; }
};

// An SSML filter made by its factory over a test host, switched on.
class SsmlFilterFixture {
public:
    SsmlTestHost host;
    HostServices* host_services = nullptr;
    FilterInterface* filter = nullptr;

    SsmlFilterFixture() {
        host_services = host_services_create(&host);
        void* place = nullptr;
        // The filter stays null unless the factory answers 1; run and state need it to be set.
        if (ssml_filter_create(kFilterFactoryMake, &place) == 1) filter = static_cast<FilterInterface*>(place);
        if (filter != nullptr) {
            // The host is set first, so the filter already has it when it is activated.
            filter->setHost(host_services);
            filter->activate();
        }
    }
    ~SsmlFilterFixture() {
        // The filter was given the host services, so it is released before they are destroyed. The
        // host member outlives both, since members go after the destructor body.
        if (filter != nullptr) filter->release();
        host_services_destroy(host_services);
    }
    // A copy would release the same filter and host services a second time.
    SsmlFilterFixture(const SsmlFilterFixture&) = delete;
    SsmlFilterFixture& operator=(const SsmlFilterFixture&) = delete;

    // The engine text of a document; "<null>" when the filter stored none.
    std::string run(const std::string& document, std::uint32_t* status = nullptr) {
        const char* out = nullptr;
        // The output is copied into a string before returning, so the result does not depend on
        // the filter's own storage.
        const std::uint32_t answer = filter->process(document.c_str(), &out, 0);
        if (status != nullptr) *status = answer;
        return out != nullptr ? std::string(out) : std::string("<null>");
    }
    SsmlState* state() const { return static_cast<SsmlFilter*>(filter)->state(); }
};

// A speak element of version 1.0 in the language around a body.
inline std::string speak(const std::string& body, const std::string& lang = "pt-BR") {
    // The body goes in unescaped, so a test can pass markup in it as well as text.
    return "<speak version=\"1.0\" xml:lang=\"" + lang + "\">" + body + "</speak>";
}

}  // namespace lorvana::test
