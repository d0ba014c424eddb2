/*
 * Builds two language records for tests and puts one of them in force on request. The small record
 * points at a static table of nine stream descriptors, each with one field called "name" that is
 * reached through a getter and a setter made from byte-offset templates. The schema record takes
 * its streams from the rule program instead and is built on the first install. Both records have
 * static storage, because the installer passes on their address and not a copy.
 */
#include "rules/runtime/test_language.h"

#include <cstring>

#include "platform/threads/thread_runtime.h"
#include "rules/program/stream_schema.h"

namespace lorvana::test {

namespace {

// Answers a pointer into the record and copies nothing, so the reader must apply the width of the
// field's type.
template <int Pos>
void* get_at(void* record) {
    return static_cast<std::uint8_t*>(record) + Pos;
}
// Width must match the field's type: 2 with kInt16Name, 1 with kByteName. The byte copy needs no
// alignment of the record or the value.
template <int Pos, int Width>
void set_at(void* record, const void* value) {
    std::memcpy(static_cast<std::uint8_t*>(record) + Pos, value, Width);
}

const FieldDescriptor kInt16Name[1] = {{"name", "%d", nullptr, 0, 0, kTypeInt16, 1, 0}};
const FieldDescriptor kByteName[1] = {{"name", "%d", nullptr, 0, 64, kTypeByteEnum, 1, 0}};

const FieldGetter kGetAt0[1] = {&get_at<0>};
const FieldGetter kGetAt4[1] = {&get_at<4>};
const FieldGetter kGetAt7[1] = {&get_at<7>};
const FieldSetter kSet16At0[1] = {&set_at<0, 2>};
const FieldSetter kSet8At0[1] = {&set_at<0, 1>};
const FieldSetter kSet8At4[1] = {&set_at<4, 1>};
const FieldSetter kSet8At7[1] = {&set_at<7, 1>};

// Shared by the streams whose default unit is all zero; it must be at least as long as the largest
// of them, klatt with 48 bytes.
const std::uint8_t kZeros[64] = {};
const std::uint8_t kSyllableDefault[2] = {120, 0};
const std::uint8_t kMorphDefault[1] = {32};

StreamDescriptor stream(const char* name, const FieldDescriptor* fields, const FieldGetter* getters,
                        const FieldSetter* setters, const std::uint8_t* default_unit, std::uint32_t unit_size,
                        std::uint8_t time_flag) {
    StreamDescriptor d{};
    d.name = name;
    d.fields = fields;
    d.getters = getters;
    d.setters = setters;
    d.default_unit = default_unit;
    d.field_count = 1;
    d.unit_size = unit_size;
    d.open_quote = '\'';
    d.close_quote = '\'';
    d.time_flag = time_flag;
    d.stream_word = 1;
    return d;
}

// The position in this table is the stream number, so the order must match the kStream constants.
// The name does not always lie at offset 0: inp keeps it at byte 4 of 6, phone at byte 7 of 14.
StreamDescriptor g_streams[kStreamCount] = {
    stream("char_count", kInt16Name, kGetAt0, kSet16At0, kZeros, 2, 0),
    stream("inp", kByteName, kGetAt4, kSet8At4, kZeros, 6, 0),
    stream("word", kInt16Name, kGetAt0, kSet16At0, kZeros, 16, 0),
    stream("morph", kByteName, kGetAt0, kSet8At0, kMorphDefault, 1, 0),
    stream("phone", kByteName, kGetAt7, kSet8At7, kZeros, 14, 0),
    stream("inton_phr", kInt16Name, kGetAt0, kSet16At0, kZeros, 10, 0),
    stream("klatt", kInt16Name, kGetAt0, kSet16At0, kZeros, 48, 0),
    stream("syllable", kInt16Name, kGetAt0, kSet16At0, kSyllableDefault, 2, 0),
    stream("Ms", kInt16Name, kGetAt0, kSet16At0, kZeros, 2, 1),
};

LanguageRecord make_record() {
    LanguageRecord r{};
    r.language_code = "test";
    r.language_name = "Test language";
    r.streams = g_streams;
    return r;
}

const LanguageRecord g_record = make_record();

}  // namespace

const LanguageRecord& test_language() { return g_record; }

void install_test_language() { set_language_in_force(&g_record); }

void install_program_schema() {
    // Static so that the address given to set_language_in_force stays valid after the return.
    static const LanguageRecord record = [] {
        LanguageRecord r{};
        r.language_code = "schema";
        r.language_name = "Schema of the built-in language";
        r.streams = program_streams();
        return r;
    }();
    init_stream_feature_columns();
    set_language_in_force(&record);
}

}  // namespace lorvana::test
