// Reading the sources: lines of tokens, a bare "//" starting the comment.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "ferramentas/rule_data/encoding.h"
#include "ferramentas/rule_data/rule_data.h"
#include "ferramentas/rule_data/values.h"

namespace lorvana::rule_data {
namespace {

// One source line after splitting. A blank line leaves both members empty, and a line with only a
// comment has no tokens, so readers test tokens.empty() to skip both. On a line that defines
// something, the comment becomes its role.
struct Line {
    std::vector<Token> tokens;
    std::string comment;
};

// Strips blanks from both ends only. Text made only of blanks gives "", returned early because
// find_first_not_of then has no position to cut from.
std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// '\r' counts as a blank because std::getline removes only '\n'. Without it, the last token of
// each line in a file with CRLF endings would end in '\r' and fail to match a keyword or parse as
// a number.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line. A quoted token keeps its escapes for to_code_page.
bool split_line(std::string_view text, Line& line, std::string& error) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_blank(text[i])) {
            ++i;
            continue;
        }
        // Tested only where a token could start, so "a//b" stays one token while "a //b" is the
        // token "a" with the comment "b". Inside quotes "//" is plain text, since the quoted
        // branch consumes it whole.
        if (text.substr(i, 2) == "//") {
            line.comment = trim(text.substr(i + 2));
            return true;
        }
        Token t;
        if (text[i] == '"') {
            // Looks for the closing quote, stepping over a backslash together with the character
            // after it, so \" does not end the text. A backslash as the last character takes j
            // past the end, which is why the check below is >= and not ==.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            if (j >= text.size()) {
                error = "a quoted text is not closed";
                return false;
            }
            t.text = std::string(text.substr(i + 1, j - i - 1));
            t.quoted = true;
            i = j + 1;
            // Rejects "a"b instead of reading it as two tokens, so a misplaced quote is reported
            // and does not silently change the number of tokens.
            if (i < text.size() && !is_blank(text[i])) {
                error = "a quoted text must be followed by a blank";
                return false;
            }
        } else {
            // A bare token runs to the next blank, so a quote or "//" inside it is an ordinary
            // character.
            std::size_t j = i;
            while (j < text.size() && !is_blank(text[j])) ++j;
            t.text = std::string(text.substr(i, j - i));
            i = j;
        }
        line.tokens.push_back(std::move(t));
    }
    return true;
}

// What the reading functions share for one source: its name, the data being filled and the list of
// failures. It holds references only, so all three must outlive it. fail() records and returns;
// the caller must itself leave the line.
struct Reader {
    const std::string& file;
    RuleData& data;
    std::vector<Diagnostic>& diags;

    void fail(int line, std::string message) { diags.push_back({{file, line}, std::move(message)}); }
};

std::string place_text(const Place& p) { return p.file + ":" + std::to_string(p.line); }

// Gives the number only for a bare token within lo to hi. A quoted "12" is text and gives none.
// The range is checked on 64 bits before the cast, so the bounds passed must themselves fit an
// int.
std::optional<int> number_in(const Token& t, std::int64_t lo, std::int64_t hi) {
    if (t.quoted) return std::nullopt;
    const auto v = parse_integer(t.text);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return static_cast<int>(*v);
}

// A constant's name, "NAME:" after its index: a C++ name, given once among
// the sources of one stem, whose stem is a namespace name too.
bool read_constant_name(Reader& r, int line_no, const Token& t, Constant& c) {
    // Drops the final ':' that the caller has already found, so the token has at least one
    // character here.
    c.name = t.text.substr(0, t.text.size() - 1);
    const std::string stem = source_stem(r.file);
    std::string fault = constant_name_fault(c.name);
    if (fault.empty() && !constant_name_fault(stem).empty()) {
        fault = "the file's stem cannot name a namespace: " + constant_name_fault(stem);
    }
    // Compares stems, not paths, because two files with the same stem in different directories
    // share one namespace. The constant being read is not stored yet, so it cannot clash with
    // itself. The loop is skipped when a fault is already known and stops at the first clash.
    for (std::size_t n = 0; fault.empty() && n < r.data.constants.size(); ++n) {
        const auto& other = r.data.constants[n];
        if (other && other->name == c.name && source_stem(other->where.file) == stem) {
            fault = "the name \"" + c.name + "\" is given twice (first at " + place_text(other->where) + ")";
        }
    }
    if (fault.empty()) return true;
    r.fail(line_no, "constant " + std::to_string(c.index) + ": " + fault);
    return false;
}

