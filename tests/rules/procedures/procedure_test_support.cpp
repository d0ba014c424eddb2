/*
 * Gives rule-procedure tests a started engine context, replaceable procedure bodies and typed
 * access to the cells that procedures read and write. A test's call goes through run, which puts
 * the context ahead of the argument cells and dispatches by procedure number; a body installed
 * with stand_in_for can then answer in place of the real one. The recording body and the tests
 * share a single static record, which SetUp resets, so calls and answers do not carry over between
 * tests. The fixture keeps lists of the cells it allocated and the procedures it replaced, and
 * TearDown undoes both.
 */
#include "procedure_test_support.h"

#include <cstring>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/context/context_lifecycle.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {

StandInRecord& stand_in() {
    static StandInRecord record;
    return record;
}

// Starts at 1 because args[0] is the context, so a count of 3 records two cells. The lists are
// cleared on each call and hold the last call only, while calls keeps adding up.
std::int32_t recording_body(RuleContext* /*ctx*/, const std::uint32_t* args, std::int32_t count) {
    StandInRecord& r = stand_in();
    ++r.calls;
    r.count = count;
    r.values.clear();
    r.types.clear();
    for (std::int32_t i = 1; i < count; ++i) {
        auto* c = static_cast<std::uint8_t*>(region_address(args[i]));
        const std::int16_t type = cell_read16(c);
        r.types.push_back(type);
        r.values.push_back(type == kTypeInt16 ? cell_read16(c + kCellShortAt) : cell_read32(c + kCellValueAt));
        // The value is recorded before this point, so r.values holds what the caller passed in,
        // not the changed value.
        if (r.answer != kProcedureSucceeded || r.change == 0) continue;
        if (type == kTypeInt16) {
            cell_write16(c + kCellShortAt, cell_read16(c + kCellShortAt) + r.change);
        } else {
            cell_write32(c + kCellValueAt, cell_read32(c + kCellValueAt) + r.change);
        }
    }
    return r.answer;
}

void ProcedureTest::SetUp() {
    stand_in() = StandInRecord{};
    previous_ = language_in_force();
    set_language_in_force(find_language(kPtbrVersionCode));
    ctx_ = context_create();
    ASSERT_NE(ctx_, nullptr);
    ASSERT_EQ(start_program(ctx_, 0, nullptr), 1);
}

// Also runs when SetUp stopped at a failed assertion, hence the null check on ctx_. The language
// that was in force before the test is put back last, after the context has been destroyed.
void ProcedureTest::TearDown() {
    for (std::uint32_t n : stood_in_) set_test_body(n, nullptr);
    for (void* c : cells_) region_free(c);
    if (ctx_ != nullptr) {
        freeIOBuffers(ctx_);
        engine_clear_utterance(ctx_);
        context_destroy(ctx_);
    }
    set_language_in_force(previous_);
}

void RowReplacingTest::SetUp() {
    ProcedureTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function; without this check the
    // code below would write a header in front of a null context.
    if (HasFatalFailure()) return;
    language_ = builtin_language();
    std::memcpy(functions_.data(), builtin_language().symbol_functions, sizeof(SymbolFunction) * kSymbolCount);
    // The copied record still points at the built-in rows. Redirecting it to functions_ lets
    // replace_row take effect at once and leaves the built-in table untouched.
    language_.symbol_functions = functions_.data();
    (reinterpret_cast<ContextBlockHeader*>(ctx_) - 1)->language = &language_;
    set_language_in_force(&language_);
}

void RowReplacingTest::TearDown() {
    // The language copy belongs to this fixture, so context and thread go back to the built-in
    // record before the base class tears the context down.
    if (ctx_ != nullptr) (reinterpret_cast<ContextBlockHeader*>(ctx_) - 1)->language = &builtin_language();
    set_language_in_force(&builtin_language());
    ProcedureTest::TearDown();
}

std::int32_t ProcedureTest::run(std::uint32_t number, std::initializer_list<std::uint32_t> cells) {
    std::vector<std::uint32_t> args{region_value(ctx_)};
    args.insert(args.end(), cells.begin(), cells.end());
    return dispatch_procedure(ctx_, &kProcedureTable[number], args.data(), static_cast<std::int32_t>(args.size()));
}

