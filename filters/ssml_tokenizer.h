// The SSML tokenizer: a scanner over the escaped document (filters/
// xml_escape.h) that answers one token code at a time, having stored the
// element name, the attribute strings and the character data in buffers that
// the parse loop owns (filters/xml_parser.h).
//
// Start states and what they read:
//   INITIAL  between markup: "<!--" comment, "<!" declaration, "<?name"
//            processing instruction, "<name" start tag, "</name>" end tag,
//            the five predefined entities (plain or in double quotes), any
//            other byte starts character data
//   TEXT     collecting character data until markup or the end
//   TAG      inside a start tag: white space, "name =" attributes, ">", "/>"
//   VALUE    after "=": a double-quoted string is the value; every other
//            byte, a single quote included, is skipped, so a single-quoted
//            value takes the next double-quoted string of the document
//   EMPTY    "/>" of an empty-element tag, which closes it
//   COMMENT  up to "-->";  PI  up to "?>" or ">";  DECL  up to ">"
// Name characters are the ASCII letters and digits, "_", ":" and "-"; element
// and processing-instruction names also take "?".
//
// The scanner reads the escaped text through a buffer of its own (16384
// bytes at first, filled in pieces of at most 8192 bytes); a token longer
// than the buffer makes it grow. A scanner failure (no memory for the
// buffer, no buffers to fill) is fatal for the document: it is written to
// the error stream and sets the error flag, and while the flag is set every
// scan answers kTokenFailure. ssml_tokenizer_begin clears it, so each
// document starts afresh.
//
// Threads: an SsmlTokenizer has no lock of its own; its user serialises the
// calls. The tokenizer of the system is the process-wide ssml_tokenizer(),
// guarded by ssml_mutex() (filters/ssml_mutex.h): every call on it, and every
// use of the buffers handed to it, is made holding that mutex.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// Token codes answered by ssml_scan.
inline constexpr int kTokenStartTag = 1;      // element name and attributes stored
inline constexpr int kTokenEndTag = 2;        // element name stored; closed the open element
inline constexpr int kTokenText = 3;          // deliver the collected character data
inline constexpr int kTokenEnd = 4;           // end of input
inline constexpr int kTokenSyntaxError = 5;   // a byte no rule of a tag accepts
inline constexpr int kTokenFailure = 6;       // no room for a copy, or a scanner failure
inline constexpr int kTokenMismatch = 7;      // end tag that does not close the open element
inline constexpr int kTokenNeedText = 8;      // text buffer full: grow it and scan again
inline constexpr int kTokenNeedNames = 9;     // name buffer full: grow it and scan again
inline constexpr int kTokenNeedElements = 10; // element stack full: grow it and scan again
inline constexpr int kTokenNeedAttributes = 11;  // attribute list full: grow it and scan again

inline constexpr std::size_t kScannerBufferSize = 16384;  // bytes, at first
inline constexpr std::size_t kScannerReadSize = 8192;     // most bytes read at once

enum class ScanState : std::uint8_t { kInitial, kText, kTag, kValue, kEmpty, kComment, kPi, kDecl };

// The buffers that the parse loop owns and grows; the tokenizer fills them.
// Capacities are in bytes for the texts and in entries for the arrays.
struct TokenBuffers {
    char* text;                   // character data, names and attribute strings
    std::size_t text_capacity;
    char* names;                  // names of the open elements, each NUL-ended
    std::size_t name_capacity;
    std::size_t* elements;        // open elements: offsets of their names in `names`
    std::size_t element_capacity;
    const char** attributes;      // name, value, name, value, ..., null (into `text`)
    std::size_t attribute_capacity;
};

struct SsmlTokenizer {
    // The escaped document (not owned) and how far the scanner has read it.
    const char* input;
    std::size_t input_length;
    std::size_t input_read;

    // The scanner buffer (heap, owned): a window over the input.
    char* buffer;
    std::size_t buffer_capacity;
    std::size_t buffer_filled;
    std::size_t position;         // where the next token starts
    ScanState state;

    TokenBuffers* buffers;        // not owned
    std::size_t text_length;      // bytes used in buffers->text
    std::size_t name_length;      // bytes used in buffers->names
    std::size_t element_depth;
    std::size_t attribute_count;
    const char* element_name;     // of the last start or end tag, in buffers->text

    std::uint8_t entity_flag;     // 1: entities in character data become their character
    bool error;                   // a fatal scanner error: every scan answers kTokenFailure
    bool reinitialise;            // the next scan makes a fresh scanner buffer
};

// The process-wide tokenizer of the system; guarded by ssml_mutex().
SsmlTokenizer& ssml_tokenizer();

// Points the tokenizer at an escaped document and at the buffers to fill:
// state INITIAL, empty text (its first byte NUL), no open element, no
// attribute, error flag cleared. Neither is copied; both must outlive the
// scans, and ssml_tokenizer_end lets go of them.
void ssml_tokenizer_begin(SsmlTokenizer& t, TokenBuffers* buffers, const char* escaped,
                          std::size_t length, std::uint8_t entity_flag);
// Forgets the document and the buffers (the scanner buffer is kept).
void ssml_tokenizer_end(SsmlTokenizer& t);

// The next token code (see above). After kTokenStartTag the attribute list is
// ended by a null entry and element_name names the element; after
// kTokenEndTag element_name names it too; after kTokenText the collected
// character data is the NUL-ended text at buffers->text. A code from 8 to 11
// pushed back what it read: grow the buffer and scan again.
int ssml_scan(SsmlTokenizer& t);

// Writes the message and a line feed to the error stream and sets the error
// flag. The process goes on.
void scanner_fatal_error(SsmlTokenizer& t, const char* message);
// Frees the scanner buffer and sets the re-initialise flag; the next scan
// starts with a fresh buffer.
void scanner_reset(SsmlTokenizer& t);

// Support operations on the buffers, as the scanner's rules use them.
// Appends one byte of character data (kept NUL-ended): 0, or -1 when full.
int token_put_char(SsmlTokenizer& t, char c);
// Copies n bytes and a NUL behind the text in use and answers the copy, or
// null when it does not fit.
const char* token_put_string(SsmlTokenizer& t, const char* s, std::size_t n);
// Copies n bytes and appends the copy to the attribute list: 0, -1 when the
// list is full, -2 when the copy does not fit.
int attribute_push(SsmlTokenizer& t, const char* s, std::size_t n);
// Copies a name of n bytes into the name buffer and pushes it on the element
// stack: 0, -1 when the name buffer has no room, -2 when the stack is full.
int element_push(SsmlTokenizer& t, const char* name, std::size_t n);
// Checks the name against the top element ignoring case (C locale) and pops
// it, giving back its room: 0, or -1 on a mismatch or an empty stack.
int element_pop(SsmlTokenizer& t, const char* name);

}  // namespace lorvana