// "INDEX [NAME:] [leftward] VIEW [= [leftward] VIEW]...": `leftward`
// belongs to the reading it precedes, and every reading, each stored in
// its own direction, must give the same bytes.
void read_constant(Reader& r, int line_no, const Line& line) {
    const auto& tok = line.tokens;
    const auto index = number_in(tok[0], 0, kConstantCount - 1);
    if (!index) {
        r.fail(line_no, "\"" + tok[0].text + "\" is no constant index (0 to " +
                            std::to_string(kConstantCount - 1) + ")");
        return;
    }
    // Built apart from the table and moved into its slot only at the end, so a line that fails at
    // any step leaves the data as it was.
    Constant c;
    c.index = *index;
    c.role = line.comment;
    c.where = {r.file, line_no};
    std::size_t i = 1;
    // Only a bare token directly after the index can be the name. A quoted one that ends in ':'
    // belongs to the content.
    if (i < tok.size() && !tok[i].quoted && tok[i].text.ends_with(':')) {
        if (!read_constant_name(r, line_no, tok[i], c)) return;
        ++i;
    }
    if (i == tok.size()) {
        r.fail(line_no, "constant " + std::to_string(c.index) + " has no content");
        return;
    }
    // One pass per reading; i is the first token of the reading and end the "=" after it or the
    // token count. With "7 A = B" (4 tokens) i goes 1, 3, 5 and the loop stops. The test is <= so
    // that a "=" at the end of the line still gets a pass, with an empty reading handed to
    // parse_view, and is not silently ignored.
    while (i <= tok.size()) {
        std::size_t end = i;
        while (end < tok.size() && !(tok[end].text == "=" && !tok[end].quoted)) ++end;
        std::vector<Token> words(tok.begin() + static_cast<std::ptrdiff_t>(i),
                                 tok.begin() + static_cast<std::ptrdiff_t>(end));
        View view;
        Encoded encoded;
        std::string error;
        if (!parse_view(words, view, encoded, error)) {
            r.fail(line_no, "constant " + std::to_string(c.index) + ": " + error);
            return;
        }
        // Turned into storage order before the comparison, so a leftward reading and a plain one
        // can agree. The first reading sets the bytes and later ones must match it. The list of
        // views tells which is first, because empty bytes could not tell "none yet" from "encodes
        // to nothing".
        const Bytes bytes = encoded.bytes(view.leftward);
        if (c.views.empty()) {
            c.bytes = bytes;
        } else if (bytes != c.bytes) {
            r.fail(line_no, "constant " + std::to_string(c.index) +
                                ": its readings differ (one gives " + hex_text(c.bytes) + ", another " +
                                hex_text(bytes) + ")");
            return;
        }
        c.views.push_back(view);
        i = end + 1;
    }
    // The first definition stays and the later one is dropped with a diagnostic. The table is
    // shared by the sources read into the same data, so this also catches an index defined in two
    // files.
    auto& slot = r.data.constants[c.index];
    if (slot) {
        r.fail(line_no, "constant " + std::to_string(c.index) + " is defined twice (first at " +
                            place_text(slot->where) + ")");
        return;
    }
    slot = std::move(c);
}

