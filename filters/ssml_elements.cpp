/*
 * Turns a stream of SSML tags and text into engine text with inline annotations that begin with a
 * backquote. Start handlers write an annotation and push what is now in force onto stacks in the
 * shared SsmlState; end handlers pop it and write what restores the enclosing setting. The text
 * callback then picks a conversion from the depth counters that say-as left behind. Start and end
 * must therefore keep their pushes and pops paired, even when nothing is written. Failures are
 * recorded as flags in the state, not returned.
 */
#include "filters/ssml_elements.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "filters/ipa_to_phonemes.h"
#include "filters/ssml_conversions.h"
#include "filters/xml_escape.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Covers the annotation syntax put around a value; the same sum is passed to the converters as
// their buffer size.
constexpr std::size_t kAnnotationRoom = 50;   // beyond a value's own length
constexpr std::size_t kIpaWordRoom = 256;     // phone text of one IPA word
// Caps the count reported by the engine before it sizes an allocation.
constexpr std::size_t kMaxDialects = 4096;    // more sections than any configuration holds

bool in_list(std::uint32_t code, std::initializer_list<std::uint32_t> list) {
    for (std::uint32_t c : list) {
        if (c == code) return true;
    }
    return false;
}

bool named(const char* name, const char* element) { return ralStrNICmp(0, name, element) == 0; }

const char* attr(const char* const* attributes, const char* name) { return ssml_attribute(attributes, name); }

// What an element does where output is not enabled: nothing, unless an
// ignored element is open, which makes the element an error.
void as_if_disabled(SsmlState* s) {
    // Output can also be off with no ignored element open, for example under a language whose flag
    // is 0; the element is then skipped without an error.
    if (s->ignore_depth != 0) s->error = 1;
}

// A heap buffer released at the end of its scope.
class HeapText {
public:
    // A failed allocation leaves get() null, so users must test it or go through plain_value,
    // which does. The terminator makes a fresh buffer read as an empty string.
    explicit HeapText(std::size_t size) : text_(static_cast<char*>(std::malloc(size))) {
        if (text_ != nullptr && size > 0) text_[0] = '\0';
    }
    ~HeapText() { std::free(text_); }
    // A copy would free the same buffer twice.
    HeapText(const HeapText&) = delete;
    HeapText& operator=(const HeapText&) = delete;
    char* get() const { return text_; }

private:
    char* text_;
};

// Attribute values arrive escaped (non-ASCII bytes as BEL numbers); what is
// written into the engine text, or compared with names, is the plain text.
// The copy is `out` (at least strlen(value) + 1 bytes); a value whose escape
// is broken is kept as it came.
const char* plain_value(const char* value, HeapText& work, HeapText& out) {
    // Without memory the escaped value is used as it is, so callers need no failure path of their
    // own.
    if (work.get() == nullptr || out.get() == nullptr) return value;
    // The unescape works on a copy, which leaves the parser's attribute string untouched.
    std::strcpy(work.get(), value);
    if (xml_unescape(work.get(), out.get()) < 0) return value;
    // The result points into out or is value itself, so it must not be used after out leaves its
    // scope.
    return out.get();
}

// Appends each piece in turn (a pending space goes only before the first).
void append(SsmlState* s, std::initializer_list<const char*> pieces) {
    for (const char* p : pieces) ssml_output_append(s, p);
}

// Writes the switch only; the caller pushes the voice. Voice 4 gives " `v4 ".
void append_voice(SsmlState* s, std::int32_t voice) {
    char text[32];
    std::snprintf(text, sizeof text, " `v%d ", voice);
    ssml_output_append(s, text);
}

void append_volume(SsmlState* s, std::int32_t volume) {
    char text[32];
    std::snprintf(text, sizeof text, " `vv%d ", volume);
    ssml_output_append(s, text);
}

void append_language(SsmlState* s, std::uint32_t code) {
    char number[16];
    language_text(code, number, sizeof number);
    append(s, {" `l", number, " "});
}

// Every non-empty entry of the stack, bottom first.
void append_entries(SsmlState* s, const StringStack* stack) {
    // Stack positions count from 1. Empty entries are placeholders for elements that set nothing,
    // pushed so that their end tag has something to pop.
    for (std::int32_t i = 1; i <= stack->count; ++i) {
        const char* entry = string_stack_get(stack, i);
        if (entry != nullptr && entry[0] != '\0') ssml_output_append(s, entry);
    }
}

