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
namespace kp = constant::phonology;
namespace kt = constant::text_input;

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

// In the order they are tried, with the symbol's number and text. The
// texts are the letters the annotation codes and the capitals of
// text_input already hold, or phonology's letters; each phone is the one
// phonology's letter rules insert. M, the placeless nasal glide, is
// inserted only by the rules and has no symbol.
constexpr Symbol kSymbols[] = {
    {ka::pause_code, 1, kp::p_phone},             //  1 p
    {ka::pitch_baseline_letter, 1, kp::b_phone},  //  2 b
    {ka::textnorm_code, 1, kp::t_phone},          //  3 t
    {ka::dict_code, 1, kp::d_phone},              //  4 d
    {kp::k, 1, kp::k_phone},                      //  5 k
    {ka::vocal_tract_letter, 1, kp::g_phone},     //  6 g
    {ka::accent_hls_char, 1, kp::f_phone},        //  7 f
    {ka::voice_letter, 1, kp::v_phone},           //  8 v
    {ka::spellout_code, 1, kp::c_cedille_phone},  //  9 s
    {kp::z, 1, kp::z_phone},                      // 10 z
    {kt::upper_s, 1, kp::c_digraph_phone},        // 11 S
    {kt::upper_z, 1, kp::j_phone},                // 12 Z
    {kt::upper_c, 1, kp::first_affricate},        // 13 C
    {kt::upper_j, 1, kp::second_affricate},       // 14 J
    {kp::m, 1, kp::m_phone},                      // 15 m
    {kp::n, 1, kp::n_phone},                      // 16 n
    {kt::upper_n, 1, kp::n_digraph_phone},        // 17 N
    {ka::accent_lhs_char, 1, kp::r_phone},        // 18 r
    {kt::upper_r, 1, kp::r_strong_phone},         // 19 R
    {ka::accent_l_char, 1, kp::l_phone},          // 20 l
    {kt::upper_l, 1, kp::l_coda_phone},           // 21 L
    {ka::sym_ly, 2, kp::l_digraph_phone},         // 22 ly
    {ka::year_code, 1, kp::i_glide_phone},        // 23 y
    {kp::w, 1, kp::u_glide_phone},                // 24 w
    {kt::upper_y, 1, kp::after_nasal_phone},      // 25 Y
    {kt::upper_w, 1, kp::o_after_a_tilde_phone},  // 26 W
    {kp::i, 1, kp::i_acute_phone},                // 27 i
    {ka::environment_code, 1, kp::e_circ_phone},  // 28 e
    {ka::dict_user_code, 1, kp::u_acute_phone},   // 29 u
    {kp::o, 1, kp::o_circ_phone},                 // 30 o
    {ka::accent_code, 1, kp::plain_a_phone},      // 31 a
    {kt::upper_e, 1, kp::e_acute_phone},          // 32 E
    {kp::c, 1, kp::o_acute_phone},                // 33 c
    {ka::sym_i_nasal, 2, kp::nasal_i_phone},      // 34 i~
    {ka::sym_e_nasal, 2, kp::nasal_e_phone},      // 35 e~
    {ka::sym_u_nasal, 2, kp::nasal_u_phone},      // 36 u~
    {ka::sym_o_nasal, 2, kp::o_tilde_phone},      // 37 o~
    {ka::sym_a_nasal, 2, kp::a_tilde_phone},      // 38 a~
};
static_assert(std::size(kSymbols) == 38);

struct PrintedPhone {
    Constant phone;
    Constant text;
};

// The phones whose printed symbol is not their bare name.
constexpr PrintedPhone kQuotedPhones[] = {
    {kp::l_digraph_phone, ka::print_ly},    {kp::nasal_i_phone, ka::print_i_nasal},
    {kp::nasal_e_phone, ka::print_e_nasal}, {kp::nasal_u_phone, ka::print_u_nasal},
    {kp::o_tilde_phone, ka::print_o_nasal}, {kp::a_tilde_phone, ka::print_a_nasal},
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
        if (!scan_steps::string_after(b, Stream::inp, kStart, s.text, s.length)) continue;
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
