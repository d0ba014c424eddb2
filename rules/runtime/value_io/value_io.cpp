/*
 * Moves typed values between logical files and the running rules. On input, read_tvar resolves the
 * variable and read_value collects a field with read_field, converts it to a name value and builds
 * the token's record from it. On output, format_value and print_stream_units turn cells or the
 * units of a stretch into text and write it to a row. The stream's descriptor decides how input is
 * cut up and which names count as values. Variables are cleared only after their cell has been
 * used, because the selector in it steers the work.
 */
#include "rules/runtime/value_io/value_io.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/values/unescape_text.h"
#include "rules/runtime/structure/unit_pool.h"
#include "rules/runtime/structure/unit_record.h"
#include "rules/runtime/values/value_primitives.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana {
namespace {

// A variable cell: {i16 type, i16 short value or field selector, ...}.
std::int16_t cell_type_of(const void* cell) {
    // Copied bytewise, so the cell may have any alignment.
    std::int16_t t;
    std::memcpy(&t, cell, 2);
    return t;
}
std::int16_t cell_second(const void* cell) {
    std::int16_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + 2, 2);
    return v;
}
// The wide value at byte 4: a 32-bit integer or a unit reference, depending on the cell's type.
std::int32_t cell_word(const void* cell) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(cell) + 4, 4);
    return v;
}
const void* cell_unit_data(const void* cell) { return static_cast<const std::uint8_t*>(cell) + kCellUnitDataAt; }

