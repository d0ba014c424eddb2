/*
 * Keeps named channels as numbered rows in one table per context and moves text between them and
 * device records. A row is defined, bound to inputs or sinks and then opened; opening by name
 * defines a missing row and, when nothing is bound, falls back on a real file of that name.
 * Reading takes a line from the current input, goes on to the next input when one ends, and echoes
 * the line through the write path. Inputs belong to one row, while sinks belong to the table and
 * are shared by name. Rows and sinks must be freed before the table, which holds the only pointers
 * to them.
 */
#include "rules/runtime/logical_files/logical_file_table.h"

#include <cstdio>
#include <cstring>

namespace lorvana {
namespace {

// Only the range is tested, so the number of a free row is accepted too. After the rows are freed
// the capacity is 0 and every number is refused.
LogicalFile* row_at(LogicalFileTable* table, int row) {
    if (table == nullptr || table->rows == nullptr || row < 0 || row >= table->capacity) return nullptr;
    return &table->rows[row];
}

LogicalFile* row_of(RuleContext* ctx, int row) { return row_at(logical_files_of(ctx), row); }

template <class... A>
void report(RuleContext* ctx, const char* tag, const char* format, A... args) {
    // Without a table or reporter the message is dropped. The arguments pass through C varargs, so
    // their types must match the format.
    LogicalFileTable* table = logical_files_of(ctx);
    if (table != nullptr && table->reporter != nullptr) table->reporter(ctx, tag, format, args...);
}

// A device record for a file or sink of that name and handle.
LogicalDevice bound_device(const LogicalDevice& device, const char* name, void* handle) {
    LogicalDevice d = device;
    // The record keeps this pointer, so callers pass the copy that their InputFile or OutputSink
    // owns.
    d.name = name;
    d.handle = handle;
    return d;
}

// A device without an open function cannot be opened, while one without a close function counts as
// closed.
int open_device(RuleContext* ctx, LogicalDevice& d, int mode) { return d.open != nullptr ? d.open(ctx, &d, mode) : 0; }
int close_device(LogicalDevice& d) { return d.close != nullptr ? d.close(&d) : 1; }

void free_input(InputFile* in) {
    // The close comes first because the device record lies inside the input and its name points at
    // in->name.
    close_device(in->device);
    region_free(in->name);
    region_free(in);
}

OutputSink* find_sink(LogicalFileTable* table, const char* name) {
    // The name alone decides identity: two rows that assign the same sink name share one device
    // and one stream.
    for (OutputSink* s = table->sinks; s != nullptr; s = s->next) {
        if (std::strcmp(s->name, name) == 0) return s;
    }
    return nullptr;
}

bool attached(const LogicalFile& file, const OutputSink* sink) {
    // Keeps a sink from being attached twice to one row, which would write every text to it twice.
    for (const SinkAttachment* a = file.attachments; a != nullptr; a = a->next) {
        if (a->sink == sink) return true;
    }
    return false;
}

// Opens every attachment's sink: appended when the mode or the attachment
// asks for it. 1, or 0 at the first failure.
int open_attachments(RuleContext* ctx, LogicalFile& file, int mode) {
    for (SinkAttachment* a = file.attachments; a != nullptr; a = a->next) {
        OutputSink* s = a->sink;
        // Mode 0 also lands here, for the echo sinks of an input row, and becomes kOpenOutput
        // unless the attachment says append. With mode 1 and append 1 the result is kOpenAppend.
        const int how = mode == kOpenAppend || a->append != 0 ? kOpenAppend : kOpenOutput;
        if (open_device(ctx, s->device, how) == 0) return 0;
        s->open = 1;
    }
    return 1;
}

void free_rows(LogicalFileTable* table) {
    region_free(table->rows);
    table->rows = nullptr;
    // A capacity of 0 makes row_at refuse every number and ends the loops over rows before they
    // touch the null pointer.
    table->capacity = 0;
}

}  // namespace

// --- The table -------------------------------------------------------------------

int createLogicalFileTable(RuleContext* ctx) {
    auto* table = static_cast<LogicalFileTable*>(region_malloc(sizeof(LogicalFileTable)));
    if (table == nullptr) {
        ctx->logical_files = 0;
        return -2;
    }
    std::memset(static_cast<void*>(table), 0, sizeof(LogicalFileTable));
    // Filling with -1 sets every byte to 0xFF, which reads as -1 in each of the one-byte indexes.
    std::memset(table->standard, -1, sizeof table->standard);
    // The positions are fixed: openLogicalFile takes template 0 for real files and nullDevice
    // takes template 3.
    table->templates[0] = file_device();
    table->templates[1] = text_buffer_device();
    table->templates[2] = console_device();
    table->templates[3] = null_device();
    table->templates[4] = error_console_device();
    ctx->logical_files = region_value(table);
    return 0;
}

void freeLogicalFileTable(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table == nullptr) return;
    std::memset(static_cast<void*>(table), 0, sizeof(LogicalFileTable));
    region_free(table);
    ctx->logical_files = 0;
}

