// The shape of the word fixes as the sanitiser calls them when any text
// option is on: fix_words (module/text/word_fixes.h), or a test's stand-in.
//
// Threads: main thread only (the module's text preparation).
#pragma once

#include "module/settings/settings_options.h"

namespace lorvana {

// Rewrites text[0..length) (Latin-1 engine text) for the options; answers
// the new length with *out_text pointing to the result (valid until the
// next call), or -1 when memory ran out.
using WordFixFunction = int (*)(const char* text, int length, SettingsOptions options,
                                const char** out_text);

}  // namespace lorvana
