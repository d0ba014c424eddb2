// Units of the multi-stream structure as words in the region.
//
// A unit is named by its region value (0 = null); every unit starts on an
// 8-byte boundary, so a link word carries two flag bits in its low bits and
// names the unit link & ~3 (a link below 4 names no unit). Bit 1 of a
// unit's first word tells a sync (1) from a token (0).
//
// Token: {left sync, right sync (plain region values), the stream's field
// values}.
//
// SyncMark, 2n+6 words for n streams:
//   0          flag word: only the sync bit
//   1          previous sync in the sync chain; bit 0 single, bit 1 non-sequential
//   2          chain flags: bit 1 floating; the link part and bit 0 are work
//              marks of the context search, clear outside it
//   3+s        back link of stream s (the unit before the sync in s)
//   n+3        check word: 0 outside the consistency check
//   n+4        next sync in the sync chain
//   n+5        walk link: scratch of the context search, clear outside it
//   n+6+s      forward link of stream s; bit 0 pass (the sync is on s),
//              bit 1 fence
//
// Threads: the structure belongs to the thread that runs the rules; no lock.
#pragma once

#include <cstdint>

#include "platform/region/region.h"

namespace lorvana {

inline constexpr std::uint32_t kLinkFlags = 3;
inline constexpr std::uint32_t kSyncBit = 2;        // word 0
inline constexpr std::uint32_t kSingleFlag = 1;     // word 1
inline constexpr std::uint32_t kNonSeqFlag = 2;     // word 1
inline constexpr std::uint32_t kFloatingFlag = 2;   // word 2
inline constexpr std::uint32_t kPassBit = 1;        // forward links
inline constexpr std::uint32_t kFenceBit = 2;       // forward links

inline constexpr int kSyncFlagWord = 0;
inline constexpr int kSyncPrevWord = 1;
inline constexpr int kSyncChainWord = 2;

// The unit a link names, or 0.
inline std::uint32_t link_unit(std::uint32_t link) { return link < 4 ? 0 : link & ~kLinkFlags; }
// `link` pointing at `unit`, keeping the flag bits of `old`.
inline std::uint32_t relink(std::uint32_t old, std::uint32_t unit) { return (old & kLinkFlags) | unit; }

inline std::uint32_t* unit_words(std::uint32_t unit) { return static_cast<std::uint32_t*>(region_address(unit)); }

inline bool is_sync(std::uint32_t unit) { return unit != 0 && (unit_words(unit)[0] & kSyncBit) != 0; }
inline bool is_token(std::uint32_t unit) { return unit != 0 && (unit_words(unit)[0] & kSyncBit) == 0; }

// Word offsets inside a sync for n streams.
inline constexpr int sync_back_word(int s) { return 3 + s; }
inline constexpr int sync_check_word(int n) { return n + 3; }
inline constexpr int sync_next_word(int n) { return n + 4; }
inline constexpr int sync_walk_word(int n) { return n + 5; }
inline constexpr int sync_fwd_word(int n, int s) { return n + 6 + s; }
inline constexpr std::uint32_t sync_bytes(int n) { return 8u * static_cast<std::uint32_t>(n) + 24u; }

// A sync seen through its words; `n` is the stream count of the context.
struct SyncView {
    std::uint32_t* w;
    int n;

    std::uint32_t& flag_word() const { return w[kSyncFlagWord]; }
    std::uint32_t& prev_word() const { return w[kSyncPrevWord]; }
    std::uint32_t& chain_word() const { return w[kSyncChainWord]; }
    std::uint32_t& back_word(int s) const { return w[sync_back_word(s)]; }
    std::uint32_t& fwd_word(int s) const { return w[sync_fwd_word(n, s)]; }
    std::uint32_t& check_word() const { return w[sync_check_word(n)]; }
    std::uint32_t& next_word() const { return w[sync_next_word(n)]; }
    std::uint32_t& walk_word() const { return w[sync_walk_word(n)]; }

    std::uint32_t prev() const { return link_unit(prev_word()); }
    std::uint32_t next() const { return link_unit(next_word()); }
    std::uint32_t back(int s) const { return link_unit(back_word(s)); }
    std::uint32_t fwd(int s) const { return link_unit(fwd_word(s)); }
    bool on(int s) const { return (fwd_word(s) & kPassBit) != 0; }
    bool single() const { return (prev_word() & kSingleFlag) != 0; }
    bool nonseq() const { return (prev_word() & kNonSeqFlag) != 0; }
    bool floating() const { return (chain_word() & kFloatingFlag) != 0; }

    void set_back(int s, std::uint32_t unit) const { back_word(s) = relink(back_word(s), unit); }
    void set_fwd(int s, std::uint32_t unit) const { fwd_word(s) = relink(fwd_word(s), unit); }
    void set_prev(std::uint32_t unit) const { prev_word() = relink(prev_word(), unit); }
    void set_next(std::uint32_t unit) const { next_word() = relink(next_word(), unit); }
};

inline SyncView sync_view(std::uint32_t sync, int n) { return SyncView{unit_words(sync), n}; }

// Token words: the left and right syncs, then the data.
inline std::uint32_t& token_left(std::uint32_t token) { return unit_words(token)[0]; }
inline std::uint32_t& token_right(std::uint32_t token) { return unit_words(token)[1]; }
inline void* token_data(std::uint32_t token) { return unit_words(token) + 2; }

}  // namespace lorvana
