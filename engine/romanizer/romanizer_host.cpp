/*
 * Prepares an instance's text for the engine input along one of two routes. With a current
 * romanizer, texts, parameters and output requests go through its operation table; without one,
 * the host remembers the caller's buffer and maps and escapes it when asked to process. Setting
 * the dialect chooses the route and loads a romanizer on first need. A caller adds text, then
 * takes output until the answer is 0; a change of annotation mode drains what is left by itself.
 * While the stopped flag is set, added text is ignored and pending text gives no output.
 */
#include "engine/romanizer/romanizer_host.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/romanizer/romanizer_registry.h"
#include "engine/romanizer/romanizer_text.h"
#include "engine/romanizer/romanizer_trace.h"
#include "platform/file_location.h"
#include "platform/ral/ral.h"

namespace lorvana {

namespace {

// The index marker the rule program reads as "an index stands here".
constexpr char kIndexAnnotation[] = "`ui";

// Code 0x00020801 splits into language 2, variant 8 and dialect 1.
std::uint32_t language_of(std::uint32_t code) { return (code >> 16) & 0xFF; }
std::uint32_t dialect_of(std::uint32_t code) { return code & 0xFF; }
std::uint32_t variant_of(std::uint32_t code) { return (code >> 8) & 0xFF; }

void trace_output(const char* head, std::int32_t rc, const char* const* out) {
    std::FILE* tap = rom_tap();
    if (tap == nullptr) return;
    // Below 1 there is no counted output: show whatever the buffer holds.
    const char* text = out != nullptr ? *out : nullptr;
    rom_tap_text_line(tap, head, text, rc >= 1 ? rc : -1);
}

}  // namespace

// The owner is held by plain pointer and called back later, so it must outlive the host.
RomanizerHost::RomanizerHost(RomanizerHostOwner* owner) : owner_(owner) {
    config_reader_open(&reader_);
}

RomanizerHost::~RomanizerHost() {
    for (Romanizer*& romanizer : table_) {
        // An operation may be absent from a romanizer's table, so each pointer is tested before it
        // is called, here and in the other methods.
        if (romanizer != nullptr && romanizer->ops->destroy != nullptr) romanizer->ops->destroy(romanizer);
        romanizer = nullptr;
    }
    // This was a borrowed pointer into the table, whose romanizers are now gone.
    current_ = nullptr;
    ralMemFree(output_);
    output_ = nullptr;
    config_reader_close(&reader_);
}

// While stopped, the text is dropped and the mode left alone, yet the answer is still 1.
std::int32_t RomanizerHost::romAddText(char* text, std::int32_t length, std::int32_t flag) {
    std::int32_t rc = 1;
    if (!stopped()) {
        if (flag != annotation_mode_) {
            // What is pending was written under the old mode: finish it so.
            // (One trace line per host operation: this step is not traced.)
            const char* out = nullptr;
            auto process = [&] { return current_ != nullptr ? processRomanizer(&out, 0) : processPending(&out); };
            // The loop ends because processPending clears the pending length, so its second call
            // answers 0; a romanizer is asked until it gives nothing more.
            for (std::int32_t n = process(); n > 0; n = process()) owner_->addEngineText(out, n);
        }
        // Only the pointer is kept, and only one text at a time: without a romanizer, a second
        // text under the same flag replaces one not yet processed. A length of 0 leaves nothing
        // pending.
        pending_text_ = text;
        pending_ = length;
        if (length != 0 && current_ != nullptr) {
            rc = current_->ops->add_text != nullptr ? current_->ops->add_text(current_, text, length, flag) : 0;
            // The romanizer has been offered the text, so it must not be converted again as
            // pending, whatever the answer was.
            pending_ = 0;
        }
        annotation_mode_ = flag;
    }
    if (std::FILE* tap = rom_tap()) {
        char head[96];
        std::snprintf(head, sizeof head, "ADDTEXT len=%d flag=%d rc=%d text=", length, flag, rc);
        rom_tap_text_line(tap, head, text, length);
    }
    return rc;
}

std::int32_t RomanizerHost::processPending(const char** out) {
    *out = nullptr;
    if (stopped() || pending_ == 0 || pending_text_ == nullptr) return 0;
    char* text = pending_text_;
    // The language records carry no table of kept characters (the built-in
    // language keeps none), so every byte is mapped.
    romanizer_map_characters(text, nullptr, 0);
    // The length is measured here; pending_ merely says that something waits. The text must
    // therefore be zero-terminated.
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    const EscapeMode mode{annotation_mode_, owner_->escapesVerticalBar()};
    const std::int32_t room = romanizer_escape_room(text, length, mode);
    // This ends the life of the previous output, so a caller must have used it before processing
    // again.
    ralMemFree(output_);
    // The size is the text, what escaping adds and the terminator: 10 bytes with room 2 need 13.
    output_ = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(length + room + 1)));
    // Cleared before the allocation is tested, so the text counts as consumed either way and a
    // draining loop still ends.
    pending_ = 0;
    if (output_ == nullptr) {
        // No room to escape: the text goes on as it is rather than not at all.
        *out = text;
        return length;
    }
    *out = output_;
    // The flag itself is passed, not its value, so a stop from another thread can be seen during
    // the conversion.
    return romanizer_escape(text, length, output_, mode, &stopped_);
}

