// corpos_escritos: the written rule bodies.
//
//     corpos_escritos                 how many are written, per rule module
//                                     ("f61_01.obj 3/65"), then the total;
//                                     the others still run their placeholder
//     corpos_escritos --lista [DIR]   one line per written body: its
//                                     procedure, the place of its
//                                     registration line, and the case files
//                                     of DIR (the source tree's
//                                     tests/rules/cases by default) that call it
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "rules/program/body_table.h"
#include "rules/program/procedure_table.h"

namespace {

// For each procedure a case file calls (`call NAME ...`), the case files.
std::map<std::string, std::set<std::string>> case_callers(const std::filesystem::path& dir) {
    std::map<std::string, std::set<std::string>> callers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().extension() != ".cases") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            std::string name;
            if (words >> first >> name && first == "call") callers[name].insert(entry.path().filename().string());
        }
    }
    return callers;
}

void list_bodies(const std::filesystem::path& cases) {
    const auto callers = case_callers(cases);
    for (std::uint32_t n = 0; n < lorvana::kProcedureCount; ++n) {
        if (!lorvana::body_written(n)) continue;
        const lorvana::BodySource at = lorvana::written_body_source(n);
        const char* name = lorvana::kProcedureTable[n].name;
        std::printf("%u %s %s:%d", n, name, at.file, at.line);
        if (const auto it = callers.find(name); it != callers.end()) {
            for (const std::string& file : it->second) std::printf(" %s", file.c_str());
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--lista") == 0 && argc <= 3) {
        list_bodies(argc == 3 ? argv[2] : LORVANA_RULE_CASES_DIR);
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: corpos_escritos [--lista [CASES_DIR]]\n");
        return 2;
    }
    lorvana::print_body_progress(stdout);
    return 0;
}
