// The built-in devices of the logical files.
#include <cstdio>

#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/logical_files/logical_device.h"
#include "rules/runtime/logical_files/logical_file_table.h"

namespace lorvana {

int append_text(TextBuffer* buffer, const char* text) {
    // Position -1 stands for the end of the buffer. Going there first puts the text behind what is
    // already held, wherever earlier moves left the position.
    textbuf_set_position(buffer, -1);
    return textbuf_put_string(buffer, text, 0);
}

// The three possible endings: "ab" becomes "ab \n", "ab " becomes "ab \n" with no second blank,
// and an empty line becomes " \n". The caller must have removed any newline already, or the blank
// and newline would follow it.
int finish_line(TextBuffer* line) {
    textbuf_set_position(line, -1);
    const std::uint32_t n = textbuf_length(line);
    // The test for n == 0 comes first so that n - 1 is never worked out for an empty buffer, where
    // the unsigned value would wrap.
    if (n == 0 || textbuf_char_at(line, static_cast<std::int32_t>(n - 1)) != ' ') {
        if (textbuf_put_char(line, ' ', 0) == 0) return 0;
    }
    return textbuf_put_char(line, '\n', 0);
}

namespace {

// Stores the context and accepts every mode, for devices whose streams need no opening.
int open_always(RuleContext* ctx, LogicalDevice* device, int /*mode*/) {
    device->context = ctx;
    return 1;
}
int write_nothing(LogicalDevice*, const char*, int) { return 1; }
int never_at_end(LogicalDevice*) { return 0; }
int close_nothing(LogicalDevice*) { return 1; }
// The newline matters: readLogicalFile repeats its read while the line is empty, so a successful
// read has to append something.
int read_lone_newline(LogicalDevice*, TextBuffer* line, const char*) { return append_text(line, "\n"); }

int write_stream(std::FILE* stream, const char* text, int flush) {
    if (std::fputs(text, stream) < 0) return 0;
    if (flush != 0) std::fflush(stream);
    return 1;
}

// Copies from `source`'s position up to a newline or the end onto the
// line, and answers how many characters it took, the newline included.
// -1 when the line cannot grow.
std::int64_t copy_line(TextBuffer* source, TextBuffer* line) {
    // The source is left standing on the newline, not behind it, although the newline is counted.
    // For "ab\ncd" from position 0 the line gets "ab", the answer is 3 and the source stands at 2;
    // the caller decides whether to step over the newline or to delete it.
    textbuf_set_position(line, -1);
    std::int64_t taken = 0;
    for (;;) {
        const std::uint8_t c = textbuf_read_char(source, 0);
        // A zero byte may be real text or the sign of the end, so the end is believed only when
        // textbuf_at_end agrees.
        if (c == 0 && textbuf_at_end(source) != 0) break;
        ++taken;
        if (c == '\n') break;
        if (textbuf_put_char(line, c, 0) == 0) return -1;
        textbuf_move(source, 1);
    }
    return taken;
}

// --- file ---

std::FILE* file_of(LogicalDevice* device) { return static_cast<std::FILE*>(device->handle); }

int file_open(RuleContext* ctx, LogicalDevice* device, int mode) {
    device->context = ctx;
    // A stream that is already there is kept whatever the mode, so a sink shared by two rows is
    // not truncated when the second row opens it.
    if (device->handle != nullptr) return 1;
    const char* how = mode == kOpenInput ? "r" : mode == kOpenOutput ? "w" : mode == kOpenAppend ? "a" : nullptr;
    // An unknown mode or a missing name fails before fopen is called.
    if (how == nullptr || device->name == nullptr) return 0;
    device->handle = std::fopen(device->name, how);
    return device->handle != nullptr ? 1 : 0;
}

// Gathers pieces until one ends in a newline. A line of 100 characters and its newline arrives as
// 63 bytes, then 38, and only the second piece ends the loop.
int file_read(LogicalDevice* device, TextBuffer* line, const char* /*prompt*/) {
    std::FILE* f = file_of(device);
    if (f == nullptr) return 0;
    char piece[64];  // the line reader's pieces: at most 63 bytes each
    bool any = false;
    for (;;) {
        if (std::fgets(piece, sizeof piece, f) == nullptr) {
            // A last line without a newline is handed out as it is.
            return std::ferror(f) == 0 && any ? 1 : 0;
        }
        any = true;
        if (append_text(line, piece) == 0) return 0;
        const std::uint32_t n = textbuf_length(line);
        if (n > 0 && textbuf_char_at(line, static_cast<std::int32_t>(n - 1)) == '\n') {
            // The newline is taken off so that finish_line sees the last real character and can
            // tell whether a blank is still needed: "abc\n" goes through "abc" to "abc \n".
            textbuf_move(line, -1);
            textbuf_delete(line, 1);
            return finish_line(line);
        }
    }
}

int file_write(LogicalDevice* device, const char* text, int flush) {
    std::FILE* f = file_of(device);
    return f != nullptr ? write_stream(f, text, flush) : 0;
}

int file_at_end(LogicalDevice* device) {
    if (device->context != nullptr) {
        // exchange takes the request and clears it in one step, so a request stored by another
        // thread is neither seen twice nor lost between a load and a store.
        LogicalFileTable* table = logical_files_of(device->context);
        // A stop request ends the input once, as if the file had ended.
        if (table != nullptr && table->stop_request.exchange(0) != 0) return 1;
    }
    std::FILE* f = file_of(device);
    // feof turns true only after a read has met the end, so a file whose last line ends in a
    // newline is not yet at its end here. The next file_read then finds nothing and answers 0.
    return f == nullptr || std::feof(f) != 0 ? 1 : 0;
}

int file_close(LogicalDevice* device) {
    std::FILE* f = file_of(device);
    // Clearing the handle lets file_open start a new stream from the name later, and makes a
    // second close harmless.
    device->handle = nullptr;
    if (f != nullptr) std::fclose(f);
    return 1;
}

// --- text buffer ---

TextBuffer* buffer_of(LogicalDevice* device) { return static_cast<TextBuffer*>(device->handle); }

int buffer_open(RuleContext* ctx, LogicalDevice* device, int mode) {
    device->context = ctx;
    TextBuffer* b = buffer_of(device);
    if (b == nullptr) return 0;
    // Input starts at the first character, output drops the old text, and appending keeps it and
    // continues at the end. The buffer comes from whoever bound the device and is not freed here.
    if (mode == kOpenInput) textbuf_set_position(b, 0);
    if (mode == kOpenOutput) textbuf_clear(b);
    if (mode == kOpenAppend) textbuf_set_position(b, -1);
    return 1;
}

int buffer_read(LogicalDevice* device, TextBuffer* line, const char* /*prompt*/) {
    TextBuffer* b = buffer_of(device);
    if (b == nullptr || copy_line(b, line) < 0) return 0;
    // Steps over the newline that copy_line stopped on; at the end of the text there is none and
    // the position stays. The text itself is kept, unlike in pair_read.
    textbuf_move(b, textbuf_read_char(b, 0) == '\n' ? 1 : 0);
    return finish_line(line);
}

int buffer_write(LogicalDevice* device, const char* text, int /*flush*/) {
    TextBuffer* b = buffer_of(device);
    return b != nullptr ? textbuf_put_string(b, text, 0) : 0;
}

int buffer_at_end(LogicalDevice* device) {
    TextBuffer* b = buffer_of(device);
    return b == nullptr || textbuf_at_end(b) != 0 ? 1 : 0;
}

// --- console and error console ---

int console_read(LogicalDevice*, TextBuffer* line, const char* prompt) {
    // readLogicalFileChar passes an empty prompt, so character reads print nothing here. The flush
    // brings the prompt out before getchar waits.
    if (prompt != nullptr && prompt[0] != '\0') {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
    }
    textbuf_set_position(line, -1);
    bool any = false;
    // c is an int so that the byte 0xFF stays distinct from EOF.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
        any = true;
        if (textbuf_put_char(line, static_cast<std::uint8_t>(c), 0) == 0) return 0;
    }
    // The end of standard input with nothing read is no line: reading on
    // would hand out blank lines for ever.
    if (!any && std::feof(stdin) != 0) return 0;
    return finish_line(line);
}

int console_write(LogicalDevice*, const char* text, int flush) { return write_stream(stdout, text, flush); }
int error_write(LogicalDevice*, const char* text, int flush) { return write_stream(stderr, text, flush); }
// The error stream has no input; a read that appended nothing would be
// asked again for ever.
int error_read(LogicalDevice*, TextBuffer*, const char*) { return 0; }

// --- pair ---

BufferPair* pair_of(LogicalDevice* device) { return static_cast<BufferPair*>(device->handle); }

int pair_open(RuleContext* ctx, LogicalDevice* device, int mode) {
    device->context = ctx;
    BufferPair* p = pair_of(device);
    if (p == nullptr) return 0;
    // Opening empties the side it is about to use, so input text has to be put into the pair after
    // the open, not before.
    textbuf_clear(mode == kOpenInput ? p->input : p->output);
    return 1;
}

int pair_read(LogicalDevice* device, TextBuffer* line, const char* /*prompt*/) {
    BufferPair* p = pair_of(device);
    // An empty input is refused here, since copy_line would take nothing and finish_line would
    // still turn that into a blank line.
    if (p == nullptr || textbuf_at_end(p->input) != 0) return 0;
    const std::uint32_t start = p->input->position;
    const std::int64_t taken = copy_line(p->input, line);
    if (taken < 0 || finish_line(line) == 0) {
        // Going back to the start on failure leaves the whole line in the input, ready to be read
        // again.
        textbuf_move(p->input, static_cast<std::int32_t>(start) - static_cast<std::int32_t>(p->input->position));
        return 0;
    }
    // What was read leaves the input text.
    textbuf_move(p->input, static_cast<std::int32_t>(start) - static_cast<std::int32_t>(p->input->position));
    // With "ab\ncd" and start 0, the move goes back by 2 and the delete removes 3 characters,
    // newline included, which leaves "cd" for the next read.
    textbuf_delete(p->input, static_cast<std::uint32_t>(taken));
    return 1;
}

int pair_write(LogicalDevice* device, const char* text, int /*flush*/) {
    // Empty text succeeds even when no pair is bound.
    if (text[0] == '\0') return 1;
    BufferPair* p = pair_of(device);
    return p != nullptr ? textbuf_put_string(p->output, text, 0) : 0;
}

int pair_at_end(LogicalDevice* device) {
    BufferPair* p = pair_of(device);
    return p == nullptr || textbuf_at_end(p->input) != 0 ? 1 : 0;
}

// --- own buffer ---

int own_open(RuleContext* ctx, LogicalDevice* device, int /*mode*/) {
    device->context = ctx;
    // A second open reuses the buffer and drops its text, so no second buffer is made.
    if (device->handle != nullptr) {
        textbuf_clear(buffer_of(device));
        return 1;
    }
    device->handle = textbuf_create(0);
    return device->handle != nullptr ? 1 : 0;
}

int own_read(LogicalDevice* device, TextBuffer* line, const char*) {
    return device->handle != nullptr ? append_text(line, "\n") : 0;
}

int own_write(LogicalDevice* device, const char* text, int /*flush*/) {
    TextBuffer* b = buffer_of(device);
    if (b == nullptr || textbuf_put_string(b, text, 0) == 0) return 0;
    const std::uint32_t n = textbuf_length(b);
    // Only the unfinished line is kept: after "ab" the buffer holds "ab", and "c\n" completes it
    // to "abc\n" and empties it.
    if (n > 0 && textbuf_char_at(b, static_cast<std::int32_t>(n - 1)) == '\n') textbuf_clear(b);
    return 1;
}

// An open device never runs out, as own_read always has another newline to give.
int own_at_end(LogicalDevice* device) { return device->handle == nullptr ? 1 : 0; }

// The buffer made at open goes with the close.
int own_close(LogicalDevice* device) {
    device->handle = textbuf_free(buffer_of(device));
    return 1;
}

}  // namespace

