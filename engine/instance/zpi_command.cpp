#include "engine/instance/zpi_command.h"

#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"

namespace lorvana {

void TextCommand::execute() { instance->textHandler(text, length, sequence, annotation_flag); }
TextCommand::~TextCommand() {
    if (text != nullptr) ralMemFree(text);
}

void ParamTextCommand::execute() { instance->paramTextHandler(text, length, sequence); }
ParamTextCommand::~ParamTextCommand() {
    if (text != nullptr) ralMemFree(text);
}

void LanguageCommand::execute() { instance->switchLanguage(key, sequence); }

void HoldCommand::execute() { instance->holdHandler(); }

void EndOfRequestCommand::execute() { instance->endOfRequestHandler(sequence); }

void SetParamCommand::execute() { instance->setParamHandler(selector, value, sequence); }

void FilterCommand::execute() { instance->filterHandler(number, on, every_language, sequence); }

void NamedMarkCommand::execute() {
    instance->namedMarkHandler(type() == kCmdNamedMark4 ? kMarkNamed4 : kMarkNamed5, text);
}
NamedMarkCommand::~NamedMarkCommand() {
    if (text != 0) region_free(region_address(text));
}

}  // namespace lorvana
