// The text sanitiser: turns the UTF-16 text of one message segment into
// engine text (Latin-1, one byte per character, NUL-terminated, never a
// byte from 0x80 to 0x9F, never a backquote, single spaces only). It names
// flags, emoji and unusual signs from the character tables, normalises to
// NFC, maps typography to ASCII, drops invisible characters, speaks a lone
// sign by its name, cuts long runs of repeated symbols, collapses white
// space and hands the result to the word fixes when an option asks.
//
// Threads: main thread only. A TextSanitizer has no lock; the module's one
// sanitiser serves the speech job, which runs on the main thread.
#pragma once

#include <cstddef>

#include "module/text/char_tables.h"
#include "module/text/code_point_buffer.h"
#include "module/settings/settings_options.h"
#include "module/text/word_fix_hook.h"
#include "module/text/word_fixes.h"

namespace lorvana {

class TextSanitizer {
public:
    TextSanitizer() = default;
    TextSanitizer(const TextSanitizer&) = delete;
    TextSanitizer& operator=(const TextSanitizer&) = delete;

    // Rebuilds the tables from the three texts (isolated may be null): 0,
    // or -1, -2, -3 when the first, second or third failed (no memory).
    int load_tables(const unsigned char* descriptions, std::size_t descriptions_length,
                    const unsigned char* flags, std::size_t flags_length,
                    const unsigned char* isolated, std::size_t isolated_length);
    // The options word for the following calls (bit 0 FalaMelhorada ...).
    void set_options(SettingsOptions options) { options_ = options; }
    // The word fixes that step 10 runs: fix_words, unless a test puts its
    // own in (null puts fix_words back).
    void set_word_fix(WordFixFunction fix) { word_fix_ = fix ? fix : fix_words; }
    // Engine text of units[0..count): its length, with *out_text pointing to
    // this sanitiser's output buffer (valid until the next call). 0 for an
    // empty result or input and when memory ran out. single: 1 when the
    // message has exactly one text segment.
    std::size_t sanitize(const char16_t* units, std::size_t count, int single,
                         const char** out_text);

    const CharacterTables& tables() const { return tables_; }

private:
    // Each step reads src and writes dst; false when memory ran out.
    bool to_code_points(const char16_t* units, std::size_t count, CodePointBuffer& dst);
    bool name_flags(const CodePointBuffer& src, CodePointBuffer& dst);
    bool map_typography(const CodePointBuffer& src, CodePointBuffer& dst);
    bool mark_mesoclisis(const CodePointBuffer& src, CodePointBuffer& dst);
    // Replaces src by the isolated name when it is one visible character.
    bool name_lone_character(const CodePointBuffer& src, CodePointBuffer& dst);
    bool cut_repeats(const CodePointBuffer& src, CodePointBuffer& dst);
    bool reduce_repertoire(const CodePointBuffer& src, CodePointBuffer& dst);
    bool encode(const CodePointBuffer& src);
    bool fix_words_and_vowel(int single);

    CharacterTables tables_;
    CodePointBuffer buffers_[2];  // each step reads one and writes the other
    ByteBuffer out_;
    ByteBuffer fixed_;
    SettingsOptions options_ = 0;
    WordFixFunction word_fix_ = fix_words;
};

// The module's one sanitiser (main thread only) and the calls over it.
TextSanitizer& module_sanitizer();
int load_tables(const unsigned char* descriptions, std::size_t descriptions_length,
                const unsigned char* flags, std::size_t flags_length,
                const unsigned char* isolated, std::size_t isolated_length);
void sanitizer_options(SettingsOptions options);
std::size_t sanitize_text(const char16_t* units, std::size_t count, int single,
                          const char** out_text);
// sanitize_text with the single flag 1.
std::size_t sanitize_single(const char16_t* units, std::size_t count, const char** out_text);

}  // namespace lorvana
