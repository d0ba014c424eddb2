/*
 * Replaces a handle's dialect key and passes its code to the instance's selectLanguage, once for a
 * nonzero code or in a search over the configuration's sections for code 0. The search tries the
 * header that sorts first as text, then climbs through the sections by their numeric value until
 * one is accepted or the candidates run out. The key goes into the slot before the selection, so
 * after a failed status the slot still holds the key last tried.
 */
#include "engine/language/dialect_select.h"

#include <cstdio>
#include <cstring>

#include "engine/language/config_reader.h"
#include "engine/language/dialect_key.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr int kHeaderMax = 255;
constexpr std::uint32_t kLastCandidateValue = 100;  // "[10.0]"

void replace_key(void** slot, DialectKey* key) {
    if (*slot != nullptr) ralMemFree(*slot);
    *slot = key;
}

// The key of the header, selected; -2 when the key cannot be made.
std::int32_t select_header(void** slot, ZPIInstance* instance, const char* header) {
    DialectKey* key = dialect_key_from_section(header);
    if (key == nullptr) return kZpiNoMemory;
    // The key is made first, so when that fails the slot keeps its old key.
    replace_key(slot, key);
    return instance->selectLanguage(key->code);
}

// The header (with its brackets) that sorts first byte by byte; false when
// the configuration has no section.
bool first_sorted_header(char* out) {
    ConfigReader reader;
    config_reader_open(&reader);
    bool found = false;
    char name[kHeaderMax + 1];
    char header[kHeaderMax + 3];
    for (const char* h = config_first_section(&reader); h != nullptr; h = config_next_section(&reader)) {
        if (!config_section_name(&reader, h, name, kHeaderMax)) break;
        std::snprintf(header, sizeof header, "[%s]", name);
        // This is text order, not number order: "[10.0]" sorts before "[2.0]". `out` is not read
        // until a first header has been copied into it.
        if (!found || std::strcmp(header, out) < 0) std::strcpy(out, header);
        found = true;
    }
    config_reader_close(&reader);
    return found;
}

// The header whose value is the smallest above `above` and below 100;
// "[10.0]" when there is none.
void next_candidate(std::uint32_t above, char* out) {
    ConfigReader reader;
    config_reader_open(&reader);
    bool found = false;
    std::uint32_t best = 0;
    char name[kHeaderMax + 1];
    char header[kHeaderMax + 3];
    for (const char* h = config_first_section(&reader); h != nullptr; h = config_next_section(&reader)) {
        if (!config_section_name(&reader, h, name, kHeaderMax)) break;
        std::snprintf(header, sizeof header, "[%s]", name);
        const std::uint32_t value = dialect_section_value(header);
        // A name without a leading digit has the value 0 and so is never above `above`; this
        // leaves out "[LanguageIndependent]".
        if (value > above && value < kLastCandidateValue && (!found || value < best)) {
            best = value;
            std::strcpy(out, header);
            found = true;
        }
    }
    config_reader_close(&reader);
    if (!found) std::strcpy(out, "[10.0]");
}

}  // namespace

std::int32_t dialect_select(void** slot, ZPIInstance* instance, std::uint32_t code) {
    if (instance == nullptr) return kZpiNoMemory;
    // The old key is freed before anything is selected, so pointers to it are dead even when the
    // selection fails.
    replace_key(slot, nullptr);
    if (code != 0) {
        auto* key = static_cast<DialectKey*>(ralMemAlloc(sizeof(DialectKey)));
        if (key != nullptr) {
            *key = dialect_key_of(code);
            *slot = key;
            return instance->selectLanguage(code);
        }
    }
    char candidate[kHeaderMax + 3];
    if (!first_sorted_header(candidate)) return kZpiNoEngine;
    std::int32_t status = select_header(slot, instance, candidate);
    // The climb starts from value 0, not from the header just tried. With "[1.0]" and "[2.0]" it
    // tries 10, then 20, then "[10.0]", even if the configuration lacks that section.
    std::strcpy(candidate, "[0.0]");
    while (status != kZpiOk) {
        char next[kHeaderMax + 3];
        next_candidate(dialect_section_value(candidate), next);
        // Above 100 next_candidate can only answer "[10.0]" again, and this repeat ends the loop.
        if (std::strcmp(next, candidate) == 0) break;
        std::strcpy(candidate, next);
        status = select_header(slot, instance, candidate);
    }
    return status;
}

}  // namespace lorvana
