// EngineFactory: the one static object that makes EngineObjects, and its
// only entry, engine_object_create.
//
// Threads: initialised on first use without a lock; the first use happens
// during an instance's language set-up, under the instance mutex. Reference
// counts are not locked (the factory is never destroyed).
#pragma once

#include <cstdint>

namespace lorvana {

class EngineFactory {
public:
    // Ids 1 and 3 store the factory and add a reference (answer 1); others
    // store null (answer 0).
    int QueryInterface(std::int32_t id, void** out);
    std::int32_t AddRef();          // answers 0
    std::int32_t Release();         // answers 0
    void reserved_slot3() {}        // no role
    std::int32_t reserved_slot4();  // answers 0

    std::int32_t available = 0;     // 1 once first used
};

EngineFactory& engine_factory();

// Stores null in out, then: kinds 1 and 2 make a new EngineObject (for the
// language in force), store it and add one reference; kind 3 stores the
// factory and adds a reference to it; other kinds store nothing. Answers 1
// when out is not null, else 0.
int engine_object_create(std::int32_t kind, void** out);

}  // namespace lorvana
