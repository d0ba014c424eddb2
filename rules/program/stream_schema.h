// The stream table of the built-in language: nine StreamDescriptors with
// their field descriptors, accessor arrays, default units and the feature
// tables of inp and phone.
//
// The table is static and lives as long as the process. Only the feature
// row width and copy length of inp and phone change, from 0 to their widths,
// when init_stream_feature_columns first runs; until then no unit takes a
// feature row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {

// A byte matrix with one row per value of a stream's `name`, in value order;
// a row is the image of the feature fields at the start of the value record.
template <std::size_t Rows, std::size_t Width>
struct ValueFeatureTable {
    std::uint8_t rows[Rows][Width];
};

inline constexpr std::size_t kInpFeatureRows = 207;
inline constexpr std::size_t kInpFeatureWidth = 4;    // letcase, character_type, letter_type, accent
inline constexpr std::size_t kPhoneFeatureRows = 41;
inline constexpr std::size_t kPhoneFeatureWidth = 7;  // class ... nasality

extern const ValueFeatureTable<kInpFeatureRows, kInpFeatureWidth> kInpFeatureTable;
extern const ValueFeatureTable<kPhoneFeatureRows, kPhoneFeatureWidth> kPhoneFeatureTable;

// The nine descriptors, by stream number; the LanguageRecord's stream table.
// Read by every thread that runs rules.
extern StreamDescriptor g_program_streams[kStreamCount];
StreamDescriptor* program_streams();

// The descriptor of stream s as the static table has it, before any set-up
// (feature widths 0); all zeros for a number that is no stream.
StreamDescriptor static_stream_descriptor(int s);

// The stream set-up of the language: sets the feature row width and copy
// length of inp to 4 and 4 and of phone to 7 and 7. Later calls find them set
// and write nothing, so readers on other threads never see a write after the
// first. Called on the main thread at the engine's first start, before any
// worker runs rules; no lock.
void init_stream_feature_columns();

}  // namespace lorvana
