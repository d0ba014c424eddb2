// Pta: a stream pointer. It stands at a sync and names a stream; it may
// carry a pending relative move along that stream, in units of the stream's
// `name` values (milliseconds on Ms), resolved against the structure when
// the pointer is next used.
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

inline constexpr std::uint8_t kPtaResolved = 1;   // the unit is the position
inline constexpr std::uint8_t kPtaPending = 2;    // a move is pending
inline constexpr std::uint8_t kPtaSnapLeft = 4;   // snap to the containing token's left sync
inline constexpr std::uint8_t kPtaSnapRight = 8;  // snap to its right sync

struct Pta {
    std::uint32_t unit;    // region value of the sync; 0 for none
    std::uint8_t stream;
    std::int32_t move;     // pending move; meaningful only while unresolved
    std::uint8_t state;    // 1 resolved, 2 pending, 6 pending snap left, 10 pending snap right
};
static_assert(std::is_trivially_destructible_v<Pta>);

inline bool pta_resolved(const Pta& p) { return (p.state & kPtaResolved) != 0; }
inline void pta_mark_resolved(Pta& p) { p.state = kPtaResolved; }

// Which side of a sync an operation works on; 1 is left, as the rule
// program passes it.
enum class Side : std::uint8_t { right = 0, left = 1 };

}  // namespace lorvana