// Asks the engine twice: first for the number of dialects, then for their codes. A missing
// service, a failed call or an empty list all count as not registered.
bool dialect_registered(SsmlState* s, std::uint32_t code) {
    SsmlEngineServices* services = ssml_state_services(s);
    if (services == nullptr) return false;
    std::int32_t count = 0;
    if (services->ssmlListDialects(nullptr, &count) != 0 || count <= 0) return false;
    // The lowered count is also the capacity given to the second call, so it must match the
    // allocation.
    if (static_cast<std::size_t>(count) > kMaxDialects) count = static_cast<std::int32_t>(kMaxDialects);
    auto* codes = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(count), sizeof(std::uint32_t)));
    if (codes == nullptr) {
        s->memory = 1;
        return false;
    }
    bool found = false;
    if (services->ssmlListDialects(codes, &count) == 0) {
        // The second call has set count to the number of codes stored, so the search stays within
        // filled places.
        for (std::int32_t i = 0; i < count && !found; ++i) found = codes[i] == code;
    }
    std::free(codes);
    return found;
}

// Pushes the language of an xml:lang value; true when a language
// annotation was written.
bool language_push(SsmlState* s, const char* tag) {
    const std::size_t length = std::strlen(tag);
    SsmlLanguage language{0, 0};
    // Fits tags from "en" to "en-US". Any other length keeps code 0 and flag 0, the same as a
    // language that is not registered.
    if (length >= 2 && length <= 5) {
        language.code = xml_lang_to_dialect(tag, length);
        if (language.code != 0 && dialect_registered(s, language.code)) language.flag = 1;
    }
    bool wrote = false;
    // The comparison needs the enclosing language, so it must come before the push below.
    if (language.flag != 0 && language.code != ssml_top_language(s).code) {
        append_language(s, language.code);
        wrote = true;
    }
    // Pushed even when unknown or unregistered, so that the end tag pops this entry and not the
    // one of an outer element.
    ssml_push_language(s, language);
    return wrote;
}

// Repeats the entry so that an element without xml:lang still has one of its own to pop.
void push_top_language(SsmlState* s) { ssml_push_language(s, ssml_top_language(s)); }

// With xml:lang push it, else push the top language again.
bool language_push_or_repeat(SsmlState* s, const char* const* attributes) {
    if (const char* lang = attr(attributes, "xml:lang")) return language_push(s, lang);
    push_top_language(s);
    return false;
}

// Drops the closing element's language and writes the enclosing one again if the dialect changes.
// Nothing is written when either side has flag 0. The result tells voice_end whether prosody must
// be repeated.
bool language_pop(SsmlState* s) {
    const SsmlLanguage popped = ssml_pop_language(s);
    const SsmlLanguage top = ssml_top_language(s);
    if (!language_same_dialect(popped.code, top.code) && popped.flag != 0 && top.flag != 0) {
        append_language(s, top.code);
        return true;
    }
    return false;
}

// After a voice or language change the prosody in force is written again.
void prosody_reapply(SsmlState* s) {
    const std::uint32_t code = ssml_top_language(s).code;
    // Uses the language now on top, so callers must push or pop the language first. Pitch and rate
    // are tested apart because their lists differ: 0x80000 takes a rate but no pitch.
    if (ssml_pitch_dialect(code)) {
        append_entries(s, &s->pitches);
        append_entries(s, &s->ranges);
    }
    // A single entry is the bottom of the stack, with no prosody element's volume above it to
    // repeat.
    if (s->volumes.count > 1) append_volume(s, ssml_top_volume(s));
    if (ssml_rate_dialect(code)) append_entries(s, &s->rates);
}

// Pushes `wanted` (or the current voice again for -1 or the current one);
// true when a voice annotation was written.
bool voice_switch(SsmlState* s, std::int32_t wanted, std::int32_t current) {
    // Both paths push one voice, which voice_end pops. With current 1, wanted 4 writes " `v4 " and
    // pushes 4, while wanted -1 writes nothing and pushes 1 again.
    if (wanted == -1 || wanted == current) {
        ssml_push_voice(s, current);
        return false;
    }
    append_voice(s, wanted);
    ssml_push_voice(s, wanted);
    return true;
}

// The voice named by the first space-separated part of `name` that a voice
// dataset carries; -2 when parts exist but none matches, -1 without parts.
std::int32_t voice_by_name(SsmlState* s, const char* name) {
    // Tries the parts from left to right and stops at the first match, so a name list works as an
    // order of preference.
    SsmlEngineServices* services = ssml_state_services(s);
    bool parts = false;
    const char* p = name;
    while (*p != '\0') {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        const char* end = p;
        while (*end != '\0' && *end != ' ') ++end;
        parts = true;
        // The dataset record holds a name of at most 127 characters.
        char part[kVoiceNameLength + 1];
        // Longer parts are cut to 127 characters, which leaves the last byte of part for the
        // terminator.
        const std::size_t n = static_cast<std::size_t>(end - p) < kVoiceNameLength ? static_cast<std::size_t>(end - p)
                                                                                    : kVoiceNameLength;
        std::memcpy(part, p, n);
        part[n] = '\0';
        std::int32_t voice = -1;
        if (services != nullptr && services->ssmlSelectVoice(s->voice_datasets, part, &voice) == 0) return voice;
        p = end;
    }
    // The two negative results let voice_start tell a name without any part from one that simply
    // was not found.
    return parts ? -2 : -1;
}

