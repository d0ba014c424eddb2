// LogicalDevice: one physical input or output of a logical file, as a record
// of five operations with a name and a handle, copied into every input file
// and sink that uses it. The built-in devices are real files, text buffers,
// the console, the error stream, a null device that swallows output, and the
// two buffer devices through which the engine hands text in and takes the
// rules' output back (a BufferPair, or a buffer made at open).
//
// Lines: every line reader finishes its line so that it ends in exactly one
// blank before a newline (none added when the line already ends in a
// blank); the file device leaves a last line without a newline as it is,
// and the null and own-buffer devices hand out a lone newline.
//
// Threads: the thread that runs the context's rules. The console and error
// devices write the standard streams; the file device owns its stream.
#pragma once

#include <cstdint>
#include <type_traits>

#include "rules/runtime/logical_files/text_buffer.h"

namespace lorvana {

struct RuleContext;

// Open modes.
inline constexpr int kOpenInput = 0;
inline constexpr int kOpenOutput = 1;
inline constexpr int kOpenAppend = 2;

struct LogicalDevice {
    RuleContext* context;  // stored by open
    const char* name;      // the file name; a real file's path for the file device
    void* handle;          // FILE*, TextBuffer*, BufferPair* or null, by device
    // Nonzero when open; mode 0 input, 1 output from the start, 2 appended.
    int (*open)(RuleContext* ctx, LogicalDevice* device, int mode);
    // Appends one line to the line buffer; 0 on failure.
    int (*read)(LogicalDevice* device, TextBuffer* line, const char* prompt);
    // Writes the text; 0 on failure.
    int (*write)(LogicalDevice* device, const char* text, int flush);
    // Nonzero when no more input can come.
    int (*at_end)(LogicalDevice* device);
    int (*close)(LogicalDevice* device);
};
static_assert(std::is_trivially_destructible_v<LogicalDevice>);

// The device templates: context, name and handle empty.
LogicalDevice file_device();         // a real file by its name
LogicalDevice text_buffer_device();  // handle: a TextBuffer
LogicalDevice console_device();      // standard input and output
LogicalDevice null_device();         // reads lone newlines, swallows writes
LogicalDevice error_console_device();  // writes standard error; cannot be read
LogicalDevice pair_device();         // handle: a BufferPair
LogicalDevice own_buffer_device();   // handle: a TextBuffer made at open

// Ends the line in the buffer with a blank (unless it ends in one already)
// and a newline. 1, or 0 when the buffer cannot grow.
int finish_line(TextBuffer* line);
// Puts the text at the end of the buffer. 1, or 0 when it cannot grow.
int append_text(TextBuffer* buffer, const char* text);

}  // namespace lorvana
