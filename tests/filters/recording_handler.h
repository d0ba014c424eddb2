// Test support: an XmlParser whose handlers write every call as a line,
//   S speak version="1.0"    (start; attribute values as given, BEL as \a)
//   T 'Oi'                   (text)
//   E speak                  (end)
// and check what the parser promises each handler: a name that is not
// empty, attributes in name and value pairs, a text as long as it says.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filters/token_reader.h"
#include "filters/xml_parser.h"

namespace lorvana {

struct Recording {
    std::vector<std::string> events;
    bool broken = false;  // a handler saw something the parser must not give
};

inline void record_start(void* user, const char* name, const char* const* attributes) {
    auto& r = *static_cast<Recording*>(user);
    if (name == nullptr || *name == '\0' || attributes == nullptr) {
        r.broken = true;
        return;
    }
    std::string line = std::string("S ") + name;
    for (const char* const* a = attributes; *a != nullptr; a += 2) {
        if (a[1] == nullptr) {
            r.broken = true;
            return;
        }
        line += " " + visible(a[0]) + "=\"" + visible(a[1]) + "\"";
    }
    r.events.push_back(line);
}

inline void record_end(void* user, const char* name) {
    auto& r = *static_cast<Recording*>(user);
    if (name == nullptr || *name == '\0') {
        r.broken = true;
        return;
    }
    r.events.push_back(std::string("E ") + name);
}

inline void record_text(void* user, const char* text, std::size_t length) {
    auto& r = *static_cast<Recording*>(user);
    if (text == nullptr || std::strlen(text) != length) {
        r.broken = true;
        return;
    }
    r.events.push_back("T '" + visible(text) + "'");
}

// A parser with the recording handlers; destroyed with the object.
class RecordingParser {
public:
    RecordingParser() : parser_(xml_parser_create()) {
        xml_parser_set_element_handlers(parser_, record_start, record_end);
        xml_parser_set_text_handler(parser_, record_text);
        xml_parser_set_user_data(parser_, &recording_);
    }
    ~RecordingParser() { xml_parser_destroy(parser_); }
    RecordingParser(const RecordingParser&) = delete;
    RecordingParser& operator=(const RecordingParser&) = delete;

    XmlParser* parser() { return parser_; }
    Recording& recording() { return recording_; }

    // Parses a copy of the document held in a block of exactly its length,
    // with no NUL behind it, so that a read past the input is caught.
    int parse(const std::string& document, std::uint8_t entity_flag = 1) {
        recording_.events.clear();
        std::vector<char> exact(document.begin(), document.end());
        return xml_parse(parser_, exact.data(), static_cast<std::uint32_t>(exact.size()), 0, entity_flag);
    }

private:
    XmlParser* parser_;
    Recording recording_;
};

}  // namespace lorvana