int initLogicalFiles(RuleContext* ctx, std::int32_t capacity, LogicalFileReporter reporter) {
    LogicalFileTable* table = logical_files_of(ctx);
    // The limit of 127 keeps the highest row at 126, which fits the signed bytes of the standard
    // table.
    if (table == nullptr || capacity <= 0 || capacity > kMaxLogicalFiles) return 0;
    table->reporter = reporter;
    // Zeroed rows are valid free rows: empty name, closed state, no lists and no line buffer.
    auto* rows = static_cast<LogicalFile*>(region_calloc(static_cast<std::size_t>(capacity), sizeof(LogicalFile)));
    if (rows == nullptr) return 0;
    // Rows and capacity must be in place before the loop below, because defineLogicalFile searches
    // them.
    table->rows = rows;
    table->capacity = capacity;
    static constexpr struct {
        const char* name;
        StandardFile which;
    } kStandard[] = {{"pgmin", kPgmin}, {"pgmout", kPgmout}, {"cmdin", kCmdin},
                     {"cmdout", kCmdout}, {"prompt", kPrompt}, {"prmout", kPrmout}};
    // Rows are numbered in this order, not by the enum: "pgmout" takes row 1, so
    // standard[kPgmout], which is standard[5], holds 1. At least six rows are needed; with a
    // capacity of 4 the loop fails at "prompt".
    for (const auto& s : kStandard) {
        const int row = defineLogicalFile(ctx, s.name);
        if (row < 0) return 0;
        table->standard[s.which] = static_cast<std::int8_t>(row);
    }
    // "prmout" is defined last, so on fresh rows it gets row 5 and the count is 6.
    table->standard_count = table->standard[kPrmout] + 1;
    return 1;
}

int defineLogicalFile(RuleContext* ctx, const char* name) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (name == nullptr || table == nullptr) return -1;
    if (findLogicalFile(ctx, name) >= 0) {
        report(ctx, "LFILE", "%s is already defined", name);
        return -1;
    }
    // An empty name marks a free row, so the number of an undefined file is given out again to a
    // later name.
    int row = 0;
    while (row < table->capacity && table->rows[row].name[0] != '\0') ++row;
    if (row == table->capacity) {
        report(ctx, "LOGIO", "There are too many interactive logical files");
        return -1;
    }
    LogicalFile& f = table->rows[row];
    // Cut to the row's 20 bytes, terminator included.
    std::snprintf(f.name, sizeof f.name, "%s", name);
    f.state = kFileClosed;
    f.inputs = f.current = nullptr;
    f.attachments = nullptr;
    // A row that was used before still has its line buffer, which is emptied and kept; only a row
    // used for the first time needs a new one.
    if (f.line != nullptr) {
        textbuf_clear(f.line);
    } else {
        f.line = textbuf_create(0);
    }
    if (f.line == nullptr) {
        // Taking the name back makes the row free again, so a failed definition leaves no
        // half-made file to be found.
        f.name[0] = '\0';
        return -1;
    }
    return row;
}

int defineLogicalFileRow(RuleContext* ctx, const char* name) { return defineLogicalFile(ctx, name); }

int findLogicalFile(RuleContext* ctx, const char* name) {
    LogicalFileTable* table = logical_files_of(ctx);
    // An empty name would match the first free row, so it is refused before the search.
    if (table == nullptr || name == nullptr || name[0] == '\0') return -1;
    for (int row = 0; row < table->capacity; ++row) {
        if (std::strcmp(table->rows[row].name, name) == 0) return row;
    }
    return -1;
}

