/*
 * Passes events from the running rule program to the functions that the engine set in the
 * context's command record. The word and annotation primitives reduce their values to 16-bit
 * numbers and call the function directly, and an unset function is simply passed over. Phoneme
 * marks take another path: the token's name becomes text, the text is packed into one 32-bit word,
 * and the word goes with a time to the output side. The callbacks run synchronously, so the rules
 * wait until they return.
 */
#include "rules/runtime/context/rule_callbacks.h"

#include <cstdio>
#include <cstring>

#include "rules/runtime/dispatch/cell_adapter.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/structure/ruvel.h"

namespace lorvana {
namespace {

constexpr std::size_t kNameTextSize = 84;
// The number of characters that fit into the 32-bit word of a mark.
constexpr std::size_t kPhonemeNameMax = 4;

// Copies the first two bytes of the data without looking at the value's type; a missing value or
// missing data counts as 0.
std::int16_t number16(const TypedValue* v) {
    if (v == nullptr || v->data == nullptr) return 0;
    std::int16_t n;
    std::memcpy(&n, v->data, sizeof n);
    return n;
}

// The text of a token's `name`, as the stream's value naming gives it.
void name_text(int s, void* record, char (&text)[kNameTextSize]) {
    // Field 0 and getter 0 belong together: the getter finds the slot in the record, and the
    // field's type says how to read it.
    const FieldDescriptor& field = stream_descriptor(s).fields[0];
    const void* slot = stream_descriptor(s).getters[0](record);
    text[0] = '\0';
    switch (field.type) {
        case kTypeByteEnum:
        case kTypeWordEnum: {
            std::uint32_t index;
            if (field.type == kTypeByteEnum) {
                index = *static_cast<const std::uint8_t*>(slot);
            } else {
                std::uint16_t wide;
                std::memcpy(&wide, slot, sizeof wide);
                index = wide;
            }
            // An index without a name leaves the text empty, which placePhoneme packs as the word
            // 0.
            if (field.value_names == nullptr || index >= field.value_count) return;
            const char* name = field.value_names[index];
            // The replacements are three characters long and so fit a mark, whereas "undefined"
            // with its nine would be refused.
            if (std::strcmp(name, "undefined") == 0) name = "---";
            if (std::strcmp(name, " ") == 0) name = "' '";
            std::snprintf(text, sizeof text, "%s", name);
            return;
        }
        case kTypeInt16: {
            std::int16_t n;
            std::memcpy(&n, slot, sizeof n);
            // Only a key field shows its undefined value as GAP; in another field the same number
            // is printed in decimal.
            if (field.key_flag != 0 && n == kUndefinedInt16) {
                std::snprintf(text, sizeof text, "GAP");
            } else {
                // The length limit in placePhoneme applies to numbers too: 1234 fits, but -1234
                // has five characters and gets no mark.
                std::snprintf(text, sizeof text, "%d", n);
            }
            return;
        }
        case kTypeInt32: {
            std::int32_t n;
            std::memcpy(&n, slot, sizeof n);
            if (field.key_flag != 0 && n == kUndefinedInt32) {
                std::snprintf(text, sizeof text, "GAP");
            } else {
                std::snprintf(text, sizeof text, "%d", n);
            }
            return;
        }
        default:
            std::snprintf(text, sizeof text, "???");
    }
}

}  // namespace

// Answers 0 whether or not a callback is set, so the rules cannot tell the difference.
int synthesizingWord(RuleContext* ctx, const TypedValue* word) {
    CommandRecord* command = command_of(ctx);
    if (command != nullptr && command->word_callback.function != nullptr) {
        command->word_callback.function(number16(word), command->word_callback.user_data);
    }
    return 0;
}

int annoCallback(RuleContext* ctx, const TypedValue* code, const TypedValue* value) {
    CommandRecord* command = command_of(ctx);
    if (command != nullptr && command->annotation_callback.function != nullptr) {
        command->annotation_callback.function(number16(code), number16(value),
                                              command->annotation_callback.user_data);
    }
    return 0;
}

int placePhoneme(RuleContext* ctx, const TypedValue* phone, const TypedValue* a, const TypedValue* b) {
    CommandRecord* command = command_of(ctx);
    if (command == nullptr || command->control_value == 0) return 0;  // phoneme marks are off
    // A token's type is its stream number, so a negative type or one past the last stream is no
    // token. The check also keeps name_text from indexing the descriptors out of range.
    if (phone == nullptr || phone->data == nullptr || phone->type < 0 || phone->type >= stream_count_of(ctx)) {
        return 1;
    }
    char text[kNameTextSize];
    name_text(phone->type, phone->data, text);
    const std::size_t length = std::strlen(text);
    // Must come before the copy, because bytes has room for four characters only.
    if (length > kPhonemeNameMax) return 1;
    std::uint8_t bytes[kPhonemeNameMax] = {};
    std::memcpy(bytes, text, length);
    // The name "AE" (0x41, 0x45) becomes 0x4541; the unused high bytes stay 0. Shifting makes the
    // result independent of the machine's byte order.
    const std::uint32_t word = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 |
                               static_cast<std::uint32_t>(bytes[3]) << 24;
    // Both factors are widened first, and the product of two 16-bit numbers always fits in 32
    // bits. With 250 and 8 it is 2000, which gives time 2; the division drops the remainder, so
    // 1999 gives 1.
    const std::int32_t product = static_cast<std::int32_t>(number16(a)) * static_cast<std::int32_t>(number16(b));
    const std::uint32_t time = static_cast<std::uint32_t>(product) / 1000u;
    output_place_phoneme_mark(ctx, static_cast<std::int32_t>(word), static_cast<std::int32_t>(time));
    return 0;
}

int placePhonemeText(RuleContext* ctx, const TypedValue* phone, const TypedValue* a, const TypedValue* b) {
    return placePhoneme(ctx, phone, a, b);
}

std::uint64_t placePhoneme_symbol(const std::uint64_t* args) { return cell_adapter<&placePhoneme>(args); }
std::uint64_t placePhonemeText_symbol(const std::uint64_t* args) { return cell_adapter<&placePhonemeText>(args); }

// The context is ignored and nothing is recorded; the rules only see the fixed answer.
int registerLanguage(RuleContext*) { return -1; }
int registerPhoneme(RuleContext*) { return -1; }
int registerVoice(RuleContext*) { return -1; }
int registerSAPIVoice(RuleContext*) { return 0; }

int callAuxCallback3(RuleContext* ctx, std::int32_t word) {
    CommandRecord* command = command_of(ctx);
    if (command != nullptr && command->aux_callback3.function != nullptr) {
        // User data comes first here, while the other callbacks take it last.
        command->aux_callback3.function(command->aux_callback3.user_data, word);
    }
    return 0;
}

// The one callback whose answer reaches the caller, so its 1 cannot be told apart from the 1 for
// an unset function.
int callAuxCallback4(RuleContext* ctx, const TypedValue* v, const TypedValue* d1, const TypedValue* d2,
                     const TypedValue* d3, const TypedValue* d4, const TypedValue* d5) {
    CommandRecord* command = command_of(ctx);
    if (command == nullptr || command->aux_callback4.function == nullptr) return 1;
    // Lets a null value through as a null data pointer, so the callback must be ready for null in
    // any of the five places.
    auto data = [](const TypedValue* t) { return t == nullptr ? nullptr : t->data; };
    return command->aux_callback4.function(number16(v), data(d1), data(d2), data(d3), data(d4), data(d5),
                                           command->aux_callback4.user_data);
}

}  // namespace lorvana
