// How text and index marks enter a front-end API instance and reach the
// command interface.
//
// Queued mode (instance parameter 0 = 1): every text and mark waits in the
// instance's queue with a snapshot of the 18 parameters and the active voice
// taken when it was added; instance_synchronize sends the queue in one batch
// inside one hold of the worker, each node preceded by a push of its own
// snapshot, then asks for synthesis. Direct mode: each call pushes what
// changed and sends at once.
//
// Threads: the client's thread only; the queue has no lock. The command
// interface does its own locking.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/text_queue/annotation_prepass.h"
#include "engine/api/api_instance.h"
#include "engine/voices/voice_slot.h"

namespace lorvana {

inline constexpr std::int32_t kTextNode = 0;
inline constexpr std::int32_t kIndexNode = 1;

// One queued text or index mark (engine memory, zeroed; owned by the
// instance's queue until it is sent or freed).
struct TextQueueNode {
    std::int32_t kind;           // kTextNode or kIndexNode
    char* text;                  // text nodes: an engine-memory copy, NUL-terminated, owned
    std::int64_t mark;           // index nodes: the mark value, widened
    std::int32_t params[kInstanceParamCount];  // the instance's parameters when made
    VoiceSlot voice;             // the instance's active voice when made
    TextQueueNode* next;
};
static_assert(std::is_trivially_destructible_v<TextQueueNode>);

// 1 when the text was taken (queued, sent, or empty), else 0; 0 for a null
// instance. Refuses while busy. `text` is NUL-terminated in the client's
// encoding: UTF-16 for SSML in a wide-text dialect, else the dialect's
// single-byte set.
int instance_add_text(ApiInstance* instance, const char* text);
// 1 or 0; 1 for a null instance. Refuses while busy.
int instance_insert_index(ApiInstance* instance, std::uint32_t value);
// Sends the queue and asks for synthesis: 1 or 0; 0 for a null instance.
// Refuses while busy.
int instance_synchronize(ApiInstance* instance);
// Sends every queued node in order inside one hold: 1, or 0 when a push or
// a send failed (the rest is freed, the hold still released). The queue is
// empty afterwards in every case.
int instance_flush_queue(ApiInstance* instance);
// Frees every node and empties the queue.
void instance_free_queue(ApiInstance* instance);
// The same after refusing while busy: 1 or 0.
int instance_clear_queue(ApiInstance* instance);

// A text node holding a copy of `length` bytes of the text and the
// snapshots, or null when no memory is left. With `prepass` 1 the copy
// goes through annotation_prepass against the instance's own parameters and
// active voice (the snapshot is taken first).
TextQueueNode* text_node_create(ApiInstance* instance, const char* text, std::int32_t length, std::int32_t prepass);
// An index node with the snapshots, or null.
TextQueueNode* index_node_create(ApiInstance* instance, std::uint32_t value);
// Links the node at the tail of the instance's queue.
void queue_append(ApiInstance* instance, TextQueueNode* node);

}  // namespace lorvana
