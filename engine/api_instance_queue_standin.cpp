// Stand-in for the text queue until it is built: nothing is ever queued,
// added text goes nowhere and the synchronisation only requests synthesis.
#include "engine/api_instance.h"
#include "engine/command_interface.h"

namespace lorvana {

int instance_add_text(ApiInstance* instance, const char* text) { return instance != nullptr && text != nullptr; }

int instance_synchronize(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    return instance_set_error(cmd_synthesize(instance->handle), instance) == kZpiOk ? 1 : 0;
}

int instance_flush_queue(ApiInstance*) { return 1; }

void instance_free_queue(ApiInstance* instance) {
    instance->queue_head = nullptr;
    instance->queue_tail = nullptr;
}

}  // namespace lorvana
