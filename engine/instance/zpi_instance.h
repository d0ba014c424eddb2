// ZPIInstance: the engine instance behind one command-interface handle. It
// is a CommandQueueThread: its worker executes the ZPICommands that the
// client's thread posts, one at a time in posting order, and turns them
// into EngineObject calls; results travel back as CallbackMessages through
// the CallbackMailbox, which the client's thread drains while it polls or
// waits.
//
// Posting: a command's sequence number is the mailbox's awaited sync number
// + 1, read under the instance mutex; a queued command makes it the new
// awaited number, raises the pending count (text length for texts, 1
// otherwise) and sets busy. Every handler lowers the pending count again,
// so the end-of-request command that finds nothing pending posts the end
// marker (kind 7 with its sequence) after all audio and marks of the
// request.
//
// Output (zpi_output.cpp): buffer output fills the caller's i16 buffer and
// sends it each time it is full, and before every mark and at the end of a
// request. Full buffers are not waited for one by one: they go through a
// ring of blocks (audio_block_ring.h) that the client's thread copies into
// its buffer as it runs each, and the worker waits for them only when the
// ring is full, before it sends a partial buffer, posts or sends anything
// else, or ends its command, so the client sees the same messages in the
// same order, and its buffer the same samples, as with synchronous sends.
// Marks are timed by input characters (the word callback reports how much
// input the engine consumed). Phoneme output and phoneme events: zpi_phoneme_output.cpp.
// Device output, where an audio device thread plays the samples and reports
// each mark once it has played the samples before it: zpi_device_output.cpp.
//
// Threads and locks: construction, selectLanguage, posting, stopSpeech,
// queryState, wait, the output-mode settings and destruction run on the
// client's thread; the handlers, the engine callbacks and the failure
// reporters run on the worker. Locks, outermost first: the instance mutex
// (posting, pending count, end marker, the stop's pause, callback
// registration, output modes), then a Mailbox's own locks. The slot list
// mutex and the process-wide shared set-up mutex are each taken alone. The
// filter manager's own lock comes after the instance mutex: nothing under
// it takes the instance mutex (filters/filter_manager.h).
// stopSpeech holds no lock while it waits for the worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/devices/device_backend_ops.h"
#include "engine/instance/audio_block_ring.h"
#include "engine/language/dialect_key.h"
#include "engine/language/language_table.h"
#include "engine/instance/param_target.h"
#include "engine/romanizer/romanizer_host.h"
#include "engine/instance/slot_list.h"
#include "engine/instance/vertical_bar_escape.h"
#include "engine/instance/zpi_command.h"
#include "engine/instance/zpi_status.h"
#include "filters/filter_host.h"
#include "platform/messages/callback_mailbox.h"
#include "platform/messages/command_queue_thread.h"
#include "platform/containers/counted_list.h"
#include "platform/sync/mutex.h"
#include "platform/sync/qrn_event.h"
#include "platform/messages/shared_object_cache.h"

namespace lorvana {

class AudioDeviceThread;
class EngineHolder;
class EngineObject;
class EventSemaphore;
class RingQueue;
class FilterInterface;
struct FilterManager;  // the filter layer's; held opaque here
struct Resampler;
struct ParamBlock;
struct UserDictionaryHandle;

// CallbackMessage kinds (first value).
enum CallbackKind : std::int32_t {
    kCbIndexMark = 0,
    kCbAudio = 1,          // bytes in the caller's buffer; sent
    kCbPhonemeText = 2,    // units in the caller's phoneme buffer; sent
    kCbPhoneme = 3,
    kCbEngineFailure = 4,
    kCbDeviceFailure = 5,
    kCbNoSlot = 6,         // no mark slot or no memory
    kCbEndOfRequest = 7,   // kEndOfRequest; the request's sequence number
    kCbWordMark = 8,
    kCbRomanizerFailure = 9,
    kCbRomanizerFailureSwitch = 10,
    kCbBackendEvent = 11,
    kCbBackendState = 12,
    kCbNamedMark4 = 13,    // region value of a copy of the mark's text, the client's to free
    kCbNamedMark5 = 14,
};

// Mark kinds of a slot's payload.
enum MarkKind : std::uint32_t {
    kMarkIndex = 0,
    kMarkPhonemeEvent = 1,
    kMarkDeviceDrain = 2,
    kMarkWord = 3,
    kMarkNamed4 = 4,
    kMarkNamed5 = 5,
};

struct MarkPayload {
    std::uint32_t kind;
    std::uint32_t value;
};

// {format tag (2; 0 means 2), rate in Hz (0 means 11025), bits (16; 0 means 16)}.
struct OutputFormat {
    std::int32_t tag;
    std::int32_t rate;
    std::int32_t bits;
};

inline constexpr std::uint32_t kCallbackFlagWordTiming = 0x1;    // word callback times the marks
inline constexpr std::uint32_t kCallbackFlagWordMarks = 0x100;   // auxiliary-1 word marks
inline constexpr std::uint32_t kCallbackFlagQueuedMarks = 0x200; // mark queue + auxiliary 2
inline constexpr std::uint32_t kMarkQueueCapacity = 512;

class ZPIInstance : public CommandQueueThread, public RomanizerHostOwner, public FilterHost, public ParamTarget {
public:
    // Builds every part (the construction status collects failures); the
    // worker is not started (see zpi_instance_new). Client's thread; takes
    // the shared set-up mutex.
    ZPIInstance(CallbackMailbox* callbacks, ParamBlock* params, std::uint32_t dialect_code);