const char* logicalFileName(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    // The pointer leads into the row itself: it is valid until the rows are freed, and its text
    // changes when the row is undefined or defined anew.
    return f != nullptr ? f->name : nullptr;
}

int standardFileIndex(RuleContext* ctx, int which) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table == nullptr) return -1;
    // Both 5 and anything outside the range end at "pgmout"; a request for 9, for instance, reads
    // standard[5].
    return table->standard[which >= kPgmin && which <= kCmdout ? which : kPgmout];
}

std::int32_t standardFileCount(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    return table != nullptr ? table->standard_count : 0;
}

LogicalDevice nullDevice(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    // The caller gets its own copy of the record, so binding a name or handle to it leaves the
    // template unchanged.
    return table != nullptr ? table->templates[3] : null_device();
}

void freeLogicalFiles(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table == nullptr) return;
    for (int row = 0; row < table->capacity; ++row) {
        // Inputs and attachments go before the sinks, because dropping an attachment closes the
        // device of the sink it points to. The sink loop below therefore only has memory to free.
        unassignAllFiles(ctx, row, 1);
        unassignAllFiles(ctx, row, 0);
        table->rows[row].line = textbuf_free(table->rows[row].line);
    }
    for (OutputSink* s = table->sinks; s != nullptr;) {
        // The link is saved first, as it lies in the record about to be freed.
        OutputSink* next = s->next;
        region_free(s->name);
        region_free(s);
        s = next;
    }
    table->sinks = nullptr;
    free_rows(table);
}

int setIOStopHook(RuleContext* ctx, StopHook hook) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table == nullptr || table->stop_hook != nullptr) return 0;
    table->stop_hook = hook;
    return 1;
}

std::int32_t ioStopRequested(RuleContext* ctx) {
    LogicalFileTable* table = logical_files_of(ctx);
    // Looking does not use up the request; the file device's end test is what takes it and sets it
    // back to 0.
    return table != nullptr ? table->stop_request.load() : 0;
}

void ioSetStopRequest(RuleContext* ctx, std::int32_t request) {
    LogicalFileTable* table = logical_files_of(ctx);
    if (table != nullptr) table->stop_request.store(request);
}

// --- Binding files -------------------------------------------------------------------

int assignInputFile(RuleContext* ctx, const char* name, int row, const LogicalDevice* device, void* handle) {
    LogicalFile* f = row_of(ctx, row);
    if (f == nullptr || name == nullptr || device == nullptr) return 0;
    auto* in = static_cast<InputFile*>(region_calloc(1, sizeof(InputFile)));
    char* copy = region_strdup(name);
    // If just one allocation failed, the other is given back, and the row's list has not been
    // touched yet.
    if (in == nullptr || copy == nullptr) {
        region_free(in);
        region_free(copy);
        return 0;
    }
    in->name = copy;
    in->device = bound_device(*device, copy, handle);
    // Walking the links rather than the records lets an empty list and a longer one be extended
    // the same way. Appending at the tail makes inputs read in the order they were assigned.
    InputFile** tail = &f->inputs;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = in;
    // A row already open for input but with no current input, as after its last one was
    // unassigned, starts on the new one at once. Otherwise the input waits until openLogicalFile
    // or readLogicalFile reaches it.
    if (f->state == kFileInput && f->current == nullptr) {
        if (open_device(ctx, in->device, kOpenInput) == 0) {
            report(ctx, "LFILE ASSIGN", "Can't open assigned input file %s", name);
            return 0;
        }
        f->current = in;
    }
    return 1;
}