// The voice a base voice gets by its variant, applied to the current voice
// when the base is only the plain form of it.
std::int32_t variant_of(const char* variant, std::int32_t base, std::int32_t current) {
    // Voices 4 and 5 have 1 as their plain form, and 6 has 2. With current 5 and base 1 the
    // variant is applied to 5; with current 5 and base 2 it is applied to 2.
    if (((current == 4 || current == 5) && base == 1) || (current == 6 && base == 2)) {
        return voice_for_variant(variant, current);
    }
    return voice_for_variant(variant, base);
}

// Each path pushes one language and one voice, the pair that voice_end pops. A name takes
// precedence over gender, age and variant, which are then not looked at.
void voice_start(SsmlState* s, const char* const* attributes) {
    // The language goes first, so its annotation precedes the voice's and prosody_reapply sees the
    // new dialect.
    bool wrote = language_push_or_repeat(s, attributes);
    const char* gender = attr(attributes, "gender");
    const char* age = attr(attributes, "age");
    const char* variant = attr(attributes, "variant");
    const char* name = attr(attributes, "name");
    const std::int32_t current = ssml_top_voice(s);

    if (name != nullptr) {
        HeapText work(std::strlen(name) + 1);
        HeapText plain(std::strlen(name) + 1);
        const std::int32_t found = voice_by_name(s, plain_value(name, work, plain));
        if (found == -1) {
            // An empty or all-space name pushes -1, the value that voice_end tests for and reports
            // as an error.
            ssml_push_voice(s, -1);
        } else if (found == -2) {
            // An unmatched name keeps the current voice and is no error.
            ssml_push_voice(s, current);
        } else {
            // The call stands left of the || because it must run for its push even when wrote is
            // already true.
            wrote = voice_switch(s, found, current) || wrote;
        }
    } else {
        const std::int32_t named_gender = gender_from_name(gender);
        // A missing or unknown gender gives a negative value; the age is then matched with the
        // gender of the current voice.
        const std::int32_t age_gender = named_gender >= 0 ? named_gender : voice_gender(current);
        std::int32_t wanted = -1;
        // Age decides the base voice when present, and a variant refines whichever base was found.
        // Gender alone is used only without an age.
        if (age != nullptr && variant == nullptr) {
            wanted = voice_from_age(age, age_gender);
        } else if (age != nullptr) {
            wanted = variant_of(variant, voice_from_age(age, age_gender), current);
        } else if (gender != nullptr && variant != nullptr) {
            wanted = variant_of(variant, voice_for_gender(current, named_gender), current);
        } else if (gender != nullptr) {
            wanted = voice_for_gender(current, named_gender);
        } else if (variant != nullptr) {
            wanted = voice_for_variant(variant, current);
        } else if (attr(attributes, "xml:lang") != nullptr) {
            // With xml:lang alone the voice stays, and only the language pushed above changes.
            wanted = current;
        } else {
            // An element with none of the known attributes is an error, yet the current voice is
            // pushed to keep the stack paired.
            s->error = 1;
            wanted = current;
        }
        wrote = voice_switch(s, wanted, current) || wrote;
    }
    if (wrote) prosody_reapply(s);
}

void voice_end(SsmlState* s) {
    // Both pops come before the error check, so an early return still leaves the two stacks in
    // step.
    bool wrote = language_pop(s);
    const std::int32_t popped = ssml_pop_voice(s);
    const std::int32_t top = ssml_top_voice(s);
    if (popped == -1 || top == -1) {
        s->error = 1;
        return;
    }
    // Mirrors voice_switch: equal voices mean that the start wrote nothing, so nothing needs
    // undoing.
    if (popped != top) {
        append_voice(s, top);
        wrote = true;
    }
    if (wrote) prosody_reapply(s);
}

// Writes the opening mark and keeps the plain source on the stack, because the end tag carries no
// attributes and audio_end must name the same source.
void audio_start(SsmlState* s, const char* src) {
    HeapText work(std::strlen(src) + 1);
    HeapText plain(std::strlen(src) + 1);
    const char* text = plain_value(src, work, plain);
    if (text[0] != '\0') append(s, {" `aud\"BEGIN_AUDIO:", text, "\" "});
    // An empty source is pushed as well; audio_end pops it and writes no closing mark.
    ssml_push_text(s, &s->audios, text);
}