    // Slot 0, the deleting destructor: stopSpeech, then the worker is
    // stopped and joined, then the parts go (~ZPIInstance). Client's thread.
    void destroy(int flag) override;

    // ---- Client's thread ----------------------------------------------------

    // The language set-up for the code: engine made and started, initial
    // annotations, callbacks wired. 0, -14 (no engine), -15, -19 or -21.
    std::int32_t selectLanguage(std::uint32_t code);

    // Commands. Each answers 0 (also when the command mailbox is closed by
    // a stop: nothing queued) or a negative status (-2: no memory, or the
    // worker is not running or stopping; nothing counted then).
    std::int32_t addText(const char* text, std::uint32_t length, std::uint32_t annotation_flag) override;  // 2000
    std::int32_t addParamText(const char* text, std::uint32_t length) override;  // 2006
    std::int32_t insertIndex(std::uint32_t value);                      // 2002
    // 2015 or 2016 (code selects the class); text is copied.
    std::int32_t postNamedMark(std::int32_t code, const char* text) override;
    std::int32_t setDialect(std::uint32_t code) override;               // 2001
    std::int32_t setParam(std::uint32_t selector, std::uint32_t value) override;  // 2007
    std::int32_t setFilter(std::uint32_t number, std::uint32_t on, std::uint8_t every_language) override;  // 2008
    // postValue of the class that `which` names.
    std::int32_t postValueCommand(ValuePost which, std::uint32_t value) override;
    std::uint32_t corporaWord() const override { return corpora_; }
    // A {value, sequence} command of the class (2003, 2009 .. 2014, 2017 .. 2019).
    template <class Command>
    std::int32_t postValue(std::uint32_t value);
    std::int32_t insertHold();    // 2004: 0 or -2
    std::int32_t releaseHold();   // 0, or -2 before any hold
    std::int32_t synthesize();    // 2005: 0 or -2
    // The back end's voice unregistration (writes 0 to *out) and its
    // parameter operation (accepts and ignores the values): 0, or -22
    // without a back end.
    std::int32_t unregisterVoice(std::int32_t first, std::int32_t second, std::uint64_t* out);
    std::int32_t setBackendParam(std::int32_t first, std::int32_t second, std::int32_t third);

    // The stop sequence: the CallbackMailbox closed (a worker waiting in a
    // send goes on, also one that holds the instance mutex), the engine's
    // stop word set under the instance mutex, the command mailbox closed, the worker's command waited for with
    // no lock held, the engine restarted, counts and marks cleared, both
    // mailboxes opened with sync numbers 0. 0, -15 or -16. (Not "stop":
    // the base's stop, slot 1, ends the worker itself.) A worker waiting on
    // a hold that was never released is freed too.
    std::int32_t stopSpeech();

    // CallbackMailbox::pollSync / waitSync; an answer of 4 clears busy.
    int queryState();
    int wait();
    // CallbackMailbox::waitForOutput: at most limit_ms for something that
    // queryState could deliver; false when no message can end the wait.
    bool waitForOutput(std::int32_t limit_ms);
    std::uint32_t isBusy() const { return busy_.load(); }
    // Clears the engine- and device-failure flags, and the romanizer
    // host's status. 0.
    std::int32_t clearStatus();
    // The CallbackMailbox's paused flag; with a device also its pause. 0 or -16.
    std::int32_t setPause(std::int32_t flag);
    // Under the instance mutex: -9 while busy, else the callback is stored
    // (handle argument = handle) and 0.
    std::int32_t registerCallback(ClientCallback callback, std::uintptr_t client_data, std::uintptr_t handle,
                                  std::uint32_t extra);

