#include "module/settings/module_config.h"

#include <strings.h>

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

int module_read_config(const char* path) {
    const char* depurar = std::getenv("LORVANA_DEPURAR");
    if (depurar && depurar[0] != '\0' && std::strcmp(depurar, "0") != 0) set_debug_on(true);
    if (!path || path[0] == '\0') return 0;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    char line[kConfigLineMax + 1];
    while (std::fgets(line, sizeof line, file)) config_line(path, line);
    std::fclose(file);
    return 0;
}

}  // namespace lorvana
