// gerar_tabela_corpos: the list of written rule bodies, for the body table.
//
//     gerar_tabela_corpos OUTPUT ROOT SOURCE...
//
// Collects every LORVANA_RULE_BODY, LORVANA_RULE_BODY_NEEDING and
// LORVANA_RULE_FAMILY_BODY line of the sources (rule bodies,
// rules/program/rule_body.h) and writes OUTPUT, which
// rules/program/body_table.cpp includes: one declaration of the body's
// specialization, then one table row per body with its procedure's name,
// its source file (relative to ROOT) and line, and for a guarded body the
// procedures it needs. OUTPUT is rewritten only when its text changes, so
// that the table is compiled again only then. A procedure given two
// bodies, a registration line whose names cannot be read and a guarded
// body needing more than three procedures fail with the place named.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The table's rows hold this many needed procedures; rules/program/rule_body.h
// says the same (the generated text checks it).
constexpr std::size_t kMostNeeds = 3;

struct Body {
    std::string name;
    std::string file;
    int line;
    std::vector<std::string> needs;  // a guarded body's needed procedures
};

bool identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// What a source line registers.
struct Registration {
    enum class Kind { none, body, unreadable_name, unreadable_needs };
    Kind kind = Kind::none;
    std::string name;
    std::vector<std::string> needs;
};

// The name in body_shape("NAME", ...) after position `from`, or "".
std::string shape_name(const std::string& line, std::size_t from) {
    const std::string shape = "body_shape(\"";
    const std::size_t j = line.find(shape, from);
    const std::size_t k = j == std::string::npos ? j : line.find('"', j + shape.size());
    return k == std::string::npos ? "" : line.substr(j + shape.size(), k - j - shape.size());
}

// The parenthesised list of names at position `at`, "(a, b)"; the
// position after it, or npos when the list is no such list.
std::size_t read_needs(const std::string& line, std::size_t at, std::vector<std::string>& needs) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos || line[at] != '(') return std::string::npos;
    for (++at;;) {
        at = line.find_first_not_of(" \t", at);
        std::size_t k = at;
        while (k < line.size() && identifier_char(line[k])) ++k;
        if (at == std::string::npos || k == at) return std::string::npos;
        needs.push_back(line.substr(at, k - at));
        at = line.find_first_not_of(" \t", k);
        if (at == std::string::npos) return at;
        if (line[at] == ')') return at + 1;
        if (line[at] != ',') return std::string::npos;
        ++at;
    }
}

// The registration of a line:
// LORVANA_RULE_BODY(BodyOf<body_shape("NAME", ...), ...>),
// LORVANA_RULE_BODY_NEEDING((NEED, ...), BodyOf<body_shape("NAME", ...), ...>) or
// LORVANA_RULE_FAMILY_BODY(NAME, ...); none for any other line.
Registration read_registration(const std::string& line) {
    Registration r;
    const std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return r;
    const std::string body = "LORVANA_RULE_BODY(";
    const std::string guarded = "LORVANA_RULE_BODY_NEEDING(";
    const std::string family = "LORVANA_RULE_FAMILY_BODY(";
    if (line.compare(i, body.size(), body) == 0) {
        r.name = shape_name(line, i);
    } else if (line.compare(i, guarded.size(), guarded) == 0) {
        const std::size_t after = read_needs(line, i + guarded.size(), r.needs);
        const std::size_t comma = after == std::string::npos ? after : line.find_first_not_of(" \t", after);
        if (comma == std::string::npos || line[comma] != ',') {
            r.kind = Registration::Kind::unreadable_needs;
            return r;
        }
        r.name = shape_name(line, comma);
    } else if (line.compare(i, family.size(), family) == 0) {
        const std::size_t j = line.find_first_not_of(" \t", i + family.size());
        std::size_t k = j;
        while (k < line.size() && identifier_char(line[k])) ++k;
        if (j != std::string::npos) r.name = line.substr(j, k - j);
    } else {
        return r;
    }
    r.kind = r.name.empty() ? Registration::Kind::unreadable_name : Registration::Kind::body;
    return r;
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
            const Registration r = read_registration(line);
            const std::string file = relative_to(argv[a], root);
            switch (r.kind) {
                case Registration::Kind::none:
                    continue;
                case Registration::Kind::unreadable_name:
                    // A registration the table would miss: its name must stand on its line.
                    std::fprintf(stderr, "%s:%d: a registration line whose procedure's name cannot be read\n",
                                 file.c_str(), n);
                    failed = true;
                    continue;
                case Registration::Kind::unreadable_needs:
                    std::fprintf(stderr,
                                 "%s:%d: a guarded registration line whose needed procedures cannot be read "
                                 "(a list of names in parentheses first)\n",
                                 file.c_str(), n);
                    failed = true;
                    continue;
                case Registration::Kind::body:
                    break;
            }
            if (r.needs.size() > kMostNeeds) {
                std::fprintf(stderr, "%s:%d: %s needs %zu procedures; a guarded body needs at most %zu\n",
                             file.c_str(), n, r.name.c_str(), r.needs.size(), kMostNeeds);
                failed = true;
                continue;
            }
            const Body body{r.name, file, n, r.needs};
            auto [it, fresh] = seen.emplace(r.name, bodies.size());
            if (!fresh) {
                const Body& first = bodies[it->second];
                std::fprintf(stderr, "%s:%d: %s has a body already, at %s:%d\n", body.file.c_str(), n,
                             r.name.c_str(), first.file.c_str(), first.line);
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
    text << "static_assert(kMostNeededProcedures == " << kMostNeeds
         << ", \"gerar_tabela_corpos writes another number of needed procedures\");\n";
    text << "constexpr WrittenBody kWrittenBodyRows[] = {\n";
    for (const Body& b : bodies) {
        text << "    {procedure_numbered(\"" << b.name << "\"), &written_body<procedure_numbered(\"" << b.name
             << "\")>, \"" << b.file << "\", " << b.line;
        if (!b.needs.empty()) {
            text << ", {";
            for (std::size_t k = 0; k < kMostNeeds; ++k) {
                if (k > 0) text << ", ";
                if (k < b.needs.size()) {
                    text << "procedure_numbered(\"" << b.needs[k] << "\")";
                } else {
                    text << "kProcedureCount";
                }
            }
            text << "}";
        }
        text << "},\n";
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