    // Output modes (under the instance mutex). See zpi_output.cpp.
    std::int32_t setAudioOutput(std::int16_t* buffer, std::uint32_t size_bytes, const OutputFormat* format);
    std::int32_t setPhonemeOutput(char* buffer, std::uint32_t capacity);
    std::int32_t setOutputDevice(DeviceRequest* request);
    std::int32_t closeAudioDevice();

    // User dictionaries (user_dictionary_instance.cpp; the handle and the
    // text encodings are in user_dictionary_handle.h). Statuses: 0, -2 no
    // memory, -3 a missing or out-of-range argument, -7 an encoding other
    // than 0 and 10, -14 no engine for the language, -15 the engine
    // refused, 5 not found or no more entries. The holder's fields are
    // read and written under the instance mutex; the engine runs without
    // it. Client's thread; the texts handed out stay valid until the next
    // call of the same kind.
    std::int32_t newDictionary(std::uint32_t language, UserDictionaryHandle** out);
    std::int32_t deleteDictionary(UserDictionaryHandle* handle);
    std::int32_t activateDictionary(UserDictionaryHandle* handle);
    std::int32_t deactivateDictionary(UserDictionaryHandle* handle);
    std::int32_t getActiveDictionary(std::uint32_t language, UserDictionaryHandle** out);
    std::int32_t dictionaryLanguage(UserDictionaryHandle* handle, std::uint32_t* out);
    std::int32_t loadDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* path);
    std::int32_t saveDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* path);
    // A null value removes the key.
    std::int32_t updateDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* key,
                                  std::int32_t key_length, const char* value, std::int32_t value_length,
                                  std::int32_t encoding);
    std::int32_t lookupDictionary(UserDictionaryHandle* handle, std::uint32_t volume, const char* key,
                                  std::int32_t key_length, const char** value, std::int32_t* value_length,
                                  std::int32_t encoding);
    std::int32_t firstDictionaryEntry(UserDictionaryHandle* handle, std::uint32_t volume, const char** key,
                                      std::int32_t* key_length, const char** value, std::int32_t* value_length,
                                      std::int32_t encoding);
    std::int32_t nextDictionaryEntry(UserDictionaryHandle* handle, std::uint32_t volume, const char** key,
                                     std::int32_t* key_length, const char** value, std::int32_t* value_length,
                                     std::int32_t encoding);
    std::int32_t dictionaryEntry(UserDictionaryHandle* handle, std::uint32_t volume, const char** key,
                                 std::int32_t* key_length, const char** value, std::int32_t* value_length,
                                 std::int32_t encoding, bool first);
    // Volume-3 operations of the extension, the further arguments passed on.
    std::int32_t extDictionarySlot18(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                     void* c, void* d, std::int32_t e);
    std::int32_t extDictionarySlot19(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                     void* c, void* d, std::int32_t e);
    std::int32_t extDictionarySlot20(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                     void* c, void* d, std::int32_t e);
    std::int32_t extDictionarySlot21(UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                                     void* c, void* d, std::int32_t e);

    RomanizerHost* romanizerHost() const { return romanizer_; }
    FilterManager* filterManager() const { return filter_manager_; }
    BackendRecord* backEnd() const { return back_end_; }

    // Mark slots (worker, client and device thread): each under the slot
    // list's mutex, taken alone.
    std::int32_t mark_slot_take(MarkPayload payload);  // 1-based, 0 when none
    MarkPayload mark_slot_payload(std::int32_t slot);  // {0, 0} for an unknown slot
    void mark_slot_give_back(std::int32_t slot);
    void mark_slots_reset();

    // ---- Worker --------------------------------------------------------------

    // Command handlers (the command classes call them).
    void textHandler(char* text, std::uint32_t length, std::uint32_t sequence, std::uint32_t annotation_flag);
    void paramTextHandler(char* text, std::uint32_t length, std::uint32_t sequence);
    // The language command: the input so far finished, then, under the
    // instance mutex and without a stop, the engine of the key (or, when
    // the key has none, of the current dialect) made current, wired, its
    // output rate set up again and the ParamBlock's settings re-applied.
    // Codes that differ only in the variant keep the engine.
    void switchLanguage(DialectKey key, std::uint32_t sequence);
    // 1 when an engine exists (made and started when needed) for the key;
    // dialect 3 stands for the first of dialects 0, 1 and 2 of its
    // language and variant that has one, written into the key. Under the
    // instance mutex (worker).
    int resolveDialect(DialectKey* key);
    void indexMarkHandler(std::uint32_t value, std::uint32_t sequence);
    void controlValueHandler(std::uint32_t value, std::uint32_t sequence);
    void holdHandler();
    // Destroys the hold (worker not in it; under mutex_ or at destruction).
    void freeHold();
    void endOfRequestHandler(std::uint32_t sequence);
    void setParamHandler(std::uint32_t selector, std::uint32_t value, std::uint32_t sequence);
    void filterHandler(std::uint32_t number, std::uint32_t on, std::uint8_t every_language, std::uint32_t sequence);
    void volumeHandler(std::uint32_t value, std::uint32_t sequence);
    void outputRateHandler(std::uint32_t value, std::uint32_t sequence);
    void speedHandler(std::uint32_t value, std::uint32_t sequence);
    void voiceText30Handler(std::uint32_t value, std::uint32_t sequence);
    void voiceText31Handler(std::uint32_t value, std::uint32_t sequence);
    void pitchBaselineHandler(std::uint32_t value, std::uint32_t sequence);
    void pitchRangeHandler(std::uint32_t value, std::uint32_t sequence);
    void voiceText32Handler(std::uint32_t value, std::uint32_t sequence);
    void voice13Handler(std::uint32_t value, std::uint32_t sequence);
    void namedMarkHandler(std::uint32_t kind, std::uint32_t text);
    void wideBandHandler(std::uint32_t value, std::uint32_t sequence);
    void endPauseHandler(std::uint32_t value, std::uint32_t sequence);
    void userDictionariesHandler(std::uint32_t value, std::uint32_t sequence);

    // Text intake (worker; the romanizer host calls addEngineText, and
    // endOfText from romSetParam, also on the client's thread in
    // selectLanguage). See zpi_text_intake.cpp.
    void addEngineText(const char* text, std::uint32_t length) override;
    void endOfText() override;
    bool escapesVerticalBar() override { return kEscapesVerticalBar; }
    // The instance's filters loaded for exactly the code (filter_run_all);
    // the text itself without a manager. The worker's text command runs the
    // current code; the text-add pre-scan runs code 0 on the client's thread.
    const char* runFilters(const char* text, std::uint32_t code) override;

    // ---- Filters (zpi_filters.cpp) -------------------------------------------
    // Each forwards to the FilterManager operation of the same role, which
    // takes the manager's own lock (after the instance mutex when a caller
    // holds that). Without a manager each answers 0, the load -3. Client's
    // thread, or the worker for the filter switch command, the filter
    // annotations and the language switch.
    // filter_load; the filter loaded becomes the current filter.
    std::int32_t loadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) override;
    std::int32_t unloadFilter(FilterInterface* filter);          // filter_unload
    std::int32_t activateFilter(FilterInterface* filter);        // filter_activate
    std::int32_t deactivateFilter(FilterInterface* filter);      // filter_deactivate
    // filter_activate_index / filter_deactivate_index for the current
    // language only; 0.
    std::int32_t activateFilterIndex(std::uint32_t index);
    std::int32_t deactivateFilterIndex(std::uint32_t index);
    // The same, with the filters of language 0 when `every_language` is set; 0.
    std::int32_t activateFilterIndexFor(std::uint32_t index, std::uint8_t every_language) override;
    std::int32_t deactivateFilterIndexFor(std::uint32_t index, std::uint8_t every_language) override;
    std::int32_t unloadFilterIndex(std::uint32_t language, std::uint32_t index) override;  // filter_unload_index
    std::int32_t suspendFilters();                               // filter_suspend_all; 0
    std::int32_t filterIsActive(std::uint32_t index);            // filter_index_active
    // filter_query (the filter's query runs only when the flag is nonzero); 0.
    std::int32_t filterQuery(FilterInterface* filter, const char* first, std::int32_t flag,
                             const char* second);
    // filter_list_indexes; without a manager the count becomes 0.
    void listFilters(std::uint32_t language, std::int32_t* indexes, std::uint32_t* count);
    // filter_describe (256-byte output); "Unknown Filter" without a manager.
    std::int32_t filterDescription(std::uint32_t language, std::uint32_t index, char* out);
    std::uint8_t filterAutoFlag(std::uint32_t language, std::uint32_t index);  // filter_auto_flag
    // filter_language_changed, after a language switch.
    void filtersLanguageChanged(std::uint32_t code);
    FilterInterface* currentFilter() const { return current_filter_; }

    // FilterHost: what the filter manager and its HostServices read. The
    // language is the dialect code in force: the worker's own word, also
    // read by client-thread index switches, which the module never makes
    // while the worker switches language. The parameters are param_get on
    // the ParamBlock, under its Mutex. Any thread.
    std::uint32_t filterCurrentLanguage() override;
    int filterParamGet(int kind, int number, std::int32_t* place) override;
    // The SSML filter's services: the engine configuration's dialects and
    // the voice datasets (engine/instance/ssml_engine_services.h). Any thread.
    SsmlEngineServices* filterSsmlServices() override;

    // Output and event dispatch (worker; selectLanguage also on the
    // client's thread).
    int wireCallbacks(EngineObject* engine);  // 1, or 0 on a failure
    std::int32_t setupOutputRate(const OutputFormat* format);
    void clearWordCallbacks();
    void installWordCallbacks();
    void markHandler(std::uint32_t kind, std::uint32_t value);
    void consumeMarks(std::int32_t n);
    void finishOutput();
    void afterRequest();
    void reportEngineFailure();
    void reportRomanizerFailure(std::int32_t flag);
    void reportDeviceFailure();
    // Waits until the client let go of every full audio block the worker
    // handed over; at once when there is none. Worker.
    void awaitAudioSend();

    // ---- State, for the command interface and the tests ----------------------

    EngineObject* engine() const { return engine_; }
    const DialectKey& dialect() const { return dialect_; }
    CallbackMailbox* callbackMailbox() const { return callbacks_; }
    ParamBlock* params() const { return params_; }
    LanguageTable* languages() { return &languages_; }
    std::int32_t constructionStatus() const { return construction_status_; }
    std::int32_t pendingCount();  // takes the instance mutex
    std::int32_t inputCount() const { return input_count_; }
    std::uint32_t callbackFlags() const { return callback_flags_; }
    std::int32_t textMode() const { return text_mode_; }
    void setTextMode(std::int32_t mode) { text_mode_ = mode; }
    std::int32_t endPauseMode() const { return end_pause_mode_; }
    std::int32_t endState() const { return end_state_; }
    void setEndState(std::int32_t state) { end_state_ = state; }
    std::int32_t userDictionarySwitch() const { return user_dictionaries_; }
    std::int32_t wideBand() const { return wide_band_; }
    bool phonemeOutputOn() const { return phoneme_buffer_ != nullptr; }
    bool hasResampler() const { return resampler_ != nullptr; }
    const OutputFormat& outputFormat() const { return output_format_; }
    Mutex& instanceMutex() { return mutex_; }
    // The three conversion buffers of the user dictionaries (arena blocks,
    // freed at destruction).
    void** conversionBuffers() { return conversion_; }

