// The condition flags and small arithmetic of the compiled rule bodies.
//
// A body compares with cmp_flags and computes with alu_flags; both record
// the outcome in the body's own FlagRecord, which the body then tests to
// choose its branch (ZF for equality nearly everywhere; SF, CF and OF for
// the ordered comparisons and the counted loops' overflow tests). Each call
// writes only the words its operation defines, so a body may rely on, say,
// CF surviving an increment. ratio10000 divides into the rules' x10000
// fixed-point scale.
//
// Widths: at 16 or 8 bits only the low bits of each operand take part, the
// result is those bits of the true result (zero-extended) and SF is its top
// bit at that width.
//
// These are the hottest calls of the bodies: defined here so that they
// inline, they allocate, lock and call nothing. Any thread; each thread
// that runs rules uses its own FlagRecord (in the body's frame).
#pragma once

#include <cstdint>
#include <type_traits>

namespace lorvana {

struct FlagRecord {
    std::uint32_t zf;  // 1: the result is zero
    std::uint32_t sf;  // the result's top bit at the operation's width
    std::uint32_t cf;  // 1: unsigned carry or borrow
    std::uint32_t of;  // 1: signed overflow
};
static_assert(sizeof(FlagRecord) == 16);
static_assert(std::is_trivially_destructible_v<FlagRecord>);

// cmp_flags widths: 1 = 8 bits, 2 = 16 bits, anything else 32 bits.
inline constexpr std::uint32_t kCmpWidth8 = 1;
inline constexpr std::uint32_t kCmpWidth16 = 2;
inline constexpr std::uint32_t kCmpWidth32 = 4;

// alu_flags operation codes: even codes work at 32 bits, odd at 16.
inline constexpr std::uint32_t kAluAdd32 = 0, kAluAdd16 = 1;
inline constexpr std::uint32_t kAluSub32 = 2, kAluSub16 = 3;
inline constexpr std::uint32_t kAluAnd32 = 4, kAluAnd16 = 5;
inline constexpr std::uint32_t kAluOr32 = 6, kAluOr16 = 7;
inline constexpr std::uint32_t kAluInc32 = 8, kAluInc16 = 9;
inline constexpr std::uint32_t kAluDec32 = 10, kAluDec16 = 11;
inline constexpr std::uint32_t kAluShl32 = 12, kAluShl16 = 13;
inline constexpr std::uint32_t kAluSar32 = 14, kAluSar16 = 15;
inline constexpr std::uint32_t kAluNeg32 = 16;

namespace body_flags_detail {

struct Width {
    std::uint32_t mask;
    std::uint32_t top;  // the sign bit
};
inline constexpr Width kWidth8{0xFFu, 0x80u};
inline constexpr Width kWidth16{0xFFFFu, 0x8000u};
inline constexpr Width kWidth32{0xFFFFFFFFu, 0x80000000u};

constexpr std::uint32_t bit(bool b) { return b ? 1u : 0u; }

// ZF and SF of a result already reduced to the width.
constexpr void set_zf_sf(FlagRecord* flags, std::uint32_t r, Width w) {
    flags->zf = bit(r == 0);
    flags->sf = bit((r & w.top) != 0);
}

}  // namespace body_flags_detail

// Compares a with b as a - b at the width; with keep_cf nonzero CF keeps
// its value. Answers the difference at the width.
constexpr std::uint32_t cmp_flags(FlagRecord* flags, std::uint32_t b, std::uint32_t a,
                                  std::uint32_t width, std::uint32_t keep_cf) {
    using namespace body_flags_detail;
    const Width w = width == kCmpWidth8 ? kWidth8 : width == kCmpWidth16 ? kWidth16 : kWidth32;
    const std::uint32_t a1 = a & w.mask;
    const std::uint32_t b1 = b & w.mask;
    const std::uint32_t r = (a1 - b1) & w.mask;
    set_zf_sf(flags, r, w);
    if (keep_cf == 0) flags->cf = bit(a1 < b1);
    // Overflow only when the operands' signs differ and the result's sign
    // is not a's.
    const bool a_negative = (a1 & w.top) != 0;
    flags->of = a_negative == ((b1 & w.top) != 0) ? 0u : bit(a_negative) ^ flags->sf;
    return r;
}

// Performs operation `op` on dst with src; answers the result at the
// operation's width (it replaces dst in the caller). An unknown code
// answers dst and writes no flag.
constexpr std::uint32_t alu_flags(FlagRecord* flags, std::uint32_t op, std::uint32_t src,
                                  std::uint32_t dst) {
    using namespace body_flags_detail;
    const Width w = (op & 1) != 0 ? kWidth16 : kWidth32;
    const std::uint32_t d = dst & w.mask;
    const std::uint32_t s = src & w.mask;
    const bool d_negative = (d & w.top) != 0;
    const bool s_negative = (s & w.top) != 0;
    std::uint32_t r = 0;
    switch (op) {
        case kAluAdd32:
        case kAluAdd16:
            r = (d + s) & w.mask;
            set_zf_sf(flags, r, w);
            flags->cf = bit(r < d);
            flags->of = d_negative != s_negative ? 0u : bit(d_negative) ^ flags->sf;
            return r;
        case kAluSub32:
        case kAluSub16:
            r = (d - s) & w.mask;
            set_zf_sf(flags, r, w);
            flags->cf = bit(d < s);
            flags->of = d_negative == s_negative ? 0u : bit(d_negative) ^ flags->sf;
            return r;
        case kAluAnd32:
        case kAluAnd16:
        case kAluOr32:
        case kAluOr16:
            r = op == kAluAnd32 || op == kAluAnd16 ? d & s : d | s;
            set_zf_sf(flags, r, w);
            flags->cf = 0;
            flags->of = 0;
            return r;
        case kAluInc32:
        case kAluInc16:
            r = (d + 1) & w.mask;
            set_zf_sf(flags, r, w);
            flags->of = bit(!d_negative && flags->sf != 0);  // was the largest positive value
            return r;
        case kAluDec32:
        case kAluDec16:
            r = (d - 1) & w.mask;
            set_zf_sf(flags, r, w);
            flags->of = bit(d_negative && flags->sf == 0);  // was the most negative value
            return r;
        case kAluShl32:
        case kAluShl16:
            r = (d << (src & 31)) & w.mask;
            set_zf_sf(flags, r, w);
            return r;
        case kAluSar32:
        case kAluSar16: {
            // Sign-extend from the width, then shift in copies of the sign.
            const std::int32_t extended =
                d_negative ? static_cast<std::int32_t>(d | ~w.mask) : static_cast<std::int32_t>(d);
            r = static_cast<std::uint32_t>(extended >> (src & 31)) & w.mask;
            set_zf_sf(flags, r, w);
            return r;
        }
        case kAluNeg32:
            r = 0u - d;
            set_zf_sf(flags, r, w);
            flags->cf = bit(d != 0);
            flags->of = bit(d == kWidth32.top);
            return r;
        default:
            return dst;
    }
}

// a x 10000 / b, the magnitudes' quotient rounded half away from zero and
// given the sign of the true quotient; 0 when b is 0. A quotient beyond 32
// bits keeps its low 32 bits.
constexpr std::int32_t ratio10000(std::int32_t a, std::int32_t b) {
    const std::uint64_t m = b < 0 ? 0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(b))
                                  : static_cast<std::uint64_t>(b);
    if (m == 0) return 0;
    const std::int64_t scaled = std::int64_t{a} * 10000;
    const std::uint64_t n = scaled < 0 ? 0u - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    const std::uint64_t q = (n + m / 2) / m;
    const bool negative = (a < 0) != (b < 0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? 0u - q : q));
}

}  // namespace lorvana
