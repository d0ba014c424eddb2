#include "module/protocol/events.h"

#include "module/protocol/protocol_output.h"

namespace lorvana {

void event_index_mark(const char* name) {
    if (name) reply("700-%s\n700 INDEX MARK\n", name);
}

void event_begin() { reply("701 BEGIN\n"); }

void event_end() { reply("702 END\n"); }

void event_stop() { reply("703 STOP\n"); }

void event_pause() { reply("704 PAUSE\n"); }

void event_icon(const char* name) {
    if (name) reply("706-%s\n706 ICON\n", name);
}

}  // namespace lorvana
