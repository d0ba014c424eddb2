// SSML attribute values and say-as contents as engine annotations.
//
// Pure functions: each writes into the caller's buffer of `size` bytes
// (never past it, always NUL-ended when size > 0) and answers 0 for success
// and -1 for a refused value unless it says otherwise. Keywords compare
// ignoring ASCII case unless said otherwise.
//
// Threads: any thread; no state, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

// A signed decimal number with an optional one-digit-rounded fraction:
// "+", "-" or nothing (stored in *sign as the character, else 0), digits,
// optionally "." and more digits; at least one digit before or right after
// the point. Answers the integer part, plus one when the first fraction
// digit is above 4, or -1 for no number. *consumed counts the sign, the
// digits, the point and every fraction digit; what follows is the unit.
// Numbers beyond 999999999 read as 999999999.
std::int32_t prosody_number_parse(const char* text, char* sign, std::size_t* consumed);

// Pitch: " `vb... " from x-high, high, medium, default, low, x-low, a signed
// number with "Hz", "st" (both exact case) or "%", an unsigned number with
// "Hz" (clamped to 40 to 422) or "%".
int prosody_pitch(const char* value, char* out, std::size_t size);
// Range: the same forms as " `vf... ", an unsigned Hz number not clamped.
int prosody_range(const char* value, char* out, std::size_t size);
// Rate: " `vs... " from x-fast, fast, medium, default, slow, x-slow, a
// signed number (" `vswpm%c%d ") or with "%", an unsigned number of words
// per minute (turned into the engine's speed value) or with "%".
int prosody_rate(const char* value, char* out, std::size_t size);
// Volume: writes " `vv%d " and answers the new volume 0 to 100, or -1.
int prosody_volume(const char* value, char* out, std::size_t size, std::int32_t current);

// Pause: " `p%d" (no trailing space) from a strength or an unsigned time
// with "ms" or "s", limited to 0 to 300000 ms. A refused value writes an
// empty text.
int break_annotation(const char* value, char* out, std::size_t size);
// strong, moderate, none, reduced.
int emphasis_annotation(const char* level, char* out, std::size_t size);

// The engine's speed value 0 to 250 whose rate in words per minute,
// (14 v v + 1406 v + 70750) / 1000, is nearest to `wpm` (the lower on a
// tie), found by bisection.
std::int32_t speed_from_words_per_minute(std::int32_t wpm);

// Voice choice over the preset voices 1 to 8.
// "male" 0, "female" 1 (ignoring case), anything else -1 (also null).
std::int32_t gender_from_name(const char* gender);
// Voices 1, 3, 4, 5, 7: 0; voices 2, 6, 8: 1; else -1.
std::int32_t voice_gender(std::int32_t voice);
// Below 15: 3; 15 to 59: 1 (gender 0) or 2; 60 and above: 8 (gender 0) or 7.
// A text with a non-digit: -1. An empty text is age 0.
std::int32_t voice_from_age(const char* age, std::int32_t gender);
std::int32_t voice_for_gender(std::int32_t current, std::int32_t gender);
std::int32_t voice_for_variant(const char* variant, std::int32_t voice);

// The say-as date-format prefix " `datemdy[" and its kin.
int sayas_date_format(const char* format, char* out, std::size_t size);
// Say-as cardinal contents of `length` bytes: digits (answer 1), a Roman
// numeral as "%i" (answer 0; an empty trimmed text writes "0"), anything
// else copied as received (answer -1). A length of 0 writes an empty text.
int sayas_cardinal(const char* text, char* out, std::size_t size, std::size_t length);
// vxml:date contents YYYYMMDD (8 to 12 characters, leading spaces skipped):
// " `datemdy[MM/DD/YYYY]", " `datemd[MM/DD]", " `datemy[MM/YYYY]" (answer
// 0) or the month digits alone (answer 1); -1 without a month.
int sayas_date(const char* text, char* out, std::size_t size, std::size_t length);
// Boolean contents: a copy of `length` bytes with ASCII capitals lowered.
int sayas_boolean(const char* text, char* out, std::size_t size, std::size_t length);
// " `[%s]" with ph.
int phoneme_annotation(const char* ph, char* out, std::size_t size);

// The dialect code of an xml:lang tag of `length` bytes ("pt-BR" 0x70000,
// "en_GB" 0x10001, ...), 0 when the language is not known.
std::uint32_t xml_lang_to_dialect(const char* tag, std::size_t length);

}  // namespace lorvana
