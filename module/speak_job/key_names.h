// What a "KEY" message speaks: a key name from the server ("control_kp-5",
// "F12", "space") becomes UTF-8 text. A name with "_" and longer than one
// character is split at every "_" (empty parts skipped) and the parts'
// texts are joined with single spaces. A part is spoken as its row of the
// key-name table (matched without regard to case), as the character of
// "kp-" and one character followed by " do teclado numérico", or as
// written.
//
// Threads: any thread; the table is constant.
#pragma once

#include <cstddef>
#include <string_view>

#include "module/speak_job/job_buffers.h"

namespace lorvana {

struct KeyName {
    std::string_view key;
    std::string_view spoken;  // UTF-8
};

inline constexpr std::size_t kKeyNameCount = 37;

// The table's rows in the order they are searched.
const KeyName* key_name_table();

// The table's text for one part, or an empty view when it has none.
std::string_view key_name_lookup(std::string_view part);

// Appends the spoken text of key[0..length) to out (the single space key
// is the caller's). 0, or -1 when memory ran out.
int key_spoken_text(const char* key, std::size_t length, JobBytes& out);

}  // namespace lorvana
