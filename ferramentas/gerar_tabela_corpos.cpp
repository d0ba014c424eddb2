// gerar_tabela_corpos: the list of written rule bodies, for the body table.
//
//     gerar_tabela_corpos OUTPUT ROOT SOURCE...
//
// Collects every LORVANA_RULE_BODY and LORVANA_RULE_FAMILY_BODY line of the
// sources (rule bodies, rules/program/rule_body.h) and writes OUTPUT, which
// rules/program/body_table.cpp includes: one declaration of the body's
// specialization, then one table row per body with its procedure's name,
// its source file (relative to ROOT) and line. OUTPUT is rewritten only when
// its text changes, so that the table is compiled again only then.
// A procedure given two bodies fails with both places named.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Body {
    std::string name;
    std::string file;
    int line;
};

bool identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The procedure name of a registration line, or "" for any other line:
// LORVANA_RULE_BODY(BodyOf<body_shape("NAME", ...), ...>) or
// LORVANA_RULE_FAMILY_BODY(NAME, ...).
std::string registered_name(const std::string& line) {
    const std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return "";
    const std::string body = "LORVANA_RULE_BODY(";
    const std::string family = "LORVANA_RULE_FAMILY_BODY(";
    if (line.compare(i, body.size(), body) == 0) {
        const std::string shape = "body_shape(\"";
        const std::size_t j = line.find(shape, i);
        const std::size_t k = j == std::string::npos ? j : line.find('"', j + shape.size());
        return k == std::string::npos ? "" : line.substr(j + shape.size(), k - j - shape.size());
    }
    if (line.compare(i, family.size(), family) == 0) {
        const std::size_t j = line.find_first_not_of(" \t", i + family.size());
        std::size_t k = j;
        while (k < line.size() && identifier_char(line[k])) ++k;
        return j == std::string::npos ? "" : line.substr(j, k - j);
    }
    return "";
}

std::string relative_to(const std::string& path, const std::string& root) {
    std::string prefix = root;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gerar_tabela_corpos OUTPUT ROOT SOURCE...\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string root = argv[2];
    std::vector<Body> bodies;
    std::map<std::string, std::size_t> seen;
    bool failed = false;
    for (int a = 3; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::fprintf(stderr, "gerar_tabela_corpos: cannot read %s\n", argv[a]);
            return 1;
        }
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string name = registered_name(line);
            if (name.empty()) {
                // A registration the table would miss: its name must stand on its line.
                const std::size_t i = line.find_first_not_of(" \t");
                if (i != std::string::npos && (line.compare(i, 18, "LORVANA_RULE_BODY(") == 0 ||
                                               line.compare(i, 25, "LORVANA_RULE_FAMILY_BODY(") == 0)) {
                    std::fprintf(stderr, "%s:%d: a registration line whose procedure's name cannot be read\n",
                                 relative_to(argv[a], root).c_str(), n);
                    failed = true;
                }
                continue;
            }
            const Body body{name, relative_to(argv[a], root), n};
            auto [it, fresh] = seen.emplace(name, bodies.size());
            if (!fresh) {
                const Body& first = bodies[it->second];
                std::fprintf(stderr, "%s:%d: %s has a body already, at %s:%d\n", body.file.c_str(), n,
                             name.c_str(), first.file.c_str(), first.line);
                failed = true;
            }
            bodies.push_back(body);
        }
    }
    if (failed) return 1;

    std::ostringstream text;
    text << "// Made by gerar_tabela_corpos from the LORVANA_RULE_BODY lines of the\n"
            "// rule bodies; included by rules/program/body_table.cpp only.\n";
    for (const Body& b : bodies) {
        text << "template <> std::int32_t written_body<procedure_numbered(\"" << b.name
             << "\")>(RuleContext*, const std::uint32_t*, std::int32_t);\n";
    }
    text << "constexpr WrittenBody kWrittenBodyRows[] = {\n";
    for (const Body& b : bodies) {
        text << "    {procedure_numbered(\"" << b.name << "\"), &written_body<procedure_numbered(\"" << b.name
             << "\")>, \"" << b.file << "\", " << b.line << "},\n";
    }
    text << "    {kProcedureCount, nullptr, nullptr, 0},  // end of the list\n};\n";

    std::ifstream old(output);
    std::stringstream before;
    before << old.rdbuf();
    if (old && before.str() == text.str()) return 0;
    old.close();
    std::ofstream out(output);
    out << text.str();
    return out ? 0 : 1;
}