// Needs a current romanizer; callers test for one first. An answer of 2 with a buffer is taken as
// output, and anything else becomes 0. The buffer is mapped in place and not freed here.
std::int32_t RomanizerHost::processRomanizer(const char** out, std::int32_t remaining) {
    *out = nullptr;
    char* produced = nullptr;
    if (current_->ops->process == nullptr || current_->ops->process(current_, &produced, remaining) != 2 ||
        produced == nullptr) {
        return 0;
    }
    romanizer_map_characters(produced, nullptr, 0);
    *out = produced;
    return static_cast<std::int32_t>(std::strlen(produced));
}

// The flag goes into the trace line alone; pending text is escaped under the mode stored by the
// host.
std::int32_t RomanizerHost::romProcess(const char** out, std::int32_t flag) {
    const std::int32_t rc = current_ != nullptr ? processRomanizer(out, 0) : processPending(out);
    char head[64];
    std::snprintf(head, sizeof head, "PROCESS anno=%d rc=%d out=", flag, rc);
    trace_output(head, rc, out);
    return rc;
}

// The 1 asks a romanizer for its remainder. Without a romanizer this does the same as romProcess,
// so it answers 0 once the pending text has been taken.
std::int32_t RomanizerHost::romRemain(const char** out) {
    const std::int32_t rc = current_ != nullptr ? processRomanizer(out, 1) : processPending(out);
    char head[48];
    std::snprintf(head, sizeof head, "REMAIN rc=%d out=", rc);
    trace_output(head, rc, out);
    return rc;
}

std::int32_t RomanizerHost::romAddParam(const char* text, std::int32_t length) {
    std::int32_t rc = 1;
    if (current_ != nullptr) {
        rc = current_->ops->add_param != nullptr ? current_->ops->add_param(current_, text, length) : 0;
    } else {
        // This goes straight to the engine input and does not flush pending text, so a caller who
        // wants that text to come first must process it beforehand.
        owner_->addEngineText(text, length);
    }
    if (std::FILE* tap = rom_tap()) {
        char head[64];
        std::snprintf(head, sizeof head, "ADDPARAM len=%d rc=%d text=", length, rc);
        rom_tap_text_line(tap, head, text, length);
    }
    return rc;
}

std::int32_t RomanizerHost::romIndex() {
    std::int32_t rc = 1;
    if (current_ != nullptr) {
        rc = current_->ops->index != nullptr ? current_->ops->index(current_) : 0;
    } else {
        // The 3 is the marker's length without its terminator.
        owner_->addEngineText(kIndexAnnotation, 3);
    }
    if (std::FILE* tap = rom_tap()) {
        char line[32];
        std::snprintf(line, sizeof line, "INDEX rc=%d\n", rc);
        rom_tap_line(tap, line);
    }
    return rc;
}