void audio_end(SsmlState* s) {
    // An audio element refused for its missing src pushed nothing, so the stack may be empty here.
    if (s->audios.count == 0) return;
    char* src = ssml_pop_text(s, &s->audios);
    if (src != nullptr && src[0] != '\0') append(s, {" `aud\"CLOSE_AUDIO:", src, "\" "});
    // The popped string belongs to the caller.
    std::free(src);
}

void emphasis_start(SsmlState* s, const char* level) {
    char annotation[64];
    // A missing or unrecognised level is treated as moderate and is not an error.
    if (level == nullptr || emphasis_annotation(level, annotation, sizeof annotation) != 0) {
        emphasis_annotation("moderate", annotation, sizeof annotation);
    }
    ssml_push_text(s, &s->emphases, annotation);
    ssml_output_append(s, annotation);
}

void emphasis_end(SsmlState* s) {
    if (s->emphases.count == 0) return;
    char* annotation = ssml_pop_text(s, &s->emphases);
    if (annotation != nullptr) {
        // The end tag does not know the level, so the stored annotation is searched for the
        // settings it changed, and just those are undone.
        if (std::strstr(annotation, "`p1") != nullptr) ssml_output_append(s, " `p1 ");
        if (std::strstr(annotation, "`vs") != nullptr) {
            // The reset also wipes the rates of open prosody elements and outer emphases. They are
            // written again in that order; the closed emphasis is already off the stack.
            ssml_output_append(s, " `vsmed ");
            append_entries(s, &s->rates);
            append_entries(s, &s->emphases);
        }
    }
    std::free(annotation);
}

using Converter = int (*)(const char*, char*, std::size_t);

// One of pitch, range, rate: a present value converted and pushed (a
// refused one is an error and pushes nothing), an absent one pushes "".
void prosody_value(SsmlState* s, const char* value, Converter convert, StringStack* stack) {
    // The empty placeholder makes prosody_end pop this element's entry and write nothing for it.
    if (value == nullptr) {
        ssml_push_text(s, stack, "");
        return;
    }
    // The buffer grows with the value, and the same size is given to the converter as its limit.
    HeapText annotation(std::strlen(value) + kAnnotationRoom);
    if (annotation.get() == nullptr) {
        s->memory = 1;
        return;
    }
    if (convert(value, annotation.get(), std::strlen(value) + kAnnotationRoom) != 0) {
        s->error = 1;
        return;
    }
    ssml_push_text(s, stack, annotation.get());
    ssml_output_append(s, annotation.get());
}

void prosody_start(SsmlState* s, const char* const* attributes) {
    const std::uint32_t code = ssml_top_language(s).code;
    const char* pitch = attr(attributes, "pitch");
    const char* range = attr(attributes, "range");
    const char* rate = attr(attributes, "rate");
    const char* volume = attr(attributes, "volume");
    if (ssml_pitch_dialect(code)) {
        prosody_value(s, pitch, &prosody_pitch, &s->pitches);
        prosody_value(s, range, &prosody_range, &s->ranges);
    } else {
        // A dialect without pitch support ignores both attributes but still gets placeholders, so
        // the pops in prosody_end stay aligned.
        ssml_push_text(s, &s->pitches, "");
        ssml_push_text(s, &s->ranges, "");
    }
    if (ssml_rate_dialect(code)) {
        prosody_value(s, rate, &prosody_rate, &s->rates);
    } else {
        ssml_push_text(s, &s->rates, "");
    }
    // The volume in force goes to prosody_volume along with the attribute, and a negative result
    // means refusal.
    const std::int32_t current = ssml_top_volume(s);
    if (volume != nullptr) {
        char annotation[64];
        const int next = prosody_volume(volume, annotation, sizeof annotation, current);
        if (next < 0) {
            // A refused volume repeats the current one, so the end tag finds an entry to pop and
            // restores nothing.
            ssml_push_volume(s, current);
            s->error = 1;
        } else {
            // An unchanged volume is pushed but not written.
            if (next != current) ssml_output_append(s, annotation);
            ssml_push_volume(s, next);
        }
    } else {
        ssml_push_volume(s, current);
    }
    // These two attributes are not supported: they record an error while the others have already
    // been applied.
    if (attr(attributes, "duration") != nullptr || attr(attributes, "contour") != nullptr) s->error = 1;
    if (pitch == nullptr && range == nullptr && rate == nullptr && volume == nullptr) s->error = 1;
}

