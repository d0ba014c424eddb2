// Where the sanitiser hands its finished engine text to the word fixes
// (respellings, acronyms, punctuation counts) when any text option is on.
// The sanitiser calls whatever function is set here; until the word fixes
// are set, the text passes unchanged.
//
// Threads: main thread only (the module's text preparation).
#pragma once

#include "module/settings_options.h"

namespace lorvana {

// Rewrites text[0..length) (Latin-1 engine text) for the options; answers
// the new length with *out_text pointing to the result (valid until the
// next call), or -1 when memory ran out.
using WordFixFunction = int (*)(const char* text, int length, SettingsOptions options,
                                const char** out_text);

// The pass-through: *out_text = text, answers length.
int fix_words_unchanged(const char* text, int length, SettingsOptions options,
                        const char** out_text);

}  // namespace lorvana
