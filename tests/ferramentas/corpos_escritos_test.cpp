// corpos_escritos --lista: each written body with the place of its
// registration line and the case files that call it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs corpos_escritos through the shell and checks single lines of the listing it prints. run
// gathers standard output and standard error into one string, so a usage message is caught as well
// as a listing; it drops the exit status and gives "" when the pipe cannot be opened. line_of then
// picks out one procedure's line, on which the tests look for the registration place and the case
// files.
std::string run(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(CORPOS_ESCRITOS_PATH) + " " + args + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
    return out;
}

// The line of procedure `name`, without its newline, or "".
std::string line_of(const std::string& listing, const std::string& name) {
    std::size_t at = 0;
    while ((at = listing.find(' ' + name + ' ', at)) != std::string::npos) {
        // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the
        // listing.
        const std::size_t start = listing.rfind('\n', at) + 1;
        // The name must follow the line's first space, so it is the second field; the same word
        // further along a line is passed over.
        if (listing.find(' ', start) == at) return listing.substr(start, listing.find('\n', at) - start);
        ++at;
    }
    return "";
}

TEST(CorposEscritos, ListsEachBodyWithItsRegistrationAndItsCaseFiles) {
    const std::string listing = run("--lista");
    const std::string line = line_of(listing, "count_input");
    ASSERT_FALSE(line.empty()) << listing.substr(0, 500);
    // The registration line is in the source named, at the line named.
    const std::size_t place = line.find("rules/procedures/");
    ASSERT_NE(place, std::string::npos) << line;
    // The place reads as path:line, so a place ending in "x.cpp:12" splits into the file and 12.
    const std::string where = line.substr(place, line.find(' ', place) - place);
    const std::string file = where.substr(0, where.find(':'));
    const int number = std::stoi(where.substr(where.find(':') + 1));
    std::ifstream source(std::filesystem::path(LORVANA_RULE_CASES_DIR) / "../../.." / file);
    std::string text;
    // Reads as many lines as the number says, which leaves the registration line in `text`.
    for (int n = 1; n <= number && std::getline(source, text); ++n) {
    }
    EXPECT_NE(text.find("body_shape(\"count_input\""), std::string::npos) << where << ": " << text;
}

TEST(CorposEscritos, NamesTheCaseFilesThatCallABody) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("lorvana_listing_cases_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/b.cases") << "case one\ncall count_input @n\nexpect answer 0\nend\n";
    // Written after b.cases and with its call indented, yet expected first in the listing.
    std::ofstream(dir + "/a.cases") << "case two\n  call count_input @n\nexpect answer 0\nend\n";
    std::ofstream(dir + "/c.txt") << "call count_input\n";
    const std::string line = line_of(run("--lista " + dir), "count_input");
    std::filesystem::remove_all(dir);
    EXPECT_NE(line.find(" a.cases b.cases"), std::string::npos) << line;
    // c.txt holds the same call but lacks the .cases ending, so it must not be named.
    EXPECT_EQ(line.find("c.txt"), std::string::npos) << line;
}

TEST(CorposEscritos, RefusesUnknownArguments) {
    EXPECT_NE(run("--frobnicate").find("usage: corpos_escritos"), std::string::npos);
}

}  // namespace