// Undoes each track by resetting it to medium and replaying the entries that remain. With rates A
// and B open, closing B writes " `vsmed " and then A. A placeholder on top causes no output.
void prosody_end(SsmlState* s) {
    struct Track {
        StringStack* stack;
        const char* reset;
    };
    const Track tracks[] = {{&s->pitches, " `vbmed "}, {&s->ranges, " `vfmed "}, {&s->rates, " `vsmed "}};
    for (const Track& track : tracks) {
        if (track.stack->count == 0) continue;
        char* popped = ssml_pop_text(s, track.stack);
        if (popped != nullptr && popped[0] != '\0') {
            ssml_output_append(s, track.reset);
            append_entries(s, track.stack);
        }
        std::free(popped);
    }
    if (s->volumes.count > 0) {
        const std::int32_t popped = ssml_pop_volume(s);
        const std::int32_t top = ssml_top_volume(s);
        // Volume needs no reset and replay, since its annotation carries the full number; the
        // enclosing value is enough. A -1 on either side writes nothing.
        if (popped != top && popped != -1 && top != -1) append_volume(s, top);
    }
}

// Opens the annotation for the kind and raises a depth counter, which selects the conversion in
// ssml_text and the closing bracket in sayas_end.
void sayas_start(SsmlState* s, const char* const* attributes) {
    const char* kind = attr(attributes, "interpret-as");
    if (kind == nullptr) {
        s->error = 1;
        return;
    }
    // Spelling works in each dialect and writes nothing here; ssml_text does the work while the
    // counter is above zero.
    if (named(kind, "letters") || named(kind, "digits") || named(kind, "vxml:digits")) {
        ssml_depth_increment(&s->spelling_depth);
        return;
    }
    const bool listed = ssml_sayas_dialect(ssml_top_language(s).code);
    auto number = [&](const char* annotation) {
        // In an unlisted dialect neither the bracket nor the counter is set, so the text passes
        // through unchanged and sayas_end has nothing to close.
        if (!listed) return;
        ssml_output_append(s, annotation);
        ssml_depth_increment(&s->number_depth);
    };
    if (named(kind, "date")) {
        char prefix[32];
        // The counter rises only if a prefix was written. A refused format is no error and leaves
        // the text plain.
        if (listed && sayas_date_format(attr(attributes, "format"), prefix, sizeof prefix) == 0) {
            ssml_output_append(s, prefix);
            ssml_depth_increment(&s->date_format_depth);
        }
    } else if (named(kind, "ordinal")) {
        number(" `ord[");
    } else if (named(kind, "cardinal") || named(kind, "vxml:number")) {
        number(" `card[");
    } else if (named(kind, "number")) {
        const char* format = attr(attributes, "format");
        const char* detail = attr(attributes, "detail");
        if (format != nullptr && named(format, "cardinal")) {
            number(" `card[");
        } else if (format != nullptr && named(format, "telephone")) {
            number(detail != nullptr && named(detail, "punctuation") ? " `telpunc[" : " `tel[");
        } else {
            // No format, or one other than cardinal and telephone, is read as an ordinal.
            number(" `ord[");
        }
    } else if (named(kind, "vxml:phone")) {
        number(" `telpunc[");
    } else if (named(kind, "vxml:time")) {
        number(" `time[");
    } else if (named(kind, "vxml:boolean")) {
        if (!listed) return;
        ssml_output_append(s, " `bool[");
        ssml_depth_increment(&s->boolean_depth);
    } else if (named(kind, "vxml:date")) {
        // Dates have no bracket here; ssml_text converts the next text and lowers this counter
        // itself.
        if (listed) ssml_depth_increment(&s->vxml_date_depth);
    } else if (named(kind, "vxml:currency")) {
        if (!listed) return;
        ssml_output_append(s, " `cur[");
        ssml_depth_increment(&s->currency_depth);
    } else {
        s->error = 1;
    }
}

void sayas_end(SsmlState* s) {
    // Done before the dialect test because spelling was opened without one.
    if (s->spelling_depth > 0) --s->spelling_depth;
    if (!ssml_sayas_dialect(ssml_top_language(s).code)) return;
    // The end tag does not say which kind it closes, so the counters tell: each one above zero
    // gets one bracket and goes down by one.
    for (std::int32_t* depth : {&s->date_format_depth, &s->number_depth, &s->boolean_depth, &s->currency_depth}) {
        if (*depth > 0) {
            ssml_output_append(s, "]");
            --*depth;
        }
    }
}

// The IPA words of ph as phone annotations in the top language.
void ipa_phoneme(SsmlState* s, const char* ph) {
    const std::size_t length = std::strlen(ph);
    HeapText work(length + 6);
    HeapText plain(length + 6);
    if (work.get() == nullptr || plain.get() == nullptr) {
        s->memory = 1;
        return;
    }
    std::strcpy(work.get(), ph);
    // A broken escape drops the whole pronunciation without an error.
    if (xml_unescape(work.get(), plain.get()) < 0) return;
    const std::uint32_t code = ssml_top_language(s).code;
    char phones[kIpaWordRoom];
    char escaped[5 * kIpaWordRoom + 1];
    const char* p = plain.get();
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        const char* end = p;
        while (*end != '\0' && *end != ' ') ++end;
        // The size is passed by address, so it is set to the full room again for each word.
        std::size_t size = sizeof phones;
        // A word that cannot be converted is left out and the rest are still written, each in its
        // own brackets.
        if (ipa_to_phonemes(p, static_cast<std::size_t>(end - p), phones, &size, code) == 0 && phones[0] != '\0') {
            xml_escape(phones, escaped);
            append(s, {" `[", escaped, "]"});
        }
        p = end;
    }
}

