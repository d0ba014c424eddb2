// The compiled bodies of the rule procedures and the bucket table through
// which the dispatcher finds them.
//
// While the rule program is being written, a procedure whose body does not
// exist yet runs a placeholder body: it answers failure (94) and, when
// RUVEL_RULE_TRACE is set, says so the first time it runs. A written body
// takes its place through the body's LORVANA_RULE_BODY line
// (rules/program/rule_body.h); the build collects those lines into the
// table (ferramentas/gerar_tabela_corpos). A guarded body
// (LORVANA_RULE_BODY_NEEDING) takes its place only while every procedure
// it needs has a body, written or a test's; until then the placeholder
// runs.
//
// The tables are static and read-only; any thread. The placeholders'
// once-flags are atomic words.
#pragma once

#include <cstdint>
#include <cstdio>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

inline constexpr std::uint32_t kBucketCount = 32;
inline constexpr std::uint64_t kBucketEnd = 0xFFFFFFFF;  // index of a bucket's closing slot

// The bucket table: kBucketCount buckets, then null. A bucket is a run of
// slots in ascending procedure order closed by {kBucketEnd, null}.
struct BucketList {
    const BodySlot* buckets[kBucketCount + 1];
};
extern const BucketList kBucketList;

// The body of procedure `number` (0 .. kProcedureCount - 1), written or
// placeholder, behind the test hook below. The same function for the
// life of the program.
BodyFunction procedure_body(std::uint32_t number);

// True when procedure `number` has its written body.
bool body_written(std::uint32_t number);
// True when procedure `number`'s written body runs when it is called (a
// stand-in of its own aside): it has one, and a guarded body's needed
// procedures each have a body, written or a test's.
bool body_in_effect(std::uint32_t number);

// The placeholder of procedure `number`: the body it runs while it has no
// written body (it fails, and says so the first time it runs when the trace
// is on). Null for a number outside the table. A test puts it in place with
// set_test_body to see a procedure as if its body were missing.
BodyFunction placeholder_body(std::uint32_t number);

// Test-only: procedure `number` runs `body` in place of its own, written
// or placeholder (null gives it its own back). Answers false and changes
// nothing for a number outside the table. Any thread; set it before the
// rules that use it run (the dispatcher reads it atomically).
bool set_test_body(std::uint32_t number, BodyFunction body);
// Test-only: the body a test put in place of procedure `number`'s own, or
// null (also for a number outside the table).
BodyFunction test_body(std::uint32_t number);

// Where the registration line of procedure `number`'s written body is:
// its source file, from the source root, and line; {null, 0} for a
// procedure with no written body.
struct BodySource {
    const char* file;
    int line;
};
BodySource written_body_source(std::uint32_t number);

// How many of the procedures of module `module` (an index into
// kRuleModules) have their written bodies.
std::uint32_t written_bodies_in_module(std::uint32_t module);

// Writes one line per module, "NAME written/count", then the total line
// "total written/count".
void print_body_progress(std::FILE* out);

}  // namespace lorvana
