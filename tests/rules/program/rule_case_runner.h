// Test support: table-driven rule tests. A case file holds cases as text,
// one statement per line, `#` starting a comment; in a quoted text \" is
// a quote and \\ a backslash:
//
//     case NAME                     starts a case (the rest of the line names it)
//     bodies SET                    put the test bodies of SET in place (see below)
//     text STREAM "TEXT"            one unit per character of TEXT before the end
//                                   of STREAM (inp, phone ...), as text input is
//     set GLOBAL VALUE              a 16-bit, 32-bit or fixed-point global
//                                   := VALUE (a decimal for fixed point: 80.0)
//     point GLOBAL STREAM K         a pointer global := the place right after the
//                                   K-th unit of STREAM (0: the structure's start)
//     span STREAM VALUE FROM TO     one unit of STREAM named VALUE (a value name
//                                   or a number) between the places that the
//                                   pointer globals FROM and TO hold
//     call PROCEDURE GLOBAL...      runs the procedure through the dispatcher
//                                   with the cells of the globals as arguments
//     expect answer N               what the call answered (0 or 94)
//     expect STREAM "A B C"         the value names of STREAM's units, in order,
//                                   one blank between two (phones, words ...)
//     expect global GLOBAL VALUE    the number a global holds (fixed point
//                                   as a decimal: 12.5, 80 = 80.0)
//     expect point GLOBAL STREAM K  a pointer global holds the place right after
//                                   the K-th unit of STREAM
//     expect abort                  the last call aborted the rules
//     read "TEXT"                   a call of the reading road: TEXT handed in
//                                   as the engine's input (in the engine's code
//                                   page), then RuvelProc_process_remaining,
//                                   which reads, speaks and takes out each
//                                   sentence with every written body real
//                                   (the rules started first, as the engine
//                                   starts them: call RuvelProc_start, then
//                                   reset_sent_vars)
//     expect words "A B | C"        the words of the sentences the last read
//                                   spoke: the letters under each word unit,
//                                   one blank between two words, " | " between
//                                   two sentences
//     expect said "A / B | C"       the same words as they were said: per word
//                                   its syllables, " . " between two, ' before
//                                   a syllable of primary stress and , before
//                                   one of secondary stress, its phones one
//                                   blank apart; " / " between two words,
//                                   " | " between two sentences ("o / 'b o . l u")
//     end                           ends the case
//
// A case fails when a call aborts the rules and no `expect abort` follows
// it before the next call (an abort answers 94, as a failure does). The
// runner clears the abort after each call, as a new start does, so every
// call runs on a state that is not aborted. A case with a call must
// expect something.
//
// The calls that the rules make to other procedures are seen with
//
//     record NAME [answer N]        NAME runs a stand-in that records each
//                                   call and its arguments and answers N
//                                   (0 when not given) until the case ends
//     expect called NAME ARG...     some recorded call of NAME had exactly
//                                   these arguments: a number (a fixed-
//                                   point one as a decimal, 1.5), STREAM:K (a
//                                   pointer to the place right after the
//                                   K-th unit of STREAM, 0: the structure's
//                                   start), none (a pointer to no unit),
//                                   STREAM=VALUE (a token variable, or
//                                   STREAM.FIELD=VALUE for one of its
//                                   fields), or _ (anything)
//     expect calls NAME...          the recorded calls of the case, in
//                                   order, were of exactly these procedures
//     expect not called NAME        NAME was not called
//
// The names these expectations give must be recorded earlier in the case.
//
// A small structure is built by hand, and looked at, with
//
//     cell @NAME pointer|short|int|fixed [VALUE]   a cell of the case's own, named
//                                   wherever a global can be (set, call, expect)
//     token @NAME STREAM VALUE      a token cell of the case: STREAM's unit
//                                   named VALUE, as the rules make it
//     set CELL FIELD VALUE          a field of a token cell or token global
//                                   := VALUE (a value name, a number, or a
//                                   decimal for a fixed-point field)
//     place CELL STREAM N           CELL := the N-th sync along STREAM (0: the
//                                   begin sync)
//     boundary STREAM CELL          the sync that CELL holds becomes a
//                                   boundary of STREAM
//     units STREAM FROM TO V...     units of STREAM named V... between the
//                                   syncs the two cells hold
//     mark STREAM FIELD VALUE FROM TO   FIELD := VALUE (a value name or a
//                                   number) for STREAM's units between them
//     expect field STREAM FIELD "A B"   FIELD of STREAM's units, in order
//     expect token CELL FIELD VALUE  FIELD of a token cell or token global
//                                   holds VALUE (a value name or a number)
//     expect over STREAM OTHER "A B"    for each unit of STREAM, the names of
//                                   OTHER's units that begin between its
//                                   edges, run together (_ for none): phones
//                                   over letters read "t em p o" for tempo
//     expect place CELL STREAM N    CELL holds the N-th sync along STREAM
//     expect track TRACK "T:V ..."  the points of parameter track TRACK (F0,
//                                   F1 ... AB), whole ms and value, oldest
//                                   first ("" for none)
//     expect null CELL              the pointer CELL (a cell or a global)
//                                   holds no place
//
// A text is read through the whole reading road, every written body real,
// with
//
//     read "TEXT"                   TEXT handed to the rules as the engine's
//                                   input and read to its end; each sentence
//                                   is spoken and taken out, its words noted
//                                   just before (printouts). The case's first
//                                   read starts the rules afresh, as an
//                                   engine starts them
//     expect words "W W | W"        the words the last read spoke: the
//                                   letters under each word unit, one blank
//                                   between two, " | " between two sentences
//     expect said "S / S | S"       the same words as they were said, their
//                                   syllables, stress and phones
//
// Globals are named by their canonical names, or as FAMILY:NAME by the
// name a rule family gives them (acoustics:phone_end_time). Each case runs on a context
// of its own, created and started as the engine starts one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lorvana {
struct RuleContext;
}

namespace lorvana::test {

// One statement of a case: its words (a quoted text as one word, without
// its quotes) and its line.
struct CaseStatement {
    std::vector<std::string> words;
    int line = 0;
};

struct RuleCase {
    std::string file;
    std::string name;
    int line = 0;
    std::vector<CaseStatement> statements;
};

// The cases of a file; what cannot be read goes to `errors` as
// "FILE:LINE: message" (a case with a call and no expectation, or an
// expectation of calls naming a procedure it does not record, among them).
std::vector<RuleCase> read_case_file(const std::string& path, std::vector<std::string>& errors);

// A set of test bodies that a case can ask for: put in place, taken back.
struct CaseBodies {
    std::function<bool()> install;
    std::function<void()> remove;
};
void register_case_bodies(const std::string& name, CaseBodies bodies);

// Runs a case; answers its failures as "FILE:LINE: message", none when it
// passed. `on_start`, when given, sees the case's context once it is
// started, before the first statement (a test that listens to the
// synthesizer installs its sample callback there).
using CaseContextHook = std::function<void(RuleContext*)>;
std::vector<std::string> run_rule_case(const RuleCase& c, const CaseContextHook& on_start = {});

}  // namespace lorvana::test