// Writes the pronunciation in place of the element's text. Each path raises ignore_depth, because
// the end handler lowers it whether or not output was enabled.
void phoneme_start(SsmlState* s, const char* const* attributes) {
    if (ssml_output_enabled(s) == 0) {
        if (s->ignore_depth != 0) s->error = 1;
        ssml_depth_increment(&s->ignore_depth);
        return;
    }
    const char* alphabet = attr(attributes, "alphabet");
    const char* ph = attr(attributes, "ph");
    // A missing alphabet attribute means the engine's own notation.
    if (alphabet == nullptr || named(alphabet, "Orlen")) {
        if (ph == nullptr) {
            s->refusal = 1;
        } else {
            const std::size_t size = std::strlen(ph) + kAnnotationRoom;
            HeapText annotation(size);
            if (annotation.get() == nullptr) {
                s->memory = 1;
            } else {
                phoneme_annotation(ph, annotation.get(), size);
                ssml_output_append(s, annotation.get());
            }
        }
    } else if (named(alphabet, "ipa")) {
        if (!ssml_ipa_dialect(ssml_top_language(s).code) || ph == nullptr) {
            s->refusal = 1;
        } else {
            ipa_phoneme(s, ph);
        }
    } else {
        s->refusal = 1;
    }
    // Raised after the annotation is written, so that only the enclosed text is dropped.
    ssml_depth_increment(&s->ignore_depth);
}

// The spelled form of a say-as letters text into `out` (13 x length + 1).
void spell(const char* text, std::size_t length, char* out) {
    // Puts a space before each character, so that letters are read one by one. "bc" becomes " b
    // c". The worst case is 13 bytes for one: " `ts2 " (6), the character, " `ts0 " (6).
    char* o = out;
    // An escaped non-ASCII character is a BEL followed by digits, which spacing would break apart.
    // Such a text is wrapped whole, adding 11 bytes and the terminator, which fits the bound from
    // length 1 up.
    if (std::memchr(text, '\a', length) != nullptr) {
        std::memcpy(o, " `ts2 ", 6);
        o += 6;
        std::memcpy(o, text, length);
        o += length;
        std::memcpy(o, " `ts0", 5);
        o += 5;
        *o = '\0';
        return;
    }
    static constexpr const char* kEntities[] = {"&amp;", "&lt;", "&gt;", "&apos;", "&quot;"};
    // The index moves in the body, by a whole entity or by one character.
    for (std::size_t i = 0; i < length;) {
        const char c = text[i];
        if (c == '&') {
            bool entity = false;
            for (const char* e : kEntities) {
                const std::size_t n = std::strlen(e);
                // The length test keeps the comparison inside the text, which need not be
                // terminated. An entity stays in one piece, as it stands for a single character.
                if (length - i >= n && std::memcmp(text + i, e, n) == 0) {
                    *o++ = ' ';
                    std::memcpy(o, e, n);
                    o += n;
                    i += n;
                    entity = true;
                    break;
                }
            }
            if (entity) continue;
        }
        // These characters get the switch pair instead of a plain space: "b-" becomes " b `ts2 -
        // `ts0 ".
        if (c == '&' || c == '-' || c == 'A' || c == 'a') {
            std::memcpy(o, " `ts2 ", 6);
            o += 6;
            *o++ = c;
            std::memcpy(o, " `ts0 ", 6);
            o += 6;
        } else {
            *o++ = ' ';
            *o++ = c;
        }
        ++i;
    }
    *o = '\0';
}

}  // namespace

// Outside these dialects an ipa phoneme is refused and its text stays silent.
bool ssml_ipa_dialect(std::uint32_t code) {
    return in_list(code, {0x10000, 0x10001, 0x30000, 0x40000, 0x80000, 0xa0000});
}

// Tested at both the start and the end of an emphasis, so that an unlisted dialect neither pushes
// nor pops.
bool ssml_emphasis_dialect(std::uint32_t code) {
    return in_list(code, {0x10000, 0x10001, 0x30000, 0x40000, 0x20000, 0x50000, 0x70000, 0x90000, 0x20001,
                          0x30001, 0x110000});
}

// Shared by sayas_start, sayas_end and ssml_text, which must agree for brackets and conversions to
// match.
bool ssml_sayas_dialect(std::uint32_t code) {
    return in_list(code, {0x10000, 0x10001, 0x30000, 0x40000, 0xa0000, 0x80000, 0x60000});
}