// "set N [STREAM]" or "action N [STREAM]": the dictionary number and stream.
bool read_header(Reader& r, int line_no, const Line& line, std::size_t count, int& number,
                 int& stream) {
    // The caller has matched tok[0] as the keyword, so it exists; tok[1] is looked at only when
    // there are enough tokens. number and stream are meaningful only when this returns true.
    const auto& tok = line.tokens;
    const std::string kind = tok[0].text;
    const auto n = tok.size() >= 2 ? number_in(tok[1], 0, static_cast<std::int64_t>(count) - 1)
                                   : std::nullopt;
    if (!n || tok.size() > 3) {
        r.fail(line_no, "write \"" + kind + " N [stream]\" with N from 0 to " + std::to_string(count - 1));
        return false;
    }
    number = *n;
    stream = 1;
    if (tok.size() == 3) {
        const auto s = stream_number(tok[2].text);
        // Keys are written through value names, so a stream that exists but whose first field is
        // no byte enumeration is refused here, before any key is read.
        if (!s || !has_named_values(*s)) {
            r.fail(line_no, "\"" + tok[2].text + "\" is no stream with named values (inp, morph, phone)");
            return false;
        }
        stream = *s;
    }
    return true;
}

// A key: one token, encoded through the stream's value names.
bool read_key(Reader& r, int line_no, int stream, const Token& t, Key& key) {
    Encoded encoded;
    std::string error;
    if (!encode_text(stream, t, encoded, error)) {
        r.fail(line_no, error);
        return false;
    }
    // Keys are kept in reading order; unlike constants they have no leftward form. On a failure
    // below, the key is already partly filled, so callers must drop it when this returns false.
    key.values = encoded.bytes(false);
    key.where = {r.file, line_no};
    // The stores end a key with 0, so a 0 inside would cut it short: values 5 0 7 would read back
    // as the key 5.
    for (const auto v : key.values) {
        if (v == 0) {
            r.fail(line_no, "a key cannot hold GAP, the value 0 that ends it");
            return false;
        }
    }
    if (key.values.size() > kLongestKey) {
        r.fail(line_no, "a key of " + std::to_string(key.values.size()) + " values is never found (at most " +
                            std::to_string(kLongestKey) + ")");
        return false;
    }
    return true;
}

// Goes down the lines with `current` as the open dictionary: a "set" line opens one and each key
// line adds to it. The line number is the index plus one, which holds because split_text keeps an
// entry for every line, even a blank or faulty one.
void read_sets(Reader& r, const std::vector<Line>& lines) {
    SetDictionary* current = nullptr;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int line_no = static_cast<int>(k) + 1;
        const Line& line = lines[k];
        if (line.tokens.empty()) continue;
        // Only the bare word opens a dictionary. The key made of these letters has to be written
        // in quotes.
        if (!line.tokens[0].quoted && line.tokens[0].text == "set") {
            int n = 0, stream = 1;
            // Closed before the header is read, so after a bad or repeated header the keys below
            // are reported and do not slip into the previous dictionary.
            current = nullptr;
            if (!read_header(r, line_no, line, kSetDictionaryCount, n, stream)) continue;
            auto& slot = r.data.sets[n];
            if (slot) {
                r.fail(line_no, "set " + std::to_string(n) + " is defined twice (first at " +
                                    place_text(slot->where) + ")");
                continue;
            }
            slot = SetDictionary{stream, {}, line.comment, {r.file, line_no}};
            // The pointer stays good while the file is read: the slots sit in a std::array, which
            // does not move, and a filled slot is not assigned again.
            current = &*slot;
            continue;
        }
        if (current == nullptr) {
            r.fail(line_no, "a key before any \"set N\" line");
            continue;
        }
        if (line.tokens.size() != 1) {
            r.fail(line_no, "one key per line (quote a key that holds blanks)");
            continue;
        }
        Key key;
        // A key that fails is left out and the dictionary stays open, so one run reports the
        // faults of all its keys. Repeated keys pass here; build_images reports them.
        if (read_key(r, line_no, current->stream, line.tokens[0], key)) current->keys.push_back(key);
    }
}

