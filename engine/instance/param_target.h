// ParamTarget: the engine instance as the settings and the text-add
// pre-scan see it: the commands they post to its worker, the filter
// operations of the filter annotations, its corpora word and the filter
// run of added text. ZPIInstance implements it; each operation is the
// instance method of the same name (engine/instance/zpi_instance.h).
//
// Threads: the client's thread. Locks: as the instance methods (the
// instance mutex inside each post, the filter manager's own lock inside
// each filter operation).
#pragma once

#include <cstdint>

namespace lorvana {

class FilterInterface;

// The value commands that the settings post, by their handler (2011 and
// 2013 are each shared by several handlers).
enum class ValuePost : std::int32_t {
    kControlValue,     // 2003
    kVolume,           // 2009
    kOutputRate,       // 2010
    kSpeed,            // 2011
    kVoiceText30,      // 2011, a region text
    kVoiceText31,      // 2011, a region text
    kPitchBaseline,    // 2012
    kPitchRange,       // 2013
    kVoiceText32,      // 2013, a region text
    kVoice13,          // 2014
    kWideBand,         // 2017
    kEndPause,         // 2018
    kUserDictionaries, // 2019
};

class ParamTarget {
public:
    virtual std::int32_t addText(const char* text, std::uint32_t length, std::uint32_t annotation_flag) = 0;  // 2000
    virtual std::int32_t addParamText(const char* text, std::uint32_t length) = 0;                         // 2006
    virtual std::int32_t setDialect(std::uint32_t code) = 0;                                               // 2001
    virtual std::int32_t setParam(std::uint32_t selector, std::uint32_t value) = 0;                        // 2007
    virtual std::int32_t setFilter(std::uint32_t number, std::uint32_t on, std::uint8_t every_language) = 0; // 2008
    virtual std::int32_t postValueCommand(ValuePost which, std::uint32_t value) = 0;
    // 2015 or 2016; the text is copied.
    virtual std::int32_t postNamedMark(std::int32_t code, const char* text) = 0;
    virtual std::int32_t loadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) = 0;
    virtual std::int32_t activateFilterIndexFor(std::uint32_t index, std::uint8_t every_language) = 0;
    virtual std::int32_t deactivateFilterIndexFor(std::uint32_t index, std::uint8_t every_language) = 0;
    virtual std::int32_t unloadFilterIndex(std::uint32_t language, std::uint32_t index) = 0;
    // The filtered text (valid until the next run), or the text itself.
    virtual const char* runFilters(const char* text, std::uint32_t code) = 0;
    // The language's corpora word: nonzero puts the volume annotation
    // before its command.
    virtual std::uint32_t corporaWord() const = 0;

protected:
    ParamTarget() = default;
    ~ParamTarget() = default;
    ParamTarget(const ParamTarget&) = default;
    ParamTarget& operator=(const ParamTarget&) = default;
};

}  // namespace lorvana