bool ssml_pitch_dialect(std::uint32_t code) { return in_list(code, {0x10000, 0x10001, 0x30000, 0x40000, 0x110000}); }

// The pitch list plus 0x80000.
bool ssml_rate_dialect(std::uint32_t code) {
    return in_list(code, {0x10000, 0x10001, 0x30000, 0x40000, 0x80000, 0x110000});
}

// Dispatches by element name. A name that matches no branch is skipped without an error, and its
// text is still handled by ssml_text.
void ssml_start_element(void* user_data, const char* name, const char* const* attributes) {
    auto* s = static_cast<SsmlState*>(user_data);
    if (ssml_stopped(s) || name == nullptr) return;
    const bool enabled = ssml_output_enabled(s) != 0;

    if (named(name, "speak")) {
        if (s->ignore_depth != 0) s->error = 1;
        if (const char* lang = attr(attributes, "xml:lang")) {
            language_push(s, lang);
        } else {
            s->error = 1;
        }
        const char* version = attr(attributes, "version");
        if (version == nullptr || !named(version, "1.0")) s->error = 1;
    } else if (named(name, "prompt") || named(name, "p") || named(name, "paragraph") || named(name, "s") ||
               named(name, "sentence")) {
        if (s->ignore_depth != 0) s->error = 1;
        // Runs even when output is off, because a registered xml:lang here can replace an
        // unregistered outer language.
        language_push_or_repeat(s, attributes);
    } else if (named(name, "break")) {
        if (!enabled) return as_if_disabled(s);
        const char* value = attr(attributes, "time");
        // A time wins over a strength, and with neither the break is Medium.
        if (value == nullptr) value = attr(attributes, "strength");
        if (value == nullptr) value = "Medium";
        char annotation[32];
        if (break_annotation(value, annotation, sizeof annotation) != 0) {
            s->error = 1;
            return;
        }
        ssml_output_append(s, annotation);
        // The pause already separates the words, so a space left pending by spelled text is
        // dropped.
        s->pending_space = 0;
    } else if (named(name, "audio")) {
        if (!enabled) return as_if_disabled(s);
        const char* src = attr(attributes, "src");
        if (src == nullptr) {
            s->error = 1;
            return;
        }
        audio_start(s, src);
    } else if (named(name, "mark")) {
        if (!enabled) return as_if_disabled(s);
        const char* mark = attr(attributes, "name");
        if (mark == nullptr) {
            s->error = 1;
            return;
        }
        HeapText work(std::strlen(mark) + 1);
        HeapText plain(std::strlen(mark) + 1);
        append(s, {" `ui\"", plain_value(mark, work, plain), "\" "});
    } else if (named(name, "desc")) {
        if (s->ignore_depth != 0) s->error = 1;
        // The description is not spoken: the raised depth silences its content until the end tag.
        ssml_depth_increment(&s->ignore_depth);
    } else if (named(name, "say-as")) {
        if (!enabled) return as_if_disabled(s);
        sayas_start(s, attributes);
    } else if (named(name, "sub")) {
        if (!enabled) return as_if_disabled(s);
        const char* alias = attr(attributes, "alias");
        if (alias == nullptr) {
            s->error = 1;
            return;
        }
        HeapText work(std::strlen(alias) + 1);
        HeapText plain(std::strlen(alias) + 1);
        // The alias must be written before ignore_depth rises, since it replaces the text that is
        // then ignored.
        ssml_output_append(s, plain_value(alias, work, plain));
        ssml_depth_increment(&s->ignore_depth);
    } else if (named(name, "phoneme")) {
        phoneme_start(s, attributes);
    } else if (named(name, "metadata")) {
        ssml_depth_increment(&s->ignore_depth);
    } else if (named(name, "voice")) {
        // Tests ignore_depth and not enabled, so that a voice inside an unregistered language can
        // still bring in a registered one.
        if (s->ignore_depth != 0) {
            s->error = 1;
            return;
        }
        voice_start(s, attributes);
    } else if (named(name, "emphasis")) {
        if (!enabled) return as_if_disabled(s);
        if (ssml_emphasis_dialect(ssml_top_language(s).code)) emphasis_start(s, attr(attributes, "level"));
    } else if (named(name, "prosody")) {
        if (!enabled) return as_if_disabled(s);
        prosody_start(s, attributes);
    }
}

