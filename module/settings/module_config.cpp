#include "module/settings/module_config.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module/debug_log.h"

namespace lorvana {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_key(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

void config_line(const char* path, const char* line) {
    const char* p = line;
    while (is_blank(*p)) ++p;
    if (*p == '\0' || *p == '#' || *p == '\r' || *p == '\n') return;
    const char* key_end = p;
    while (!ends_key(*key_end)) ++key_end;
    const std::size_t key_length = static_cast<std::size_t>(key_end - p);
    const char* value = key_end;
    while (is_blank(*value)) ++value;

    // Read in place: a start-up line needs no memory of its own. The
    // number stops at the line's end, which is no digit.
    const auto is_key = [&](const char* name) {
        return std::strlen(name) == key_length && strncasecmp(p, name, key_length) == 0;
    };
    if (is_key("Debug") || is_key("Depurar")) {
        const bool empty = *value == '\r' || *value == '\n';
        set_debug_on(!empty && std::strtol(value, nullptr, 10) != 0);
        return;
    }
    std::fprintf(stderr, "Lorvana: linha desconhecida em %s ignorada: %.*s\n", path,
                 static_cast<int>(key_length), p);
}

namespace {

// The configuration file, when it is a regular file of at most
// kConfigMaxBytes; otherwise null, and one line on the standard error
// stream says why it is not read (a missing file is said nothing of).
std::FILE* open_config(const char* path) {
    // Not blocking, so that a FIFO with no writer cannot hold up the
    // start-up (Speech Dispatcher waits for the answer to INIT).
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat about {};
    const char* refused = nullptr;
    if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
        refused = "nao e um arquivo comum";
    } else if (about.st_size > kConfigMaxBytes) {
        refused = "passa de 1 MiB";
    }
    if (refused) {
        std::fprintf(stderr, "Lorvana: configuracao %s ignorada: %s\n", path, refused);
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "r");
    if (!file) close(fd);
    return file;
}

}  // namespace

int module_read_config(const char* path) {
    const char* depurar = std::getenv("LORVANA_DEPURAR");
    if (depurar && depurar[0] != '\0' && std::strcmp(depurar, "0") != 0) set_debug_on(true);
    if (!path || path[0] == '\0') return 0;
    std::FILE* file = open_config(path);
    if (!file) return 0;
    // A file that grows while it is read is read up to the limit.
    char line[kConfigLineMax + 1];
    while (std::ftell(file) < kConfigMaxBytes && std::fgets(line, sizeof line, file)) {
        config_line(path, line);
    }
    std::fclose(file);
    return 0;
}

}  // namespace lorvana
