/*
 * Turns the compile-time stream layouts into the StreamDescriptors the runtime reads. For each
 * stream, templates build an array of field descriptors and matching arrays of getters and
 * setters, and make_descriptor ties their addresses together with the default unit. The feature
 * tables of inp and phone are also made at compile time, by translating value names to indexes.
 * The results sit in kStaticStreams, which stays constant, and are copied into g_program_streams,
 * where init_stream_feature_columns later fills in the feature widths; it has to run before units
 * can take feature rows.
 */
#include "rules/program/stream_schema.h"

#include <array>
#include <utility>

#include "rules/program/stream_layout.h"

namespace lorvana {
namespace {

template <int S>
constexpr std::size_t kFieldCount = kStreamLayouts[S].fields.size();

template <int S>
consteval std::array<FieldDescriptor, kFieldCount<S>> make_field_descriptors() {
    std::array<FieldDescriptor, kFieldCount<S>> out{};
    for (std::size_t k = 0; k < out.size(); ++k) {
        const FieldLayout& f = kStreamLayouts[S].fields[k];
        // Entry k describes field k, the same order the getters and setters follow, so one field
        // number serves all three arrays. Only field 0 gets the flag 1; stream_layout_sound has
        // made sure that this field is `name`.
        out[k] = FieldDescriptor{f.name,
                                 f.type == kTypeFixed ? "%g" : "%d",
                                 f.value_names,
                                 0,
                                 f.value_count,
                                 f.type,
                                 k == 0 ? 1u : 0u,
                                 0};
    }
    return out;
}

// The pack K runs from 0 to the field count less one, so entry k is the accessor compiled for
// field k. Stream and field are fixed in each instance, which is why a getter needs no more than
// the record's address.
template <int S, std::size_t... K>
consteval std::array<FieldGetter, sizeof...(K)> make_getters(std::index_sequence<K...>) {
    return {&field_getter<S, static_cast<int>(K)>...};
}

template <int S, std::size_t... K>
consteval std::array<FieldSetter, sizeof...(K)> make_setters(std::index_sequence<K...>) {
    return {&field_setter<S, static_cast<int>(K)>...};
}

// These are variables, not temporaries, because the descriptors keep only their data() pointers:
// the storage has to last as long as the descriptors do.
template <int S>
constexpr std::array<FieldDescriptor, kFieldCount<S>> kFieldDescriptors = make_field_descriptors<S>();
template <int S>
constexpr std::array<FieldGetter, kFieldCount<S>> kGetters =
    make_getters<S>(std::make_index_sequence<kFieldCount<S>>{});
template <int S>
constexpr std::array<FieldSetter, kFieldCount<S>> kSetters =
    make_setters<S>(std::make_index_sequence<kFieldCount<S>>{});

consteval ValueFeatureTable<kInpFeatureRows, kInpFeatureWidth> make_inp_features() {
    // The row count is written out in stream_schema.h, apart from the character list. If the two
    // differed, the loop would run past the list or leave characters without a row.
    static_assert(kInpValueCount == kInpFeatureRows);
    ValueFeatureTable<kInpFeatureRows, kInpFeatureWidth> t{};
    for (std::size_t v = 0; v < kInpFeatureRows; ++v) {
        // Each name becomes its index in the field's value list, so a letcase equal to the third
        // name of kInpLetcaseNames is stored as 2. A name missing from its list stops the build in
        // value_of.
        const InpCharacter& c = kInpCharacters[v];
        // Row bytes in record order: letcase 0, character_type 1, letter_type 2, accent 3.
        t.rows[v][0] = static_cast<std::uint8_t>(value_of(kInpLetcaseNames, c.letcase));
        t.rows[v][1] = static_cast<std::uint8_t>(value_of(kInpCharacterTypeNames, c.character_type));
        t.rows[v][2] = static_cast<std::uint8_t>(value_of(kInpLetterTypeNames, c.letter_type));
        t.rows[v][3] = static_cast<std::uint8_t>(value_of(kInpAccentNames, c.accent));
    }
    return t;
}

consteval ValueFeatureTable<kPhoneFeatureRows, kPhoneFeatureWidth> make_phone_features() {
    static_assert(kPhoneValueCount == kPhoneFeatureRows);
    ValueFeatureTable<kPhoneFeatureRows, kPhoneFeatureWidth> t{};
    for (std::size_t v = 0; v < kPhoneFeatureRows; ++v) {
        const PhoneFeatures& p = kPhoneFeatures[v];
        // The columns keep the record's byte order because a row is the image of a record's first
        // seven bytes; swapping two would put indexes into the wrong fields.
        t.rows[v][0] = static_cast<std::uint8_t>(value_of(kPhoneClassNames, p.phone_class));
        t.rows[v][1] = static_cast<std::uint8_t>(value_of(kPhoneVoicingNames, p.voicing));
        t.rows[v][2] = static_cast<std::uint8_t>(value_of(kPhoneSonorityNames, p.sonority));
        t.rows[v][3] = static_cast<std::uint8_t>(value_of(kPhoneMannerOfArticNames, p.manner_of_artic));
        t.rows[v][4] = static_cast<std::uint8_t>(value_of(kPhonePlaceOfArticNames, p.place_of_artic));
        t.rows[v][5] = static_cast<std::uint8_t>(value_of(kPhoneBacknessNames, p.backness));
        t.rows[v][6] = static_cast<std::uint8_t>(value_of(kPhoneNasalityNames, p.nasality));
    }
    return t;
}

// The feature columns must be the fields at the row's byte positions.
static_assert(kInpFields[1].position == 0 && kInpFields[3].position == 1 &&
              kInpFields[4].position == 2 && kInpFields[5].position == 3);
static_assert(kPhoneFields[1].position == 0 && kPhoneFields[7].position == 6);
// Together with stream_layout_sound, these put `name` directly after the feature row: inp rows
// fill bytes 0 to 3 with `name` at 4, phone rows fill 0 to 6 with `name` at 7. A wider row would
// run into `name` itself.
static_assert(kStreamLayouts[kStreamInp].feature_width == kInpFeatureWidth);
static_assert(kStreamLayouts[kStreamPhone].feature_width == kPhoneFeatureWidth);

template <int S>
consteval StreamDescriptor make_descriptor(const std::uint8_t* feature_table) {
    const StreamLayout& l = kStreamLayouts[S];
    return StreamDescriptor{l.name,
                            kFieldDescriptors<S>.data(),
                            kGetters<S>.data(),
                            kSetters<S>.data(),
                            feature_table,
                            kDefaultUnits[S].data(),
                            0,
                            0,
                            static_cast<std::uint32_t>(kFieldCount<S>),
                            l.unit_size,
                            0,  // feature row width: set by init_stream_feature_columns
                            0,  // feature copy length: likewise
                            l.text_flag,
                            l.open_quote,
                            l.close_quote,
                            l.time_flag,
                            0,
                            1,
                            0};
}

}  // namespace

// Defined outside the unnamed namespace because stream_schema.h declares it extern; that earlier
// declaration gives the constexpr variable external linkage.
constexpr ValueFeatureTable<kInpFeatureRows, kInpFeatureWidth> kInpFeatureTable = make_inp_features();
constexpr ValueFeatureTable<kPhoneFeatureRows, kPhoneFeatureWidth> kPhoneFeatureTable = make_phone_features();

namespace {

// A place in this list is a stream number, so the template arguments have to stand in the order of
// kStreamLayouts.
constexpr StreamDescriptor kStaticStreams[kStreamCount] = {
    make_descriptor<kStreamCharCount>(nullptr),
    make_descriptor<kStreamInp>(&kInpFeatureTable.rows[0][0]),
    make_descriptor<kStreamWord>(nullptr),
    make_descriptor<kStreamMorph>(nullptr),
    make_descriptor<kStreamPhone>(&kPhoneFeatureTable.rows[0][0]),
    make_descriptor<kStreamIntonPhr>(nullptr),
    make_descriptor<kStreamKlatt>(nullptr),
    make_descriptor<kStreamSyllable>(nullptr),
    make_descriptor<kStreamMs>(nullptr),
};

// The comparisons matter: without them a repeated call would store again while rule threads may be
// reading.
void set_feature_columns(StreamDescriptor& stream, std::uint32_t width) {
    if (stream.feature_row_width != width) stream.feature_row_width = width;
    if (stream.feature_copy_length != width) stream.feature_copy_length = width;
}

}  // namespace

// The language's stream table: process-wide because the static
// LanguageRecord refers to it; only the feature widths are ever written.
constinit StreamDescriptor g_program_streams[kStreamCount] = {
    kStaticStreams[0], kStaticStreams[1], kStaticStreams[2], kStaticStreams[3], kStaticStreams[4],
    kStaticStreams[5], kStaticStreams[6], kStaticStreams[7], kStaticStreams[8],
};

StreamDescriptor* program_streams() { return g_program_streams; }

// Returns a copy from kStaticStreams, so the widths of inp and phone are 0 here even after
// g_program_streams holds 4 and 7.
StreamDescriptor static_stream_descriptor(int s) {
    return s >= 0 && s < kStreamCount ? kStaticStreams[s] : StreamDescriptor{};
}

void init_stream_feature_columns() {
    set_feature_columns(g_program_streams[kStreamInp], kInpFeatureWidth);
    set_feature_columns(g_program_streams[kStreamPhone], kPhoneFeatureWidth);
}

}  // namespace lorvana