// Pops what the matching start pushed. While output is off most ends do nothing, but language
// entries still have to come off when an unregistered language is the cause.
void ssml_end_element(void* user_data, const char* name) {
    auto* s = static_cast<SsmlState*>(user_data);
    if (ssml_stopped(s) || name == nullptr) return;
    const bool enabled = ssml_output_enabled(s) != 0;

    // Not tied to enabled, since these elements are themselves what turned output off.
    if (named(name, "sub") || named(name, "phoneme") || named(name, "metadata") || named(name, "desc")) {
        ssml_depth_decrement(s, &s->ignore_depth);
    } else if (named(name, "paragraph") || named(name, "p") || named(name, "sentence") || named(name, "s")) {
        if (enabled) {
            if (s->output != nullptr && s->output_length > 0) {
                std::size_t i = s->output_length;
                while (i > 0 && (s->output[i - 1] == ' ' || s->output[i - 1] == '\t' || s->output[i - 1] == '\n' ||
                                 s->output[i - 1] == '\r')) {
                    --i;
                }
                // Adds a medium break unless the output already ends in punctuation, trailing
                // white space aside: "Hello. " gets none, "Hello" gets one. Output of white space
                // alone also gets one.
                if (i == 0 || std::strchr("!,.:;?", s->output[i - 1]) == nullptr) {
                    char annotation[16];
                    break_annotation("Medium", annotation, sizeof annotation);
                    ssml_output_append(s, annotation);
                }
            }
            language_pop(s);
        } else if (s->ignore_depth == 0 && ssml_top_language(s).flag == 0) {
            language_pop(s);
        }
    } else if (named(name, "say-as")) {
        if (enabled) sayas_end(s);
    } else if (named(name, "voice")) {
        // Also runs when the voice's own language was unregistered; otherwise its language and
        // voice would stay in force after the end tag.
        if (enabled || (s->ignore_depth == 0 && ssml_top_language(s).flag == 0)) voice_end(s);
    } else if (named(name, "prosody")) {
        if (enabled) prosody_end(s);
    } else if (named(name, "audio")) {
        if (enabled) audio_end(s);
    } else if (named(name, "speak") || named(name, "prompt")) {
        if (enabled) language_pop(s);
    } else if (named(name, "emphasis")) {
        if (enabled && ssml_emphasis_dialect(ssml_top_language(s).code)) emphasis_end(s);
    }
}

void ssml_text(void* user_data, const char* text, std::size_t length) {
    auto* s = static_cast<SsmlState*>(user_data);
    if (ssml_stopped(s) || text == nullptr || length == 0 || ssml_output_enabled(s) == 0) return;
    // Keeps 13 * length + 1 within 0x7fffffff, so it cannot overflow and fits the 32-bit capacity.
    // The longest text accepted is 165191049 bytes.
    if (length > (0x7fffffffu - 1) / 13) {
        s->memory = 1;
        return;
    }
    const std::size_t need = 13 * length + 1;
    // The buffer is kept in the state and only grows. Its old content is not needed, so it is
    // replaced without copying, and a failed allocation leaves the old one in place.
    if (s->scratch == nullptr || s->scratch_capacity < need) {
        char* bigger = static_cast<char*>(std::malloc(need));
        if (bigger == nullptr) {
            s->memory = 1;
            return;
        }
        std::free(s->scratch);
        s->scratch = bigger;
        s->scratch_capacity = static_cast<std::uint32_t>(need);
    }
    char* scratch = s->scratch;
    const std::size_t room = s->scratch_capacity;
    const bool listed = ssml_sayas_dialect(ssml_top_language(s).code);
    const char* trimmed = nullptr;
    std::size_t trimmed_length = 0;
    // The trimmed form serves booleans, currency, formatted dates and spelling; the other branches
    // use the text with its spaces.
    ssml_trim(text, length, &trimmed, &trimmed_length);

    // The order of the tests settles which conversion wins when say-as elements are nested,
    // numbers first. No dialect test is needed here, as the counter rises only in a listed one.
    if (s->number_depth > 0) {
        sayas_cardinal(text, scratch, room, length);
        ssml_output_append(s, scratch);
    } else if (s->vxml_date_depth > 0 && listed) {
        if (sayas_date(text, scratch, room, length) < 0) {
            // A text that is no valid date is passed on unchanged.
            std::memcpy(scratch, text, length);
            scratch[length] = '\0';
        }
        // Lowered here and not in sayas_end, so only the first text of the element is converted.
        --s->vxml_date_depth;
        ssml_output_append(s, scratch);
    } else if (s->boolean_depth > 0 && listed) {
        sayas_boolean(trimmed, scratch, room, trimmed_length);
        ssml_output_append(s, scratch);
    } else if ((s->currency_depth > 0 || s->date_format_depth > 0) && listed) {
        ssml_output_append(s, trimmed, trimmed_length);
    } else if (s->spelling_depth > 0) {
        spell(trimmed, trimmed_length, scratch);
        ssml_output_append(s, scratch);
    } else {
        ssml_output_append(s, text, length);
    }
    // Set after the append, so that a space separates the spelled text from whatever is written
    // next.
    if (s->spelling_depth > 0) s->pending_space = 1;
}

}  // namespace lorvana
