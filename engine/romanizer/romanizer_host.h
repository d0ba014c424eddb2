// RomanizerHost: stands between an instance's text commands and its engine
// input. Every text to be spoken is handed to the host, and what the host
// hands on goes to the engine input through its owner. The host can hold a
// romanizer per language and dialect (romanizer_ops.h), made on demand by a
// registered factory; without one (always, in this program) it keeps the
// text as pending and, when asked to process, maps and escapes it
// (romanizer_text.h). Parameter strings and index requests go straight to
// the engine input. Every operation marked "traced" writes one line of the
// QLM_ROMTAP trace (romanizer_trace.h).
//
// Threads: the instance's worker calls the text, parameter, index and
// process operations; the client's thread calls the dialect change (while
// the worker is held off by the instance), stop, resume, clear-pending
// (after the worker has finished its command) and reset. The stopped flag
// is atomic because stop comes while the worker may be converting. Only
// the romanizer table is guarded, by the host's own mutex.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/language/config_reader.h"
#include "engine/romanizer/romanizer_ops.h"
#include "platform/sync/mutex.h"

namespace lorvana {

// What the host needs from the instance that owns it. Called on the thread
// that called the host.
class RomanizerHostOwner {
public:
    // Appends `length` bytes of `text` to the engine input.
    virtual void addEngineText(const char* text, std::uint32_t length) = 0;
    // Finishes the input handed to the engine so far.
    virtual void endOfText() = 0;
    // True when the engine reads "|" as syntax, so a text's bar needs a
    // backslash.
    virtual bool escapesVerticalBar() = 0;

protected:
    ~RomanizerHostOwner() = default;
};

// `which` values of romSetParam.
inline constexpr std::int32_t kRomParamAnnotationMode = 0;
inline constexpr std::int32_t kRomParamDialect = 2;
inline constexpr std::int32_t kRomParamAudioOutput = 1000;
inline constexpr std::int32_t kRomParamPhonemeOutput = 1001;
inline constexpr std::int32_t kRomParamOutputFormat = 1002;
inline constexpr std::int32_t kRomParamOutputRate = 1003;

class RomanizerHost {
public:
    // Opens the reader; tables cleared, annotation mode 0, not stopped.
    explicit RomanizerHost(RomanizerHostOwner* owner);
    // Destroys every loaded romanizer, frees the output, closes the reader.
    ~RomanizerHost();
    RomanizerHost(const RomanizerHost&) = delete;
    RomanizerHost& operator=(const RomanizerHost&) = delete;

    // False when the host's mutex could not be made (the host is unusable).
    bool made() const { return mutex_.made(); }

    // Traced. Hands a text over (mapped in place when it is processed, so
    // it must stay writable and alive until then). Answers the romanizer's
    // answer, else 1.
    std::int32_t romAddText(char* text, std::int32_t length, std::int32_t flag);
    // Traced. Processed output into `out` (the host's buffer, valid until
    // the next call), answering its length; 0 (and null out) when there is
    // none (never -1: a romanizer that fails gives no output).
    std::int32_t romProcess(const char** out, std::int32_t flag);
    // Traced. The same, asking a romanizer for what it still holds back.
    std::int32_t romRemain(const char** out);
    // Traced. A parameter string (annotation text) for the engine input.
    std::int32_t romAddParam(const char* text, std::int32_t length);
    // Traced. An index request: without a romanizer annotation "ui" goes to
    // the engine input and the answer is 1.
    std::int32_t romIndex();
    // Traced. See the source for each `which`; which 2 answers -1 when an
    // eligible dialect has no loadable romanizer.
    std::int32_t romSetParam(std::int32_t which, std::int32_t value);
    // Traced. Stop answers 1 without a romanizer (else whether its stop
    // answered nonzero); resume answers 1.
    std::int32_t romStop();
    std::int32_t romResume();

