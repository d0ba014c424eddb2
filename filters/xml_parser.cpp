/*
 * Drives the shared SSML tokenizer over an escaped copy of a document and passes what it finds to
 * the caller's handlers. A call runs from xml_parse, which holds the mutex, through parse_locked,
 * which makes the escaped copy, and parse_escaped, which lends the parser's buffers to the
 * tokenizer, to the token loop in parse_tokens. The tokenizer fills those buffers and, when one is
 * full, asks for room; the loop enlarges it and scans on. Since tokenizer and parser share the
 * buffers, they may be moved or freed only with the tokenizer's references carried along or
 * detached.
 */
#include "filters/xml_parser.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "filters/ssml_mutex.h"
#include "filters/ssml_tokenizer.h"
#include "filters/xml_escape.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Lives in the engine memory, freed without a destructor.
static_assert(std::is_trivially_destructible_v<XmlParser>);

// Uninitialised memory, or null on failure. It comes from malloc so that grow_array can pass it to
// realloc and the destroy path to free.
template <typename T>
T* heap_array(std::size_t count) {
    return static_cast<T*>(std::malloc(count * sizeof(T)));
}

std::size_t doubled(std::size_t capacity, std::size_t initial) {
    return capacity == 0 ? initial : capacity * 2;
}

// xml_parser_create does not stop at a failed allocation, so this test is what keeps a half-built
// parser from reaching the tokenizer.
bool buffers_present(const XmlParser& p) {
    const TokenBuffers& b = p.buffers;
    return b.text != nullptr && p.copy != nullptr && p.unescaped != nullptr && b.names != nullptr &&
           b.elements != nullptr && b.attributes != nullptr;
}

// Replaces the text, copy and unescape buffers by three new ones of
// `capacity` bytes (at least the old capacity). With a tokenizer, the old
// text is kept and every reference of the tokenizer into it follows it.
// False, the old buffers kept, when there is no memory.
bool replace_text_buffers(XmlParser& p, SsmlTokenizer* t, std::size_t capacity) {
    // All three are allocated before anything old is touched, so a failure leaves the parser as it
    // was.
    char* text = heap_array<char>(capacity);
    char* copy = heap_array<char>(capacity);
    char* unescaped = heap_array<char>(capacity);
    if (text == nullptr || copy == nullptr || unescaped == nullptr) {
        std::free(text);
        std::free(copy);
        std::free(unescaped);
        return false;
    }
    char* const old = p.buffers.text;
    const std::size_t old_capacity = p.buffers.text_capacity;
    // Without a tokenizer nothing is copied, and the new buffer must still start as an empty
    // string.
    text[0] = '\0';
    if (t != nullptr) {
        // The whole old capacity is copied, not just up to the first NUL, because names still
        // referred to can lie behind it.
        std::memcpy(text, old, old_capacity);
        auto follow = [&](const char* ref) -> const char* {
            // Null entries and pointers outside the old text stay as they are; one at old + 40
            // becomes text + 40. This has to happen before the old text is freed.
            if (ref == nullptr || ref < old || ref >= old + old_capacity) return ref;
            return text + (ref - old);
        };
        for (std::size_t i = 0; i < t->attribute_count; ++i) {
            p.buffers.attributes[i] = follow(p.buffers.attributes[i]);
        }
        t->element_name = follow(t->element_name);
    }
    std::free(old);
    std::free(p.copy);
    std::free(p.unescaped);
    p.buffers.text = text;
    p.copy = copy;
    p.unescaped = unescaped;
    p.buffers.text_capacity = capacity;
    return true;
}

// Doubles an array in place of the old one: a capacity of 10 becomes 20. When realloc fails, the
// old array stays valid and owned by the parser, and its capacity is unchanged.
template <typename T>
bool grow_array(T*& array, std::size_t& capacity, std::size_t initial) {
    const std::size_t grown = doubled(capacity, initial);
    auto* bigger = static_cast<T*>(std::realloc(array, grown * sizeof(T)));
    if (bigger == nullptr) return false;
    array = bigger;
    capacity = grown;
    return true;
}

// Hands the collected character data, unescaped, to the text handler; false
// when it holds a BEL with no closing BEL.
bool deliver_text(XmlParser& p) {
    // Works on a copy because xml_unescape overwrites closing BELs in its input. The output never
    // outgrows that input, so equal capacities suffice: the ten bytes "\a195\a\a161\a" come out as
    // the two bytes C3 A1.
    const std::size_t n = strnlen(p.buffers.text, p.buffers.text_capacity);
    std::memcpy(p.copy, p.buffers.text, n);
    p.copy[n] = '\0';
    const std::ptrdiff_t length = xml_unescape(p.copy, p.unescaped);
    if (length < 0) return false;
    p.text_handler(p.user_data, p.unescaped, static_cast<std::size_t>(length));
    return true;
}