int assignOutputFile(RuleContext* ctx, const char* sink_name, int row, const LogicalDevice* device, void* handle,
                     int append) {
    LogicalFileTable* table = logical_files_of(ctx);
    LogicalFile* f = row_at(table, row);
    if (f == nullptr || sink_name == nullptr) return 0;
    OutputSink* sink = find_sink(table, sink_name);
    // Assigning the same sink again succeeds and changes nothing, not even the attachment's append
    // setting.
    if (sink != nullptr && attached(*f, sink)) return 1;
    if (sink == nullptr) {
        // A device is needed only for a new sink. When the name is known, the existing record is
        // used and the given device and handle are ignored.
        if (device == nullptr) return 0;
        sink = static_cast<OutputSink*>(region_calloc(1, sizeof(OutputSink)));
        char* copy = region_strdup(sink_name);
        if (sink == nullptr || copy == nullptr) {
            region_free(sink);
            region_free(copy);
            return 0;
        }
        sink->name = copy;
        sink->device = bound_device(*device, copy, handle);
        // The sink joins the table's list before it is attached, so other rows can find it by name
        // and freeLogicalFiles can free it.
        sink->next = table->sinks;
        table->sinks = sink;
    }
    auto* a = static_cast<SinkAttachment*>(region_calloc(1, sizeof(SinkAttachment)));
    if (a == nullptr) return 0;
    a->append = append;
    a->sink = sink;
    a->next = f->attachments;
    f->attachments = a;
    if (f->state != kFileClosed) {
        // The flag maps onto the open modes: 0 + 1 is kOpenOutput and 1 + 1 is kOpenAppend. It
        // must therefore be exactly 0 or 1 when the row is open.
        if (open_device(ctx, sink->device, append + 1) == 0) return 0;
        sink->open = 1;
    }
    return 1;
}

int assignLogicalFile(RuleContext* ctx, int row, const char* name, const LogicalDevice* device, void* handle,
                      int kind) {
    if (kind == 0) return assignInputFile(ctx, name, row, device, handle);
    // Kind 1 passes append 0, and kind 2 passes append 1.
    return assignOutputFile(ctx, name, row, device, handle, kind == 1 ? 0 : 1);
}

int isFileAssigned(RuleContext* ctx, int row, const char* name, int input, int current) {
    LogicalFileTable* table = logical_files_of(ctx);
    LogicalFile* f = row_at(table, row);
    if (f == nullptr || name == nullptr || name[0] == '\0') return 0;
    // For sinks the current argument plays no part; being attached to this row is enough, open or
    // not.
    if (input == 0) {
        OutputSink* sink = find_sink(table, name);
        return sink != nullptr && attached(*f, sink) ? 1 : 0;
    }
    InputFile* first = f->inputs;
    while (first != nullptr && std::strcmp(first->name, name) != 0) first = first->next;
    if (current != 0) return first == f->current ? 1 : 0;
    return first != nullptr ? 1 : 0;
}

int unassignFile(RuleContext* ctx, int row, const char* name, int input) {
    LogicalFile* f = row_of(ctx, row);
    if (f == nullptr || name == nullptr) return 0;
    if (input != 0) {
        // Holding the address of the link lets the first input be cut out like any other. Only the
        // first input of that name goes; a second one with the same name stays.
        for (InputFile** at = &f->inputs; *at != nullptr; at = &(*at)->next) {
            InputFile* in = *at;
            if (std::strcmp(in->name, name) != 0) continue;
            *at = in->next;
            if (f->current == in) f->current = in->next;
            free_input(in);
            return 1;
        }
        return 0;
    }
    for (SinkAttachment** at = &f->attachments; *at != nullptr; at = &(*at)->next) {
        SinkAttachment* a = *at;
        if (a->sink == nullptr || std::strcmp(a->sink->name, name) != 0) continue;
        *at = a->next;
        // Only the attachment is freed. The sink record stays in the table's list, so assigning
        // its name again finds it with the device it had.
        close_device(a->sink->device);
        region_free(a);
        return 1;
    }
    return 0;
}

int unassignAllFiles(RuleContext* ctx, int row, int input) {
    LogicalFile* f = row_of(ctx, row);
    // No such row counts as nothing left to unassign, whereas unassignFile answers 0 for it.
    if (f == nullptr) return 1;
    if (input != 0) {
        for (InputFile* in = f->inputs; in != nullptr;) {
            // The next link has to be read before free_input releases the record that holds it.
            InputFile* next = in->next;
            free_input(in);
            in = next;
        }
        f->inputs = f->current = nullptr;
        return 1;
    }
    for (SinkAttachment* a = f->attachments; a != nullptr;) {
        SinkAttachment* next = a->next;
        if (a->sink != nullptr) close_device(a->sink->device);
        region_free(a);
        a = next;
    }
    f->attachments = nullptr;
    return 1;
}

