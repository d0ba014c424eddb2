/*
 * Opens the trace file on first use and formats lines for it; callers get the file from rom_tap
 * and must test it for null, since the writers use it unchecked.
 */
#include "engine/romanizer/romanizer_trace.h"

#include <cstdlib>
#include <cstring>

namespace lorvana {

namespace {

std::FILE* open_trace() {
    const char* name = std::getenv("QLM_ROMTAP");
    if (name == nullptr || name[0] == '\0') return nullptr;
    return std::fopen(name, "wb");
}

}  // namespace

std::FILE* rom_tap() {
    static std::FILE* const file = open_trace();
    return file;
}

void romTapWriteText(std::FILE* file, const char* text, std::int32_t length) {
    if (text == nullptr) {
        std::fputs("-", file);
        return;
    }
    const std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    if (n == 0 || text[0] == '\0') {
        std::fputs(".", file);
        return;
    }
    // Without the unsigned cast a byte such as 0xE9 could be sign-extended and print as "ffffffe9"
    // instead of "e9".
    for (std::size_t i = 0; i < n; ++i) std::fprintf(file, "%02x", static_cast<unsigned char>(text[i]));
}

void rom_tap_text_line(std::FILE* file, const char* head, const char* text, std::int32_t length) {
    std::fputs(head, file);
    romTapWriteText(file, text, length);
    std::fputs("\n", file);
    std::fflush(file);
}

void rom_tap_line(std::FILE* file, const char* line) {
    std::fputs(line, file);
    std::fflush(file);
}

}  // namespace lorvana
