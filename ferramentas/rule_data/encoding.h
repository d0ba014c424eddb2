// The content of a constant or key, from source tokens to stored bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ferramentas/rule_data/rule_data.h"

namespace lorvana::rule_data {

// One word of a source line; a quoted one keeps its escapes.
struct Token {
    std::string text;
    bool quoted = false;
};

// A content as a prefix (the type byte of a typed string) and its elements
// (1, 2 or 4 bytes each), so that a leftward constant reverses the elements
// and keeps the prefix first.
struct Encoded {
    Bytes prefix;
    std::vector<Bytes> elements;
    Bytes bytes(bool leftward) const;
};

// A span key is cut after this many values, so no longer key is ever found.
inline constexpr std::size_t kLongestKey = 254;

// "[leftward] [typed] ELEMENT PAYLOAD...": the view and its encoding (its
// elements still in reading order; `bytes(view.leftward)` stores them).
bool parse_view(const std::vector<Token>& words, View& view, Encoded& out, std::string& error);
// One token as values of a stream's `name`: inp text, or phone or morph
// names separated by blanks.
bool encode_text(int stream, const Token& token, Encoded& out, std::string& error);

// A key as a source token: inp text quoted, phone or morph names (quoted
// when there are none or several).
std::string key_token(int stream, const Bytes& values);

// The element a content word names ("inp", "phone", "streams" ...), and
// the word of an element.
bool element_named(const std::string& word, Element& out);
const char* element_word(Element element);

// "01 02 ..." for a message.
std::string hex_text(const Bytes& bytes);

}  // namespace lorvana::rule_data
