/*
 * Runs each posted command on the worker: execute calls the handle of the command's class, which
 * passes the payload to one handler of the instance, and then waits for the audio that handler
 * sent. The destructors give back the texts that the messages own.
 */
#include "engine/instance/zpi_command.h"

#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {

void ZPICommand::execute() {
    handle();
    instance->awaitAudioSend();
}

void TextCommand::handle() { instance->textHandler(text, length, sequence, annotation_flag); }
TextCommand::~TextCommand() {
    if (text != nullptr) ralMemFree(text);
}

void ParamTextCommand::handle() { instance->paramTextHandler(text, length, sequence); }
ParamTextCommand::~ParamTextCommand() {
    if (text != nullptr) ralMemFree(text);
}

void LanguageCommand::handle() { instance->switchLanguage(key, sequence); }

void HoldCommand::handle() { instance->holdHandler(); }

void EndOfRequestCommand::handle() { instance->endOfRequestHandler(sequence); }

void SetParamCommand::handle() { instance->setParamHandler(selector, value, sequence); }

void FilterCommand::handle() { instance->filterHandler(number, on, every_language, sequence); }

void NamedMarkCommand::handle() {
    // One class serves two codes, so the stored code picks the mark kind.
    instance->namedMarkHandler(type() == kCmdNamedMark4 ? kMarkNamed4 : kMarkNamed5, text);
}
NamedMarkCommand::~NamedMarkCommand() {
    // The copy is kept as a region value and must become an address again before it is freed.
    if (text != 0) region_free(region_address(text));
}

}  // namespace lorvana
