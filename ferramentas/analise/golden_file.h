// The golden of sentences: a file of texts, one per line, and the file of
// what the rules make of them (the legend of analysis_text.h, then each
// text's block, a blank line after each).
//
// Threads: the thread of the RuleAnalysis given.
#pragma once

#include <string>
#include <vector>

#include "ferramentas/analise/rule_analysis.h"

namespace lorvana::analise {

// The whole file; false with *error set when it cannot be read.
bool read_text_file(const std::string& path, std::string* text, std::string* error);
// Writes the whole file; false with *error set when it could not be.
bool write_text_file(const std::string& path, const std::string& text, std::string* error);

// The texts of a sentence file: each line that is not empty, as written.
std::vector<std::string> sentence_lines(const std::string& file_text);

// The analysis file of the texts; false with *error naming the text (by
// its place among them) that the rules could not take.
bool analysis_file(RuleAnalysis& analysis, const std::vector<std::string>& texts, std::string* file,
                   std::string* error);

}  // namespace lorvana::analise
