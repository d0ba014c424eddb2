/*
 * Hands out new engine objects, or the factory itself, through one creation call. engine_factory
 * marks the static factory available each time it is asked for, so the check in
 * engine_object_create passes. The factory's own counting calls change nothing.
 */
#include "engine/engine_object/engine_factory.h"

#include "engine/engine_object/engine_object.h"

namespace lorvana {
namespace {

// Process-wide: one factory serves every instance and is never destroyed.
EngineFactory g_factory;

}  // namespace

int EngineFactory::QueryInterface(std::int32_t id, void** out) {
    if (id == 1 || id == 3) {
        *out = this;
        AddRef();
        return 1;
    }
    *out = nullptr;
    return 0;
}

std::int32_t EngineFactory::AddRef() { return 0; }
std::int32_t EngineFactory::Release() { return 0; }
std::int32_t EngineFactory::reserved_slot4() { return 0; }

EngineFactory& engine_factory() {
    g_factory.available = 1;
    return g_factory;
}

int engine_object_create(std::int32_t kind, void** out) {
    EngineFactory& factory = engine_factory();
    *out = nullptr;
    if (kind == 1 || kind == 2) {
        if (factory.available != 0) {
            EngineObject* engine = engine_object_new();
            if (engine != nullptr) {
                // This reference belongs to the caller. When no engine could be made, out keeps
                // the null stored above and the answer is 0.
                engine->AddRef();
                *out = engine;
            }
        }
    } else if (kind == 3) {
        *out = &factory;
        factory.AddRef();
    }
    return *out != nullptr ? 1 : 0;
}

}  // namespace lorvana
