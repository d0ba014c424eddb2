// Rule module f61_41, the Portuguese phone symbols: the phone that each
// symbol of phonetic input stands for, and the symbol printed for each
// phone. The symbols are the phone names themselves, so that a printed
// word reads back as input; a two-character name is quoted ('ly', 'a~')
// both ways.
#include <cstdint>
#include <iterator>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace ka = constant::annotations;

constexpr std::uint8_t kDiaphGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kAffricateC = value_of(Stream::phone, "diaph_ghost", "+C");
constexpr std::uint8_t kAffricateJ = value_of(Stream::phone, "diaph_ghost", "+J");
constexpr std::int32_t kSprout = 8;

using scan_steps::passes;
using scan_steps::scan_right_from;

struct Symbol {
    Constant text;        // inp
    std::uint8_t length;  // characters
    Constant phone;
};

// In the order they are tried. M, the placeless nasal glide, is inserted
// only by the rules and has no symbol.
constexpr Symbol kSymbols[] = {
    {ka::sym_p, 1, ka::phone_p},
    {ka::sym_b, 1, ka::phone_b},
    {ka::sym_t, 1, ka::phone_t},
    {ka::sym_d, 1, ka::phone_d},
    {ka::sym_k, 1, ka::phone_k},
    {ka::sym_g, 1, ka::phone_g},
    {ka::sym_f, 1, ka::phone_f},
    {ka::sym_v, 1, ka::phone_v},
    {ka::sym_s, 1, ka::phone_s},
    {ka::sym_z, 1, ka::phone_z},
    {ka::sym_s_cap, 1, ka::phone_s_cap},
    {ka::sym_z_cap, 1, ka::phone_z_cap},
    {ka::sym_c_cap, 1, ka::phone_c_cap},
    {ka::sym_j_cap, 1, ka::phone_j_cap},
    {ka::sym_m, 1, ka::phone_m},
    {ka::sym_n, 1, ka::phone_n},
    {ka::sym_n_cap, 1, ka::phone_n_cap},
    {ka::sym_r, 1, ka::phone_r},
    {ka::sym_r_cap, 1, ka::phone_r_cap},
    {ka::sym_l, 1, ka::phone_l},
    {ka::sym_l_cap, 1, ka::phone_l_cap},
    {ka::sym_ly, 2, ka::phone_ly},
    {ka::sym_y, 1, ka::phone_y},
    {ka::sym_w, 1, ka::phone_w},
    {ka::sym_y_cap, 1, ka::phone_y_cap},
    {ka::sym_w_cap, 1, ka::phone_w_cap},
    {ka::sym_i, 1, ka::phone_i},
    {ka::sym_e, 1, ka::phone_e},
    {ka::sym_u, 1, ka::phone_u},
    {ka::sym_o, 1, ka::phone_o},
    {ka::sym_a, 1, ka::phone_a},
    {ka::sym_e_cap, 1, ka::phone_e_cap},
    {ka::sym_c, 1, ka::phone_c},
    {ka::sym_i_nasal, 2, ka::phone_i_nasal},
    {ka::sym_e_nasal, 2, ka::phone_e_nasal},
    {ka::sym_u_nasal, 2, ka::phone_u_nasal},
    {ka::sym_o_nasal, 2, ka::phone_o_nasal},
    {ka::sym_a_nasal, 2, ka::phone_a_nasal},
};
static_assert(std::size(kSymbols) == 38);

struct PrintedPhone {
    Constant phone;
    Constant text;
};

// The phones whose printed symbol is not their bare name.
constexpr PrintedPhone kQuotedPhones[] = {
    {ka::phone_ly, ka::print_ly},         {ka::phone_i_nasal, ka::print_i_nasal},
    {ka::phone_e_nasal, ka::print_e_nasal}, {ka::phone_u_nasal, ka::print_u_nasal},
    {ka::phone_o_nasal, ka::print_o_nasal}, {ka::phone_a_nasal, ka::print_a_nasal},
};

constexpr auto kSymbolFrame = frame(kPointer, kPointer);
constexpr auto kPrintFrame = frame(kPointer, kPointer);

std::int32_t insert_por_spr_phone_steps(RuleBody& b) {
    constexpr Local kStart = kSymbolFrame[0];  // parameter 1
    constexpr Local kEnd = kSymbolFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    // No fence: a fence on inp would let no two-character symbol match.
    b.no_fence();
    // The first symbol that covers the whole span gives its phone.
    for (const Symbol& s : kSymbols) {
        if (!scan_right_from(b, Stream::inp, kStart) || b.test_string_s(Stream::inp, s.length, s.text) != 0) continue;
        if (!scan_steps::scan_is_at(b, kEnd)) continue;
        b.lpta_rpta_loadp(kStart, kEnd);
        if (b.insert_2pt_s(Stream::phone, 1, s.phone, 0) != 0) continue;
        return b.succeed();
    }
    return b.fail();
}

// The pair of a +C or +J phone and the phone after it, printed as one
// symbol; the end goes past both.
bool printed_pair(RuleBody& b, Var start, Var end, std::uint8_t ghost, Constant text) {
    if (!scan_right_from(b, Stream::phone, start) || !scan_steps::unit_has(b, Stream::phone, kDiaphGhost, ghost)) {
        return false;
    }
    if (!passes(b) || !passes(b)) return false;
    scan_steps::keep_scan_place(b, 1, end);
    b.print_lit(kSprout, text);
    return true;
}

std::int32_t print_por_SPR_steps(RuleBody& b) {
    constexpr Local kStart = kPrintFrame[0];  // parameter 1
    constexpr Local kEnd = kPrintFrame[1];    // parameter 2 (in and out)
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (const PrintedPhone& p : kQuotedPhones) {
        if (!scan_steps::string_after(b, Stream::phone, kStart, p.phone)) continue;
        b.print_lit(kSprout, p.text);
        return b.succeed();
    }
    if (printed_pair(b, kStart, kEnd, kAffricateC, ka::print_c_pair) ||
        printed_pair(b, kStart, kEnd, kAffricateJ, ka::print_j_pair)) {
        b.write_back(kEnd, 2);
        return b.succeed();
    }
    // GAP prints nothing; every other phone its name.
    if (scan_steps::string_after(b, Stream::phone, kStart, constant::word_classes::trace_separator)) return b.succeed();
    b.lpta_rpta_loadp(kStart, kEnd);
    b.print_stream(kSprout, Stream::phone, 0, constant::word_classes::trace_separator);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("insert_por_spr_phone", kSymbolFrame), &insert_por_spr_phone_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_por_SPR", kPrintFrame), &print_por_SPR_steps>)

}  // namespace lorvana
