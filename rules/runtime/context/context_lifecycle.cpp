/*
 * Builds and tears down a rule context for the language that is required at the time. Creation
 * sizes the variable tables from a count of the language's globals, lays the globals out inside
 * the context block, runs the language's setup hooks and then makes the context's parts, from the
 * status record to the command record. A failure after the block exists goes through
 * context_destroy, which relies on the words cleared at the start to tell what was made.
 * Destruction runs the language's teardown hooks first, then frees the parts, the tables and
 * finally the block.
 */
#include "rules/runtime/context/context_lifecycle.h"

#include <cstring>

#include "platform/threads/thread_runtime.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/language/language_data_stores.h"
#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/language/stream_descriptor.h"

namespace lorvana {
namespace {

// The statement-kind names, packed; the text after "COMMAND" is the empty
// text.
constexpr char kStatementKindNames[] = "STATEMENT\0TEST\0NULL\0LOOP\0COMMAND\0";
// The extra slot is for the empty text, which status_create also publishes as empty_text.
constexpr int kStatementKindSlots = kStatementKinds + 1;

// Serves twice: as the totals that size the tables, and in lay_out_globals as the next free index
// of each kind.
struct GlobalCounts {
    std::int32_t pointers = 0;
    std::int32_t tokens = 0;
    std::int32_t ints = 0;
    std::int32_t shorts = 0;
    std::int32_t fixeds = 0;
};

// The tables are sized from these totals, so a layout code counted here must be the same one that
// lay_out_globals places; otherwise its writes would run past a table. Unknown codes are ignored
// in both.
GlobalCounts count_globals(const LanguageRecord& language) {
    GlobalCounts c;
    for (std::uint32_t g = 0; g < language.global_count; ++g) {
        switch (language.global_layout[g]) {
            case kLayoutPointer: ++c.pointers; break;
            case kLayoutToken: ++c.tokens; break;
            case kLayoutInt32: ++c.ints; break;
            case kLayoutInt16: ++c.shorts; break;
            case kLayoutFixed: ++c.fixeds; break;
            default: break;
        }
    }
    return c;
}

// A table of `entries` entries; a language without variables of a kind
// still gets a (one-byte) table, as the system's allocator gives for none.
std::uint32_t take_table(std::int32_t entries, std::size_t entry_size) {
    const std::size_t bytes = static_cast<std::size_t>(entries) * entry_size;
    return region_value(region_malloc(bytes == 0 ? 1 : bytes));
}

// Clearing the word after the free makes a second call do nothing.
void free_word(std::uint32_t& word) {
    if (word == 0) return;
    region_free(region_address(word));
    word = 0;
}

// Rounds n up to a multiple of a: 178 with a = 4 gives 181 / 4 * 4 = 180, while 180 stays 180.
constexpr std::uint32_t align_to(std::uint32_t n, std::uint32_t a) { return (n + a - 1) / a * a; }

// Writes an 8-byte cell: the type in bytes 0 and 1, two zero bytes, then a 32-bit zero value at
// byte 4.
void write_cell(std::uint8_t* cell, std::int16_t type) {
    const std::int16_t zero16 = 0;
    const std::int32_t zero32 = 0;
    std::memcpy(cell, &type, 2);
    std::memcpy(cell + 2, &zero16, 2);
    std::memcpy(cell + 4, &zero32, 4);
}

// Lays the globals out from byte 176 and fills both halves of every table.
void lay_out_globals(RuleContext* ctx, const LanguageRecord& language) {
    std::uint8_t* bytes = context_bytes(ctx);
    auto* pointers = static_cast<VariableEntry*>(region_address(ctx->pointer_table));
    auto* tokens = static_cast<TokenVariableRef*>(region_address(ctx->token_table));
    auto* ints = static_cast<VariableEntry*>(region_address(ctx->int_table));
    auto* shorts = static_cast<VariableEntry*>(region_address(ctx->short_table));
    auto* fixeds = static_cast<VariableEntry*>(region_address(ctx->fixed_table));
    // Each length is twice the number of variables, so half of it is where the second half starts.
    // With 3 pointers the length is 6 and np is 3, and pointer 1 stands in slots 1 and 4.
    const std::int32_t np = ctx->pointer_table_length / 2;
    const std::int32_t nt = ctx->token_table_length / 2;
    const std::int32_t ni = ctx->int_table_length / 2;
    const std::int32_t ns = ctx->short_table_length / 2;
    const std::int32_t nf = ctx->fixed_table_length / 2;
    GlobalCounts k;
    // The offset moves on by each cell's size after alignment. An Int16 global placed first takes
    // bytes 176 to 179; a pointer after it starts at 180, has its value at 184 and leaves the
    // offset at 188.
    std::uint32_t at = kContextGlobalsStart;
    for (std::uint32_t g = 0; g < language.global_count; ++g) {
        const std::uint8_t code = language.global_layout[g];
        if (code == kLayoutPointer || code == kLayoutInt32 || code == kLayoutFixed) {
            at = align_to(at, 4);
            std::uint8_t* cell = bytes + at;
            at += 8;
            // The table entry points at the value, past the type, whereas begin_pointer and
            // end_pointer below hold the start of the cell.
            VariableEntry entry{cell + 4};
            if (code == kLayoutPointer) {
                write_cell(cell, kTypeUnitRef);
                // The language's second and third pointer globals, in layout order, become the
                // begin and end pointers, so reordering the pointers in the layout changes which
                // ones are used.
                if (k.pointers == 1) ctx->begin_pointer = region_value(cell);
                if (k.pointers == 2) ctx->end_pointer = region_value(cell);
                pointers[k.pointers] = pointers[np + k.pointers] = entry;
                ++k.pointers;
            } else if (code == kLayoutInt32) {
                write_cell(cell, kTypeInt32);
                ints[k.ints] = ints[ni + k.ints] = entry;
                ++k.ints;
            } else {
                write_cell(cell, kTypeFixed);
                fixeds[k.fixeds] = fixeds[nf + k.fixeds] = entry;
                ++k.fixeds;
            }
        } else if (code == kLayoutInt16) {
            // A 16-bit variable needs only a 4-byte cell: the type, then the value at byte 2.
            at = align_to(at, 2);
            std::uint8_t* cell = bytes + at;
            at += 4;
            const std::int16_t type = kTypeInt16;
            const std::int16_t zero = 0;
            std::memcpy(cell, &type, 2);
            std::memcpy(cell + 2, &zero, 2);
            shorts[k.shorts] = shorts[ns + k.shorts] = VariableEntry{cell + 2};
            ++k.shorts;
        } else if (code == kLayoutToken) {
            // Token descriptions are taken by running index, so they must stand in the same order
            // as the token codes in the layout.
            const TokenVariableEntry& t = language.token_variables[k.tokens];
            at = align_to(at, t.stream == static_cast<std::uint32_t>(kStreamKlatt) ? 4 : 2);
            std::uint8_t* cell = bytes + at;
            // Four bytes precede the unit, whose size is rounded up to even: a 1-byte unit takes 6
            // bytes in all. Only the space is set aside here; the cell's bytes are left as they
            // are.
            at += 4 + align_to(t.unit_size, 2);
            // Unlike the other tables, this one refers to the start of the cell and carries the
            // stream and unit size along.
            tokens[k.tokens] = tokens[nt + k.tokens] = TokenVariableRef{cell, t.stream, t.unit_size};
            ++k.tokens;
        }
    }
}

}  // namespace

// Answers the finished context, or null once everything made so far has been given back.
RuleContext* context_create() {
    const LanguageRecord& language = required_language();
    store_copy_symbols();
    auto* ctx = static_cast<RuleContext*>(context_alloc(&language));
    if (ctx == nullptr) return nullptr;

    // Every word that a failed creation gives back through context_destroy
    // is cleared before the first failure can happen.
    ctx->pointer_table = ctx->token_table = ctx->int_table = ctx->short_table = ctx->fixed_table = 0;
    ctx->status = ctx->rule_state = ctx->ruvel = ctx->output = ctx->logical_files = ctx->command = 0;
    ctx->outer_fence_map = ctx->outer_fence_list = ctx->outer_pass_flags = 0;
    ctx->fence_map = ctx->fence_list = ctx->pass_flags = 0;
    ctx->set_dict_rows = ctx->action_dict_rows = 0;
    ctx->set_dict_data = ctx->action_dict_data = 0;
    ctx->begin_pointer = ctx->end_pointer = 0;

    const GlobalCounts c = count_globals(language);
    // Doubled because every variable is entered in both halves of its table.
    ctx->token_table_length = 2 * c.tokens;
    ctx->int_table_length = 2 * c.ints;
    ctx->short_table_length = 2 * c.shorts;
    ctx->fixed_table_length = 2 * c.fixeds;
    ctx->pointer_table_length = 2 * c.pointers;

    ctx->pointer_table = take_table(ctx->pointer_table_length, sizeof(VariableEntry));
    // Each table is tried only if the one before it was made, so a nonzero short_table proves that
    // all four exist. After a failure the later words stay 0 and context_destroy skips them.
    if (ctx->pointer_table != 0) ctx->token_table = take_table(ctx->token_table_length, sizeof(TokenVariableRef));
    if (ctx->token_table != 0) ctx->int_table = take_table(ctx->int_table_length, sizeof(VariableEntry));
    if (ctx->int_table != 0) ctx->short_table = take_table(ctx->short_table_length, sizeof(VariableEntry));
    const bool tables = ctx->short_table != 0;
    // The fixed table is the exception to the one-byte rule: without fixed variables it is not
    // made and its word stays 0, which is therefore a failure only when there are some to hold.
    if (tables && c.fixeds > 0) ctx->fixed_table = take_table(ctx->fixed_table_length, sizeof(VariableEntry));
    if (!tables || (c.fixeds > 0 && ctx->fixed_table == 0)) {
        context_destroy(ctx);
        return nullptr;
    }

    // Needs the tables and their lengths in place, and comes before the hooks so that they find
    // the globals laid out.
    lay_out_globals(ctx, language);

    // The hook reports failure with 0, the reverse of the part creators below, where 0 is success.
    if (language.context_setup != nullptr && language.context_setup(ctx) == 0) {
        context_destroy(ctx);
        return nullptr;
    }
    if (language.first_store_setup != nullptr) language.first_store_setup(ctx);
    if (language.second_store_setup != nullptr) language.second_store_setup(ctx);

    if (context_parts_create(ctx) != 0) {
        context_destroy(ctx);
        return nullptr;
    }
    return ctx;
}

// Needs a non-null context, which may be only partly built. The context's own language is put in
// force for the whole teardown and the previous one is restored at the end, so destroying one
// context does not change the language for the caller.
void context_destroy(RuleContext* ctx) {
    const LanguageRecord* language = context_language(ctx);
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(language);
    // The hooks run while the parts, the tables and the globals still exist.
    if (language->context_teardown != nullptr) language->context_teardown(ctx);
    if (language->first_store_teardown != nullptr) language->first_store_teardown(ctx);
    if (language->second_store_teardown != nullptr) language->second_store_teardown(ctx);
    context_parts_destroy(ctx);
    free_word(ctx->pointer_table);
    free_word(ctx->token_table);
    free_word(ctx->short_table);
    free_word(ctx->int_table);
    free_word(ctx->fixed_table);
    // Last of the frees, since the table words cleared above lie in this block.
    context_free(ctx);
    set_language_in_force(previous);
}

// Accepts null, which context_destroy does not.
void context_destroy_checked(RuleContext* ctx) {
    if (ctx != nullptr) context_destroy(ctx);
}

// Runs the creators in order and answers the first nonzero status. Parts made before the failure
// stay attached to the context, and the caller has to release them, as context_create does through
// context_destroy.
int context_parts_create(RuleContext* ctx) {
    using Creator = int (*)(RuleContext*);
    static constexpr Creator kCreators[] = {
        &status_create, &rule_state_create, &ruvel_header_create,
        &output_create, &createLogicalFileTable, &createCommandRecord,
    };
    for (Creator create : kCreators) {
        const int status = create(ctx);
        if (status != 0) return status;
    }
    return 0;
}

// May follow an incomplete context_parts_create: a part whose word is still 0 is passed over, as
// status_destroy and rule_state_destroy show.
void context_parts_destroy(RuleContext* ctx) {
    status_destroy(ctx);
    rule_state_destroy(ctx);
    ruvel_header_free(ctx);
    output_destroy(ctx);
    freeLogicalFileTable(ctx);
    freeCommandRecord(ctx);
    ctx->status = ctx->rule_state = ctx->ruvel = ctx->output = ctx->logical_files = ctx->command = 0;
}

int status_create(RuleContext* ctx) {
    auto* status = static_cast<StatusRecord*>(region_malloc(sizeof(StatusRecord)));
    // Stored before the check, so a refused allocation leaves the word 0.
    ctx->status = region_value(status);
    if (status == nullptr) return -2;
    std::memset(status, 0, sizeof(StatusRecord));
    auto* kinds = static_cast<std::uint32_t*>(region_malloc(kStatementKindSlots * sizeof(std::uint32_t)));
    if (kinds == nullptr) return -2;
    // All the names live in one copied block and the slots point into it, which is why
    // status_destroy frees the slot array but not the names.
    const char* names = static_cast<const char*>(store_table_copy(kStatementKindNames, sizeof kStatementKindNames));
    const char* at = names;
    for (int i = 0; i < kStatementKindSlots; ++i) {
        kinds[i] = region_value(at);
        // Steps over the name and its terminator: TEST starts at 10, NULL at 15, LOOP at 20,
        // COMMAND at 25, and the empty text at 33, on the literal's own final zero.
        at += std::strlen(at) + 1;
    }
    status->statement_kinds = region_value(kinds);
    status->statement_kind_count = kStatementKinds;
    status->empty_text = kinds[kStatementKinds];
    return 0;
}

void status_destroy(RuleContext* ctx) {
    if (ctx->status == 0) return;
    StatusRecord& status = status_of(ctx);
    // Must come before the record is zeroed, which would lose the array's address.
    region_free(region_address(status.statement_kinds));
    std::memset(&status, 0, sizeof(StatusRecord));
    region_free(&status);
    ctx->status = 0;
}

int rule_state_create(RuleContext* ctx) {
    auto* st = static_cast<RuleState*>(region_calloc(1, sizeof(RuleState)));
    ctx->rule_state = region_value(st);
    if (st == nullptr) return -2;
    // The one field that does not start from the zeroed allocation.
    st->structure_mode = kStructureModeRebuild;
    return 0;
}

// Does nothing without a record, so a repeated call is harmless; the record is zeroed before it is
// freed.
void rule_state_destroy(RuleContext* ctx) {
    if (ctx->rule_state == 0) return;
    RuleState& st = rule_state_of(ctx);
    std::memset(static_cast<void*>(&st), 0, sizeof(RuleState));
    region_free(&st);
    ctx->rule_state = 0;
}

}  // namespace lorvana
