#pragma once

#include "rules/program/stream_layout.h"

namespace lorvana {

// Whether the worker puts a backslash before every "|" of a text. The
// engine reads a text through the value reader of its input stream, which
// takes the stream's quote, "|", as the start of a quoted value whatever
// interfaces the engine grants: a bare bar opens a quote that never
// closes, and the text after it is lost. Tools that hand texts to an
// engine of their own escape them the same way.
inline constexpr bool kEscapesVerticalBar = kStreamLayouts[kStreamInp].open_quote == '|';

}  // namespace lorvana
