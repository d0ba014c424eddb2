// The name of an edit kind, for messages about edits: "insertion",
// "projection" or "deletion" for a name that begins with 'i', 'p' or 'd';
// "???" for any other name, an empty one or null. Nothing in the rule
// program calls it.
//
// No state; any thread.
#pragma once

namespace lorvana {

const char* edit_kind_name(const char* name);

}  // namespace lorvana