bool is_octal(int c) { return c >= '0' && c <= '7'; }
// Answers -1 for the end of input too, which ends the digit loop in read_escape.
int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An optional sign followed by nothing but decimal digits (a lone sign
// passes and reads as 0; an empty text does not).
bool signed_digits(const char* text) {
    if (*text == '\0') return false;
    if (*text == '+' || *text == '-') ++text;
    for (; *text != 0; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// The field being collected; one byte more than its characters for the
// terminator. Past kFieldChars the field is only marked too long.
struct Field {
    // The caller's buffer, which must hold kFieldChars + 1 bytes and start out terminated.
    char* text;
    std::int32_t length = 0;
    bool too_long = false;

    void add(int c) {
        // Further characters are dropped but the caller keeps reading, so the rest of a long field
        // is not taken for the next one.
        if (length >= static_cast<std::int32_t>(kFieldChars)) {
            too_long = true;
            return;
        }
        text[length++] = static_cast<char>(c);
        text[length] = '\0';
    }
    // The unsigned step keeps bytes from 0x80 up positive: 0xE9 answers 233. An empty field
    // answers 0.
    int last() const { return length > 0 ? static_cast<std::uint8_t>(text[length - 1]) : 0; }
};

// Converts a field to the stream's `name` value: 1 with the value, or 0.
bool name_value(int s, const char* text, std::uint32_t* value) {
    const FieldDescriptor& name = stream_descriptor(s).fields[0];
    switch (name.type) {
        case kTypeByteEnum:
        case kTypeWordEnum:
            for (std::uint32_t i = 0; i < name.value_count; ++i) {
                // Values without a name are skipped, and the first match wins. The position in the
                // list is the value itself.
                if (name.value_names[i] != nullptr && std::strcmp(name.value_names[i], text) == 0) {
                    *value = i;
                    return true;
                }
            }
            return false;
        case kTypeInt16:
        case kTypeInt32:
            // strtoll alone would accept "12x" as 12; this check refuses it.
            if (!signed_digits(text)) return false;
            // At most 39 digits: strtoll saturates, and the name setter keeps
            // the low bytes of the field's width.
            *value = static_cast<std::uint32_t>(std::strtoll(text, nullptr, 10));
            return true;
        default:
            return false;
    }
}

// A unit's text and the separator, cut to the printer's line.
struct PrintLine {
    char text[kPrintLineBytes];
};
PrintLine print_line(const char* field, const char* separator) {
    PrintLine line{};
    std::size_t n = 0;
    for (const char* p : {field, separator}) {
        // Keeps a byte for the terminator, so 79 characters fit. The field comes first and the
        // separator is cut before it: after 78 characters of field, one of the separator remains.
        for (; *p != '\0' && n + 1 < kPrintLineBytes; ++p) line.text[n++] = *p;
    }
    line.text[n] = '\0';
    return line;
}

void write_text(RuleContext* ctx, int row, char* text, int flush) {
    // Unescapes in place, so the text must be writable. Only a backslash at the very start
    // triggers it.
    if (text[0] == '\\') unescape_text(text, 0, 0);
    writeLogicalFile(ctx, row, text, flush);
}

}  // namespace

// --- Primitives ----------------------------------------------------------------------

namespace {
std::int32_t open_row(RuleContext* ctx, std::int32_t row, int mode) {
    // The row is narrowed to a signed byte, so 255 means row -1. A row without a name never
    // reaches openLogicalFile.
    const char* name = logicalFileName(ctx, static_cast<std::int8_t>(row));
    if (name == nullptr || openLogicalFile(ctx, name, mode) == 0) rule_abort(ctx);
    return 1;
}
}  // namespace

std::int32_t open_input(RuleContext* ctx, std::int32_t row) { return open_row(ctx, row, kOpenInput); }
std::int32_t open_output(RuleContext* ctx, std::int32_t row) { return open_row(ctx, row, kOpenOutput); }

std::int32_t read_tvar(RuleContext* ctx, std::int32_t row, void* cell) {
    const TypedValue v = resolve_ref(cell);
    // Only a whole token has room for a unit of its stream; a selected
    // field resolves to a value of the field's own type.
    std::int32_t answer = 1;
    if (v.type >= 0 && v.type < stream_count_of(ctx) && v.data != nullptr) {
        answer = read_value(ctx, static_cast<std::int8_t>(row), v.type, v.data);
    }
    // Comes last, because resolve_ref needs the selector that this resets. It also runs when
    // nothing was read.
    tvar_clear(cell);
    return answer;
}

std::int32_t print_lit(RuleContext* ctx, std::int32_t row, const char* text) {
    return writeLogicalFile(ctx, static_cast<std::int8_t>(row), text, 1) != 0 ? 1 : 0;
}

void print_var(RuleContext* ctx, std::int32_t row, void* cell) {
    // Must precede the clearing, since format_value picks the field by the cell's selector.
    format_value(ctx, static_cast<std::int8_t>(row), cell);
    tvar_clear(cell);
}

void print_stream(RuleContext* ctx, std::int32_t row, std::int32_t s, std::int32_t k, const char* separator) {
    // The span has to be resolved before lpta and rpta are read below.
    if (span_resolve(ctx) == 0) {
        rule_abort(ctx);
        return;
    }
    // Narrowed to a byte first, so -1 becomes 255 and is caught by the upper bound alone.
    const auto stream = static_cast<std::uint8_t>(s);
    if (stream >= stream_count_of(ctx)) return;
    print_stream_units(ctx, static_cast<std::int8_t>(row), ctx->lpta.unit, ctx->rpta.unit, stream,
                       static_cast<std::uint8_t>(k), separator != nullptr ? separator : "");
}

// --- Reading -------------------------------------------------------------------------

std::int32_t read_escape(RuleContext* ctx, int row) {
    const int c = readLogicalFileChar(ctx, row);
    switch (c) {
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        default: break;
    }
    if (is_octal(c)) {
        std::uint32_t value = static_cast<std::uint32_t>(c - '0');
        // The digit run has no length limit: \101 gives 65, while \1011 gives 521, of which
        // read_field stores the low byte 9. The unsigned value wraps on longer runs.
        for (int d = readLogicalFileChar(ctx, row);; d = readLogicalFileChar(ctx, row)) {
            if (!is_octal(d)) {
                // The character that ended the run belongs to the following text.
                ungetLogicalFileChar(ctx, row);
                break;
            }
            value = value * 8 + static_cast<std::uint32_t>(d - '0');
        }
        return static_cast<std::int32_t>(value);
    }
    if (c == 'x' || c == 'X') {
        // \x41 gives 65, and \x with no digit after it gives 0.
        std::uint32_t value = 0;
        for (int d = readLogicalFileChar(ctx, row);; d = readLogicalFileChar(ctx, row)) {
            const int h = hex_digit(d);
            if (h < 0) {
                ungetLogicalFileChar(ctx, row);
                break;
            }
            value = value * 16 + static_cast<std::uint32_t>(h);
        }
        return static_cast<std::int32_t>(value);
    }
    return c;  // a quoted character, or -1 at the end of input
}

std::int32_t read_field(RuleContext* ctx, int s, int row, char* destination, std::int32_t* length) {
    const StreamDescriptor& d = stream_descriptor(s);
    // Both quotes are widened as unsigned bytes, to match the masked character in the comparisons
    // below.
    const int open = static_cast<std::uint8_t>(d.open_quote);
    const int close = static_cast<std::uint8_t>(d.close_quote);
    const bool text = d.text_flag != 0;
    // A text stream whose name is an integer still gathers several characters into a field, since
    // one digit alone would cut the number short.
    const bool one_per_char = text && !stream_name_is_integer(s);
    Field f{destination};
    destination[0] = '\0';
    bool quoting = false;
    bool stored = false;
    // Every exit passes through here, so *length is set whatever the answer.
    auto done = [&](std::int32_t answer) {
        *length = f.too_long ? -1 : f.length;
        return answer;
    };
    for (;;) {
        int c = readLogicalFileChar(ctx, row);
        if (c == '\\') {
            // An escaped character goes straight to storing, past the newline, quote and blank
            // tests, so an escaped quote or newline becomes part of the field.
            c = read_escape(ctx, row);
        } else if (c == '\n') {
            if (quoting) {
                if (!text) return done(0);
                // In a text stream, a quote not closed on its line counts as a character itself: a
                // lone "|" before the line end yields the field "|".
                f.add(open);
                return done(open);
            }
            // The newline is consumed, and this answer with length 0 is what makes read_value try
            // again.
            if (!stored) return done('\n');
            // Here the newline only ended a field. It is put back for read_value, which swallows
            // it after storing the value.
            ungetLogicalFileChar(ctx, row);
            return done(f.last());
        } else if (c == -1 || c == 0) {
            return done(0);
        } else if ((c & 0xFF) == open) {
            if (!quoting) {
                quoting = true;
                continue;
            }
            // With equal quotes the second one closes. An empty pair answers the quote character
            // instead of 0, which would read as the end of input.
            if (close == open) return done(f.length > 0 ? f.last() : open);
            return done(0);
        } else if ((c & 0xFF) == close) {
            // A closing quote that nothing opened answers 0, which read_value refuses.
            return done(quoting ? f.last() : 0);
        } else if (c == ' ' && !quoting && !text) {
            // The blank ending a word is consumed. Blanks inside quotes do not come here and are
            // stored.
            if (stored) return done(' ');
            continue;  // leading blanks
        }
        // Storing.
        f.add(c & 0xFF);
        // Outside quotes one character completes the field; within them collecting goes on to the
        // closing quote.
        if (one_per_char && !quoting) return done(f.last());
        stored = true;
    }
}

std::int32_t read_value(RuleContext* ctx, int row, int s, void* token_data) {
    char text[kFieldChars + 1];
    std::int32_t length = 0;
    std::int32_t answer;
    // Line ends with nothing in their field are skipped; a stored newline
    // (from an escape) is a value.
    do {
        answer = read_field(ctx, s, row, text, &length);
        // The stop request is tested after each field, so a run of empty lines cannot hold the
        // loop past it.
        if (answer == 0 || ioStopRequested(ctx) != 0) return 1;
    } while (answer == '\n' && length == 0);
    std::uint32_t value = 0;
    // Refused text leaves the token's old data as it was.
    if (length < 0 || !name_value(s, text, &value)) return 1;
    // Rewrites the whole record, so the other fields lose their earlier values to defaults or
    // features.
    make_unit_record(stream_descriptor(s), token_data, value);
    const int next = readLogicalFileChar(ctx, row);
    // A newline right after the value is swallowed, or the next read would meet it first; anything
    // else is put back.
    if (next != '\n') ungetLogicalFileChar(ctx, row);
    StatusRecord& status = status_of(ctx);
    status.reader_flag = 0;
    status.reader_word = 0;
    return 0;
}

// --- Writing -------------------------------------------------------------------------

void token_field_text(const void* token_data, int s, int k, char* destination, std::size_t size) {
    // With no room even for a terminator, the destination is not touched.
    if (size == 0) return;
    destination[0] = '\0';
    if (s < 0 || s >= kStreamCount || k < 0 || static_cast<std::uint32_t>(k) >= stream_descriptor(s).field_count) {
        return;
    }
    std::snprintf(destination, size, "%s", record_value_text(s, token_data, k));
}

void format_value(RuleContext* ctx, int row, const void* cell) {
    char text[kValueTextSize];
    const std::int16_t type = cell_type_of(cell);
    if (type == kTypeInt16) {
        std::snprintf(text, sizeof text, "%d", cell_second(cell));
    } else if (type == kTypeInt32) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(cell_word(cell)));
    } else if (type == kTypeUnitRef) {
        const auto unit = static_cast<std::uint32_t>(cell_word(cell));
        if (unit == 0) {
            std::snprintf(text, sizeof text, "NULL");
        } else if (unit == 1) {
            std::snprintf(text, sizeof text, "dangling");
        } else {
            // References are numbered in units of sync_size. A unit whose block is cached prints
            // as -2, one whose block is in neither list as -1.
            std::snprintf(text, sizeof text, "%d", unit_number(ctx, unit, ruvel_of(ctx).sync_size));
        }
    } else if (cell_second(cell) == 255) {
        // Leaves before write_text, so there is no write and no flush either.
        return;
    } else {
        token_field_text(cell_unit_data(cell), type, cell_second(cell), text, sizeof text);
    }
    write_text(ctx, row, text, 1);
}