// The loop over the tokens; its answer is xml_parse's.
int parse_tokens(XmlParser& p, SsmlTokenizer& t) {
    // A reference, so that buffers replaced during the loop are seen by the next scan and handler
    // call.
    TokenBuffers& b = p.buffers;
    for (;;) {
        switch (ssml_scan(t)) {
            case kTokenStartTag:
                if (p.start_handler != nullptr) p.start_handler(p.user_data, t.element_name, b.attributes);
                break;
            case kTokenEndTag:
                if (p.end_handler != nullptr) p.end_handler(p.user_data, t.element_name);
                break;
            case kTokenText:
                if (p.text_handler != nullptr && !deliver_text(p)) return 0;
                // Collected characters are dropped even with no text handler set, so they do not
                // run into the next piece of text.
                t.text_length = 0;
                break;
            case kTokenEnd:
                return t.element_depth == 0 ? 1 : 0;
            case kTokenNeedText:
                // Continues past the reset below the switch, as the attribute case does, so that
                // text and attributes gathered so far survive the growth.
                if (!replace_text_buffers(p, &t, doubled(b.text_capacity, kXmlTextCapacity))) return 0;
                continue;
            case kTokenNeedNames:
                if (!grow_array(b.names, b.name_capacity, kXmlNameCapacity)) return 0;
                break;
            case kTokenNeedElements:
                if (!grow_array(b.elements, b.element_capacity, kXmlElementCapacity)) return 0;
                break;
            case kTokenNeedAttributes:
                if (!grow_array(b.attributes, b.attribute_capacity, kXmlAttributeCapacity)) return 0;
                continue;
            default:  // syntax error, tokenizer failure, mismatched end tag
                return 0;
        }
        // Character data delivered right after a tag, before a new character
        // is collected, is empty; copied names stay behind this NUL.
        t.attribute_count = 0;
        b.text[0] = '\0';
    }
}

int parse_escaped(XmlParser& p, const char* escaped, std::size_t length, std::uint8_t entity_flag) {
    p.entity_flag = entity_flag;
    if (!buffers_present(p)) return 0;
    // Sizes the text buffers for the document up front: 3000 escaped bytes against a capacity of
    // 1024 give 3001. No tokenizer is passed, since none of its references into the old text need
    // to be kept.
    if (p.buffers.text_capacity < length && !replace_text_buffers(p, nullptr, length + 1)) return 0;
    SsmlTokenizer& t = ssml_tokenizer();
    ssml_tokenizer_begin(t, &p.buffers, escaped, length, entity_flag);
    const int answer = parse_tokens(p, t);
    // Reached on success and failure alike, so the tokenizer lets go of the buffers and the
    // escaped text before parse_locked frees the latter.
    ssml_tokenizer_end(t);
    return answer;
}

int parse_locked(XmlParser& p, const char* text, std::uint32_t length, std::uint8_t entity_flag) {
    if (text == nullptr) return 0;
    // Room for the worst case, where one byte becomes five (C3 becomes "\a195\a"), plus the NUL.
    // Widening first keeps the product out of 32-bit arithmetic, which a length of 1000000000
    // would overflow.
    char* escaped = heap_array<char>(5 * static_cast<std::size_t>(length) + 1);
    if (escaped == nullptr) return 0;
    const std::size_t n = xml_escape(text, length, escaped);
    // Nothing is left to parse when the text is empty or its first byte starts no UTF-8 sequence;
    // both answer 0.
    const int answer = n == 0 ? 0 : parse_escaped(p, escaped, n, entity_flag);
    std::free(escaped);
    return answer;
}

}  // namespace

XmlParser* xml_parser_create() {
    void* memory = ralMemAlloc(sizeof(XmlParser));
    if (memory == nullptr) return nullptr;
    // Value-initialisation leaves the handlers and user data null, so events are skipped until
    // handlers are set.
    auto* p = new (memory) XmlParser{};
    p->buffers.text = heap_array<char>(kXmlTextCapacity);
    p->copy = heap_array<char>(kXmlTextCapacity);
    p->unescaped = heap_array<char>(kXmlTextCapacity);
    p->buffers.text_capacity = kXmlTextCapacity;
    if (p->buffers.text != nullptr) p->buffers.text[0] = '\0';
    p->buffers.names = heap_array<char>(kXmlNameCapacity);
    p->buffers.name_capacity = kXmlNameCapacity;
    p->buffers.elements = heap_array<std::size_t>(kXmlElementCapacity);
    p->buffers.element_capacity = kXmlElementCapacity;
    p->buffers.attributes = heap_array<const char*>(kXmlAttributeCapacity);
    p->buffers.attribute_capacity = kXmlAttributeCapacity;
    p->entity_flag = 1;
    return p;
}

void xml_parser_destroy(XmlParser* parser) {
    if (parser == nullptr) return;
    Mutex& mutex = ssml_mutex();
    const bool locked = mutex.wait();
    SsmlTokenizer& t = ssml_tokenizer();
    scanner_reset(t);
    // Detaches the tokenizer if it still points at this parser's buffers, which must happen before
    // they are freed.
    if (t.buffers == &parser->buffers) ssml_tokenizer_end(t);
    std::free(parser->buffers.text);
    std::free(parser->copy);
    std::free(parser->unescaped);
    std::free(parser->buffers.names);
    std::free(parser->buffers.elements);
    std::free(parser->buffers.attributes);
    // The struct came from ralMemAlloc, so it goes back through ralMemFree, while its buffers go
    // through free.
    ralMemFree(parser);
    if (locked) mutex.release();
}

// Either handler may be null, which skips that event; the parser itself must not be null here or
// in the other two setters.
void xml_parser_set_element_handlers(XmlParser* parser, XmlStartHandler start, XmlEndHandler end) {
    parser->start_handler = start;
    parser->end_handler = end;
}

void xml_parser_set_text_handler(XmlParser* parser, XmlTextHandler text) { parser->text_handler = text; }

void xml_parser_set_user_data(XmlParser* parser, void* user_data) { parser->user_data = user_data; }

int xml_parse(XmlParser* parser, const char* text, std::uint32_t length, int /*is_final*/,
              std::uint8_t entity_flag) {
    if (parser == nullptr) return 0;
    Mutex& mutex = ssml_mutex();
    const bool locked = mutex.wait();
    const int answer = parse_locked(*parser, text, length, entity_flag);
    if (locked) mutex.release();
    return answer;
}

}  // namespace lorvana
