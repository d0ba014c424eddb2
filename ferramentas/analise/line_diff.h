// A unified diff of two texts, line by line, for a golden whose lines are
// facts: each hunk shows the lines taken out ("-") and put in ("+") with
// two lines of context, and its header names the text block it falls in
// (the nearest "text: " line at or above it), so that a reader sees which
// sentence changed without counting lines.
//
//   --- tests/golden/analise.txt
//   +++ the analysis now
//   @@ -25,3 +25,3 @@ text: Bom dia, tudo bem?
//      phone  b   bom    0  45
//   -  phone  o~  bom   30  17
//   +  phone  a~  bom   30  17
//
// Threads: any; nothing shared.
#pragma once

#include <string>
#include <string_view>

namespace lorvana::analise {

// Empty when the two texts are the same; else the diff from `before`
// (named `before_name`) to `after`.
std::string line_diff(std::string_view before, std::string_view after, std::string_view before_name,
                      std::string_view after_name);

}  // namespace lorvana::analise
