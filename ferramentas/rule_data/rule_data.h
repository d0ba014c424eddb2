// The rule-data compiler: reads the readable sources of the rule program's
// data (constants, set dictionaries, action dictionaries; rules/data/README.md
// gives the format), encodes their text through the stream schema's own value
// lists, packs the three stores with their reference tables and dictionary
// rows in the formats the runtime reads, writes them as C++ (and the named
// constants as a header), reads packed stores back to text, and finds the
// constant indices no source uses.
//
// Build-time code, single-threaded; nothing here is process-wide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/program/language_stores.h"

namespace lorvana::rule_data {

using Bytes = std::vector<std::uint8_t>;

// Where a definition stands in the sources.
struct Place {
    std::string file;
    int line = 0;
};

// One failure, reported as "file:line: message".
struct Diagnostic {
    Place where;
    std::string message;
};
std::string format(const Diagnostic& d);

// How a constant's content is written: the values of a stream's `name`
// (inp text, phone or morph names), raw bytes, a stream list, 16-bit or
// 32-bit sign-magnitude integers; `typed` puts the type byte of the element
// kind (0xC7 byte values, 0xC8 16-bit enumeration, 0xC9 32-bit integers,
// 0xCA 16-bit integers) before the values. A `leftward` reading is one the
// rules match leftward: written in reading order, its values are stored in
// reverse order (the type byte stays first). Each reading of a constant
// has its own direction.
enum class Element { kInp, kPhone, kMorph, kBytes, kStreams, kEnum16, kInt16, kInt32 };

struct View {
    bool leftward = false;
    bool typed = false;
    Element element = Element::kBytes;
};

struct Constant {
    int index = 0;
    std::string name;         // "" or its C++ name, in lorvana::constant::<file stem>
    std::vector<View> views;  // every view encodes to `bytes`, each in its own direction
    Bytes bytes;              // as stored
    std::string role;
    Place where;
};

struct Key {
    Bytes values;  // without the terminator
    Place where;
};

struct SetDictionary {
    int stream = 1;         // inp
    std::vector<Key> keys;  // source order
    std::string role;
    Place where;
};

struct ActionEntry {
    Key key;
    std::uint16_t label = 0;
    std::uint8_t move_a = 255;  // 255: none
    std::uint8_t move_b = 255;
};

struct ActionDictionary {
    int stream = 1;                    // inp
    std::vector<ActionEntry> entries;  // source order
    std::string role;
    Place where;
};

struct RuleData {
    std::vector<std::optional<Constant>> constants =
        std::vector<std::optional<Constant>>(kConstantCount);
    std::array<std::optional<SetDictionary>, kSetDictionaryCount> sets;
    std::array<std::optional<ActionDictionary>, kActionDictionaryCount> actions;
};

// Constant index -> required length in bytes and, when the row names one,
// the content the constant is written as (the stream of its values, or
// bytes, a stream list, numbers), with the line that gives them.
struct LengthRow {
    std::uint32_t length = 0;
    std::optional<Element> content;
    Place where;
};
using LengthTable = std::vector<std::optional<LengthRow>>;  // kConstantCount rows

// Reads one source file by its kind (".const", ".set" or ".actd") into
// `data`; every line that cannot be read is a diagnostic.
void read_source(const std::string& path, RuleData& data, std::vector<Diagnostic>& diags);
// The same from text in memory, `name` standing for the file.
void read_source_text(const std::string& name, const std::string& text, RuleData& data,
                      std::vector<Diagnostic>& diags);

// The length table: "INDEX LENGTH" per line.
LengthTable read_lengths(const std::string& path, std::vector<Diagnostic>& diags);
LengthTable read_lengths_text(const std::string& name, const std::string& text,
                              std::vector<Diagnostic>& diags);
// A diagnostic for every constant whose length differs from its row.
void check_lengths(const RuleData& data, const LengthTable& lengths,
                   std::vector<Diagnostic>& diags);

// The packed stores, each of its full size (zeros after the data), and the
// language's dictionary rows; a dictionary's data starts at the position in
// its row (bytes 20 to 23).
struct StoreImages {
    Bytes constant_store = Bytes(kConstantStoreSize);
    std::vector<std::int32_t> constant_offsets = std::vector<std::int32_t>(kConstantCount, -1);
    std::vector<std::uint32_t> constant_lengths = std::vector<std::uint32_t>(kConstantCount, 0);
    Bytes set_store = Bytes(kSetDictionaryStoreSize);
    std::array<DictionaryRow<kSetDictionaryRowSize>, kSetDictionaryCount> set_rows{};
    Bytes action_store = Bytes(kActionDictionaryStoreSize);
    std::array<DictionaryRow<kActionDictionaryRowSize>, kActionDictionaryCount> action_rows{};
};

// Packs the stores; data that does not fit a store, duplicate keys and keys
// the lookups can never match are diagnostics.
StoreImages build_images(const RuleData& data, std::vector<Diagnostic>& diags);

// The C++ source that defines the stores, reference tables and rows declared
// in rules/program/language_stores.h.
std::string emit_cpp(const StoreImages& images, const RuleData& data);

// The stem of a source's file name ("text_input" for rules/data/text_input.const):
// the namespace of the file's named constants.
std::string source_stem(const std::string& path);
// Why `name` cannot name a constant ("" when it can): a C++ identifier of
// lower-case letters, digits and single underscores, starting with a
// letter, that is no keyword.
std::string constant_name_fault(const std::string& name);

// The C++ header that declares each named constant as
// lorvana::constant::<file stem>::<name>, a Constant of its index.
std::string emit_constants_header(const RuleData& data);

// The constant indices that no source defines, as runs of consecutive
// indices in ascending order; and as text, "first-last" (or the one index)
// per line.
struct IndexRange {
    int first;
    int last;
    bool operator==(const IndexRange&) const = default;
};
std::vector<IndexRange> free_constants(const RuleData& data);
std::string ranges_text(const std::vector<IndexRange>& ranges);

// Reading back. A row field as stored (u32, little-endian).
std::uint32_t row_word(const std::uint8_t* row, std::size_t offset);
// The keys of set n in storage order, read from the store by its row.
std::vector<Bytes> decode_set(const StoreImages& images, int n);
struct DecodedAction {
    Bytes key;
    std::uint16_t label;
    std::uint8_t move_a;
    std::uint8_t move_b;
};
// The entries of action dictionary n in offset-table order.
std::vector<DecodedAction> decode_actions(const StoreImages& images, int n);
// The text of a key of `stream` (inp: the characters; phone and morph: the
// names separated by blanks), as the sources write it.
std::string key_text(int stream, const Bytes& values);
// A constant's content as one of its views writes it (the words after the
// index and name, without the role), a leftward view read back in reading
// order after its word `leftward`.
std::string view_text(const View& view, const Bytes& bytes);

}  // namespace lorvana::rule_data
