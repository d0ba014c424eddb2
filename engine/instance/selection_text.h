#pragma once

namespace lorvana {

// The annotations an instance sends its engine whenever it selects a
// language, before any text: voice 1, no text spelling, no built-in
// abbreviations, typing on, no phrase prediction. Tools that read the
// rules' output through an engine of their own send them too, so that
// they see what a user hears.
inline constexpr char kSelectionText[] = "`v1 `ts0 `da0 `ty1 `pp0";

}  // namespace lorvana
