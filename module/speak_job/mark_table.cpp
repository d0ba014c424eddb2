/*
 * Keeps the names of the current utterance's marks in one process-wide array. marks_add hands out
 * numbers from 1 upward, marks_note_reported moves the progress forward, and
 * marks_server_mark_ahead searches what remains. marks_clear keeps the array's memory for the next
 * utterance, while marks_release gives that back too.
 */
#include "module/speak_job/mark_table.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace lorvana {
namespace {

struct MarkTable {
    char** names = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    std::uint32_t reported = 0;  // the highest number reported
};

MarkTable& table() {
    static MarkTable marks;
    return marks;
}

}  // namespace

std::uint32_t marks_add(const char* name) {
    MarkTable& t = table();
    // 0 answers a failure, so the last 32-bit number is never handed out.
    if (t.count == std::numeric_limits<std::uint32_t>::max() - 1) return 0;
    if (t.count == t.capacity) {
        const std::uint32_t most = std::numeric_limits<std::uint32_t>::max() - 1;
        // Capacity runs 32, 64, 128 and so on, and is held at most, so the doubling cannot wrap in
        // 32 bits.
        const std::uint32_t bigger =
            t.capacity == 0 ? kMarkTableStart : (t.capacity > most / 2 ? most : t.capacity * 2);
        auto* grown = static_cast<char**>(std::realloc(t.names, bigger * sizeof(char*)));
        if (!grown) return 0;
        t.names = grown;
        t.capacity = bigger;
    }
    // A null name still takes an entry and a number; only a failed strdup answers 0.
    char* copy = nullptr;
    if (name) {
        copy = strdup(name);
        if (!copy) return 0;
    }
    t.names[t.count++] = copy;
    return t.count;
}

void marks_clear() {
    MarkTable& t = table();
    for (std::uint32_t i = 0; i < t.count; ++i) std::free(t.names[i]);
    t.count = 0;
    t.reported = 0;
}

void marks_release() {
    marks_clear();
    MarkTable& t = table();
    std::free(t.names);
    t.names = nullptr;
    t.capacity = 0;
}

std::uint32_t marks_count() { return table().count; }

const char* marks_name(std::uint32_t number) {
    const MarkTable& t = table();
    return number >= 1 && number <= t.count ? t.names[number - 1] : nullptr;
}

void marks_note_reported(std::uint32_t number) {
    MarkTable& t = table();
    // Progress never moves backward, and a number beyond the table is ignored.
    if (number > t.reported && number <= t.count) t.reported = number;
}

bool is_server_mark(const char* name) {
    return name && std::strncmp(name, kServerMarkPrefix, std::strlen(kServerMarkPrefix)) == 0;
}

bool marks_server_mark_ahead() {
    const MarkTable& t = table();
    // Numbers start at 1 and indexes at 0, so with mark 2 reported the search begins at index 2,
    // which is mark 3.
    for (std::uint32_t i = t.reported; i < t.count; ++i) {
        if (is_server_mark(t.names[i])) return true;
    }
    return false;
}

}  // namespace lorvana
