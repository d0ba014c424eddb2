#include "platform/file_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/region/region.h"

namespace lorvana {
namespace {

// Only a regular file counts: the opening must not wait for a writer (a
// FIFO), and a directory or a device is no file to read a table from.
bool readable(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

}  // namespace

int find_on_path(const char* name, char* out) {
    if (name == nullptr || name[0] == '\0') return 0;
    const std::size_t name_len = std::strlen(name);

    // The name as given; with an out buffer only when it fits there.
    if ((out == nullptr || name_len < kPathBufferSize) && readable(name)) {
        if (out != nullptr) std::memcpy(out, name, name_len + 1);
        return 1;
    }

    const char* path = std::getenv("PATH");
    if (path == nullptr || path[0] == '\0') return 0;

    char candidate[kPathBufferSize];
    for (const char* entry = path; *entry != '\0';) {
        const std::size_t len = std::strcspn(entry, ":");
        const char* const after = entry[len] == ':' ? entry + len + 1 : entry + len;
        // Room for the entry, a separator, the name and the terminator.
        if (len > 0 && len + name_len + 2 <= kPathBufferSize) {
            const bool has_slash = entry[len - 1] == '/';
            std::memcpy(candidate, entry, len);
            std::size_t at = len;
            if (!has_slash) candidate[at++] = '/';
            std::memcpy(candidate + at, name, name_len + 1);
            if (readable(candidate)) {
                if (out != nullptr) std::memcpy(out, candidate, at + name_len + 1);
                return 1;
            }
        }
        entry = after;
    }
    return 0;
}

int exe_directory(char* out, std::size_t size) {
    // One byte more than a path buffer holds, to tell a target that fills
    // the buffer from one that was cut short.
    char target[kPathBufferSize + 1];
    const ssize_t n = readlink("/proc/self/exe", target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= kPathBufferSize) return 0;
    target[n] = '\0';

    std::size_t dir_len = 0;  // up to and including the last separator
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (target[i] == '/' || target[i] == '\\') dir_len = i + 1;
    }
    if (dir_len == 0) return 0;
    if (out == nullptr || dir_len >= size) return 0;
    std::memcpy(out, target, dir_len);
    out[dir_len] = '\0';
    return 1;
}

char* region_strdup_or_null(const char* s) { return s == nullptr ? nullptr : region_strdup(s); }

}  // namespace lorvana
