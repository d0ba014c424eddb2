// gerar_familias_globais: turns the other names of the rule program's
// globals (rules/program/globals.def, "family:name ...") into one C++
// namespace per family, so that a rule body may name a global as its
// family does: global::text::chars_read is the very entry
// global::char_count_value.
//
//   gerar_familias_globais DEF HEADER TABLE
//
// HEADER declares the names; TABLE lists every (family, name, entry) for the
// tests. A name that is a C++ keyword gets a trailing underscore
// (durations:default would be global::durations::default_). What cannot be
// written as C++ fails with "file:line: message" on standard error and exit
// status 1: a name that is no identifier, a family whose namespace would
// share its name with a global, one family's name given twice. An output
// is rewritten only when it changes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ferramentas/cpp_keywords.h"

namespace {

struct FamilyName {
    std::string name;        // as globals.def writes it
    std::string identifier;  // as C++ writes it
    std::string global;      // the canonical name of its global
};

struct Definitions {
    std::map<std::string, int> globals;  // canonical name -> line
    std::map<std::string, std::vector<FamilyName>> families;  // in declaration order
    std::vector<std::string> faults;
};

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool is_identifier(const std::string& s) {
    if (s.empty() || std::isalpha(static_cast<unsigned char>(s[0])) == 0) return false;
    return std::all_of(s.begin(), s.end(), is_word_char) && s.find("__") == std::string::npos;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A definition line, LORVANA_GLOBAL(decl, kind, nth, name, "aliases") and
// anything after it: its canonical name and its other names.
bool read_global_line(const std::string& line, std::string& name, std::string& aliases) {
    const std::string head = "LORVANA_GLOBAL(";
    if (!line.starts_with(head)) return false;
    const std::size_t open = line.find('"', head.size());
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos || trimmed(line.substr(close + 1)).rfind(')', 0) != 0) return false;
    // The four fields before the quoted names, each closed by a comma.
    const std::string before = trimmed(line.substr(head.size(), open - head.size()));
    if (!before.ends_with(',')) return false;
    std::vector<std::string> fields;
    std::istringstream in(before.substr(0, before.size() - 1));
    for (std::string field; std::getline(in, field, ',');) fields.push_back(trimmed(field));
    if (fields.size() != 4) return false;
    const auto digits = [](const std::string& f) {
        return !f.empty() && std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto word = [](const std::string& f) { return !f.empty() && std::all_of(f.begin(), f.end(), is_word_char); };
    if (!digits(fields[0]) || !word(fields[1]) || !digits(fields[2]) || !word(fields[3])) return false;
    name = fields[3];
    aliases = line.substr(open + 1, close - open - 1);
    return true;
}

std::optional<std::string> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Definitions read_definitions(const std::string& file, const std::string& text) {
    Definitions d;
    std::map<std::pair<std::string, std::string>, int> given;  // (family, identifier) -> line
    std::istringstream in(text);
    std::string line;
    for (int line_no = 1; std::getline(in, line); ++line_no) {
        const auto fail = [&](const std::string& message) {
            d.faults.push_back(file + ":" + std::to_string(line_no) + ": " + message);
        };
        std::string global;
        std::string other_names;
        if (!read_global_line(line, global, other_names)) {
            if (line.starts_with("LORVANA_GLOBAL")) fail("cannot read this global's definition");
            continue;
        }
        d.globals.emplace(global, line_no);
        std::istringstream aliases(other_names);
        std::string alias;
        while (aliases >> alias) {
            const std::size_t colon = alias.find(':');
            const std::string family = alias.substr(0, colon);
            const std::string name = colon == std::string::npos ? "" : alias.substr(colon + 1);
            if (!is_identifier(family) || lorvana::tools::is_cpp_keyword(family) || !is_identifier(name)) {
                fail("\"" + alias + "\" is no family:name that C++ can write");
                continue;
            }
            const std::string identifier = lorvana::tools::is_cpp_keyword(name) ? name + "_" : name;
            const auto [at, fresh] = given.emplace(std::pair{family, identifier}, line_no);
            if (!fresh) {
                fail("\"" + family + ":" + identifier + "\" is given twice (first at line " +
                     std::to_string(at->second) + ")");
                continue;
            }
            d.families[family].push_back({name, identifier, global});
        }
    }
    // A family's namespace and a global of the same name cannot both be
    // members of lorvana::global.
    for (const auto& [family, names] : d.families) {
        const auto clash = d.globals.find(family);
        if (clash == d.globals.end()) continue;
        d.faults.push_back(file + ":" + std::to_string(clash->second) + ": the global \"" + family +
                           "\" has the name of a family, whose namespace global::" + family + " it would clash with");
    }
    return d;
}

std::string make_header(const Definitions& d) {
    std::ostringstream out;
    out << "// Generated by ferramentas/gerar_familias_globais from rules/program/globals.def;\n"
           "// do not edit. The names the rule families give the globals, one namespace\n"
           "// per family, each the very registry entry of its global (a keyword gets a\n"
           "// trailing underscore).\n"
           "#pragma once\n\n"
           "#include \"rules/program/global_registry.h\"\n";
    for (const auto& [family, names] : d.families) {
        out << "\nnamespace lorvana::global::" << family << " {\n\n";
        // Qualified in full: a family's name may be another global's canonical name.
        for (const FamilyName& n : names) {
            out << "inline constexpr const ::lorvana::GlobalEntry& " << n.identifier << " = ::lorvana::global::"
                << n.global << ";\n";
        }
        out << "\n}  // namespace lorvana::global::" << family << "\n";
    }
    return out.str();
}

std::string make_table(const Definitions& d) {
    std::ostringstream out;
    out << "// Generated by ferramentas/gerar_familias_globais from rules/program/globals.def;\n"
           "// do not edit. Every family's name of a global as globals.def writes it, with\n"
           "// the entry that global_families.h makes of it.\n"
           "#pragma once\n\n"
           "#include <string_view>\n\n"
           "#include \"rules/program/global_families.h\"\n\n"
           "namespace lorvana {\n\n"
           "struct GlobalFamilyName {\n"
           "    std::string_view family;\n"
           "    std::string_view name;\n"
           "    const GlobalEntry* entry;\n"
           "};\n\n"
           "inline constexpr GlobalFamilyName kGlobalFamilyNames[] = {\n";
    for (const auto& [family, names] : d.families) {
        for (const FamilyName& n : names) {
            out << "    {\"" << family << "\", \"" << n.name << "\", &global::" << family << "::" << n.identifier
                << "},\n";
        }
    }
    out << "};\n\n}  // namespace lorvana\n";
    return out.str();
}

bool write_if_changed(const char* path, const std::string& text) {
    if (read_file(path) == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (out.flush()) return true;
    std::fprintf(stderr, "gerar_familias_globais: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: gerar_familias_globais DEF HEADER TABLE\n", stderr);
        return 2;
    }
    const auto text = read_file(argv[1]);
    if (!text) {
        std::fprintf(stderr, "gerar_familias_globais: cannot read %s\n", argv[1]);
        return 1;
    }
    const Definitions d = read_definitions(argv[1], *text);
    for (const std::string& f : d.faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (!d.faults.empty()) return 1;
    return write_if_changed(argv[2], make_header(d)) && write_if_changed(argv[3], make_table(d)) ? 0 : 1;
}