protected:
    // The parts go in the documented order; the worker was joined by destroy.
    ~ZPIInstance() override;

private:
    // Post with sequence and count; see zpi_instance.cpp.
    std::int32_t postCommand(ZPICommand* message, std::uint32_t sequence, std::int32_t count,
                             bool destroy_on_refusal);
    std::uint32_t nextSequence() const { return static_cast<std::uint32_t>(callbacks_->awaitedSync()) + 1; }
    std::int32_t postText(bool parameter, const char* text, std::uint32_t length, std::uint32_t annotation_flag);
    std::int32_t ensureDeviceRunning(bool* started);
    void lowerPending(std::int32_t n);  // under the instance mutex
    // End-of-text step for the setting handlers.
    void beforeSetting() { endOfText(); }
    bool hasCallback() { return callbacks_->callback() != nullptr; }
    void postEvent(std::int32_t kind, std::int32_t value);  // only with a callback
    void sendEvent(std::int32_t kind, std::int32_t value);  // only with a callback; waits
    void sendPartialBuffer();
    // Buffer output: the samples gathered, the client's buffer handed over
    // when full (zpi_output.cpp).
    void bufferSamples(const std::int32_t* samples, std::int32_t count);
    // Hands the gathered samples to the client: `deferred` posts a full
    // block through the ring; otherwise they are copied into the client's
    // buffer and sent once the blocks before are done.
    void handOverBuffer(bool deferred);
    // The ring's blocks for a buffer of size_bytes; none when they cannot
    // be had (the samples then go straight into the client's buffer).
    void reserveBlocks(std::uint32_t size_bytes);
    void freeBlocks();
    void readPhonemeOutput();
    void flushPhonemeOutput();
    void copyPhonemeText();
    // Kind 3 with the dialect's phoneme row of the name word, when there is one.
    void postPhonemeEvent(std::int32_t name_word);
    // Posts what the slot's mark stands for and gives the slot back (worker,
    // or the device thread for the marks it has played).
    void dispatchSlot(std::int32_t slot);
    // The device at the end of a request: played out up to a drain mark,
    // then stopped. Worker, under the instance mutex, with a device.
    void drainDevice();
    // The device branch of stopSpeech: 0 or -16. Client's thread.
    std::int32_t stopDevice();
    void insertSlot(std::int32_t slot);  // EngineObject::insertMark, failure reported
    void freeResampler();
    // The holder of the language, made on first use when `make`; under the
    // instance mutex. Null when there is none.
    EngineHolder* dictionaryHolder(std::uint32_t language, bool make);
    std::int32_t extensionSlot(int slot, UserDictionaryHandle* handle, std::uint32_t volume, void* a, void* b,
                               void* c, void* d, std::int32_t e);
    int addInternalText(const char* text);  // addTextAndFlush with the internal-text flag; 0 on success
    void replaceEngine(DialectKey key);     // the language switch proper; under the instance mutex

    // Engine callbacks (user data = the instance).
    static int sampleHandler(std::int32_t count, std::int32_t* samples, void* user);
    static int markReachedHandler(std::int32_t slot, void* user);
    static int eventHandler(std::int32_t event, std::int32_t time, void* user);
    static void inputWordHandler(int count, void* user);
    static void queuedMarkHandler(void* user, int value);
    static void wordMarkHandler(int value, void* user);
    static void annotationHandler(int code, int value, void* user);
    // A mark that the audio device has played up to (device thread): the
    // slot is dispatched as a reached mark is.
    static int deviceMarkHandler(void* user, std::int32_t slot);

    Resampler* resampler_ = nullptr;
    LanguageTable languages_{};
    ConfigReader config_reader_{};              // opened at construction, closed at destruction
    EngineObject* engine_ = nullptr;
    DialectKey dialect_{};
    Mutex mutex_;                               // the instance mutex
    std::atomic<std::uint32_t> busy_{0};        // polled by the client; cleared by its poll or stop
    std::int32_t input_count_ = 0;              // worker; cleared when the worker is idle
    std::int32_t pending_count_ = 0;            // guarded by mutex_
    std::int32_t last_mark_input_count_ = 0;    // worker
    CountedList marks_;                         // worker: {slot, characters since the previous mark}
    SharedObjectEntry* device_entry_ = nullptr;
    OutputFormat output_format_{2, 11025, 16};
    AudioDeviceThread* device_thread_ = nullptr;
    SlotList slots_{};                          // guarded by slot_mutex_
    Mutex slot_mutex_;
    QRNEvent device_drain_;
    CallbackMailbox* callbacks_;                // not owned
    ParamBlock* params_;                        // not owned
    std::int16_t* buffer_ = nullptr;            // caller's sample buffer
    std::uint32_t buffer_bytes_ = 0;
    std::uint32_t buffer_fill_ = 0;             // samples; worker (cleared by stop when idle)
    // Full blocks on their way to the client while the worker gathers the
    // next; set with buffer_. Only the worker leaves blocks on their way,
    // and it waits for them before it posts or sends anything else and
    // before its command ends; other threads that post events (the
    // device's marks, the client's language set-up) find none.
    AudioBlockRing blocks_;
    char* phoneme_buffer_ = nullptr;            // caller's
    char* phoneme_internal_ = nullptr;          // arena, capacity x 4 + 4
    std::uint32_t phoneme_capacity_ = 0;        // capacity - 1
    std::uint32_t phoneme_length_ = 0;
    std::atomic<std::int32_t> engine_failure_reported_{0};
    std::atomic<std::int32_t> romanizer_failure_reported_{0};
    std::atomic<std::int32_t> device_failed_{0};
    std::atomic<std::int32_t> request_failed_{0};  // an engine failure since the request began
    void* conversion_[3] = {nullptr, nullptr, nullptr};
    EventSemaphore* hold_ = nullptr;            // made by the first hold, under mutex_
    static constexpr std::int32_t kHoldIdle = 0;
    static constexpr std::int32_t kHoldWaiting = 1;   // the worker waits on the hold
    static constexpr std::int32_t kHoldStopping = 2;  // a stop runs: holds do not wait
    std::atomic<std::int32_t> hold_state_{kHoldIdle};
    RomanizerHost* romanizer_ = nullptr;
    RingQueue* mark_queue_ = nullptr;           // {value, kind} records (flags 0x200 only)
    std::uint32_t callback_flags_ = 0;
    std::int32_t construction_status_ = 0;
    std::uint32_t corpora_ = 0;
    BackendRecord* back_end_ = nullptr;
    std::int32_t stop_cleared_word_ = 0;
    std::int32_t internal_text_ = 0;            // 1 while the instance adds its own annotations
    std::int32_t no_interface3_ = -1;
    FilterManager* filter_manager_ = nullptr;
    FilterInterface* current_filter_ = nullptr;  // loaded by the last filter load (2008)
    std::uint8_t output_mode_changed_ = 0;
    std::int32_t back_end_active_ = 0;
    std::int32_t wide_band_ = 0;
    std::int32_t end_pause_mode_ = 1;
    std::int32_t end_state_ = 0;
    std::int32_t text_mode_ = 0;
    std::int32_t user_dictionaries_ = 1;
};

