// EngineObject: the one object through which the engine drives a rule
// program. It owns one engine context and offers 42 methods, numbered as
// the slots of its table of operations. Every method but the dictionary
// forwards makes the context's language record the calling thread's
// language in force for the call.
//
// Method kinds:
//   guarded  with the failed flag clear, runs the operation and sets the
//            flag when it answers exactly 1; with the flag set answers 1
//            without running. While paused the answer is 0 (the operation
//            still runs).
//   setter   with the failed flag set answers 1 without running; else the
//            operation's answer. Never sets the flag, never masked.
//   plain    installs the language and forwards.
// Making an object also installs the rules' user-dictionary calls
// (user_dictionary_lookup.h), so that every engine context can reach them.
//   forward  neither installs the language nor checks the flags.
// Results are 0 for success and 1 for failure unless said otherwise; the
// detailed error code (-1 to -8, engine_run.h) stays in the command record.
//
// Threads: one thread at a time uses an object (the instance's worker, or
// the main thread for the stop sequence and language set-up, serialised by
// the instance). setPaused may come from the main thread while the worker
// is inside a method, so the paused and failed flags are atomic. No lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/core/rule_context.h"

namespace lorvana {

class EngineObject;
class UserDictionary;

// Made by the factory only (engine_factory.h); null when the arena refuses.
EngineObject* engine_object_new();

class EngineObject {
public:
    // Sets the reference count to 0 and creates the context for the
    // language in force; a failed creation sets the failed flag for good.
    EngineObject();

    int QueryInterface(std::int32_t id, void** out);  // 0: ids 1 and 2 store this (answer 1)
    std::int32_t AddRef();                             // 1
    std::int32_t Release();                            // 2: at 0 destroys the context and frees this
    int start();                                        // 3 guarded
    int runToEnd();                                     // 4 guarded; does not return the first time
    int addText(const char* text);                      // 5 guarded
    int addTextAndFlush(const char* text);              // 6 guarded
    // 7 guarded: stores the two status words and answers the error code
    // itself (negative, so it never sets the failed flag).
    int getStatus(std::int32_t* first, std::int32_t* second);
    int restart();                                                       // 8 guarded
    int readOutput(char* buffer, std::uint32_t size, std::uint32_t* count);  // 9 guarded
    // 10 guarded; buffer holds size + 1 characters.
    int getErrorMessage(char* buffer, std::uint32_t size, std::uint32_t* count);
    int setPaused(std::int32_t flag);                   // 11: clears the failed flag
    int flush();                                        // 12 guarded
    int interrupt();                                    // 13 guarded: code -7, asks the rules to stop
    int isBusy();                                       // 14 guarded
    int outputStatus();                                 // 15 guarded: 0
    int setOutputFile(const char* name);                // 16 guarded
    int setSampleCallback(OutputSampleFn fn, void* user);      // 17 guarded
    int setDurationCallback(OutputDurationFn fn, void* user);  // 18 setter
    int setWordCallback(WordCallback fn, void* user);          // 19 setter
    int setMarkCallback(OutputMarkFn fn, void* user);          // 20 setter
    int setEventCallback(OutputEventFn fn, void* user);        // 21 setter
    int setAnnotationCallback(AnnotationCallback fn, void* user);  // 22 setter
    int insertMark(std::int32_t mark, std::int32_t time_ms);     // 23 guarded
    int insertMarkAlt(std::int32_t mark, std::int32_t time_ms);  // 24 guarded, as 23
    int setControlValue(std::int32_t value);            // 25 setter
    int close();                                        // 26: runs even when failed
    // 27 to 36: the user dictionaries (user_dictionary.h). The forwards
    // answer 3 for a null dictionary (36: null), and 31 to 33 also for a
    // null name or key; otherwise the dictionary's own answer.
    UserDictionary* newDictionary();                                     // 27 plain: null when it cannot be made
    UserDictionary* getActiveDictionary();                               // 28 plain
    int setActiveDictionary(UserDictionary* dictionary);                 // 29 plain: 0
    int deleteDictionary(UserDictionary* dictionary);                    // 30 forward: 0
    int loadDictionary(UserDictionary* dictionary, std::int32_t volume, const char* file);   // 31 plain
    int saveDictionary(UserDictionary* dictionary, std::int32_t volume, const char* file);   // 32 forward
    int updateDictionary(UserDictionary* dictionary, std::int32_t volume, const char* key,
                         const char* value);                                                 // 33 forward
    int firstDictionaryEntry(UserDictionary* dictionary, std::int32_t volume, const char** key,
                             const char** value);                                            // 34 forward
    int nextDictionaryEntry(UserDictionary* dictionary, std::int32_t volume, const char** key,
                            const char** value);                                             // 35 forward
    const char* lookupDictionary(UserDictionary* dictionary, std::int32_t volume, const char* key);  // 36 forward
    int setAuxCallback1(AuxCallback1 fn, void* user);    // 37 setter
    int setAuxCallback2(AuxCallback2 fn, void* user);    // 38 setter
    int setAuxCallback3(AuxCallback3 fn, void* user);   // 39 setter
    int setAuxCallback4(AuxCallback4 fn, void* user);   // 40 setter
    int readSecondOutput(char* buffer, std::uint32_t size, std::uint32_t* count);  // 41 guarded

    RuleContext* context() const { return context_; }
    bool failed() const { return failed_.load(std::memory_order_relaxed) != 0; }
    bool paused() const { return paused_.load(std::memory_order_relaxed) != 0; }
    std::int32_t references() const { return references_; }

private:
    template <class Operation>
    int guarded(Operation operation);
    template <class Operation>
    int setter(Operation operation);

    std::int32_t references_ = 0;
    RuleContext* context_ = nullptr;
    std::atomic<std::int32_t> failed_{0};
    std::atomic<std::int32_t> paused_{0};
};

}  // namespace lorvana
