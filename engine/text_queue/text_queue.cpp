/*
 * Carries text and index marks from an API instance to the command interface, either at once or
 * through a linked list of nodes that each hold a snapshot of the instance's settings. Adding to
 * the queue only builds and links a node; a flush later pushes each snapshot and sends its node in
 * order. Two sets of settings are kept apart: the instance's active ones, which describe text as
 * it is added, and the pushed ones, which describe what the engine was last given. Annotated text
 * has to update both, at adding and sending time for a queued node, or together for a direct send.
 */
#include "engine/text_queue/text_queue.h"

#include <cstring>

#include "engine/instance/command_interface.h"
#include "filters/added_text.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

std::int32_t length_of(const char* text) { return static_cast<std::int32_t>(std::strlen(text)); }

TextQueueNode* node_alloc(ApiInstance* instance, std::int32_t kind) {
    auto* node = static_cast<TextQueueNode*>(ralMemAlloc(sizeof(TextQueueNode)));
    if (node == nullptr) return nullptr;
    std::memset(node, 0, sizeof(TextQueueNode));
    node->kind = kind;
    // The snapshot is taken by value, so later changes to the instance leave this node's settings
    // alone.
    std::memcpy(node->params, instance->params, sizeof(node->params));
    node->voice = instance->active_voice;
    return node;
}

void node_free(TextQueueNode* node) {
    // Only text nodes own a second block, so the kind has to be read before the node itself is
    // freed.
    if (node->kind == kTextNode) ralMemFree(node->text);
    ralMemFree(node);
}

// Frees the node and every node after it.
void free_from(TextQueueNode* node) {
    while (node != nullptr) {
        TextQueueNode* next = node->next;
        node_free(node);
        node = next;
    }
}

// Sends one node after the push of its snapshot; false stops the flush.
bool send_node(ApiInstance* instance, TextQueueNode* node) {
    // A changed voice forces both pushes. The flag is cleared only after both succeed, so a failed
    // push leaves it set for the next attempt.
    const std::int32_t force = instance->voice_changed != 0 ? 1 : 0;
    if (instance_push_params(instance, force, node->params) == 0) return false;
    if (instance_push_voice_params(instance, force, node->voice) == 0) return false;
    if (force != 0) instance->voice_changed = 0;
    if (node->kind == kIndexNode) {
        // The mark was widened from 32 bits, so the cast back loses nothing: 4294967295 returns as
        // the same value. Unlike text, a mark counts as sent only on kZpiOk.
        const std::int32_t status =
            instance_set_error(cmd_insert_index(instance->handle, static_cast<std::uint32_t>(node->mark)), instance);
        return status == kZpiOk;
    }
    const std::int32_t annotated = node->params[kIpAnnotated] == 1 ? 1 : 0;
    // The engine is about to obey the text's annotations: the pushed copies
    // follow them, so that the next push sends only what differs. The text
    // already holds engine-scale numbers.
    if (annotated != 0) {
        annotation_prepass(instance->voice_table, &instance->pushed_voice, instance->pushed_params, nullptr, nullptr,
                           0, node->text);
    }
    // The length is measured here, after the pre-pass, because that pass can shorten the text.
    const std::int32_t status = instance_set_error(
        cmd_add_text(instance->handle, node->text, length_of(node->text), 0, annotated, 0), instance);
    return status == kZpiOk || status == kZpiNoEngine;
}

}  // namespace

// The source needs no terminator, since exactly `length` bytes are copied and a zero byte is
// added: length 3 allocates 4 bytes, and length 0 gives an empty text.
TextQueueNode* text_node_create(ApiInstance* instance, const char* text, std::int32_t length, std::int32_t prepass) {
    if (instance == nullptr || text == nullptr || length < 0) return nullptr;
    TextQueueNode* node = node_alloc(instance, kTextNode);
    if (node == nullptr) return nullptr;
    node->text = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(length) + 1));
    if (node->text == nullptr) {
        ralMemFree(node);
        return nullptr;
    }
    std::memcpy(node->text, text, static_cast<std::size_t>(length));
    node->text[length] = '\0';
    // The node already has its snapshot, so the annotations change only the instance's settings.
    // This node therefore starts from the settings before its own text, and the next node starts
    // from those the text leaves behind.
    if (prepass == 1) {
        annotation_prepass(instance->voice_table, &instance->active_voice, instance->params, nullptr, nullptr,
                           node->params[kIpUnits], node->text);
    }
    return node;
}

TextQueueNode* index_node_create(ApiInstance* instance, std::uint32_t value) {
    if (instance == nullptr) return nullptr;
    TextQueueNode* node = node_alloc(instance, kIndexNode);
    if (node != nullptr) node->mark = static_cast<std::int64_t>(value);
    return node;
}

// Head and tail are either both null or both set. Appending A to an empty queue makes it head and
// tail; appending B then links A to B and moves only the tail.
void queue_append(ApiInstance* instance, TextQueueNode* node) {
    if (instance == nullptr || node == nullptr) return;
    node->next = nullptr;
    if (instance->queue_tail != nullptr) {
        instance->queue_tail->next = node;
    } else {
        instance->queue_head = node;
    }
    instance->queue_tail = node;
}

