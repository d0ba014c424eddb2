/*
 * Turns the source words of a constant or key into bytes and turns stored bytes back into source
 * words. Both directions work from one constant table of element kinds, so a kind's word, width,
 * stream and type byte are stated once. On the way in, parse_view reads the leading words and
 * hands the rest to encode_numbers or encode_text, which append elements in reading order; the
 * order of storage is settled later, in Encoded::bytes. On the way out, view_text undoes these
 * steps. Failures return false with a message in `error`, and the output may then hold the
 * elements read before the bad one.
 */
#include "ferramentas/rule_data/encoding.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ferramentas/rule_data/values.h"

namespace lorvana::rule_data {
namespace {

struct ElementInfo {
    const char* word;
    Element element;
    int width;         // bytes per element
    int stream;        // stream whose value names are read; -1 for numbers
    int type_byte;     // as a typed string; 0 when there is no typed form
    bool plain;        // usable without "typed"
};

// Four kinds share type byte 0xC7, so a stored type byte can't tell them apart; the View has to be
// kept to print the content again.
constexpr ElementInfo kElements[] = {
    {"inp", Element::kInp, 1, 1, 0xC7, true},
    {"phone", Element::kPhone, 1, 4, 0xC7, true},
    {"morph", Element::kMorph, 1, 3, 0xC7, true},
    {"bytes", Element::kBytes, 1, -1, 0xC7, true},
    {"streams", Element::kStreams, 1, -1, 0, true},
    {"enum16", Element::kEnum16, 2, -1, 0xC8, false},
    {"int32", Element::kInt32, 4, -1, 0xC9, true},
    {"int16", Element::kInt16, 2, -1, 0xCA, true},
};

const ElementInfo* info_by_word(const std::string& word) {
    for (const auto& e : kElements) {
        if (word == e.word) return &e;
    }
    return nullptr;
}

// An element without a row falls back to the first row, so the reference is valid for any
// argument.
const ElementInfo& info_of(Element element) {
    for (const auto& e : kElements) {
        if (e.element == element) return e;
    }
    return kElements[0];
}

}  // namespace

bool element_named(const std::string& word, Element& out) {
    const ElementInfo* info = info_by_word(word);
    if (info == nullptr) return false;
    out = info->element;
    return true;
}

const char* element_word(Element element) { return info_of(element).word; }

namespace {

// Runs of blanks count as one and blanks at the ends give no empty word: " a  b " yields "a" and
// "b", and an empty text yields nothing.
std::vector<std::string> split_blanks(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string describe_byte(std::uint8_t b) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X", b);
    // Appended piece by piece: GCC 12 at -O3 warns falsely on a chain of +.
    std::string text = "\"";
    text += code_page_to_utf8(b);
    text += "\" (";
    text += hex;
    text += ")";
    return text;
}

// Appends one element per token. A quoted token is refused even when its text would parse as a
// number or a stream.
bool encode_numbers(const ElementInfo& info, const std::vector<Token>& payload, Encoded& out,
                    std::string& error) {
    for (const Token& t : payload) {
        if (info.element == Element::kStreams) {
            std::optional<int> s;
            if (!t.quoted) s = stream_number(t.text);
            if (!s) {
                error = "\"" + t.text + "\" is no stream";
                return false;
            }
            out.elements.push_back({static_cast<std::uint8_t>(*s)});
            continue;
        }
        std::optional<std::int64_t> v;
        if (!t.quoted) v = parse_integer(t.text);
        // Two and four byte numbers are stored as sign and magnitude, so the range is symmetric:
        // int16 takes -32767 to 32767 and refuses -32768. One-byte values are unsigned, 0 to 255.
        const std::int64_t limit = info.width == 1 ? 255 : info.width == 2 ? 0x7FFF : 0x7FFFFFFF;
        const std::int64_t low = info.width == 1 ? 0 : -limit;
        if (!v || *v < low || *v > limit) {
            error = "\"" + t.text + "\" is no " + info.word + " value (" + std::to_string(low) + " to " +
                    std::to_string(limit) + ")";
            return false;
        }
        out.elements.push_back(info.width == 1 ? Bytes{static_cast<std::uint8_t>(*v)}
                                               : sign_magnitude(*v, info.width));
    }
    return true;
}

}  // namespace

// The reversal works on whole elements, so the bytes inside a wide number keep their order and the
// prefix stays first: "leftward typed bytes 1 2 3" gives C7 03 02 01.
Bytes Encoded::bytes(bool leftward) const {
    Bytes out = prefix;
    std::vector<Bytes> ordered = elements;
    if (leftward) std::reverse(ordered.begin(), ordered.end());
    for (const Bytes& e : ordered) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Appends to `out` without clearing it, which lets parse_view gather several phone or morph tokens
// into one content.
bool encode_text(int stream, const Token& token, Encoded& out, std::string& error) {
    if (stream == 1) {
        std::string text;
        if (!to_code_page(token.text, token.quoted, text, error)) return false;
        // The text is in the code page by now, one byte per character, so a letter that takes two
        // bytes in UTF-8 still becomes one value.
        for (const char ch : text) {
            const auto v = value_of_name(stream, std::string(1, ch));
            if (!v) {
                error = "character " + describe_byte(static_cast<std::uint8_t>(ch)) +
                        " is not a value of inp name";
                return false;
            }
            out.elements.push_back({*v});
        }
        return true;
    }
    for (const std::string& name : split_blanks(token.text)) {
        const auto v = value_of_name(stream, name);
        if (!v) {
            error = std::string("unknown ") + stream_name(stream) + " \"" + name + "\"";
            return false;
        }
        out.elements.push_back({*v});
    }
    return true;
}

// The order is fixed: "typed leftward" fails, because after "typed" an element word must follow.
// Quoted words are never taken as keywords.
bool parse_view(const std::vector<Token>& words, View& view, Encoded& out, std::string& error) {
    std::size_t i = 0;
    view = View{};
    if (i < words.size() && !words[i].quoted && words[i].text == "leftward") {
        view.leftward = true;
        ++i;
    }
    if (i < words.size() && !words[i].quoted && words[i].text == "typed") {
        view.typed = true;
        ++i;
    }
    const ElementInfo* info = i < words.size() && !words[i].quoted ? info_by_word(words[i].text) : nullptr;
    if (info == nullptr) {
        error = "expected one of inp, phone, morph, bytes, streams, int16, int32"
                " (after \"typed\" also enum16)" +
                (i < words.size() ? ", not \"" + words[i].text + "\"" : std::string());
        return false;
    }
    view.element = info->element;
    if (view.typed && info->type_byte == 0) {
        error = std::string(info->word) + " has no typed form";
        return false;
    }
    if (!view.typed && !info->plain) {
        error = std::string(info->word) + " is written only as \"typed enum16\"";
        return false;
    }
    // `info` is non-null here, so `i` is inside `words` and the range is valid; it is empty when
    // nothing follows the element word.
    const std::vector<Token> payload(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
    out = Encoded{};
    if (view.typed) out.prefix.push_back(static_cast<std::uint8_t>(info->type_byte));
    if (info->stream < 0) return encode_numbers(*info, payload, out, error);
    if (info->element == Element::kInp) {
        // Blanks are characters of an inp text, so several tokens can't be joined without guessing
        // the blanks between them. For phone and morph they merely separate names.
        if (payload.size() != 1) {
            error = "inp takes one text (quote a text that holds blanks)";
            return false;
        }
        return encode_text(info->stream, payload[0], out, error);
    }
    for (const Token& t : payload) {
        if (!encode_text(info->stream, t, out, error)) return false;
    }
    return true;
}

std::string hex_text(const Bytes& bytes) {
    std::string s;
    char hex[8];
    for (const auto b : bytes) {
        std::snprintf(hex, sizeof hex, "%s%02X", s.empty() ? "" : " ", b);
        s += hex;
    }
    return s.empty() ? "(none)" : s;
}

// For messages: an inp value whose name isn't a single character is left out here, whereas
// key_token shows it as "?".
std::string key_text(int stream, const Bytes& values) {
    std::string s;
    for (const auto v : values) {
        const std::string name = name_of_value(stream, v);
        if (stream == 1) {
            if (name.size() == 1) s += code_page_to_utf8(static_cast<std::uint8_t>(name[0]));
        } else {
            if (!s.empty()) s += ' ';
            s += name;
        }
    }
    return s;
}

std::string key_token(int stream, const Bytes& values) {
    if (stream == 1) {
        std::string text;
        for (const auto v : values) {
            const std::string name = name_of_value(1, v);
            text += name.size() == 1 ? name : "?";
        }
        return quote_code_page(text);
    }
    const std::string names = key_text(stream, values);
    // One name stands bare; none gives "" and several share one pair of quotes, so the key remains
    // a single token.
    return values.size() == 1 ? names : "\"" + names + "\"";
}

// Rebuilds the source form from stored bytes, the reverse of parse_view followed by
// Encoded::bytes.
std::string view_text(const View& view, const Bytes& bytes) {
    const ElementInfo& info = info_of(view.element);
    // Skips the type byte, which the word "typed" already stands for.
    std::size_t start = view.typed ? 1 : 0;
    std::vector<Bytes> elements;
    // Bytes at the end that don't fill an element are dropped: typed int16 with 4 bytes shows one
    // number, from bytes 1 and 2.
    for (std::size_t i = start; i + info.width <= bytes.size(); i += info.width) {
        elements.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                              bytes.begin() + static_cast<std::ptrdiff_t>(i + info.width));
    }
    // Reversing a second time brings the elements back to reading order.
    if (view.leftward) std::reverse(elements.begin(), elements.end());
    std::string s = std::string(view.leftward ? "leftward " : "") + (view.typed ? "typed " : "") + info.word;
    if (info.stream == 1) {
        std::string text;
        for (const Bytes& e : elements) {
            const std::string name = name_of_value(1, e[0]);
            text += name.size() == 1 ? name : "?";
        }
        return s + " " + quote_code_page(text);
    }
    // Shows an empty phone or morph content as an explicit "", which parse_view reads back as no
    // elements.
    if (info.stream >= 0 && elements.empty()) return s + " \"\"";
    for (const Bytes& e : elements) {
        s += ' ';
        if (info.stream >= 0) {
            s += name_of_value(info.stream, e[0]);
        } else if (info.element == Element::kStreams) {
            // A number outside the known streams is printed as it is, which keeps stream_name
            // within its range.
            s += e[0] < kStreamCount ? stream_name(e[0]) : std::to_string(e[0]);
        } else {
            s += std::to_string(info.width == 1 ? e[0] : from_sign_magnitude(e.data(), info.width));
        }
    }
    return s;
}

}  // namespace lorvana::rule_data
