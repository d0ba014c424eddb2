// The XML input of the SSML filter: an event parser over the SSML tokenizer.
//
// xml_parse escapes the document (filters/xml_escape.h), lets the tokenizer
// read it, and turns start tags, end tags and character data into calls of
// three handlers, in document order. Attribute values reach the start
// handler in escaped form (non-ASCII bytes as BEL numbers); character data
// reaches the text handler unescaped.
//
// The parser keeps its buffers on the heap and doubles each when the
// tokenizer asks for room, so a document's nesting depth and attribute count
// are bounded only by its length; it keeps no document state between calls.
//
// Threads: any thread. xml_parse and xml_parser_destroy take ssml_mutex()
// (filters/ssml_mutex.h), which guards the process-wide tokenizer, for their
// whole run; the handlers are called holding it. One parser is used by one
// caller at a time; a handler must not parse or destroy the parser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/ssml_tokenizer.h"

namespace lorvana {

// An element opens: its name and its attributes (name, value, ..., null).
using XmlStartHandler = void (*)(void* user_data, const char* name, const char* const* attributes);
// An element closes: its name as the end tag wrote it.
using XmlEndHandler = void (*)(void* user_data, const char* name);
// Character data: NUL-ended text of `length` bytes (may be empty).
using XmlTextHandler = void (*)(void* user_data, const char* text, std::size_t length);

inline constexpr std::size_t kXmlTextCapacity = 1024;   // bytes of each text buffer, at first
inline constexpr std::size_t kXmlNameCapacity = 1024;   // bytes of the name buffer, at first
inline constexpr std::size_t kXmlElementCapacity = 100; // open elements, at first
inline constexpr std::size_t kXmlAttributeCapacity = 10;  // attribute entries, at first

// Made in the engine memory; every buffer on the heap. A buffer that could
// not be made is null, and xml_parse then answers 0.
struct XmlParser {
    XmlStartHandler start_handler;
    XmlEndHandler end_handler;
    XmlTextHandler text_handler;
    void* user_data;
    TokenBuffers buffers;  // text, names, element stack, attribute list
    char* copy;            // character data copied for unescaping (text_capacity bytes)
    char* unescaped;       // its unescaped form (text_capacity bytes)
    std::uint8_t entity_flag;  // 1: entities in character data become their character
};

// Null when the engine memory is exhausted. No lock.
XmlParser* xml_parser_create();
// Resets the tokenizer's scanner buffer, then frees the parser's buffers and
// the parser (null is ignored). Takes ssml_mutex().
void xml_parser_destroy(XmlParser* parser);

// No lock.
void xml_parser_set_element_handlers(XmlParser* parser, XmlStartHandler start, XmlEndHandler end);
void xml_parser_set_text_handler(XmlParser* parser, XmlTextHandler text);
void xml_parser_set_user_data(XmlParser* parser, void* user_data);

// Parses the first `length` bytes of the text (up to a NUL, if one comes
// first), calling the handlers that are set. Answers 1 when the document
// ended with no element open, else 0: for an empty document, a syntax
// error, an end tag that does not close the open element, a tokenizer
// failure or no memory. Handlers already called stay called. `is_final` is
// not consulted. Takes ssml_mutex().
int xml_parse(XmlParser* parser, const char* text, std::uint32_t length, int is_final,
              std::uint8_t entity_flag);

}  // namespace lorvana