// Works like read_sets, with one "action" line opening a dictionary and each later line adding an
// entry with a label and optional moves.
void read_actions(Reader& r, const std::vector<Line>& lines) {
    ActionDictionary* current = nullptr;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int line_no = static_cast<int>(k) + 1;
        const Line& line = lines[k];
        const auto& tok = line.tokens;
        if (tok.empty()) continue;
        if (!tok[0].quoted && tok[0].text == "action") {
            int n = 0, stream = 1;
            current = nullptr;
            if (!read_header(r, line_no, line, kActionDictionaryCount, n, stream)) continue;
            auto& slot = r.data.actions[n];
            if (slot) {
                r.fail(line_no, "action dictionary " + std::to_string(n) + " is defined twice (first at " +
                                    place_text(slot->where) + ")");
                continue;
            }
            slot = ActionDictionary{stream, {}, line.comment, {r.file, line_no}};
            current = &*slot;
            continue;
        }
        if (current == nullptr) {
            r.fail(line_no, "an entry before any \"action N\" line");
            continue;
        }
        // The size tests guard the indexing, and the moves come as a pair or not at all. "ab 12"
        // gives label 12 with both moves 255; "ab 12 3 255" gives move_a 3 and no move_b. "ab 12
        // 3" gets the default moves too but is then refused for its three tokens.
        const auto label = tok.size() >= 2 ? number_in(tok[1], 0, 0xFFFF) : std::nullopt;
        const auto move_a = tok.size() == 4 ? number_in(tok[2], 0, 255) : std::optional<int>(255);
        const auto move_b = tok.size() == 4 ? number_in(tok[3], 0, 255) : std::optional<int>(255);
        if ((tok.size() != 2 && tok.size() != 4) || !label || !move_a || !move_b) {
            r.fail(line_no, "write \"KEY LABEL [MOVE_A MOVE_B]\": a label from 0 to 65535, moves from 0 "
                            "to 255 (255: none)");
            continue;
        }
        ActionEntry e;
        if (!read_key(r, line_no, current->stream, tok[0], e.key)) continue;
        // The ranges checked above make these narrowing casts lossless.
        e.label = static_cast<std::uint16_t>(*label);
        e.move_a = static_cast<std::uint8_t>(*move_a);
        e.move_b = static_cast<std::uint8_t>(*move_b);
        current->entries.push_back(e);
    }
}

