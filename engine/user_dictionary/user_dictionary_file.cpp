#include "engine/user_dictionary/user_dictionary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/user_dictionary/user_dictionary_hash_table.h"
#include "engine/user_dictionary/user_dictionary_span.h"
#include "engine/user_dictionary/user_dictionary_volume.h"
#include "platform/file_location.h"

namespace lorvana {
namespace {

constexpr std::size_t kNameLimit = kDictPathSize - 1;
constexpr const char* kBlankValue = " ";

bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The descriptor names a regular file; it is closed otherwise.
bool keep_if_regular(int fd, std::int64_t* size) {
    struct stat st;
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    // Opened without blocking so that a FIFO could not hold the open; a
    // regular file reads and writes the same either way.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

}  // namespace

bool dict_file_open_read(const char* name, std::FILE** file, std::int64_t* size) {
    *file = nullptr;
    *size = 0;
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > kNameLimit) return false;
    // The search opens what it finds; a name that exists as given must be a
    // regular file before it is opened there (a FIFO would block the open).
    struct stat st;
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) return false;
    char resolved[kPathBufferSize];
    if (find_on_path(name, resolved) == 0) return false;
    const int fd = ::open(resolved, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (!keep_if_regular(fd, size)) return false;
    *file = fdopen(fd, "r");
    if (*file == nullptr) {
        ::close(fd);
        return false;
    }
    return true;
}

std::FILE* dict_file_open_write(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    // Emptied only once it is known to be a regular file.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (!keep_if_regular(fd, nullptr)) return nullptr;
    if (ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) ::close(fd);
    return file;
}

bool dictParseLine(RuleContext* ctx, char* line, const char** key, const char** value) {
    char* p = line;
    while (white(*p)) ++p;
    char* const key_start = p;
    char* const tab = std::strchr(key_start, '\t');
    if (tab == nullptr) return false;  // nothing after the key
    for (char* q = key_start; q < tab; ++q) {
        if (!user_dict_char_fits(ctx, *q)) return false;
    }
    char* key_end = tab;
    while (key_end > key_start && white(key_end[-1])) --key_end;
    if (key_end == key_start) return false;

    char* v = tab;
    while (*v == '\t' || *v == ' ') ++v;
    char* value_end = v;
    for (char* q = v; *q != '\0'; ++q) {
        if (white(*q)) {
            *q = ' ';
        } else if (!user_dict_char_fits(ctx, *q)) {
            return false;
        } else {
            value_end = q + 1;
        }
    }
    *key_end = '\0';
    *value_end = '\0';
    *key = key_start;
    *value = value_end == v ? kBlankValue : v;
    return true;
}

void loadUserDictionary(DictionaryVolume* volume, RuleContext* ctx, std::FILE* file) {
    char line[kDictLineRead + 1];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::feof(file) != 0) break;  // the last line lacks its newline
        if (line[0] == '\0') break;
        const char* key = nullptr;
        const char* value = nullptr;
        if (dictParseLine(ctx, line, &key, &value)) volume->store(key, value);
    }
}

int dict_file_write(const DictHashTable* table, const char* name) {
    std::FILE* file = dict_file_open_write(name);
    if (file == nullptr) return 1;
    bool written = true;
    const std::uint32_t buckets = table == nullptr ? 0 : table->bucket_count();
    for (std::uint32_t b = 0; b < buckets && written; ++b) {
        for (const DictEntry* e = table->bucket_head(b); e != nullptr && written; e = e->next) {
            written = std::fputs(e->key, file) >= 0 && std::fputc('\t', file) != EOF &&
                      std::fputs(e->value, file) >= 0 && std::fputc('\n', file) != EOF;
        }
    }
    if (std::fclose(file) != 0) written = false;
    return written ? 0 : 1;
}

}  // namespace lorvana