void instance_free_queue(ApiInstance* instance) {
    if (instance == nullptr) return;
    free_from(instance->queue_head);
    instance->queue_head = nullptr;
    instance->queue_tail = nullptr;
}

int instance_clear_queue(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    instance_free_queue(instance);
    return 1;
}

int instance_flush_queue(ApiInstance* instance) {
    if (instance == nullptr) return 0;
    if (instance->queue_head == nullptr) return 1;
    // Without the hold nothing is sent, and the queued nodes are dropped rather than kept for a
    // retry.
    if (instance_set_error(cmd_insert_hold(instance->handle), instance) != kZpiOk) {
        instance_free_queue(instance);
        return 0;
    }
    // The list is detached before sending, so the instance no longer points at nodes that the loop
    // frees one by one.
    TextQueueNode* node = instance->queue_head;
    instance->queue_head = nullptr;
    instance->queue_tail = nullptr;
    int answer = 1;
    while (node != nullptr) {
        TextQueueNode* next = node->next;
        const bool sent = send_node(instance, node);
        node_free(node);
        node = next;
        if (!sent) {
            answer = 0;
            break;
        }
    }
    // After a failure `node` is the first unsent node, so the remainder is freed here; after a
    // full run it is null. The release that follows does not alter the answer.
    free_from(node);
    instance_set_error(cmd_release_hold(instance->handle), instance);
    return answer;
}

int instance_add_text(ApiInstance* instance, const char* text) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    // No text is not an empty text: nothing was given to take.
    if (text == nullptr) return 0;
    AddedText added{};
    if (added_text_prepare(instance, text, &added) != 0) {
        added_text_release(&added);
        instance_raise_error(instance, kApiErrCharset);
        return 0;
    }
    int answer = 1;
    // The setting stays on for later texts too. It is raised before a node is made, so that the
    // snapshot carries it and the send treats the text as annotated.
    if (added.annotated != 0) instance->params[kIpAnnotated] = 1;
    const bool annotated = instance->params[kIpAnnotated] == 1;
    const char* piece = added.text;
    if (piece == nullptr || piece[0] == '\0') {
        // Empty, or only a byte-order mark: taken, nothing to send.
    } else if (instance->params[kIpQueued] == 1) {
        TextQueueNode* node = text_node_create(instance, piece, length_of(piece), annotated ? 1 : 0);
        if (node != nullptr) {
            queue_append(instance, node);
        } else {
            instance_raise_error(instance, kApiErrNoMemory);
            answer = 0;
        }
    } else if (instance_flush_queue(instance) == 0 || instance_push_changed(instance) == 0) {
        answer = 0;
    } else if (annotated) {
        const std::int32_t length = length_of(piece);
        // The pre-pass rewrites its text in place, so it works on a private copy. Both the active
        // and the pushed settings follow the annotations in this one pass, as the text is sent
        // right away.
        auto* copy = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(length) + 1));
        if (copy == nullptr) {
            instance_raise_error(instance, kApiErrNoMemory);
            answer = 0;
        } else {
            std::memcpy(copy, piece, static_cast<std::size_t>(length) + 1);
            annotation_prepass(instance->voice_table, &instance->active_voice, instance->params,
                               &instance->pushed_voice, instance->pushed_params, instance->params[kIpUnits], copy);
            const std::int32_t status =
                instance_set_error(cmd_add_text(instance->handle, copy, length_of(copy), 0, 1, 0), instance);
            answer = status == kZpiOk || status == kZpiNoEngine ? 1 : 0;
            ralMemFree(copy);
        }
    } else {
        const std::int32_t status =
            instance_set_error(cmd_add_text(instance->handle, piece, length_of(piece), 0, 0, 0), instance);
        answer = status == kZpiOk || status == kZpiNoEngine ? 1 : 0;
    }
    added_text_release(&added);
    return answer;
}

int instance_insert_index(ApiInstance* instance, std::uint32_t value) {
    if (instance == nullptr) return 1;
    if (instance_refuses_busy(instance)) return 0;
    if (instance->params[kIpQueued] == 1) {
        TextQueueNode* node = index_node_create(instance, value);
        if (node == nullptr) {
            instance_raise_error(instance, kApiErrNoMemory);
            return 0;
        }
        queue_append(instance, node);
        return 1;
    }
    instance_push_changed(instance);
    return instance_set_error(cmd_insert_index(instance->handle, value), instance) == kZpiOk ? 1 : 0;
}

// A failed flush prevents the synthesis request. An empty queue does not, so text sent directly
// beforehand can still be synthesized.
int instance_synchronize(ApiInstance* instance) {
    if (instance == nullptr || instance_refuses_busy(instance)) return 0;
    if (instance_flush_queue(instance) == 0) return 0;
    return instance_set_error(cmd_synthesize(instance->handle), instance) == kZpiOk ? 1 : 0;
}

}  // namespace lorvana
