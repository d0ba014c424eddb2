/*
 * Follows a table text from its lines to looked-up names. parse_table_text hands each accepted key
 * and name to a callback, and load_tables fills the tables that find_char and find_flag search.
 * The first tests feed small handwritten texts to one or the other. The later ones compare the
 * embedded texts with the files on disk, parse them raw to check keys, order and characters, and
 * at last load them to check names through the lookups.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "module/text/char_tables.h"
#include "module/text/embedded_tables.h"
#include "text_test_support.h"

namespace lorvana {
namespace {

using test::code_points;

const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The accepted lines of a text, in file order.
struct Lines {
    std::vector<std::pair<std::u32string, std::u32string>> rows;
    std::vector<std::uint64_t> numbers;
    // Row count at which collect turns a line down. The default of -1 matches no count, so each
    // line is taken.
    int refuse_after = -1;
};

// Callback for parse_table_text, where table is the Lines given as its last argument. Returning 1
// accepts the line and 0 refuses it. Key and name are copied, so the rows don't depend on the
// parser's buffers after the call.
int collect(void* table, const char32_t* key, std::size_t key_length, const char32_t* name,
            std::size_t name_length, std::uint64_t line) {
    auto& lines = *static_cast<Lines*>(table);
    // Tested before the row is stored: with refuse_after 1 the first line sees 0 rows and goes in,
    // the second sees 1 and is refused.
    if (lines.refuse_after == static_cast<int>(lines.rows.size())) return 0;
    lines.rows.emplace_back(std::u32string(key, key_length), std::u32string(name, name_length));
    lines.numbers.push_back(line);
    return 1;
}

Lines parse(const std::string& text) {
    Lines lines;
    EXPECT_EQ(parse_table_text(bytes(text), text.size(), collect, &lines), 1);
    return lines;
}

// A failed lookup becomes a visible text, so a missing entry shows as a mismatch and no null
// pointer is read.
std::u32string name_of(const CharEntry* e) {
    return e ? std::u32string(e->name, e->name_length) : U"(none)";
}

TEST(ParseTableText, SkipsWhatBreaksTheFormat) {
    // Nine lines go in and four come out. The comment, the blank line, the line without a tab, the
    // one with an empty key and b, whose name is only spaces, are dropped. Spaces and carriage
    // returns around a name are trimmed, which leaves alpha. In the line of c the first tab
    // separates and the second belongs to the name.
    const std::string text =
        "\xEF\xBB\xBF# comment after a byte order mark\n"
        "a\t alpha \r\r\n"
        "\n"
        "no tab here\n"
        "\tempty key\n"
        "b\t   \n"
        "c\td\te\n"
        "\xC3\t" "broken\n"   // a lead byte without its continuation
        "last\tline without newline";
    const Lines lines = parse(text);
    ASSERT_EQ(lines.rows.size(), 4u);
    EXPECT_EQ(lines.rows[0], std::make_pair(std::u32string(U"a"), std::u32string(U"alpha")));
    EXPECT_EQ(lines.rows[1], std::make_pair(std::u32string(U"c"), std::u32string(U"d\te")));
    // The lone lead byte decodes to the replacement character without swallowing the tab after it,
    // so the line still has a key and a name.
    EXPECT_EQ(lines.rows[2].first, U"\uFFFD");
    EXPECT_EQ(lines.rows[3].second, U"line without newline");
    // Numbers count accepted lines from 0; skipped lines use none up.
    EXPECT_EQ(lines.numbers, (std::vector<std::uint64_t>{0, 1, 2, 3}));
}

TEST(ParseTableText, StopsWhenTheCallbackRefuses) {
    Lines lines;
    lines.refuse_after = 1;
    const std::string text = "a\tone\nb\ttwo\nc\tthree\n";
    // A refusal makes the whole parse return 0, yet the row accepted before it stays.
    EXPECT_EQ(parse_table_text(bytes(text), text.size(), collect, &lines), 0);
    EXPECT_EQ(lines.rows.size(), 1u);
}

TEST(CharTable, KeepsTheLastLineOfEachCharacterAndReadsHexKeys) {
    CharacterTables tables;
    // Of these keys only the arrow U+2192 is kept, and its second line wins. Two characters, a
    // control and a zero width space give no entry, and the spelled-out U+2192 isn't read as hex,
    // so it leaves the name second in place.
    const std::string descriptions = "\xE2\x86\x92\tfirst\n\xE2\x86\x92\tsecond\nab\ttwo chars\n"
                                     "\x07\tbell\n\xE2\x80\x8B\tzero width\nU+2192\tnot hex here\n";
    // The isolated table does read hex keys, with a small or capital u and with fewer than four
    // digits: u+3a is the colon. U+110000 lies past the last code point and 00zz is no number. A
    // line that opens with # is a comment, which is why the sign itself is written U+0023.
    const std::string isolated = "U+0023\tcerquilha\nu+3a\tdois pontos\nU+110000\ttoo big\n"
                                 "U+00zz\tnot hex\n#\tcomment\n";
    ASSERT_EQ(load_tables(tables, bytes(descriptions), descriptions.size(), nullptr, 0,
                          bytes(isolated), isolated.size()),
              0);
    EXPECT_EQ(tables.descriptions.count, 1u);
    EXPECT_EQ(name_of(find_char(tables.descriptions, 0x2192)), U"second");
    EXPECT_EQ(find_char(tables.descriptions, 0x07), nullptr);
    EXPECT_EQ(find_char(tables.descriptions, 0x200B), nullptr);
    EXPECT_EQ(tables.isolated.count, 2u);
    EXPECT_EQ(name_of(find_char(tables.isolated, '#')), U"cerquilha");
    EXPECT_EQ(name_of(find_char(tables.isolated, ':')), U"dois pontos");
}

TEST(FlagTable, ALaterLineReplacesTheName) {
    CharacterTables tables;
    const std::string flags = "\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7\tbandeira: X\n"
                              "\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7\tbandeira: Brasil\n";
    ASSERT_EQ(load_tables(tables, nullptr, 0, bytes(flags), flags.size(), nullptr, 0), 0);
    ASSERT_EQ(tables.flags.count, 1u);
    const std::u32string br = U"\U0001F1E7\U0001F1F7";
    const FlagEntry* e = find_flag(tables.flags, br.data(), br.size());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::u32string(e->name, e->name_length), U"bandeira: Brasil");
    // A key matches over its full length; the first half of a flag finds nothing.
    EXPECT_EQ(find_flag(tables.flags, br.data(), 1), nullptr);
}

// Binary mode keeps the line ends as they are on disk, which a byte comparison needs. A file that
// can't be opened gives an empty string, and the caller checks for that.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedTables, AreTheTableFilesByteForByte) {
    const std::pair<EmbeddedText, const char*> texts[] = {
        {embedded_descriptions(), "/descricoes.dic"},
        {embedded_flags(), "/bandeiras.txt"},
        {embedded_isolated(), "/isolados.txt"},
    };
    for (const auto& [text, file] : texts) {
        const std::string expected = read_file(std::string(LORVANA_TABLES_DIR) + file);
        ASSERT_FALSE(expected.empty()) << file;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.bytes), text.length), expected)
            << file;
        EXPECT_EQ(text.bytes[text.length], 0) << file;
    }
}

// Parses without load_tables, so file order, repeated keys and keys in hex spelling stay visible
// to the tests.
Lines embedded_lines(EmbeddedText text) {
    Lines lines;
    EXPECT_EQ(parse_table_text(text.bytes, text.length, collect, &lines), 1);
    return lines;
}

TEST(EmbeddedTables, IsolatedKeysAreTheListedSignsAndLetters) {
    std::u32string expected;
    const auto add_range = [&](char32_t a, char32_t b) {
        for (char32_t c = a; c <= b; ++c) expected.push_back(c);
    };
    add_range(0x21, 0x2F);
    add_range(0x3A, 0x40);
    add_range(0x5B, 0x60);
    add_range(0x7B, 0x7E);
    add_range(0xA1, 0xAC);
    // The gap at 0xAD is the soft hyphen, which the sanitiser drops from a word instead of naming
    // it.
    add_range(0xAE, 0xBF);
    expected += U"\u00D7\u00F7\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u2039"
                U"\u2022\u02DC\u2122\u203A\u00E0\u00C0lLyY\u00E1\u00C1\u00E9\u00C9\u00ED\u00CD"
                U"\u00F3\u00D3\u00FA\u00DA\u00E2\u00C2\u00EA\u00CA\u00F4\u00D4\u00E3\u00C3"
                U"\u00F5\u00D5\u00FC\u00DC";
    // The six ranges give 15 + 7 + 6 + 4 + 12 + 18 = 62 keys and the literal adds 44.
    ASSERT_EQ(expected.size(), 106u);
    std::u32string keys;
    // The raw parse leaves the hex spelling of # as six characters, so it is turned back into one
    // before the comparison, which covers order as well as content.
    for (const auto& [key, name] : embedded_lines(embedded_isolated()).rows)
        keys += key == U"U+0023" ? U"#" : key;
    EXPECT_EQ(keys, expected);
}

// Maps two capital letters to regional indicators, counted from A at U+1F1E6. For BR, B is 1 and R
// is 17, which gives U+1F1E7 and U+1F1F7. Other characters would land outside that block.
std::u32string region_key(const char* code) {
    return {static_cast<char32_t>(0x1F1E6 + code[0] - 'A'),
            static_cast<char32_t>(0x1F1E6 + code[1] - 'A')};
}

// Builds a tag sequence: the black flag, one tag character per letter at 0xE0000 plus its ASCII
// code, then the cancel tag. The g of gbeng, 0x67, becomes U+E0067, and the whole key has seven
// code points.
std::u32string tag_key(const char* code) {
    std::u32string key = U"\U0001F3F4";
    for (const char* p = code; *p; ++p) key.push_back(static_cast<char32_t>(0xE0000 + *p));
    return key + U"\U000E007F";
}

TEST(EmbeddedTables, FlagsAreTheListedRegionsAndThreeTagSequences) {
    static const char* const kRegions[] = {
        "AC", "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR", "AS", "AT", "AU", "AW",
        "AX", "AZ", "BA", "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN", "BO",
        "BQ", "BR", "BS", "BT", "BV", "BW", "BY", "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI",
        "CK", "CL", "CM", "CN", "CO", "CP", "CR", "CU", "CV", "CW", "CX", "CY", "CZ", "DE", "DG",
        "DJ", "DK", "DM", "DO", "DZ", "EA", "EC", "EE", "EG", "EH", "ER", "ES", "ET", "EU", "FI",
        "FJ", "FK", "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH", "GI", "GL", "GM",
        "GN", "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU",
        "IC", "ID", "IE", "IL", "IM", "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM", "JO", "JP",
        "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW", "KY", "KZ", "LA", "LB", "LC", "LI",
        "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG", "MH", "MK",
        "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ",
        "NA", "NC", "NE", "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA", "PE",
        "PF", "PG", "PH", "PK", "PL", "PM", "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO",
        "RS", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM",
        "SN", "SO", "SR", "SS", "ST", "SV", "SX", "SY", "SZ", "TA", "TC", "TD", "TF", "TG", "TH",
        "TJ", "TK", "TL", "TM", "TN", "TO", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "UN",
        "US", "UY", "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS", "XK", "YE", "YT",
        "ZA", "ZM", "ZW"};
    ASSERT_EQ(std::size(kRegions), 258u);
    std::vector<std::u32string> expected;
    for (const char* r : kRegions) expected.push_back(region_key(r));
    for (const char* s : {"gbeng", "gbsct", "gbwls"}) expected.push_back(tag_key(s));
    std::vector<std::u32string> keys;
    for (const auto& [key, name] : embedded_lines(embedded_flags()).rows) {
        keys.push_back(key);
        // With position 0, rfind looks only at the start, so this is a prefix test.
        EXPECT_EQ(name.rfind(U"bandeira: ", 0), 0u);
    }
    EXPECT_EQ(keys, expected);
}

TEST(EmbeddedTables, DescriptionsHoldNoRowAtOrBelowLatin1) {
    const Lines lines = embedded_lines(embedded_descriptions());
    EXPECT_GT(lines.rows.size(), 1000u);
    for (const auto& [key, name] : lines.rows) {
        ASSERT_EQ(key.size(), 1u);
        EXPECT_GT(key[0], 0xFFu) << std::hex << static_cast<unsigned>(key[0]);
        EXPECT_FALSE(key[0] >= 0x1F1E6 && key[0] <= 0x1F1FF) << "a regional indicator";
        // Names go into the engine text, so they obey its limits too: Latin-1 only, no control
        // characters and no backtick.
        for (char32_t c : name) {
            EXPECT_LE(c, 0xFFu);
            EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '`');
        }
    }
}

struct QuotedName {
    char32_t key;
    const char* name;  // UTF-8
};

TEST(EmbeddedTables, HoldEveryQuotedNameVerbatim) {
    TextSanitizer sanitizer;
    test::load_embedded(sanitizer);
    // These are the tables after loading, so # is found under 0x23, whatever its spelling in the
    // text. The reference points into sanitizer, which must stay alive.
    const CharacterTables& t = sanitizer.tables();
    const QuotedName isolated[] = {
        {0x3A, "dois pontos"}, {0x3B, "ponto e vírgula"}, {0x23, "cerquilha"},
        {0x40, "arroba"}, {0x60, "acento grave"}, {0xBA, "ordinal masculino"},
        {0x2026, "reticências"}, {0xE0, "ah grave"}, {0xC0, "ah grave"}, {'l', "éle"},
        {'L', "éle"}, {'y', "ípsslon"}, {'Y', "ípsslon"}, {0xE1, "a agudo"}, {0xC1, "a agudo"},
        {0xE9, "é agudo"}, {0xC9, "é agudo"}, {0xED, "i agudo"}, {0xCD, "i agudo"},
        {0xF3, "óh agudo"}, {0xD3, "óh agudo"}, {0xFA, "u agudo"}, {0xDA, "u agudo"},
        {0xE2, "a circunflexo"}, {0xC2, "a circunflexo"}, {0xEA, "eh circunflexo"},
        {0xCA, "eh circunflexo"}, {0xF4, "oh circunflexo"}, {0xD4, "oh circunflexo"},
        {0xE3, "ah til"}, {0xC3, "ah til"}, {0xF5, "oh til"}, {0xD5, "oh til"},
        {0xFC, "uh trema"}, {0xDC, "uh trema"}};
    for (const QuotedName& q : isolated)
        EXPECT_EQ(name_of(find_char(t.isolated, q.key)), code_points(q.name)) << q.name;
    // One character can have a different name in each table: U+2026 is reticências when isolated
    // and three dots here.
    const QuotedName descriptions[] = {
        {0x1F600, "rosto risonho"}, {0x1F44D, "polegar para cima"},
        {0x2764, "coração vermelho"}, {0x221E, "sinal de infinito"},
        {0x2713, "marca de verificação"}, {0x2192, "seta apontando para a direita"},
        {0x20AC, "euro"}, {0x207F, "n sobrescrito"}, {0x2026, "..."}, {0x2022, "ponto lista"},
        {0x201A, "apóstrofo inferior direito"}, {0x203C, "!!"}, {0x0109, "c circunflexo"},
        {0x0153, "óh éh"}, {0x2122, "símbolo de marca registrada"}};
    for (const QuotedName& q : descriptions)
        EXPECT_EQ(name_of(find_char(t.descriptions, q.key)), code_points(q.name)) << q.name;
    const std::pair<std::u32string, const char*> flags[] = {
        {region_key("BR"), "bandeira: Brasil"},
        {region_key("PT"), "bandeira: Portugal"},
        {tag_key("gbeng"), "bandeira: Inglaterra"},
        {tag_key("gbsct"), "bandeira: Escócia"},
        {tag_key("gbwls"), "bandeira: País de Gales"}};
    for (const auto& [key, name] : flags) {
        const FlagEntry* e = find_flag(t.flags, key.data(), key.size());
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(std::u32string(e->name, e->name_length), code_points(name));
    }
}

}  // namespace
}  // namespace lorvana
