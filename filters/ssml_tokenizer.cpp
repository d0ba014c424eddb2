// The scanner's rules, one function per start state. Each rule looks ahead
// as far as it needs (longest match), then consumes what it matched; "push
// back" gives the match back so that the next scan reads it again.
#include "filters/ssml_tokenizer.h"

#include <cstring>

#include "filters/ssml_scanner_buffer.h"

namespace lorvana {
namespace {

constexpr int kContinue = -1;  // a rule matched; no token yet
constexpr int kNoMarkup = -2;  // a "<" that starts no markup

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_char(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-';
}

bool is_element_name_char(int c) { return is_name_char(c) || c == '?'; }

std::size_t run_length(SsmlTokenizer& t, std::size_t from, bool (*in)(int)) {
    std::size_t k = from;
    while (in(scanner_byte(t, k))) ++k;
    return k - from;
}

bool literal_at(SsmlTokenizer& t, std::size_t k, const char* s) {
    for (std::size_t i = 0; s[i] != '\0'; ++i) {
        if (scanner_byte(t, k + i) != static_cast<unsigned char>(s[i])) return false;
    }
    return true;
}

void consume(SsmlTokenizer& t, std::size_t n) { t.position += n; }
void push_back(SsmlTokenizer& t, std::size_t n) { t.position -= n; }
// The last n bytes consumed (valid until the next look-ahead).
const char* consumed(const SsmlTokenizer& t, std::size_t n) { return t.buffer + t.position - n; }

struct Entity {
    const char* text;
    std::size_t length;
    char character;
};
constexpr Entity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

struct EntityMatch {
    std::size_t length;  // 0: none
    char character;
};

// A predefined entity at the scan position, plain or between double quotes.
EntityMatch entity_at(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    const std::size_t skip = c == '"' ? 1 : 0;
    if (c != '&' && c != '"') return {0, 0};
    for (const Entity& e : kEntities) {
        if (!literal_at(t, skip, e.text)) continue;
        if (skip == 0) return {e.length, e.character};
        if (scanner_byte(t, 1 + e.length) == '"') return {e.length + 2, e.character};
    }
    return {0, 0};
}

// Appends n bytes of character data, kept NUL-ended; false when full.
bool put_text(SsmlTokenizer& t, const char* s, std::size_t n) {
    TokenBuffers& b = *t.buffers;
    if (b.text_capacity - t.text_length < n + 1) return false;
    std::memcpy(b.text + t.text_length, s, n);
    t.text_length += n;
    b.text[t.text_length] = '\0';
    return true;
}

// One byte of character data.
int add_byte(SsmlTokenizer& t) {
    if (token_put_char(t, t.buffer[t.position]) < 0) return kTokenNeedText;
    consume(t, 1);
    return kContinue;
}

// An entity: its character with the entity flag set, else the matched text
// itself, quotes included. When it does not fit, the whole match is read
// again after the buffer has grown.
int add_entity(SsmlTokenizer& t, const EntityMatch& m) {
    const bool added = t.entity_flag != 0 ? token_put_char(t, m.character) == 0
                                          : put_text(t, t.buffer + t.position, m.length);
    if (!added) return kTokenNeedText;
    consume(t, m.length);
    return kContinue;
}

int open_comment_or_declaration(SsmlTokenizer& t) {
    if (literal_at(t, 2, "--")) {
        consume(t, 4);
        t.state = ScanState::kComment;
    } else {
        consume(t, 2);
        t.state = ScanState::kDecl;
    }
    return kTokenText;
}

// "<" and a name of n bytes.
int start_tag(SsmlTokenizer& t, std::size_t n) {
    consume(t, 1 + n);
    const std::size_t mark = t.text_length;
    const char* copy = token_put_string(t, consumed(t, n), n);
    if (copy == nullptr) return kTokenFailure;
    const int pushed = element_push(t, copy, n);
    if (pushed < 0) {
        t.text_length = mark;  // the match is read again: so is its copy
        push_back(t, 1 + n);
        return pushed == -1 ? kTokenNeedNames : kTokenNeedElements;
    }
    t.element_name = copy;
    t.state = ScanState::kTag;
    return kContinue;
}

// "</", a name of n bytes, ">".
int end_tag(SsmlTokenizer& t, std::size_t n) {
    consume(t, 3 + n);
    const char* copy = token_put_string(t, consumed(t, n + 1), n);
    if (copy == nullptr) return kTokenFailure;
    t.element_name = copy;
    return element_pop(t, copy) == 0 ? kTokenEndTag : kTokenMismatch;
}

// Markup at a "<", or kNoMarkup.
int scan_markup(SsmlTokenizer& t) {
    const int c1 = scanner_byte(t, 1);
    if (c1 == '!') return open_comment_or_declaration(t);
    if (c1 == '?') {
        const std::size_t n = run_length(t, 2, is_element_name_char);
        if (n > 0) {
            consume(t, 2 + n);
            t.state = ScanState::kPi;
            return kTokenText;
        }
    }
    if (c1 == '/') {
        const std::size_t n = run_length(t, 2, is_element_name_char);
        if (n > 0 && scanner_byte(t, 2 + n) == '>') return end_tag(t, n);
        return kNoMarkup;
    }
    if (is_element_name_char(c1)) return start_tag(t, run_length(t, 1, is_element_name_char));
    return kNoMarkup;
}

int scan_initial(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    if (c < 0) return kTokenEnd;
    if (c == '<') {
        const int code = scan_markup(t);
        if (code != kNoMarkup) return code;
    }
    const EntityMatch m = entity_at(t);
    t.text_length = 0;  // new character data starts at the buffer's start
    const int code = m.length > 0 ? add_entity(t, m) : add_byte(t);
    if (code == kContinue) t.state = ScanState::kText;
    return code;
}

int scan_text(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    if (c < 0) {
        t.state = ScanState::kInitial;
        return kTokenText;
    }
    if (c == '<') {
        const int c1 = scanner_byte(t, 1);
        if (c1 == '!') return open_comment_or_declaration(t);
        if (is_element_name_char(c1) || c1 == '/') {
            t.state = ScanState::kInitial;  // the markup is read again there
            return kTokenText;
        }
        return add_byte(t);
    }
    const EntityMatch m = entity_at(t);
    return m.length > 0 ? add_entity(t, m) : add_byte(t);
}

// Ends the attribute list with a null entry; false when the list is full.
bool end_attributes(SsmlTokenizer& t) {
    if (t.attribute_count >= t.buffers->attribute_capacity) return false;
    t.buffers->attributes[t.attribute_count] = nullptr;
    return true;
}

int scan_tag(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    if (c < 0) return kTokenEnd;
    if (is_space(c)) {
        consume(t, 1);
        return kContinue;
    }
    if (is_name_char(c)) {
        const std::size_t name = run_length(t, 0, is_name_char);
        const std::size_t n = name + run_length(t, name, is_space);  // blanks before "=" belong to it
        if (scanner_byte(t, n) == '=') {
            consume(t, n + 1);
            const int pushed = attribute_push(t, consumed(t, n + 1), n);
            if (pushed == -1) {
                push_back(t, n + 1);
                return kTokenNeedAttributes;
            }
            if (pushed == -2) return kTokenFailure;
            t.state = ScanState::kValue;
            return kContinue;
        }
    } else if (c == '>') {
        if (!end_attributes(t)) return kTokenNeedAttributes;
        consume(t, 1);
        t.state = ScanState::kInitial;
        return kTokenStartTag;
    } else if (c == '/' && scanner_byte(t, 1) == '>') {
        if (!end_attributes(t)) return kTokenNeedAttributes;
        t.state = ScanState::kEmpty;  // "/>" is read again there and closes the element
        return kTokenStartTag;
    }
    consume(t, 1);
    return kTokenSyntaxError;
}

int scan_value(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    if (c < 0) return kTokenEnd;
    if (c == '"') {
        std::size_t close = 1;
        int d = 0;
        while ((d = scanner_byte(t, close)) >= 0 && d != '"') ++close;
        if (d == '"') {
            consume(t, close + 1);
            const int pushed = attribute_push(t, consumed(t, close), close - 1);
            if (pushed == -1) {
                push_back(t, close + 1);
                return kTokenNeedAttributes;
            }
            if (pushed == -2) return kTokenFailure;
            t.state = ScanState::kTag;
            return kContinue;
        }
    }
    consume(t, 1);  // single quotes and everything else are skipped
    return kContinue;
}

int scan_empty(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    if (c < 0) return kTokenEnd;
    if (c != '/' || scanner_byte(t, 1) != '>') {
        consume(t, 1);
        return kContinue;
    }
    consume(t, 2);
    t.state = ScanState::kInitial;
    if (t.element_depth == 0) return kTokenMismatch;
    const char* top = t.buffers->names + t.buffers->elements[t.element_depth - 1];
    const char* copy = token_put_string(t, top, std::strlen(top));
    if (copy == nullptr) return kTokenFailure;
    t.element_name = copy;
    element_pop(t, copy);
    return kTokenEndTag;
}

// COMMENT, PI and DECL: skip up to their end.
int scan_skipped(SsmlTokenizer& t) {
    const int c = scanner_byte(t, 0);
    if (c < 0) return kTokenEnd;
    std::size_t end = 0;
    if (t.state == ScanState::kComment) {
        if (literal_at(t, 0, "-->")) end = 3;
    } else if (t.state == ScanState::kPi && literal_at(t, 0, "?>")) {
        end = 2;
    } else if (c == '>') {
        end = 1;
    }
    if (end == 0) {
        consume(t, 1);
        return kContinue;
    }
    consume(t, end);
    t.state = ScanState::kInitial;
    return kContinue;
}

int scan_rule(SsmlTokenizer& t) {
    switch (t.state) {
        case ScanState::kInitial: return scan_initial(t);
        case ScanState::kText: return scan_text(t);
        case ScanState::kTag: return scan_tag(t);
        case ScanState::kValue: return scan_value(t);
        case ScanState::kEmpty: return scan_empty(t);
        case ScanState::kComment:
        case ScanState::kPi:
        case ScanState::kDecl: return scan_skipped(t);
    }
    return kTokenFailure;
}

bool buffers_usable(const TokenBuffers* b) {
    return b != nullptr && b->text != nullptr && b->text_capacity > 0 && b->names != nullptr &&
           b->elements != nullptr && b->attributes != nullptr;
}

}  // namespace

int ssml_scan(SsmlTokenizer& t) {
    if (t.error) return kTokenFailure;
    if (!buffers_usable(t.buffers)) {
        scanner_fatal_error(t, "ssml scanner: no buffers to scan into");
        return kTokenFailure;
    }
    if (!scanner_buffer_ready(t)) return kTokenFailure;
    for (;;) {
        const int code = scan_rule(t);
        if (t.error) return kTokenFailure;  // the buffer could not grow mid-rule
        if (code != kContinue) return code;
    }
}

}  // namespace lorvana