int undefineLogicalFile(RuleContext* ctx, const char* name) {
    const int row = findLogicalFile(ctx, name);
    if (row < 0) return 0;
    // The lists must be emptied while the row is still known: defineLogicalFile sets their
    // pointers to null without freeing anything, so what was still linked would be lost.
    unassignAllFiles(ctx, row, 1);
    unassignAllFiles(ctx, row, 0);
    // Clearing the name is what frees the row. The line buffer stays with it for the next
    // definition.
    row_of(ctx, row)->name[0] = '\0';
    return 1;
}

// --- Opening, reading, writing --------------------------------------------------------

int openLogicalFile(RuleContext* ctx, const char* name, int mode) {
    int row = findLogicalFile(ctx, name);
    if (row < 0) row = defineLogicalFile(ctx, name);
    LogicalFile* f = row_of(ctx, row);
    // When the definition failed too, row is -1 and row_of gives null.
    if (f == nullptr) return 0;
    // Each open allows one new "not open" report once the file is closed again.
    f->warned = 0;
    if (f->state == kFileOutput) {
        // Opening for output again, in either output mode, succeeds without touching the sinks, so
        // text already written is kept.
        if (mode != kOpenInput) return 1;
        report(ctx, "LFILE OPEN", "The file %s is currently opened for output", f->name);
        return 0;
    }
    if (f->state == kFileInput) {
        if (mode != kOpenOutput) return 1;
        report(ctx, "LFILE OPEN", "The file %s is currently opened for input", f->name);
        return 0;
    }
    LogicalFileTable* table = logical_files_of(ctx);
    if (mode == kOpenInput) {
        if (f->inputs == nullptr) {
            // The probe finds out whether the file can be read before an input is bound, so a
            // missing file leaves the row without one. The stream is closed at once, and the null
            // handle given below makes the file device open its own.
            std::FILE* probe = std::fopen(f->name, "r");
            if (probe == nullptr) {
                report(ctx, "LFILE OPEN", "Opening file %s with no input file", f->name);
                return 0;
            }
            std::fclose(probe);
            if (assignInputFile(ctx, f->name, row, &table->templates[0], nullptr) == 0) return 0;
        }
        // Only the first input is opened here; readLogicalFile opens the others as it reaches
        // them.
        if (open_device(ctx, f->inputs->device, kOpenInput) == 0) return 0;
        f->current = f->inputs;
        // Attachments of an input file get an echo of what is read.
        if (open_attachments(ctx, *f, mode) == 0) return 0;
        // The state changes only after every open has succeeded, so a failed call leaves the row
        // closed.
        f->state = kFileInput;
        // Drops what was left from an earlier reading, so the first readLogicalFileChar fetches a
        // new line.
        textbuf_clear(f->line);
        return 1;
    }
    if ((mode == kOpenOutput || mode == kOpenAppend) && f->attachments == nullptr) {
        // The row is still closed at this point, so this only binds the file; open_attachments
        // below opens it.
        if (assignOutputFile(ctx, f->name, row, &table->templates[0], nullptr, mode == kOpenAppend ? 1 : 0) == 0) {
            report(ctx, "LFILE OPEN", "Can't open logical file %s with no output file", f->name);
            return 0;
        }
    }
    if (open_attachments(ctx, *f, mode) == 0) return 0;
    f->state = kFileOutput;
    return 1;
}

void closeLogicalFile(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    if (f == nullptr) return;
    // The bindings stay in their lists, so the file can be opened again without assigning
    // anything. A real file attached with append 0 and reopened with mode 1 then starts from
    // nothing, because its handle was cleared and fopen runs with "w".
    for (SinkAttachment* a = f->attachments; a != nullptr; a = a->next) {
        if (a->sink != nullptr) close_device(a->sink->device);
    }
    for (InputFile* in = f->inputs; in != nullptr; in = in->next) close_device(in->device);
    f->state = kFileClosed;
    f->current = nullptr;
}