std::int32_t RomanizerHost::romSetParam(std::int32_t which, std::int32_t value) {
    // Without a romanizer the current value counts as 0, so setting 5 twice finishes the input
    // both times, while setting 0 does not. The comparison comes before the switch, so it applies
    // to unknown numbers too.
    const std::int32_t current_value =
        current_ != nullptr && current_->ops->get_param != nullptr ? current_->ops->get_param(current_, which) : 0;
    // A change applies from here on: what was handed over before is finished
    // under the old setting.
    if (value != current_value) owner_->endOfText();
    // Uses current_ unchecked; each caller makes sure that it is set.
    auto pass_on = [&](std::int32_t w, std::int32_t v) {
        return current_->ops->set_param != nullptr ? current_->ops->set_param(current_, w, v) : 0;
    };
    std::int32_t rc = current_value;
    switch (which) {
        case kRomParamDialect: {
            const auto code = static_cast<std::uint32_t>(value);
            const std::uint32_t language = language_of(code);
            const std::uint32_t dialect = dialect_of(code);
            Romanizer* loaded = nullptr;
            // There are three outcomes: a pair that is not eligible selects the route without a
            // romanizer, an eligible pair that loads selects its romanizer, and an eligible pair
            // that does not load answers -1 and changes nothing.
            if (romEligible(language, dialect) != 0) loaded = load(language, dialect);
            if (romEligible(language, dialect) != 0 && loaded == nullptr) {
                rc = -1;  // the old selection stays
                break;
            }
            // Packs the old selection as a code without its variant byte: language 2 and dialect 1
            // give 0x00020001.
            const auto previous = static_cast<std::int32_t>(language_ << 16 | dialect_);
            language_ = language;
            dialect_ = dialect;
            // Must be set before pass_on, which would otherwise address the old romanizer or null.
            current_ = loaded;
            rc = current_ != nullptr ? pass_on(kRomParamDialect, value) : previous;
            break;
        }
        case kRomParamAnnotationMode:
            if (current_ != nullptr) rc = pass_on(which, value);
            // Kept even when a romanizer has taken the value, because romAddText compares its flag
            // with it.
            annotation_mode_ = value;
            break;
        // These settings exist only in a romanizer; without one nothing is stored and the answer
        // is 0.
        case 3:
        case 14:
        case 15:
        case kRomParamAudioOutput:
        case kRomParamPhonemeOutput:
        case kRomParamOutputFormat:
        case kRomParamOutputRate:
            if (current_ != nullptr) rc = pass_on(which, value);
            break;
        default: break;
    }
    if (std::FILE* tap = rom_tap()) {
        char line[80];
        std::snprintf(line, sizeof line, "SETPARAM which=%d value=%d rc=%d\n", which, value, rc);
        rom_tap_line(tap, line);
    }
    return rc;
}

std::int32_t RomanizerHost::romStop() {
    // Set before the romanizer is told, so a conversion of pending text need not wait for that
    // call. Relaxed order is enough because the flag publishes no other data.
    stopped_.store(1, std::memory_order_relaxed);
    std::int32_t rc = 1;
    if (current_ != nullptr) rc = current_->ops->stop != nullptr && current_->ops->stop(current_) != 0 ? 1 : 0;
    if (std::FILE* tap = rom_tap()) {
        char line[32];
        std::snprintf(line, sizeof line, "STOP rc=%d\n", rc);
        rom_tap_line(tap, line);
    }
    return rc;
}

std::int32_t RomanizerHost::romResume() {
    // The romanizer resumes before the flag is cleared, so on this thread no text is accepted
    // ahead of it.
    if (current_ != nullptr && current_->ops->resume != nullptr) current_->ops->resume(current_);
    stopped_.store(0, std::memory_order_relaxed);
    if (std::FILE* tap = rom_tap()) rom_tap_line(tap, "RESUME rc=1\n");
    return 1;
}

// Dropping the pointer matters because the buffer belongs to the caller and may not outlive the
// stop. The mode and the last output stay.
void RomanizerHost::romClearPending() {
    pending_text_ = nullptr;
    pending_ = 0;
}