void print_stream_units(RuleContext* ctx, int row, std::uint32_t from, std::uint32_t to, int s, int k,
                        const char* separator) {
    const int n = stream_count_of(ctx);
    const std::uint32_t end = last_sync(ctx);
    StepCounter steps = step_counter(ctx);
    // A stream with no unit after a sync (an empty link) ends the walk.
    for (std::uint32_t u = from; u != 0 && u != end && u != to;) {
        if (is_sync(u)) {
            // From a sync the walk follows stream s alone, so units of other streams are never
            // visited.
            u = sync_view(u, n).fwd(s);
        } else {
            char field[kValueTextSize];
            token_field_text(token_data(u), s, k, field, sizeof field);
            if (field[0] == '\\') unescape_text(field, 0, 0);
            // Written without flush; the last write of the function flushes for the whole stretch.
            writeLogicalFile(ctx, row, print_line(field, separator).text, 0);
            u = token_right(u);
        }
        // Running out of steps skips the erasing and the flush.
        if (!steps.step()) return;
    }
    // Erase the last separator on a terminal.
    char erase[kPrintLineBytes];
    // Capped at 79, as one byte of erase is needed for the terminator. The separator ", " gives
    // two backspaces, then two blanks over it.
    const std::size_t width = std::strlen(separator) < kPrintLineBytes ? std::strlen(separator) : kPrintLineBytes - 1;
    std::memset(erase, '\b', width);
    erase[width] = '\0';
    writeLogicalFile(ctx, row, erase, 0);
    std::memset(erase, ' ', width);
    writeLogicalFile(ctx, row, erase, 1);
}

}  // namespace lorvana
