// Test support: drives an SsmlTokenizer of its own over a document and
// writes its tokens as one readable line, such as
//   <speak version="1.0"> | 'Oi' | </speak> | end
// Start tags show their attributes as the tokenizer stored them (an
// attribute name keeps the blanks before its "="), text tokens the collected
// character data between single quotes (BEL shown as \a), any other code as
// "code N"; reading stops at the first code that is no tag, text or end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filters/ssml_tokenizer.h"

namespace lorvana {

inline SsmlTokenizer fresh_tokenizer() {
    SsmlTokenizer t{};
    t.entity_flag = 1;
    t.reinitialise = true;
    return t;
}

inline std::string visible(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\a') {
            out += "\\a";
        } else {
            out += c;
        }
    }
    return out;
}

class TokenReader {
public:
    TokenReader(std::size_t text, std::size_t names, std::size_t elements, std::size_t attributes)
        : text_(text), names_(names), elements_(elements), attributes_(attributes), t_(fresh_tokenizer()) {
        attach();
    }
    TokenReader() : TokenReader(256, 256, 16, 16) {}
    ~TokenReader() { scanner_reset(t_); }
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    SsmlTokenizer& tokenizer() { return t_; }
    TokenBuffers& buffers() { return buffers_; }
    std::vector<char>& text() { return text_; }

    void begin(std::string_view document, std::uint8_t entity_flag = 1) {
        document_.assign(document);
        last_ = 0;
        ssml_tokenizer_begin(t_, &buffers_, document_.data(), document_.size(), entity_flag);
    }

    // One scan; the buffers are first tidied after the token before, as
    // the parse loop tidies them.
    int scan() {
        if (last_ == kTokenText) t_.text_length = 0;
        if (last_ == kTokenStartTag || last_ == kTokenEndTag || last_ == kTokenText) {
            t_.attribute_count = 0;
            buffers_.text[0] = '\0';
        }
        last_ = ssml_scan(t_);
        return last_;
    }

    // The token just answered, as read() writes it.
    std::string describe(int code) const {
        switch (code) {
            case kTokenStartTag: {
                std::string s = "<" + std::string(t_.element_name);
                for (const char* const* a = buffers_.attributes; *a != nullptr; a += 2) {
                    s += " " + visible(a[0]) + "=\"" + visible(a[1]) + "\"";
                }
                return s + ">";
            }
            case kTokenEndTag: return "</" + std::string(t_.element_name) + ">";
            case kTokenText: return "'" + visible(buffers_.text) + "'";
            case kTokenEnd: return "end";
            default: return "code " + std::to_string(code);
        }
    }

    std::string read(std::string_view document, std::uint8_t entity_flag = 1) {
        begin(document, entity_flag);
        std::string line;
        for (int guard = 0; guard < 1000; ++guard) {
            const int code = scan();
            if (!line.empty()) line += " | ";
            line += describe(code);
            if (code != kTokenStartTag && code != kTokenEndTag && code != kTokenText) break;
        }
        return line;
    }

    // Doubles a buffer, as the parse loop does for codes 8 to 11 (no
    // reference into the text may be live when the text grows).
    void grow_text() {
        text_.resize(text_.size() * 2);
        attach();
    }
    void grow_names() {
        names_.resize(names_.size() * 2);
        attach();
    }
    void grow_elements() {
        elements_.resize(elements_.size() * 2);
        attach();
    }
    void grow_attributes() {
        attributes_.resize(attributes_.size() * 2);
        attach();
    }

private:
    void attach() {
        buffers_ = TokenBuffers{text_.data(),     text_.size(),     names_.data(),      names_.size(),
                                elements_.data(), elements_.size(), attributes_.data(), attributes_.size()};
    }

    std::vector<char> text_;
    std::vector<char> names_;
    std::vector<std::size_t> elements_;
    std::vector<const char*> attributes_;
    TokenBuffers buffers_{};
    SsmlTokenizer t_;
    std::string document_;
    int last_ = 0;
};

}  // namespace lorvana