    // Forgets the pending text (the instance's stop, worker finished).
    void romClearPending();
    // Resets every loaded romanizer (takes the host mutex).
    void romResetAll();
    // The current romanizer's status, 0 without one.
    std::int32_t romStatus();
    // The current romanizer's error text, else "No Romanizer Error"; at
    // most size - 1 characters, terminated.
    void romErrorText(char* buffer, std::int32_t size);
    // Notifications around a language change; nothing to do here.
    void romLanguageChanged(std::uint32_t dialect);
    void romLanguageSettled();
    // The current romanizer, null without one.
    Romanizer* romCurrent() const { return current_; }
    // Loads the romanizer of the code's language and dialect: -1 when the
    // pair is not eligible or none loads; 0 when the variant byte is not 8;
    // else the romanizer's language-variant answer.
    std::int32_t romVariantCall(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // -1 unless a romanizer for the code's pair is loaded; then 0 and *out
    // is that romanizer.
    std::int32_t romProbe(std::uint32_t code, Romanizer** out);

    // State, for the instance and tests.
    std::int32_t annotationMode() const { return annotation_mode_; }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed) != 0; }
    bool hasPending() const { return pending_ != 0; }
    std::uint32_t language() const { return language_; }
    std::uint32_t dialect() const { return dialect_; }

private:
    // Processing without a romanizer: converts the pending text, answers
    // its length (0 when stopped or nothing is pending).
    std::int32_t processPending(const char** out);
    // Processing through the current romanizer (remaining 0 or 1).
    std::int32_t processRomanizer(const char** out, std::int32_t remaining);
    // The table entry of the pair, made by its factory on first use
    // (takes the host mutex); null when none.
    Romanizer* load(std::uint32_t language, std::uint32_t dialect);

    Mutex mutex_;                       // guards table_ and last_factory_
    ConfigReader reader_{};             // opened with the host; read by nothing
    [[maybe_unused]] void* reserved_[kRomanizerSlots]{}; // cleared, not used
    RomanizerFactory last_factory_ = nullptr;
    Romanizer* current_ = nullptr;      // for the instance's language and dialect
    std::int32_t annotation_mode_ = 0;  // the flag of the last added text
    std::atomic<std::int32_t> stopped_{0};
    Romanizer* table_[kRomanizerSlots]{};  // owned, by romanizer_slot
    RomanizerHostOwner* owner_;
    std::uint32_t language_ = 0;        // the current selection
    std::uint32_t dialect_ = 0;
    char* pending_text_ = nullptr;      // the caller's text, not owned
    std::int32_t pending_ = 0;          // the length given; nonzero = pending
    char* output_ = nullptr;            // ralMemAlloc; the last conversion
};

// A host in the engine arena (null when the arena refuses or its mutex
// cannot be made), and its disposal.
RomanizerHost* rom_host_new(RomanizerHostOwner* owner);
void rom_host_delete(RomanizerHost* host);

// The host operations with the host as first argument, as the instance
// calls them.
inline std::int32_t romAddText(RomanizerHost* host, char* text, std::int32_t length, std::int32_t flag) {
    return host->romAddText(text, length, flag);
}
inline std::int32_t romProcess(RomanizerHost* host, const char** out, std::int32_t flag) {
    return host->romProcess(out, flag);
}
inline std::int32_t romRemain(RomanizerHost* host, const char** out) { return host->romRemain(out); }
inline std::int32_t romAddParam(RomanizerHost* host, const char* text, std::int32_t length) {
    return host->romAddParam(text, length);
}
inline std::int32_t romIndex(RomanizerHost* host) { return host->romIndex(); }
inline std::int32_t romSetParam(RomanizerHost* host, std::int32_t which, std::int32_t value) {
    return host->romSetParam(which, value);
}
inline std::int32_t romStop(RomanizerHost* host) { return host->romStop(); }
inline std::int32_t romResume(RomanizerHost* host) { return host->romResume(); }
inline void romClearPending(RomanizerHost* host) { host->romClearPending(); }
inline void romResetAll(RomanizerHost* host) { host->romResetAll(); }
inline void romLanguageChanged(RomanizerHost* host, std::uint32_t dialect) { host->romLanguageChanged(dialect); }
inline Romanizer* romCurrent(const RomanizerHost* host) { return host->romCurrent(); }

}  // namespace lorvana