// The instance in the arena with its worker started; null when the arena
// refuses, a part of it could not be made (constructionStatus) or the
// worker would not start. Ends through destroy(1). Client's thread.
ZPIInstance* zpi_instance_new(CallbackMailbox* callbacks, ParamBlock* params, std::uint32_t dialect_code);
// The same with dialect 0 and the worker not started.
ZPIInstance* zpi_instance_new_no_start(CallbackMailbox* callbacks, ParamBlock* params);

// The value command classes. 2011 and 2013 are each three and two classes.
using IndexMarkCommand = ValueCommand<kCmdIndexMark, &ZPIInstance::indexMarkHandler>;
using ControlValueCommand = ValueCommand<kCmdControlValue, &ZPIInstance::controlValueHandler>;
using VolumeCommand = ValueCommand<kCmdVolume, &ZPIInstance::volumeHandler>;
using OutputRateCommand = ValueCommand<kCmdOutputRate, &ZPIInstance::outputRateHandler>;
using SpeedCommand = ValueCommand<kCmdSpeedOrText, &ZPIInstance::speedHandler>;
using VoiceText30Command = ValueCommand<kCmdSpeedOrText, &ZPIInstance::voiceText30Handler>;
using VoiceText31Command = ValueCommand<kCmdSpeedOrText, &ZPIInstance::voiceText31Handler>;
using PitchBaselineCommand = ValueCommand<kCmdPitchBaseline, &ZPIInstance::pitchBaselineHandler>;
using PitchRangeCommand = ValueCommand<kCmdPitchRange, &ZPIInstance::pitchRangeHandler>;
using VoiceText32Command = ValueCommand<kCmdPitchRange, &ZPIInstance::voiceText32Handler>;
using Voice13Command = ValueCommand<kCmdVoice13, &ZPIInstance::voice13Handler>;
using WideBandCommand = ValueCommand<kCmdWideBand, &ZPIInstance::wideBandHandler>;
using EndPauseCommand = ValueCommand<kCmdEndPause, &ZPIInstance::endPauseHandler>;
using UserDictionariesCommand = ValueCommand<kCmdUserDictionaries, &ZPIInstance::userDictionariesHandler>;

template <class Command>
std::int32_t ZPIInstance::postValue(std::uint32_t value) {
    if (!mutex_.wait()) return kZpiNoMemory;
    const std::uint32_t sequence = nextSequence();
    Command* message = message_new<Command>(this, value, sequence);
    std::int32_t status = kZpiNoMemory;
    if (message != nullptr) status = postCommand(message, sequence, 1, false);
    mutex_.release();
    return status;
}

}  // namespace lorvana
