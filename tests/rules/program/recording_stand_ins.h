// Test support: stand-in bodies that record how the rules call a
// procedure. Any procedure can have one: the stand-in logs the procedure's
// number and what its argument cells held, then answers as the test chose,
// entering and leaving through the procedure protocol as a written body
// does, so that the caller sees an ordinary answer.
//
// The log and the answers are process-wide: the rules of one context run
// at a time, on the test's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/runtime/language/language_record.h"

namespace lorvana::test {

// What one argument cell held when the stand-in was called.
struct RecordedArgument {
    enum class Kind : std::uint8_t {
        number,  // a 16-bit or 32-bit integer variable: `number`
        fixed,   // a fixed-point variable: `number` is the value times 10000
        place,   // a pointer: `unit` is its unit, 0 when it holds none
        token,   // a token variable: `text` is STREAM=VALUE (STREAM.FIELD=VALUE for a field)
        other,   // a cell of no known type
    };
    Kind kind = Kind::other;
    std::int32_t number = 0;
    std::uint32_t unit = 0;
    std::string text;
};

struct RecordedCall {
    std::uint32_t procedure;  // its number in the procedure table
    std::vector<RecordedArgument> arguments;  // argument 1 first
};

// Every call of a recording stand-in since the log was last cleared, in
// the order they were made.
std::vector<RecordedCall>& recorded_calls();

// The recording stand-in of procedure `number` (below kProcedureCount),
// which answers `answer` (0 succeeded, 94 failed); null for a number
// outside the table. Put it in place with set_test_body.
BodyFunction recording_stand_in(std::uint32_t number, std::int32_t answer = 0);

}  // namespace lorvana::test
