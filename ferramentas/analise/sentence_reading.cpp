#include "ferramentas/analise/sentence_reading.h"

#include <string_view>

#include "platform/containers/int_ring.h"
#include "rules/program/global_registry.h"
#include "rules/program/stream_layout.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::analise {
namespace {

consteval int field_number(int s, std::string_view name) {
    const StreamLayout& layout = kStreamLayouts[s];
    for (std::size_t k = 0; k < layout.fields.size(); ++k) {
        if (name == layout.fields[k].name) return static_cast<int>(k);
    }
    throw "the stream has no field of this name";
}

constexpr int kPhoneName = field_number(kStreamPhone, "name");
constexpr int kInpName = field_number(kStreamInp, "name");
constexpr int kSyllableName = field_number(kStreamSyllable, "name");
constexpr int kMsName = field_number(kStreamMs, "name");

// A walk over a structure that is not sound ends here instead of looping.
constexpr int kWalkLimit = 1000000;

// Field k of a token as the number it stores (an enumeration as its value).
std::int32_t field_value(int s, std::uint32_t token, int k) {
    const FieldLayout& f = kStreamLayouts[s].fields[k];
    const auto* at = static_cast<const std::uint8_t*>(token_data(token)) + f.position;
    if (f.width == 1) return *at;
    if (f.width == 2) return cell_read16(at);
    return cell_read32(at);
}

// The name of a phone or a character by its value; "?" for a value the
// schema does not have.
const char* phone_name(std::int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < kPhoneValueCount ? kPhoneFeatures[v].name : "?";
}
const char* character_name(std::int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < kInpValueCount ? kInpCharacters[v].name : "?";
}

struct Token {
    std::uint32_t unit;
    std::uint32_t left;
    std::uint32_t right;
};

// The tokens of stream s from the structure's start up to the sync `end`
// (one that begins there is left out); the whole stream when `end` is 0.
std::vector<Token> tokens_of(RuleContext* ctx, int s, std::uint32_t end) {
    std::vector<Token> tokens;
    const int n = stream_count_of(ctx);
    const std::uint32_t last = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    for (int steps = 0; u != 0 && u != last && steps < kWalkLimit; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (!is_token(next)) {
            u = next;
            continue;
        }
        if (end != 0 && (u == end || sync_precedes(ctx, end, u) != 0)) break;
        tokens.push_back({next, token_left(next), token_right(next)});
        u = token_right(next);
    }
    return tokens;
}

// Whether sync x lies in [from, to).
bool starts_within(RuleContext* ctx, std::uint32_t x, std::uint32_t from, std::uint32_t to) {
    if (x == to) return false;
    return x == from || (sync_precedes(ctx, from, x) != 0 && sync_precedes(ctx, x, to) != 0);
}

// Latin-1 (the engine's one-byte characters) as UTF-8.
void append_utf8(std::string& out, std::string_view latin1) {
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}

std::uint32_t sentence_end(RuleContext* ctx) {
    return pointer_cell_unit(reinterpret_cast<std::uint8_t*>(ctx) + global::sentence_end.offset);
}

// The Ms units from sync `from` to sync `to` along the Ms stream, added up;
// kNoDuration when `from` is not on it or the walk does not reach `to`.
std::int32_t ms_between(RuleContext* ctx, std::uint32_t from, std::uint32_t to) {
    const int n = stream_count_of(ctx);
    if (!sync_view(from, n).on(kStreamMs)) return kNoDuration;
    std::int32_t ms = 0;
    std::uint32_t u = from;
    for (int steps = 0; u != to; ++steps) {
        if (u == 0 || steps == kWalkLimit) return kNoDuration;
        if (is_sync(u)) {
            if (u == ruvel_of(ctx).end_sync) return kNoDuration;
            u = sync_view(u, n).fwd(kStreamMs);
        } else {
            ms += field_value(kStreamMs, u, kMsName);
            u = token_right(u);
        }
    }
    return ms;
}

// The F0 track's points, oldest first, read in place: the ring stays as
// it is. A step holds the ms since the point before; the escape step
// carries the point's own time in the next entry, halves exchanged.
std::vector<F0Point> f0_points(RuleContext* ctx) {
    std::vector<F0Point> points;
    const StreamArraySet* set = stream_array_set_of(ctx);
    if (set == nullptr || set->tracks == nullptr || set->count <= kTrackF0) return points;
    const StreamArray& track = set->tracks[kTrackF0];
    const IntRing& ring = track.ring;
    if (ring.entries == nullptr || ring.capacity == 0) return points;
    const std::uint32_t count = intring_count(ring);
    std::int32_t time = track.read_time;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t entry = ring.entries[(ring.head + i) % ring.capacity];
        const std::uint32_t step = entry & 0xFFFFu;
        if (step == kLongStepEscape && i + 1 < count) {
            const std::uint32_t w = ring.entries[(ring.head + ++i) % ring.capacity];
            time = static_cast<std::int32_t>((w << 16) | (w >> 16));
        } else {
            time += static_cast<std::int32_t>(step);
        }
        points.push_back({time, static_cast<std::int16_t>(entry >> 16)});
    }
    return points;
}

}  // namespace

SentenceReading read_sentence(RuleContext* ctx) {
    SentenceReading reading;
    const std::uint32_t end = sentence_end(ctx);
    const std::vector<Token> words = tokens_of(ctx, kStreamWord, end);
    const std::vector<Token> letters = tokens_of(ctx, kStreamInp, end);
    const std::vector<Token> syllables = tokens_of(ctx, kStreamSyllable, end);
    const std::vector<Token> phones = tokens_of(ctx, kStreamPhone, end);

    // Each syllable goes to the word it begins in.
    std::vector<std::vector<Token>> word_syllables(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        WordReading word;
        for (const Token& letter : letters) {
            if (!starts_within(ctx, letter.left, words[w].left, words[w].right)) continue;
            append_utf8(word.letters, character_name(field_value(kStreamInp, letter.unit, kInpName)));
        }
        for (const Token& syllable : syllables) {
            if (!starts_within(ctx, syllable.left, words[w].left, words[w].right)) continue;
            word.syllables.push_back({field_value(kStreamSyllable, syllable.unit, kSyllableName)});
            word_syllables[w].push_back(syllable);
        }
        reading.words.push_back(std::move(word));
    }
    std::uint32_t after_last = ruvel_of(ctx).begin_sync;
    for (const Token& phone : phones) {
        PhoneReading p;
        p.name = phone_name(field_value(kStreamPhone, phone.unit, kPhoneName));
        p.before_ms = ms_between(ctx, after_last, phone.left);
        p.own_ms = ms_between(ctx, phone.left, phone.right);
        after_last = phone.right;
        for (std::size_t w = 0; w < words.size() && p.word < 0; ++w) {
            if (!starts_within(ctx, phone.left, words[w].left, words[w].right)) continue;
            p.word = static_cast<int>(w);
            for (std::size_t k = 0; k < word_syllables[w].size(); ++k) {
                if (starts_within(ctx, phone.left, word_syllables[w][k].left, word_syllables[w][k].right)) {
                    p.syllable = static_cast<int>(k);
                    break;
                }
            }
        }
        reading.phones.push_back(std::move(p));
    }
    reading.f0 = f0_points(ctx);
    return reading;
}

}  // namespace lorvana::analise
