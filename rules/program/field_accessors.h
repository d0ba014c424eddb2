// The named field accessors of the built-in language's streams,
// get_<stream>_<field> and set_<stream>_<field>, for the compiled rule
// bodies and the tests. The descriptors' getter and setter arrays hold the
// same functions, indexed by field number.
//
// A getter answers the field's address inside a unit's value record; a
// setter copies the field's width (1, 2 or 4 bytes) from the value's address
// into the record and touches nothing else. Any thread; no lock.
#pragma once

#include "rules/program/stream_layout.h"

namespace lorvana {

// Each name is a compile-time constant pointer to one template instance. The stream constant and
// the number together choose the field, so the number must match the field's place in the stream's
// layout, or the name would reach another field.
inline constexpr FieldGetter get_char_count_name = &field_getter<kStreamCharCount, 0>;
// The setter carries the same stream and number as its getter. If only one of a pair were
// renumbered, a value written through the setter would not be read back by the getter.
inline constexpr FieldSetter set_char_count_name = &field_setter<kStreamCharCount, 0>;
// Number 0 is called name in every stream listed here, yet the accessors are separate instances,
// and each fits only the records of its own stream.
inline constexpr FieldGetter get_inp_name = &field_getter<kStreamInp, 0>;
inline constexpr FieldSetter set_inp_name = &field_setter<kStreamInp, 0>;
inline constexpr FieldGetter get_inp_letcase = &field_getter<kStreamInp, 1>;
// A setter takes the address of the new value, not the value itself, so the whole width of the
// field must be readable there.
inline constexpr FieldSetter set_inp_letcase = &field_setter<kStreamInp, 1>;
inline constexpr FieldGetter get_inp_afterslash = &field_getter<kStreamInp, 2>;
inline constexpr FieldSetter set_inp_afterslash = &field_setter<kStreamInp, 2>;
// character_type is field 3 and letter_type field 4. Writing one leaves the other as it was, so a
// rule that changes both needs two setter calls.
inline constexpr FieldGetter get_inp_character_type = &field_getter<kStreamInp, 3>;
inline constexpr FieldSetter set_inp_character_type = &field_setter<kStreamInp, 3>;
inline constexpr FieldGetter get_inp_letter_type = &field_getter<kStreamInp, 4>;
inline constexpr FieldSetter set_inp_letter_type = &field_setter<kStreamInp, 4>;
inline constexpr FieldGetter get_inp_accent = &field_getter<kStreamInp, 5>;
inline constexpr FieldSetter set_inp_accent = &field_setter<kStreamInp, 5>;
// The numbers start again at 0 for each stream: get_word_category and get_inp_letcase both carry
// number 1 and are told apart by the stream constant alone.
inline constexpr FieldGetter get_word_name = &field_getter<kStreamWord, 0>;
inline constexpr FieldSetter set_word_name = &field_setter<kStreamWord, 0>;
inline constexpr FieldGetter get_word_category = &field_getter<kStreamWord, 1>;
inline constexpr FieldSetter set_word_category = &field_setter<kStreamWord, 1>;
// The 2 in cat2 belongs to the name. What selects the field is the template argument, which is
// also 2 here.
inline constexpr FieldGetter get_word_cat2 = &field_getter<kStreamWord, 2>;
inline constexpr FieldSetter set_word_cat2 = &field_setter<kStreamWord, 2>;
inline constexpr FieldGetter get_word_subcat = &field_getter<kStreamWord, 3>;
inline constexpr FieldSetter set_word_subcat = &field_setter<kStreamWord, 3>;
// The address a getter answers points into the record, so a later write to the same field changes
// what is read through it. Copy the value out first when the old one is still needed.
inline constexpr FieldGetter get_word_number = &field_getter<kStreamWord, 4>;
inline constexpr FieldSetter set_word_number = &field_setter<kStreamWord, 4>;
inline constexpr FieldGetter get_word_stress_level = &field_getter<kStreamWord, 5>;
inline constexpr FieldSetter set_word_stress_level = &field_setter<kStreamWord, 5>;
inline constexpr FieldGetter get_word_acc_valu = &field_getter<kStreamWord, 6>;
// A getter answers an address and a setter reads from one, so a field can be carried from unit to
// unit without a temporary, provided both fields have the same width.
inline constexpr FieldSetter set_word_acc_valu = &field_setter<kStreamWord, 6>;
inline constexpr FieldGetter get_word_d_step = &field_getter<kStreamWord, 7>;
inline constexpr FieldSetter set_word_d_step = &field_setter<kStreamWord, 7>;
inline constexpr FieldGetter get_word_annot = &field_getter<kStreamWord, 8>;
inline constexpr FieldSetter set_word_annot = &field_setter<kStreamWord, 8>;
inline constexpr FieldGetter get_word_brk_priority = &field_getter<kStreamWord, 9>;
// The field's width decides how much is copied, not the type of the caller's variable. With a
// one-byte field and a 32-bit variable holding 0x0102, a little-endian machine would store just
// 0x02.
inline constexpr FieldSetter set_word_brk_priority = &field_setter<kStreamWord, 9>;
inline constexpr FieldGetter get_word_reproc = &field_getter<kStreamWord, 10>;
inline constexpr FieldSetter set_word_reproc = &field_setter<kStreamWord, 10>;
// Field 0 is the only one named for this stream, as for char_count, syllable and Ms.
inline constexpr FieldGetter get_morph_name = &field_getter<kStreamMorph, 0>;
inline constexpr FieldSetter set_morph_name = &field_setter<kStreamMorph, 0>;
// The phone names cover numbers 0 to 11 without a gap, so a further field would take 12 here and
// in the layout.
inline constexpr FieldGetter get_phone_name = &field_getter<kStreamPhone, 0>;
inline constexpr FieldSetter set_phone_name = &field_setter<kStreamPhone, 0>;
inline constexpr FieldGetter get_phone_class = &field_getter<kStreamPhone, 1>;
inline constexpr FieldSetter set_phone_class = &field_setter<kStreamPhone, 1>;
inline constexpr FieldGetter get_phone_voicing = &field_getter<kStreamPhone, 2>;
inline constexpr FieldSetter set_phone_voicing = &field_setter<kStreamPhone, 2>;
inline constexpr FieldGetter get_phone_sonority = &field_getter<kStreamPhone, 3>;
inline constexpr FieldSetter set_phone_sonority = &field_setter<kStreamPhone, 3>;
// manner_of_artic is 4 and place_of_artic 5. All getters share one pointer type, so the compiler
// cannot catch a swap of the two, nor a getter used on another stream's record.
inline constexpr FieldGetter get_phone_manner_of_artic = &field_getter<kStreamPhone, 4>;
inline constexpr FieldSetter set_phone_manner_of_artic = &field_setter<kStreamPhone, 4>;
inline constexpr FieldGetter get_phone_place_of_artic = &field_getter<kStreamPhone, 5>;
inline constexpr FieldSetter set_phone_place_of_artic = &field_setter<kStreamPhone, 5>;
inline constexpr FieldGetter get_phone_backness = &field_getter<kStreamPhone, 6>;
inline constexpr FieldSetter set_phone_backness = &field_setter<kStreamPhone, 6>;
inline constexpr FieldGetter get_phone_nasality = &field_getter<kStreamPhone, 7>;
inline constexpr FieldSetter set_phone_nasality = &field_setter<kStreamPhone, 7>;
// This is field 8 of a phone record, apart from stress_level, field 5 of a word record. Setting
// one does not update the other.
inline constexpr FieldGetter get_phone_stress = &field_getter<kStreamPhone, 8>;
inline constexpr FieldSetter set_phone_stress = &field_setter<kStreamPhone, 8>;
inline constexpr FieldGetter get_phone_transition = &field_getter<kStreamPhone, 9>;
inline constexpr FieldSetter set_phone_transition = &field_setter<kStreamPhone, 9>;
inline constexpr FieldGetter get_phone_diaph_ghost = &field_getter<kStreamPhone, 10>;
inline constexpr FieldSetter set_phone_diaph_ghost = &field_setter<kStreamPhone, 10>;
inline constexpr FieldGetter get_phone_duration = &field_getter<kStreamPhone, 11>;
inline constexpr FieldSetter set_phone_duration = &field_setter<kStreamPhone, 11>;
inline constexpr FieldGetter get_inton_phr_name = &field_getter<kStreamIntonPhr, 0>;
inline constexpr FieldSetter set_inton_phr_name = &field_setter<kStreamIntonPhr, 0>;
inline constexpr FieldGetter get_inton_phr_type = &field_getter<kStreamIntonPhr, 1>;
inline constexpr FieldSetter set_inton_phr_type = &field_setter<kStreamIntonPhr, 1>;
// The three tone fields take the successive numbers 2, 3 and 4, and each is written by its own
// setter.
inline constexpr FieldGetter get_inton_phr_nuc_tone = &field_getter<kStreamIntonPhr, 2>;
inline constexpr FieldSetter set_inton_phr_nuc_tone = &field_setter<kStreamIntonPhr, 2>;
// The stream's own name ends in phr, so the doubled phr is right: this is the field phr_tone of
// inton_phr.
inline constexpr FieldGetter get_inton_phr_phr_tone = &field_getter<kStreamIntonPhr, 3>;
inline constexpr FieldSetter set_inton_phr_phr_tone = &field_setter<kStreamIntonPhr, 3>;
inline constexpr FieldGetter get_inton_phr_bound_tone = &field_getter<kStreamIntonPhr, 4>;
inline constexpr FieldSetter set_inton_phr_bound_tone = &field_setter<kStreamIntonPhr, 4>;
inline constexpr FieldGetter get_inton_phr_bk_index = &field_getter<kStreamIntonPhr, 5>;
inline constexpr FieldSetter set_inton_phr_bk_index = &field_setter<kStreamIntonPhr, 5>;
inline constexpr FieldGetter get_inton_phr_wind_size = &field_getter<kStreamIntonPhr, 6>;
inline constexpr FieldSetter set_inton_phr_wind_size = &field_setter<kStreamIntonPhr, 6>;
// The klatt names cover numbers 0 to 14, the longest run of fields in this list.
inline constexpr FieldGetter get_klatt_name = &field_getter<kStreamKlatt, 0>;
inline constexpr FieldSetter set_klatt_name = &field_setter<kStreamKlatt, 0>;
inline constexpr FieldGetter get_klatt_gain_fac = &field_getter<kStreamKlatt, 1>;
inline constexpr FieldSetter set_klatt_gain_fac = &field_setter<kStreamKlatt, 1>;
inline constexpr FieldGetter get_klatt_stretch_fac = &field_getter<kStreamKlatt, 2>;
inline constexpr FieldSetter set_klatt_stretch_fac = &field_setter<kStreamKlatt, 2>;
inline constexpr FieldGetter get_klatt_sr = &field_getter<kStreamKlatt, 3>;
inline constexpr FieldSetter set_klatt_sr = &field_setter<kStreamKlatt, 3>;
inline constexpr FieldGetter get_klatt_vocal_tract = &field_getter<kStreamKlatt, 4>;
inline constexpr FieldSetter set_klatt_vocal_tract = &field_setter<kStreamKlatt, 4>;
inline constexpr FieldGetter get_klatt_hed_size = &field_getter<kStreamKlatt, 5>;
inline constexpr FieldSetter set_klatt_hed_size = &field_setter<kStreamKlatt, 5>;
inline constexpr FieldGetter get_klatt_breathi = &field_getter<kStreamKlatt, 6>;
inline constexpr FieldSetter set_klatt_breathi = &field_setter<kStreamKlatt, 6>;
inline constexpr FieldGetter get_klatt_diplo = &field_getter<kStreamKlatt, 7>;
inline constexpr FieldSetter set_klatt_diplo = &field_setter<kStreamKlatt, 7>;
// The capitals are part of the names from here to the end of this stream. C++ tells case apart, so
// get_klatt_psgain would not compile.
inline constexpr FieldGetter get_klatt_PSgain = &field_getter<kStreamKlatt, 8>;
inline constexpr FieldSetter set_klatt_PSgain = &field_setter<kStreamKlatt, 8>;
inline constexpr FieldGetter get_klatt_Midline = &field_getter<kStreamKlatt, 9>;
inline constexpr FieldSetter set_klatt_Midline = &field_setter<kStreamKlatt, 9>;
inline constexpr FieldGetter get_klatt_Rangeval = &field_getter<kStreamKlatt, 10>;
inline constexpr FieldSetter set_klatt_Rangeval = &field_setter<kStreamKlatt, 10>;
// Level comes before scale in both pairs: the B fields are 11 and 12, the A fields 13 and 14, so
// an A field's number is its B field's plus 2.
inline constexpr FieldGetter get_klatt_BDeclnLevel = &field_getter<kStreamKlatt, 11>;
inline constexpr FieldSetter set_klatt_BDeclnLevel = &field_setter<kStreamKlatt, 11>;
inline constexpr FieldGetter get_klatt_BDeclnScale = &field_getter<kStreamKlatt, 12>;
inline constexpr FieldSetter set_klatt_BDeclnScale = &field_setter<kStreamKlatt, 12>;
inline constexpr FieldGetter get_klatt_ADeclnLevel = &field_getter<kStreamKlatt, 13>;
inline constexpr FieldSetter set_klatt_ADeclnLevel = &field_setter<kStreamKlatt, 13>;
inline constexpr FieldGetter get_klatt_ADeclnScale = &field_getter<kStreamKlatt, 14>;
inline constexpr FieldSetter set_klatt_ADeclnScale = &field_setter<kStreamKlatt, 14>;
inline constexpr FieldGetter get_syllable_name = &field_getter<kStreamSyllable, 0>;
inline constexpr FieldSetter set_syllable_name = &field_setter<kStreamSyllable, 0>;
// The capital M follows the stream constant kStreamMs, and the accessor must be written with it.
inline constexpr FieldGetter get_Ms_name = &field_getter<kStreamMs, 0>;
// Being inline, each of these names is a single object however many source files include the
// header, so the definitions can stand here without clashing at link time.
inline constexpr FieldSetter set_Ms_name = &field_setter<kStreamMs, 0>;

}  // namespace lorvana