LogicalDevice file_device() {
    // The initializers follow the field order of LogicalDevice: context, name, handle, then open,
    // read, write, at_end, close. Several of these functions share a signature, so a swap could
    // compile unnoticed.
    return {nullptr, nullptr, nullptr, &file_open, &file_read, &file_write, &file_at_end, &file_close};
}
LogicalDevice text_buffer_device() {
    return {nullptr, nullptr, nullptr, &buffer_open, &buffer_read, &buffer_write, &buffer_at_end, &close_nothing};
}
LogicalDevice console_device() {
    return {nullptr, nullptr, nullptr, &open_always, &console_read, &console_write, &never_at_end, &close_nothing};
}
LogicalDevice null_device() {
    // As an input this device never ends, so readLogicalFile does not move on to inputs assigned
    // behind it.
    return {nullptr, nullptr, nullptr, &open_always, &read_lone_newline, &write_nothing, &never_at_end, &close_nothing};
}
LogicalDevice error_console_device() {
    return {nullptr, nullptr, nullptr, &open_always, &error_read, &error_write, &never_at_end, &close_nothing};
}
LogicalDevice pair_device() {
    return {nullptr, nullptr, nullptr, &pair_open, &pair_read, &pair_write, &pair_at_end, &close_nothing};
}
LogicalDevice own_buffer_device() {
    return {nullptr, nullptr, nullptr, &own_open, &own_read, &own_write, &own_at_end, &own_close};
}

}  // namespace lorvana
