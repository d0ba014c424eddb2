// ZPICommand: the messages that the client's thread posts to an engine
// instance's worker. Each carries the instance and a payload; every command
// but the hold (2004) also carries a sequence number. Codes 2011 and 2013
// are shared by several classes: the class, not the code, selects the
// handler (each class's execute calls its own handler on the worker).
//
// Messages live in the engine arena (message_new) and end through their
// slot 0; text copies belong to the message and go with it.
//
// Threads: made on the client's thread under the instance mutex, executed
// on the worker.
#pragma once

#include <cstdint>

#include "engine/language/dialect_key.h"
#include "platform/messages/message.h"

namespace lorvana {

class ZPIInstance;

enum ZpiCommandCode : std::int32_t {
    kCmdText = 2000,
    kCmdLanguage = 2001,
    kCmdIndexMark = 2002,
    kCmdControlValue = 2003,
    kCmdHold = 2004,
    kCmdEndOfRequest = 2005,
    kCmdParamText = 2006,
    kCmdSetParam = 2007,
    kCmdFilter = 2008,
    kCmdVolume = 2009,
    kCmdOutputRate = 2010,
    kCmdSpeedOrText = 2011,   // voice parameters 11, 30, 31
    kCmdPitchBaseline = 2012,
    kCmdPitchRange = 2013,    // voice parameters 8, 32
    kCmdVoice13 = 2014,
    kCmdNamedMark4 = 2015,
    kCmdNamedMark5 = 2016,
    kCmdWideBand = 2017,
    kCmdEndPause = 2018,
    kCmdUserDictionaries = 2019,
};

class ZPICommand : public MessageBase {
public:
    ZPICommand(std::int32_t code, ZPIInstance* instance, std::uint32_t sequence)
        : MessageBase(code), instance(instance), sequence(sequence) {}
    // The handler, then the wait for the audio blocks it left on their way
    // to the client, so that none outlives its command.
    void execute() final;
    virtual void handle() = 0;

    ZPIInstance* instance;
    std::uint32_t sequence;  // 0 for the hold
};

// 2000: an owned, terminated text copy.
class TextCommand : public ZPICommand {
public:
    TextCommand(ZPIInstance* instance, char* text, std::uint32_t length, std::uint32_t sequence,
                std::uint32_t annotation_flag)
        : ZPICommand(kCmdText, instance, sequence), text(text), length(length), annotation_flag(annotation_flag) {}
    void handle() override;  // ZPIInstance::textHandler

    char* text;  // arena; freed with the message
    std::uint32_t length;
    std::uint32_t annotation_flag;

protected:
    ~TextCommand() override;
};

// 2006: an owned parameter text (annotations written by the instance).
class ParamTextCommand : public ZPICommand {
public:
    ParamTextCommand(ZPIInstance* instance, char* text, std::uint32_t length, std::uint32_t sequence)
        : ZPICommand(kCmdParamText, instance, sequence), text(text), length(length) {}
    void handle() override;  // ZPIInstance::paramTextHandler

    char* text;  // arena; freed with the message
    std::uint32_t length;

protected:
    ~ParamTextCommand() override;
};

// 2001.
class LanguageCommand : public ZPICommand {
public:
    LanguageCommand(ZPIInstance* instance, std::uint32_t code, std::uint32_t sequence)
        : ZPICommand(kCmdLanguage, instance, sequence), key(dialect_key_of(code)) {}
    void handle() override;  // ZPIInstance::switchLanguage
    DialectKey key;
};

// 2004: no sequence, no count.
class HoldCommand : public ZPICommand {
public:
    explicit HoldCommand(ZPIInstance* instance) : ZPICommand(kCmdHold, instance, 0) {}
    void handle() override;  // ZPIInstance::holdHandler
};

// 2005.
class EndOfRequestCommand : public ZPICommand {
public:
    EndOfRequestCommand(ZPIInstance* instance, std::uint32_t sequence)
        : ZPICommand(kCmdEndOfRequest, instance, sequence) {}
    void handle() override;  // ZPIInstance::endOfRequestHandler
};

// 2007.
class SetParamCommand : public ZPICommand {
public:
    SetParamCommand(ZPIInstance* instance, std::uint32_t selector, std::uint32_t value, std::uint32_t sequence)
        : ZPICommand(kCmdSetParam, instance, sequence), selector(selector), value(value) {}
    void handle() override;  // ZPIInstance::setParamHandler
    std::uint32_t selector;
    std::uint32_t value;
};

// 2008.
class FilterCommand : public ZPICommand {
public:
    FilterCommand(ZPIInstance* instance, std::uint32_t number, std::uint32_t on, std::uint32_t sequence,
                  std::uint8_t every_language)
        : ZPICommand(kCmdFilter, instance, sequence), number(number), on(on), every_language(every_language) {}
    void handle() override;  // ZPIInstance::filterHandler
    std::uint32_t number;
    std::uint32_t on;
    std::uint8_t every_language;
};

// 2015, 2016: a region copy of the mark's text (region value), owned by
// the message until the handler has taken its own copy.
class NamedMarkCommand : public ZPICommand {
public:
    NamedMarkCommand(std::int32_t code, ZPIInstance* instance, std::uint32_t text, std::uint32_t sequence)
        : ZPICommand(code, instance, sequence), text(text) {}
    void handle() override;  // ZPIInstance::namedMarkHandler, mark kind 4 (2015) or 5 (2016)
    std::uint32_t text;  // region value of the copy, 0 when none

protected:
    ~NamedMarkCommand() override;
};

// The value commands {value, sequence}: 2002, 2003, 2009 to 2014 and 2017
// to 2019. Handler is the worker-side member of the instance.
using ZpiValueHandler = void (ZPIInstance::*)(std::uint32_t value, std::uint32_t sequence);

template <std::int32_t Code, ZpiValueHandler Handler>
class ValueCommand : public ZPICommand {
public:
    static constexpr std::int32_t kCode = Code;
    ValueCommand(ZPIInstance* instance, std::uint32_t value, std::uint32_t sequence)
        : ZPICommand(Code, instance, sequence), value(value) {}
    void handle() override { (instance->*Handler)(value, sequence); }
    std::uint32_t value;
};

}  // namespace lorvana