void ProcedureTest::stand_in_for(std::uint32_t number, BodyFunction body) {
    ASSERT_TRUE(set_test_body(number, body)) << number << " is no procedure";
    stood_in_.push_back(number);
}

std::int16_t ProcedureTest::short_of(const GlobalEntry& g) const { return cell_read16(cell(g) + kCellShortAt); }
void ProcedureTest::set_short(const GlobalEntry& g, std::int16_t v) { cell_write16(cell(g) + kCellShortAt, v); }
std::int32_t ProcedureTest::word_of(const GlobalEntry& g) const { return cell_read32(cell(g) + kCellValueAt); }
void ProcedureTest::set_word(const GlobalEntry& g, std::int32_t v) { cell_write32(cell(g) + kCellValueAt, v); }

std::int32_t ProcedureTest::global_value(const GlobalEntry& g) const {
    return g.kind == GlobalKind::Short ? short_of(g) : word_of(g);
}

void ProcedureTest::set_global_value(const GlobalEntry& g, std::int32_t v) {
    if (g.kind == GlobalKind::Short) {
        // Keeps only 16 bits, so a value outside the short range does not read back unchanged.
        set_short(g, static_cast<std::int16_t>(v));
    } else {
        set_word(g, v);
    }
}

// Writes k into the variable's own cell as the field selector, resolves the reference, then resets
// the selector before reading through the resolved pointer. Types other than the 16-bit, 32-bit
// and fixed ones are read as a single unsigned byte.
std::int32_t ProcedureTest::field_of_token(const GlobalEntry& g, std::uint8_t k) const {
    std::uint8_t* c = cell(g);
    cell_write16(c + kCellShortAt, k);
    const TypedValue v = resolve_ref(c);
    reset_field_selector(c);
    switch (v.type) {
        case kTypeInt16: return cell_read16(v.data);
        case kTypeFixed:
        case kTypeInt32: return cell_read32(v.data);
        default: return *static_cast<const std::uint8_t*>(v.data);
    }
}

std::uint32_t ProcedureTest::caller_cell(std::int16_t type, std::int32_t value) {
    auto* c = static_cast<std::uint8_t*>(region_calloc(1, 8));
    cells_.push_back(c);
    cell_write16(c, type);
    if (type == kTypeInt16) {
        cell_write16(c + kCellShortAt, value);
    } else {
        cell_write32(c + kCellValueAt, value);
    }
    return region_value(c);
}

std::int32_t ProcedureTest::cell_value(std::uint32_t cell) {
    const auto* c = static_cast<const std::uint8_t*>(region_address(cell));
    return cell_read16(c) == kTypeInt16 ? cell_read16(c + kCellShortAt) : cell_read32(c + kCellValueAt);
}

std::uint32_t ProcedureTest::begin_sync() const { return ruvel_of(ctx_).begin_sync; }
std::uint32_t ProcedureTest::end_sync() const { return ruvel_of(ctx_).end_sync; }

// A step that lands on another sync moves on without counting; only crossing a token of stream s
// counts. With k = 2 and the path sync, token, sync, sync, token, sync, the result is the last
// sync. If the stream has fewer than k units, the walk stops at the end sync or at 0 and returns
// that.
std::uint32_t ProcedureTest::after_units(int s, int k) const {
    std::uint32_t u = begin_sync();
    for (int passed = 0; passed < k && u != 0 && u != end_sync();) {
        const std::uint32_t next = sync_view(u, kStreamCount).fwd(s);
        if (is_token(next)) {
            u = token_right(next);
            ++passed;
        } else {
            u = next;
        }
    }
    return u;
}

std::uint32_t ProcedureTest::place_after(int k) {
    const std::uint32_t c = caller_cell(kTypeUnitRef, 0);
    set_pointer_cell_unit(region_address(c), after_units(kStreamInp, k));
    return c;
}

// One list for the whole process; SetUp does not empty it, so earlier reports stay until a caller
// clears them.
std::vector<AnnotationReport>& annotation_reports() {
    static std::vector<AnnotationReport> seen;
    return seen;
}

void record_annotation(int code, int value, void* /*user_data*/) { annotation_reports().emplace_back(code, value); }

}  // namespace lorvana::test
