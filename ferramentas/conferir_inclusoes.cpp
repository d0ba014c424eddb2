// conferir_inclusoes: includes run downward only, from a layer or folder to
// one listed before it.
//
//     conferir_inclusoes ROOT
//
// ROOT/README.md gives the order of the layers: after a line that says
// "lowest first", a numbered list whose items each begin with a folder in
// backquotes (1. `platform/`). A layer's own README.md may give the order
// of its folders the same way; then every folder of the layer that holds
// sources must be in that list. A source of a layer (or folder) may
// include its own and those listed before it; an include of one listed
// after it is a fault, named with its file and line. Includes that name no
// listed folder (the standard library, generated data) are not checked.
// Exit status: 0 all downward, 1 a fault (each is printed), 2 bad usage.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int faults = 0;

void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    ++faults;
}

// The folders of one order, lowest first, as paths relative to ROOT
// ("rules/runtime/core/"), and the README that lists them.
struct Order {
    std::string readme;
    std::vector<std::string> folders;
};

// The folder at the start of a list item ("3. `structure/`: ..."), or
// nothing when the line is no such item.
std::optional<std::string> listed_folder(const std::string& line) {
    std::size_t i = line.find_first_not_of(' ');
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || line.compare(i, 3, ". `") != 0) return std::nullopt;
    const std::size_t start = i + 3;
    const std::size_t end = line.find('`', start);
    if (end == std::string::npos || end == start || line[end - 1] != '/') return std::nullopt;
    return line.substr(start, end - start);
}

// The order that the README in `dir` (relative to ROOT, "" or ending in
// '/') gives, or nothing when it gives none.
std::optional<Order> read_order(const fs::path& root, const std::string& dir) {
    const std::string readme = dir + "README.md";
    std::ifstream in(root / readme);
    if (!in) return std::nullopt;
    Order order{readme, {}};
    bool after_marker = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!after_marker) {
            after_marker = line.find("lowest first") != std::string::npos;
            continue;
        }
        if (line.starts_with("#")) break;  // the next section
        if (const auto folder = listed_folder(line)) {
            const std::string path = dir + *folder;
            if (std::find(order.folders.begin(), order.folders.end(), path) != order.folders.end()) {
                fault(readme + ": " + *folder + " is listed twice");
            }
            order.folders.push_back(path);
        }
    }
    if (order.folders.empty()) return std::nullopt;
    return order;
}

bool is_source(const fs::path& p) {
    static const std::vector<std::string> kExtensions = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".inc", ".S"};
    return std::find(kExtensions.begin(), kExtensions.end(), p.extension().string()) != kExtensions.end();
}

bool has_sources(const fs::path& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file() && is_source(e.path())) return true;
    }
    return false;
}

// The quoted name of an #include line, or "" for any other line.
std::string quoted_include(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

// The place in the order of the folder that holds `path` (relative to
// ROOT): the longest listed folder that begins it; nothing for none.
std::optional<std::size_t> rank_of(const Order& order, const std::string& path) {
    std::optional<std::size_t> rank;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < order.folders.size(); ++i) {
        const std::string& f = order.folders[i];
        if (path.starts_with(f) && f.size() > longest) {
            rank = i;
            longest = f.size();
        }
    }
    return rank;
}

// Every include of every source in the order's folders goes to the same
// folder or one before it.
void check_order(const fs::path& root, const Order& order) {
    for (std::size_t rank = 0; rank < order.folders.size(); ++rank) {
        const std::string& folder = order.folders[rank];
        if (!fs::is_directory(root / folder)) {
            fault(order.readme + ": " + folder + " is listed but is no folder");
            continue;
        }
        std::vector<fs::path> sources;
        for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
            if (e.is_regular_file() && is_source(e.path())) sources.push_back(e.path());
        }
        std::sort(sources.begin(), sources.end());
        for (const fs::path& source : sources) {
            const std::string name = source.lexically_relative(root).generic_string();
            // A source under a listed folder nested in this one is checked
            // at that folder's place.
            if (rank_of(order, name) != rank) continue;
            std::ifstream in(source);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string included = quoted_include(line);
                const auto to = included.empty() ? std::nullopt : rank_of(order, included);
                if (to && *to > rank) {
                    fault(name + ":" + std::to_string(number) + ": includes " + included + ", but " +
                          order.folders[*to] + " comes after " + folder + " in " + order.readme);
                }
            }
        }
    }
}

// A layer whose README orders its folders lists every folder with sources.
void check_complete(const fs::path& root, const Order& order, const std::string& layer) {
    std::vector<std::string> missing;
    for (const auto& e : fs::directory_iterator(root / layer)) {
        if (!e.is_directory()) continue;
        const std::string folder = e.path().lexically_relative(root).generic_string() + "/";
        if (std::find(order.folders.begin(), order.folders.end(), folder) == order.folders.end() &&
            has_sources(e.path())) {
            missing.push_back(folder);
        }
    }
    std::sort(missing.begin(), missing.end());
    for (const std::string& folder : missing) fault(order.readme + ": " + folder + " is not in its order");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: conferir_inclusoes ROOT\n", stderr);
        return 2;
    }
    const fs::path root = argv[1];
    const auto layers = read_order(root, "");
    if (!layers) {
        std::fprintf(stderr, "%s: no order of the layers (a numbered list after \"lowest first\")\n",
                     (root / "README.md").c_str());
        return 1;
    }
    check_order(root, *layers);
    for (const std::string& layer : layers->folders) {
        if (!fs::is_directory(root / layer)) continue;
        if (const auto folders = read_order(root, layer)) {
            check_complete(root, *folders, layer);
            check_order(root, *folders);
        }
    }
    return faults == 0 ? 0 : 1;
}
