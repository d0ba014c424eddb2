// FilterHost: the engine instance as its filters see it.
//
// The engine's ZPIInstance implements this interface (the filters layer sits
// below the engine and cannot name it). Its FilterManager reads the current
// language through it, and the manager's HostServices read the instance's
// ParamBlock through it.
#pragma once

#include <cstdint>

#include "filters/ssml_engine_services.h"

namespace lorvana {

class FilterHost {
public:
    // The instance's current language code (0x70000 for the dialect of this
    // system). Any thread; the instance keeps the code in a word that the
    // main thread may read while the worker changes it.
    virtual std::uint32_t filterCurrentLanguage() = 0;

    // param_get over the instance's ParamBlock: kind 0 takes the engine
    // numbers 0 to 4 and 13 to 16 (2 dialect code, 16 selected voice), kind
    // 1 the voice numbers 5 to 12 (voice parameters 0 to 7). Stores the value
    // and answers 0; any other number stores -1 and answers 250; a null place
    // answers 253. Any thread; takes the ParamBlock's Mutex for the read.
    virtual int filterParamGet(int kind, int number, std::int32_t* place) = 0;

    // The engine services of the SSML filter (filters/ssml_engine_services.h);
    // null, the answer of an instance without them, leaves the SSML filter no
    // registered dialect and no voice dataset. Any thread.
    virtual SsmlEngineServices* filterSsmlServices() { return nullptr; }

protected:
    FilterHost() = default;
    ~FilterHost() = default;
    FilterHost(const FilterHost&) = default;
    FilterHost& operator=(const FilterHost&) = default;
};

}  // namespace lorvana
