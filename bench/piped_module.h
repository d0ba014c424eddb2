// The sd_lorvana that the benchmarks over its pipes drive, started and set
// up as the server sets it up ("INIT", then "AUDIO" with the server's audio
// output). LORVANA_BENCH_MODULE names another sd_lorvana (another build's,
// for a comparison side by side).
#pragma once

#include <cstdlib>
#include <string>

#include "ferramentas/cliente/cliente_modulo.h"

namespace lorvana {

inline bool start_piped_module(cliente::ModuleClient* client, std::string* error) {
    const char* other = std::getenv("LORVANA_BENCH_MODULE");
    const std::string module = other != nullptr && other[0] != '\0' ? other : LORVANA_SD_LORVANA;
    return client->start(module, {}, error) && client->init(error) && client->audio(error);
}

}  // namespace lorvana
