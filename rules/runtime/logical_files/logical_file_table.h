// The context's logical files: numbered, named channels through which the
// rule program reads its input and writes its output, each bound to any
// number of input files and shared output sinks on the built-in devices
// (logical_device.h). Input is read a line at a time into the row's line
// buffer, from which the value readers take characters; output goes to
// every sink attached to the row. Reports go through the table's reporter
// as (context, tag, printf format, argument).
//
// Rows are addressed by number (a signed byte, 0 to capacity - 1; any
// other number is refused as no row) or by name.
//
// Threads: the thread that runs the context's rules, except the
// stop-request word, which the stop and pause paths write from other
// threads (atomic). The arena calls take the arena lock (innermost).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "rules/runtime/logical_files/logical_device.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana {

using StopHook = void (*)(RuleContext* ctx);
// Gets (context, tag, printf format, the format's argument if any).
using LogicalFileReporter = void (*)(RuleContext* ctx, const char* tag, const char* format, ...);

// Row names are kept in 20 bytes, terminator included.
inline constexpr std::size_t kLogicalNameBytes = 20;
// Rows are numbered by a signed byte.
inline constexpr std::int32_t kMaxLogicalFiles = 127;

inline constexpr std::int32_t kFileClosed = 0;
inline constexpr std::int32_t kFileInput = 1;
inline constexpr std::int32_t kFileOutput = 2;

// The standard logical files, in the order of the standard indexes.
enum StandardFile : int { kPgmin = 0, kCmdin = 1, kPrompt = 2, kPrmout = 3, kCmdout = 4, kPgmout = 5 };

struct InputFile {
    char* name;            // own copy
    LogicalDevice device;  // its name is `name`, its handle the one given
    InputFile* next;
};

// Shared by name across every row of the context.
struct OutputSink {
    char* name;            // own copy
    std::int32_t open;     // 1 after its open succeeded
    LogicalDevice device;
    OutputSink* next;
};

struct SinkAttachment {
    std::int32_t append;
    OutputSink* sink;
    SinkAttachment* next;
};

struct LogicalFile {
    char name[kLogicalNameBytes];  // empty: a free row
    std::int32_t state;            // kFileClosed, kFileInput or kFileOutput
    InputFile* inputs;             // in the order assigned
    InputFile* current;            // the input being read; null while closed
    SinkAttachment* attachments;   // newest first
    TextBuffer* line;              // the line last read
    std::int32_t warned;           // 1 once "not open for output" was reported
};

struct LogicalFileTable {
    std::int8_t standard[6];       // rows of the standard files by StandardFile; -1 until defined
    LogicalFile* rows;             // `capacity` rows
    std::int32_t capacity;
    std::int32_t standard_count;   // row of "prmout" plus one
    OutputSink* sinks;             // every sink of the context, newest first
    LogicalFileReporter reporter;
    std::atomic<std::int32_t> stop_request;  // nonzero while output is stopped or paused
    LogicalDevice templates[5];    // file, text buffer, console, null, error console
    StopHook stop_hook;            // registered once; nothing calls it
};
static_assert(std::is_trivially_destructible_v<LogicalFileTable>);
static_assert(std::is_trivially_destructible_v<LogicalFile>);

inline LogicalFileTable* logical_files_of(RuleContext* ctx) {
    return static_cast<LogicalFileTable*>(region_address(ctx->logical_files));
}

// --- The table -------------------------------------------------------------

// Makes the zeroed table (standard indexes -1, no rows, the five device
// templates) and records it in the context: 0, or -2 when the arena refuses
// (the context's word stays 0).
int createLogicalFileTable(RuleContext* ctx);
// Zeroes and frees the table and clears the context's word; nothing
// without one. The rows go first, with freeLogicalFiles.
void freeLogicalFileTable(RuleContext* ctx);
// Stores capacity (1 to 127) and reporter, takes the zeroed rows and
// defines the six standard files. 1, or 0.
int initLogicalFiles(RuleContext* ctx, std::int32_t capacity, LogicalFileReporter reporter);
// The first free row, named: its number, or -1 (null name, a name defined
// already, no free row, no line buffer), reporting the last two.
int defineLogicalFile(RuleContext* ctx, const char* name);
int defineLogicalFileRow(RuleContext* ctx, const char* name);  // the same
// The row of that exact name, or -1 (also for a null or empty name).
int findLogicalFile(RuleContext* ctx, const char* name);
// The row's name; null for no row.
const char* logicalFileName(RuleContext* ctx, int row);
// 0 "pgmin", 1 "cmdin", 2 "prompt", 3 "prmout", 4 "cmdout", else "pgmout".
int standardFileIndex(RuleContext* ctx, int which);
std::int32_t standardFileCount(RuleContext* ctx);
LogicalDevice nullDevice(RuleContext* ctx);
// Every row's inputs and attachments, line buffers, sinks and the rows
// given back; the table itself stays, with no rows.
void freeLogicalFiles(RuleContext* ctx);

// Stores the hook unless one is stored: 1, else 0 (also without a table).
int setIOStopHook(RuleContext* ctx, StopHook hook);
// Any thread.
std::int32_t ioStopRequested(RuleContext* ctx);
void ioSetStopRequest(RuleContext* ctx, std::int32_t request);

// --- Binding files -----------------------------------------------------------

int assignInputFile(RuleContext* ctx, const char* name, int row, const LogicalDevice* device, void* handle);
int assignOutputFile(RuleContext* ctx, const char* sink_name, int row, const LogicalDevice* device, void* handle,
                     int append);
// kind 0: input; 1: output from the start; other: output appended.
int assignLogicalFile(RuleContext* ctx, int row, const char* name, const LogicalDevice* device, void* handle,
                      int kind);
int isFileAssigned(RuleContext* ctx, int row, const char* name, int input, int current);
int unassignFile(RuleContext* ctx, int row, const char* name, int input);
int unassignAllFiles(RuleContext* ctx, int row, int input);
int undefineLogicalFile(RuleContext* ctx, const char* name);

// --- Opening, reading, writing -------------------------------------------------

// mode 0 input, 1 output, 2 output appended; defines the name when needed.
int openLogicalFile(RuleContext* ctx, const char* name, int mode);
void closeLogicalFile(RuleContext* ctx, int row);
// One line into the row's line buffer, echoed to its attachments. 1/0.
int readLogicalFile(RuleContext* ctx, int row, const char* prompt);
// The next byte as a signed value (so 0xFF reads as -1), reading a new line
// at the end of the buffer; -1 when no line can be read.
int readLogicalFileChar(RuleContext* ctx, int row);
int ungetLogicalFileChar(RuleContext* ctx, int row);
// To every attached sink, newest first. 1/0.
int writeLogicalFile(RuleContext* ctx, int row, const char* text, int flush);
void clearLogicalFileBuffer(RuleContext* ctx, int row);
TextBuffer* logicalFileBuffer(RuleContext* ctx, int row);
int logicalFileAtEnd(RuleContext* ctx, int row);

}  // namespace lorvana
