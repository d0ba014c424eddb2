/*
 * Converts dictionary texts between the client's form and the stored form, both ways by the same
 * path: check the arguments, clear the outputs, pick a source text by encoding, and copy it into a
 * fresh block. Encoding 0 takes the text as it stands, while encoding 10 asks the handle's
 * extension and is refused when there is none. The caller owns the block in *out, which is null
 * after a failure.
 */
#include "engine/user_dictionary/user_dictionary_handle.h"

#include <cstring>

#include "engine/instance/zpi_status.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr std::int32_t kBadEncoding = -7;

const DictionaryExtensionOps* extension_ops(const UserDictionaryHandle* handle, std::int32_t use_extension) {
    if (use_extension == 0 || handle == nullptr) return nullptr;
    return handle->extension.ops;
}

// A terminated ralMemAlloc copy of n bytes; null when the arena refuses.
char* copy_bytes(const char* text, std::size_t n) {
    // The copy needs n + 1 bytes in a 32-bit size. At n = 0xffffffff the cast sum would wrap to 0,
    // so that length and longer ones are refused before allocating.
    if (n >= 0xffffffffu) return nullptr;
    auto* copy = static_cast<char*>(ralMemAlloc(static_cast<std::uint32_t>(n + 1)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

}  // namespace

DictionaryExtension dictionary_extension_none() { return {nullptr, nullptr}; }

std::int32_t dictTextIn(const char* text, std::int32_t length, std::int32_t encoding, char** out,
                        const UserDictionaryHandle* handle, std::int32_t use_extension) {
    if (out == nullptr) return kZpiBadArgument;
    *out = nullptr;
    if (text == nullptr) return kZpiBadArgument;
    const char* source = text;
    std::size_t n = 0;
    if (encoding == kDictTextPlain) {
        if (length == kDictTextTerminated) {
            n = std::strlen(text);
        } else if (length >= 1) {
            // The bytes are not searched for a terminator, so the client's text may go on past
            // them: "abcdef" with length 3 is copied as "abc".
            n = static_cast<std::size_t>(length);
        } else {
            return kZpiBadArgument;
        }
    } else if (encoding == kDictTextExtension) {
        const DictionaryExtensionOps* ops = extension_ops(handle, use_extension);
        if (ops == nullptr || ops->text_in == nullptr) return kZpiBadArgument;
        source = ops->text_in(handle->extension.self, text, length);
        if (source == nullptr) return kZpiBadArgument;
        n = std::strlen(source);
    } else {
        return kBadEncoding;
    }
    *out = copy_bytes(source, n);
    return *out == nullptr ? kZpiNoMemory : kZpiOk;
}

std::int32_t dictTextOut(const char* text, std::int32_t encoding, char** out, std::int32_t* length,
                         const UserDictionaryHandle* handle, std::int32_t use_extension) {
    if (out == nullptr || length == nullptr) return kZpiBadArgument;
    *out = nullptr;
    *length = 0;
    if (text == nullptr) return kZpiBadArgument;
    const char* source = text;
    std::size_t n = 0;
    if (encoding == kDictTextPlain) {
        n = std::strlen(text);
    } else if (encoding == kDictTextExtension) {
        const DictionaryExtensionOps* ops = extension_ops(handle, use_extension);
        if (ops == nullptr || ops->text_out == nullptr) return kZpiBadArgument;
        std::int32_t converted = 0;
        source = ops->text_out(handle->extension.self, text, &converted);
        // The converted length only tells success from failure; the size copied comes from the
        // terminator of the extension's text.
        if (source == nullptr || converted <= 0) return kZpiBadArgument;
        n = std::strlen(source);
    } else {
        return kBadEncoding;
    }
    *out = copy_bytes(source, n);
    // The length is set only once the copy exists, and counts the terminator: "cat" gives 4, an
    // empty text 1.
    if (*out == nullptr) return kZpiNoMemory;
    *length = static_cast<std::int32_t>(n + 1);
    return kZpiOk;
}

}  // namespace lorvana
