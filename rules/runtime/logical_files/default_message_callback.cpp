#include "rules/runtime/logical_files/default_message_callback.h"

namespace lorvana {

void cmd_default_callback(RuleContext* /*ctx*/, const char* /*tag*/, const char* /*format*/, ...) {}

}  // namespace lorvana
