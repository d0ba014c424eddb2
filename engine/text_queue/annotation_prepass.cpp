/*
 * Walks a text once, applies the voice, language and mode annotations it finds to the caller's
 * voice slots and parameter arrays, and compacts the text in place. Each backquote is matched on
 * the two characters after it; numbers go through read_number, and changes go through Copies or
 * the two select functions. Annotations take effect in text order, so a later one works on the
 * voice, rate and dialect left by those before it. Pitch, speed and volume numbers are rewritten;
 * all other characters are copied unchanged.
 */
#include "engine/text_queue/annotation_prepass.h"

#include <climits>
#include <cstring>

#include "engine/api/api_instance.h"
#include "engine/language/config_reader.h"
#include "engine/voices/voice_units.h"

namespace lorvana {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Setting bit 0x20 folds capitals to lower case: 'C' becomes 'c', giving 12. The caller must have
// checked is_hex first.
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// A number with its base told by its prefix ("0x" hexadecimal, "0" octal,
// else decimal) and an optional sign, as strtol with base 0 reads it but
// without skipping blanks: an annotation ends at the first blank. Answers
// the characters read (0: no number) and the value, saturated to 32 bits.
int read_number(const char* p, std::int32_t* value) {
    int n = 0;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        n = 1;
    }
    if (!is_digit(p[n])) return 0;
    std::int64_t v = 0;
    const auto add = [&v](int base, int digit) {
        v = v * base + digit;
        // Capping at each digit keeps a long digit string from overflowing 64 bits while the loops
        // still consume it whole. The cap lies one above INT_MAX so that -2147483648 comes out
        // exact after the sign is applied.
        if (v > static_cast<std::int64_t>(INT_MAX) + 1) v = static_cast<std::int64_t>(INT_MAX) + 1;
    };
    // A hexadecimal digit must follow the prefix; otherwise "0x" falls to the octal branch, which
    // reads just the "0" and answers one character. "08" likewise ends after its zero.
    if (p[n] == '0' && (p[n + 1] == 'x' || p[n + 1] == 'X') && is_hex(p[n + 2])) {
        for (n += 2; is_hex(p[n]); ++n) add(16, hex_value(p[n]));
    } else if (p[n] == '0') {
        for (; is_octal(p[n]); ++n) add(8, p[n] - '0');
    } else {
        for (; is_digit(p[n]); ++n) add(10, p[n] - '0');
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = static_cast<std::int32_t>(v);
    return n;
}

int decimal_digits(std::int32_t v) {
    int digits = 1;
    // 345 goes to 34 and then 3, so it counts three digits; anything below 10, zero included,
    // counts one.
    for (; v >= 10; v /= 10) ++digits;
    return digits;
}

// The copies the annotations change: A always, B when given.
struct Copies {
    VoiceSlot* voice_a;
    std::int32_t* params_a;
    VoiceSlot* voice_b;
    std::int32_t* params_b;

    void setParam(int index, std::int32_t value) {
        params_a[index] = value;
        if (params_b != nullptr) params_b[index] = value;
    }
    void setVoiceParam(int number, std::int32_t value) {
        voice_a->params[number] = value;
        // The call gets only the slot and the number, so the new value has to be stored before it.
        voice_update_unit(voice_a, number);
        if (voice_b != nullptr) {
            voice_b->params[number] = value;
            voice_update_unit(voice_b, number);
        }
    }
};

// The registered dataset voice of (dialect code, rate index, voice
// number), or null. Only rate indexes 0 to 2 have entries.
const VoiceSlot* dataset_voice(VoiceTable* table, std::uint32_t code, std::int32_t rate, std::int32_t number) {
    const VoiceSlot* entry = voice_dataset_entry(table, code, rate, number);
    return entry != nullptr && entry->present != 0 ? entry : nullptr;
}

// "v" n: the voice n of the dataset, or the preset n when the current voice
// came from the dataset; the voice number changes only when one of them is
// there.
void select_voice(VoiceTable* table, Copies& c, std::int32_t n) {
    if (n < 1 || n > kPresetCount) return;
    const auto code = static_cast<std::uint32_t>(c.params_a[kIpDialect]);
    const std::int32_t rate = c.params_a[kIpOutputRate];
    if (const VoiceSlot* chosen = dataset_voice(table, code, rate, n)) {
        *c.voice_a = *chosen;
    } else if (const VoiceSlot* preset = voice_global_preset(code, n); preset != nullptr && preset->present != 0) {
        // kIpVoice still holds the old number here, which is how the origin of the current voice
        // is told; setParam must therefore come last. When that voice is not from the dataset, the
        // slot keeps its content and only the number changes.
        if (dataset_voice(table, code, rate, c.params_a[kIpVoice]) != nullptr) *c.voice_a = *preset;
    } else {
        return;
    }
    // B becomes a full copy of A, even when A itself was left as it was.
    if (c.voice_b != nullptr) *c.voice_b = *c.voice_a;
    c.setParam(kIpVoice, n);
}

// "l" a.b[.c]: language a, dialect b, variant c, when the dataset or the
// global presets know it.
void select_language(VoiceTable* table, Copies& c, const char* digits) {
    std::uint8_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t variant = 0;
    if (version_text_parse(digits, &a, &b, &variant) == 0) return;
    if (a < 1 || a > kVoiceLanguages || b >= static_cast<std::uint32_t>(kVoiceDialects)) return;
    // The lookups use language and dialect without the variant. Language 5, dialect 1 and variant
    // 2 give place 0x50001 here and code 0x50201 below.
    const std::uint32_t place = static_cast<std::uint32_t>(a) << 16 | b;
    const std::int32_t rate = c.params_a[kIpOutputRate];
    const std::int32_t number = c.params_a[kIpVoice];
    const VoiceSlot* dataset_new = dataset_voice(table, place, rate, number);
    const VoiceBlock* presets = voice_preset_block(a, static_cast<std::int32_t>(b));
    if (dataset_new == nullptr && (presets == nullptr || presets->present == 0)) return;
    const std::uint32_t code = static_cast<std::uint32_t>(a) << 16 | variant << 8 | b;
    const auto old_code = static_cast<std::uint32_t>(c.params_a[kIpDialect]);
    // The comparison includes the variant, so a change of variant alone still goes through.
    if (code == old_code) return;
    // A current voice from the dataset may be replaced by the new dataset voice or, failing that,
    // by a preset; any other current voice gives way only to a dataset voice. If no replacement is
    // found, the slot stays and the dialect still changes.
    if (dataset_voice(table, old_code, rate, number) != nullptr) {
        if (dataset_new != nullptr) {
            *c.voice_a = *dataset_new;
        } else if (const VoiceSlot* preset = voice_global_preset(place, number)) {
            *c.voice_a = *preset;
        }
    } else if (dataset_new != nullptr) {
        *c.voice_a = *dataset_new;
    }
    c.setParam(kIpDialect, static_cast<std::int32_t>(code));
}

}  // namespace

