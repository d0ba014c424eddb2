// Fatal engine diagnostics: the text goes to the error stream and the
// process ends at once with abort(), with no clean-up and no further output.
#pragma once

namespace lorvana {

[[noreturn]] void qlm_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lorvana
