// Random edits of a document for the fuzz tests: one to six changes, each a
// byte overwritten, a fragment inserted, a run erased, a run copied in
// place, or the tail cut off.
#pragma once

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace lorvana::test {

template <std::size_t N>
std::string mutated(std::mt19937& rng, std::string s, const char* const (&fragments)[N],
                    std::size_t longest_copy) {
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 5) {
            case 0: s[at] = static_cast<char>(rng()); break;
            case 1: s.insert(at, fragments[rng() % N]); break;
            case 2: s.erase(at, rng() % 12); break;
            case 3: s.insert(at, s.substr(at, rng() % longest_copy)); break;
            default: s.resize(at); break;
        }
    }
    return s;
}

}  // namespace lorvana::test