void RomanizerHost::romResetAll() {
    if (!mutex_.wait(-1)) return;
    // Covers the whole table, not just the current romanizer, under the mutex that load takes to
    // add entries. If the wait fails, nothing is reset.
    for (Romanizer* romanizer : table_) {
        if (romanizer != nullptr && romanizer->ops->reset != nullptr) romanizer->ops->reset(romanizer);
    }
    mutex_.release();
}

std::int32_t RomanizerHost::romStatus() {
    if (current_ == nullptr || current_->ops->status == nullptr) return 0;
    return current_->ops->status(current_);
}

void RomanizerHost::romErrorText(char* buffer, std::int32_t size) {
    if (buffer == nullptr || size < 1) return;
    if (current_ != nullptr && current_->ops->error_text != nullptr) {
        // Emptied first so that a romanizer that writes nothing leaves an empty string; the last
        // byte is then forced to zero in case it filled the buffer.
        buffer[0] = '\0';
        current_->ops->error_text(current_, buffer, size);
        buffer[size - 1] = '\0';
        return;
    }
    // Cuts the text to fit: a size of 8 gives "No Roma".
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", "No Romanizer Error");
}

void RomanizerHost::romLanguageChanged(std::uint32_t) {}

void RomanizerHost::romLanguageSettled() {}

std::int32_t RomanizerHost::romVariantCall(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint32_t language = language_of(code);
    const std::uint32_t dialect = dialect_of(code);
    if (romEligible(language, dialect) == 0) return -1;
    Romanizer* romanizer = load(language, dialect);
    if (romanizer == nullptr) return -1;
    // Tested after the load, so 0x00020101 still loads the romanizer for language 2 and dialect 1
    // before answering 0. The current selection does not change.
    if (variant_of(code) != 8) return 0;
    return romanizer->ops->variant_call != nullptr ? romanizer->ops->variant_call(romanizer, a, b, c) : 0;
}

std::int32_t RomanizerHost::romProbe(std::uint32_t code, Romanizer** out) {
    const int slot = romanizer_slot(language_of(code), dialect_of(code));
    // The wait stands last so that a bad slot or null out returns without holding the mutex.
    // Nothing is loaded here, and *out is left untouched on -1.
    if (slot < 0 || out == nullptr || !mutex_.wait(-1)) return -1;
    Romanizer* romanizer = table_[slot];
    mutex_.release();
    if (romanizer == nullptr) return -1;
    *out = romanizer;
    return 0;
}

Romanizer* RomanizerHost::load(std::uint32_t language, std::uint32_t dialect) {
    const int slot = romanizer_slot(language, dialect);
    if (slot < 0 || !mutex_.wait(-1)) return nullptr;
    // The mutex stays held while the factory runs, so two threads cannot both fill the same slot.
    if (table_[slot] == nullptr && romEligible(language, dialect) != 0) {
        last_factory_ = findRomanizerFactory(language, dialect);
        if (last_factory_ != nullptr) {
            char directory[kPathBufferSize] = "";
            // Without a known program directory the factory is still called, with an empty string.
            if (exe_directory(directory, sizeof directory) == 0) directory[0] = '\0';
            // A factory that gives nothing leaves the slot empty, so the
            // next selection tries again.
            table_[slot] = last_factory_(directory);
        }
    }
    Romanizer* romanizer = table_[slot];
    mutex_.release();
    return romanizer;
}

RomanizerHost* rom_host_new(RomanizerHostOwner* owner) {
    void* memory = ralMemAlloc(sizeof(RomanizerHost));
    if (memory == nullptr) return nullptr;
    auto* host = new (memory) RomanizerHost(owner);
    // A constructor cannot return a failure, so the mutex is checked afterwards and an unusable
    // host is taken apart by the normal disposal.
    if (!host->made()) {
        rom_host_delete(host);
        return nullptr;
    }
    return host;
}

void rom_host_delete(RomanizerHost* host) {
    if (host == nullptr) return;
    // Matches the placement new in rom_host_new: the destructor runs first, while the members are
    // still there, and then the block is given back.
    host->~RomanizerHost();
    ralMemFree(host);
}

}  // namespace lorvana
