#include "rules/runtime/language/config_text.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace lorvana {
namespace {

// Process-wide: one configuration for the whole engine.
std::atomic<const LanguageRecord* const*> g_language_list{nullptr};
std::once_flag g_built;
std::atomic<std::string*> g_text{nullptr};  // never freed: read until the process ends

// The bytes of one language's text before its first 0xFF.
std::string_view piece_of(const LanguageRecord& language) {
    if (language.config_text == nullptr) return {};
    std::string_view text(language.config_text, language.config_length);
    const std::size_t end = text.find('\xFF');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// From the first section header (at a line's start; lines end with NUL or
// a line feed) whose name begins with a digit; empty when there is none.
std::string_view from_numbered_section(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const bool line_start = i == 0 || text[i - 1] == '\0' || text[i - 1] == '\n';
        if (line_start && text[i] == '[' && text[i + 1] >= '0' && text[i + 1] <= '9') return text.substr(i);
    }
    return {};
}

void build(const LanguageRecord* fallback) {
    const LanguageRecord* const* list = g_language_list.load(std::memory_order_acquire);
    const LanguageRecord* const single[] = {fallback, nullptr};
    if (list == nullptr) list = single;
    auto* text = new std::string;
    for (int i = 0; list[i] != nullptr; ++i) {
        std::string_view piece = piece_of(*list[i]);
        if (i > 0) {
            piece = from_numbered_section(piece);
            text->append("\n\n");
        }
        text->append(piece);
    }
    text->push_back('\xFF');
    g_text.store(text, std::memory_order_release);
}

}  // namespace

void register_language_list(const LanguageRecord* const* list) {
    g_language_list.store(list, std::memory_order_release);
}

void config_text_build(const LanguageRecord* fallback) { std::call_once(g_built, build, fallback); }

const char* config_text() {
    const std::string* text = g_text.load(std::memory_order_acquire);
    return text != nullptr ? text->data() : nullptr;
}

std::size_t config_text_length() {
    const std::string* text = g_text.load(std::memory_order_acquire);
    return text != nullptr ? text->size() : 0;
}

}  // namespace lorvana
