/*
 * Picks a message word from the first letter, lower case only; the answers are literals, not to be
 * freed.
 */
#include "rules/runtime/edits/edit_kind_name.h"

namespace lorvana {

const char* edit_kind_name(const char* name) {
    if (name == nullptr) return "???";
    switch (name[0]) {
        case 'i': return "insertion";
        case 'p': return "projection";
        case 'd': return "deletion";
        default: return "???";
    }
}

}  // namespace lorvana