void annotation_prepass(VoiceTable* table, VoiceSlot* voice_a, std::int32_t* params_a, VoiceSlot* voice_b,
                        std::int32_t* params_b, std::int32_t units, char* text) {
    if (text == nullptr || voice_a == nullptr || params_a == nullptr) return;
    Copies c{voice_a, params_a, voice_b, params_b};
    const char* in = text;
    char* out = text;
    while (*in != '\0') {
        if (*in != '`') {
            *out++ = *in++;
            continue;
        }
        const char first = in[1];
        // The third character is read only when the second is not the terminator, so a backquote
        // at the very end does not read beyond the text.
        const char second = first != '\0' ? in[2] : '\0';
        std::int32_t n = 0;
        // Pitch, speed and volume: the number is rewritten on the engine's scale.
        if (first == 'v' && (second == 'b' || second == 's' || second == 'v')) {
            // The count covers a sign and base prefix too: "0x50" counts four characters, all of
            // them available for the rewritten number.
            const int written = read_number(in + 3, &n);
            if (written > 0 && n >= 0) {
                const int number = second == 'b' ? kVoicePitchBaseline : second == 's' ? kVoiceSpeed : kVoiceVolume;
                std::int32_t v = voice_param_from_unit(units, number, n, 0, 250);
                if (v > kVoiceParamRange[number].high) v = kVoiceParamRange[number].high;
                // The rewritten number may not be longer than the one it replaces, or out would
                // overtake in and destroy unread text. A one-character number that converts to 12
                // therefore becomes 9, and the voice slot receives that same 9.
                if (decimal_digits(v) > written) {
                    v = 0;
                    for (int i = 0; i < written; ++i) v = v * 10 + 9;
                }
                c.setVoiceParam(number, v);
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                in += 3 + written;
                out += 3;
                char digits[16];
                const int count = decimal_digits(v);
                // Division yields the lowest digit first, so the buffer is filled from its end; 16
                // places are ample for a 32-bit value.
                for (int i = count - 1, rest = v; i >= 0; --i, rest /= 10) {
                    digits[i] = static_cast<char>('0' + rest % 10);
                }
                for (int i = 0; i < count; ++i) *out++ = digits[i];
                continue;
            }
        } else if (first == 'v' && (second == 'g' || second == 'h' || second == 'f' || second == 'r' ||
                                    second == 'y')) {
            if (read_number(in + 3, &n) > 0) {
                if (second == 'g') {
                    // A gender outside 0 and 1 is ignored, whereas the settings below are cut to
                    // their upper limit and ignored only when under the lower one.
                    if (n >= 0 && n <= 1) c.setVoiceParam(kVoiceGender, n);
                } else {
                    const int number = second == 'h' ? kVoiceHeadSize
                                       : second == 'f' ? kVoicePitchRange
                                       : second == 'r' ? kVoiceRoughness
                                                       : kVoiceBreathiness;
                    if (n > kVoiceParamRange[number].high) n = kVoiceParamRange[number].high;
                    if (n >= kVoiceParamRange[number].low) c.setVoiceParam(number, n);
                }
            }
        } else if ((first == 'd' && second == 'a') || (first == 'p' && second == 'p') ||
                   (first == 't' && (second == 's' || second == 'y'))) {
            if (read_number(in + 3, &n) > 0) {
                // "ts" accepts 0 to 3 and the other three 0 or 1; a value outside changes nothing.
                const std::int32_t high = first == 't' && second == 's' ? 3 : 1;
                const int index = first == 'd'    ? kIpDa
                                  : first == 'p'  ? kIpPp
                                  : second == 's' ? kIpTextMode
                                                  : kIpTy;
                if (n >= 0 && n <= high) c.setParam(index, n);
            }
        } else if (first == 'v') {
            // Reached only after the two-letter forms have been ruled out. With any other letter
            // after the "v", read_number answers 0 and the voice stays.
            if (read_number(in + 2, &n) > 0) select_voice(table, c, n);
        } else if (first == 'l') {
            select_language(table, c, in + 2);
        }
        // Everything but the three rewritten numbers stays as written.
        *out++ = *in++;
    }
    *out = '\0';
}

}  // namespace lorvana