int readLogicalFile(RuleContext* ctx, int row, const char* prompt) {
    LogicalFile* f = row_of(ctx, row);
    if (f == nullptr) return 0;
    if (f->state != kFileInput) {
        report(ctx, "LOGIO", "Logical file %s is not open for input", f->name);
        return 0;
    }
    if (f->inputs == nullptr) {
        report(ctx, "LOGIO", "No input files are assigned to logical file %s", f->name);
        return 0;
    }
    if (f->current == nullptr) {
        report(ctx, "LOGIO", "No input file is open for logical file %s", f->name);
        return 0;
    }
    textbuf_clear(f->line);
    // The loop goes round again after moving to another input, and ends once a read has put text
    // into the line.
    while (textbuf_length(f->line) == 0) {
        InputFile* in = f->current;
        // The end test comes before each read. A stop request makes a file device answer yes once,
        // which ends that input early: reading goes on with the next input, or fails if there is
        // none.
        if (in->device.at_end(&in->device) != 0) {
            // The last input stays current after it has ended, so logicalFileAtEnd can still ask
            // it.
            if (in->next == nullptr) return 0;
            close_device(in->device);
            f->current = in->next;
            if (open_device(ctx, f->current->device, kOpenInput) == 0) return 0;
            continue;
        }
        if (in->device.read(&in->device, f->line, prompt) == 0) return 0;
    }
    // With no sinks attached the write succeeds at once. A failed echo makes the whole read fail,
    // although the line is already in the buffer.
    if (writeLogicalFile(ctx, row, textbuf_data(f->line), 1) == 0) {
        report(ctx, "LOGIO", "Can't echo input to file %s", f->name);
        return 0;
    }
    return 1;
}

int readLogicalFileChar(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    if (f == nullptr || f->line == nullptr) return -1;
    // Characters come from the buffered line until it is used up, and only then is the device
    // asked.
    if (textbuf_at_end(f->line) != 0) {
        if (readLogicalFile(ctx, row, "") == 0) return -1;
        // Filling the line leaves its position at the end, so it must go back to 0 or the new line
        // would count as used up.
        textbuf_set_position(f->line, 0);
    }
    // Bytes are handed out as signed values: 0xFF reads as -1.
    return static_cast<std::int8_t>(textbuf_read_char(f->line, 1));
}

int ungetLogicalFileChar(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    // Going back works only within the current line: at position 0 the line before has already
    // been replaced, so the answer is 0.
    if (f == nullptr || f->line == nullptr || f->line->position == 0) return 0;
    textbuf_move(f->line, -1);
    return 1;
}

int writeLogicalFile(RuleContext* ctx, int row, const char* text, int flush) {
    LogicalFile* f = row_of(ctx, row);
    if (f == nullptr || text == nullptr) return 0;
    // Rows open for input pass this test as well, because readLogicalFile sends its echo through
    // here.
    if (f->state == kFileClosed && f->warned == 0) {
        report(ctx, "LOGIO", "Logical file %s is not open for output", f->name);
        f->warned = 1;
        return 0;
    }
    for (SinkAttachment* a = f->attachments; a != nullptr; a = a->next) {
        if (a->sink == nullptr) continue;
        LogicalDevice& d = a->sink->device;
        // The first sink that fails ends the call, so sinks attached later than it already have
        // the text and those attached earlier do not.
        if (d.write(&d, text, flush) == 0) return 0;
    }
    return 1;
}

void clearLogicalFileBuffer(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    // The buffer object stays, only its text goes, so the next readLogicalFileChar reads a new
    // line.
    if (f != nullptr && f->line != nullptr) textbuf_clear(f->line);
}

TextBuffer* logicalFileBuffer(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    // The row keeps ownership of the buffer. Moving its position changes which character
    // readLogicalFileChar hands out next.
    return f != nullptr ? f->line : nullptr;
}

int logicalFileAtEnd(RuleContext* ctx, int row) {
    LogicalFile* f = row_of(ctx, row);
    // A row that is closed or open for output answers 0, so this result does not show that a read
    // would succeed.
    if (f == nullptr || f->state != kFileInput) return 0;
    if (f->current == nullptr) return 1;
    // Asking a file device also takes a pending stop request, so a 1 caused by the request is
    // given once and the next answer depends on the stream again.
    return f->current->device.at_end(&f->current->device) != 0 ? 1 : 0;
}

}  // namespace lorvana
