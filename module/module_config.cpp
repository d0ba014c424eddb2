/*
 * Turns the debug log on or off from the environment and from a configuration file.
 * module_read_config applies the environment first and then passes the file line by line to
 * config_line, so a line in the file has the last word. A missing file is no error.
 */
#include "module/module_config.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    const std::string key(p, key_end);
    const char* value = key_end;
    while (is_blank(*value)) ++value;
    // The value runs to the line end, with inner and trailing blanks kept.
    const std::string value_text(value, std::strcspn(value, "\r\n"));

    if (strcasecmp(key.c_str(), "Debug") == 0 || strcasecmp(key.c_str(), "Depurar") == 0) {
        // Only a leading number counts: "1" turns the log on, while "0", a word or no value gives
        // 0 and turns it off.
        set_debug_on(std::strtol(value_text.c_str(), nullptr, 10) != 0);
        return;
    }
    std::fprintf(stderr, "Lorvana: linha desconhecida em %s ignorada: %s\n", path, key.c_str());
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