// The size test comes first because the subtraction is unsigned and would wrap for a name shorter
// than the suffix.
bool ends_with(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// None means the file could not be opened; an empty file gives an empty string and reads as no
// lines. Binary mode hands the bytes on unchanged, so '\r' may arrive and is treated as a blank.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits the text into lines and tokens; a line that cannot be split is a
// diagnostic and reads as empty.
std::vector<Line> split_text(Reader& r, const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    while (std::getline(in, raw)) {
        ++line_no;
        Line line;
        std::string error;
        if (!split_line(raw, line, error)) {
            r.fail(line_no, error);
            // split_line may have stored tokens before it met the fault. They are cleared so that
            // half a line is not read as a definition, but the empty line is still added to keep
            // the later line numbers right.
            line = Line{};
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::string format(const Diagnostic& d) {
    return d.where.file + ":" + std::to_string(d.where.line) + ": " + d.message;
}

// Picks the reader by the suffix of `name`, so text from memory needs a name with one of the three
// endings. Results are added to `data`, so calling this once per source builds up one set of data
// and finds duplicates across sources.
void read_source_text(const std::string& name, const std::string& text, RuleData& data,
                      std::vector<Diagnostic>& diags) {
    Reader r{name, data, diags};
    const std::vector<Line> lines = split_text(r, text);
    if (ends_with(name, ".const")) {
        // Each line of constants stands alone, so they are read one by one; the other two kinds
        // need the whole list because a header governs the lines after it.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (!lines[k].tokens.empty()) read_constant(r, static_cast<int>(k) + 1, lines[k]);
        }
    } else if (ends_with(name, ".set")) {
        read_sets(r, lines);
    } else if (ends_with(name, ".actd")) {
        read_actions(r, lines);
    } else {
        r.fail(0, "not a source of rule data (.const, .set or .actd)");
    }
}

void read_source(const std::string& path, RuleData& data, std::vector<Diagnostic>& diags) {
    const auto text = read_file(path);
    if (!text) {
        diags.push_back(Diagnostic{Place{path, 0}, std::string("cannot read the file")});
        return;
    }
    read_source_text(path, *text, data, diags);
}

LengthTable read_lengths_text(const std::string& name, const std::string& text,
                              std::vector<Diagnostic>& diags) {
    LengthTable table(kConstantCount);
    // Only there because Reader needs a RuleData to refer to; the length table goes to `table`.
    RuleData unused;
    Reader r{name, unused, diags};
    const std::vector<Line> lines = split_text(r, text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int line_no = static_cast<int>(k) + 1;
        const auto& tok = lines[k].tokens;
        if (tok.empty()) continue;
        const auto index = number_in(tok[0], 0, kConstantCount - 1);
        const auto length =
            tok.size() == 2 || tok.size() == 3 ? number_in(tok[1], 0, kConstantStoreSize) : std::nullopt;
        // element_named overwrites this when a content word is given. Without one the row stores
        // no content at all, so the starting value does not turn into a demand for bytes.
        Element content = Element::kBytes;
        const bool content_ok = tok.size() != 3 || (!tok[2].quoted && element_named(tok[2].text, content));
        if (!index || !length || !content_ok) {
            r.fail(line_no, "write \"INDEX LENGTH [CONTENT]\" with an index from 0 to " +
                                std::to_string(kConstantCount - 1) +
                                ", a length in bytes and a content word (inp, phone, morph, bytes, streams, "
                                "enum16, int16, int32)");
            continue;
        }
        // The first row for an index is kept, and the later one is reported with the place of the
        // first.
        if (table[*index]) {
            r.fail(line_no, "constant " + std::to_string(*index) + " has a length twice (first at " +
                                place_text(table[*index]->where) + ")");
            continue;
        }
        table[*index] = LengthRow{static_cast<std::uint32_t>(*length),
                                  tok.size() == 3 ? std::optional<Element>(content) : std::nullopt, {name, line_no}};
    }
    return table;
}

LengthTable read_lengths(const std::string& path, std::vector<Diagnostic>& diags) {
    const auto text = read_file(path);
    if (!text) {
        diags.push_back(Diagnostic{Place{path, 0}, std::string("cannot read the file")});
        // An empty table still has a row for each constant index, so check_lengths can index it
        // and simply finds nothing to compare.
        return LengthTable(kConstantCount);
    }
    return read_lengths_text(path, *text, diags);
}

// Compares only where both a constant and its row exist; one without the other is no failure here.
// `lengths` is indexed by constant, so it must have as many rows as there are constants.
void check_lengths(const RuleData& data, const LengthTable& lengths, std::vector<Diagnostic>& diags) {
    for (std::size_t n = 0; n < data.constants.size(); ++n) {
        const auto& c = data.constants[n];
        if (!c || !lengths[n]) continue;
        if (lengths[n]->length != c->bytes.size()) {
            diags.push_back({c->where, "constant " + std::to_string(n) + " is " + std::to_string(c->bytes.size()) +
                                           " bytes long; " + place_text(lengths[n]->where) + " gives " +
                                           std::to_string(lengths[n]->length)});
        }
        const auto& want = lengths[n]->content;
        // One view of the named kind is enough: a constant written both as bytes and as inp text
        // satisfies a row that says inp. This check is separate from the length, so one constant
        // can get two diagnostics.
        if (want && std::none_of(c->views.begin(), c->views.end(),
                                 [&](const View& v) { return v.element == *want; })) {
            diags.push_back({c->where, "constant " + std::to_string(n) + " is not written as " +
                                           element_word(*want) + "; " + place_text(lengths[n]->where) +
                                           " gives " + element_word(*want)});
        }
    }
}

}  // namespace lorvana::rule_data
