// A ParamTarget that records every post as one line, for the order of the
// commands and annotations that the settings and the text add make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/instance/param_target.h"
#include "filters/filter_manager.h"
#include "platform/region/region.h"

namespace lorvana::test {

// Each command becomes one entry in lines, led by its number or a word such as "load", and answers
// 0 unless its index was picked by failAt. runFilters notes its codes in filtered_codes instead,
// so it does not shift the indexes, and corporaWord leaves no trace.
class ParamTargetRecorder final : public ParamTarget {
public:
    std::int32_t addText(const char* text, std::uint32_t length, std::uint32_t flag) override {
        // The length bounds the copy, so the text needs no closing zero. Flag 0 is what adds "
        // (plain)".
        return log("2000 " + std::string(text, length) + (flag != 0 ? "" : " (plain)"));
    }
    std::int32_t addParamText(const char* text, std::uint32_t length) override {
        return log("2006 " + std::string(text, length));
    }
    std::int32_t setDialect(std::uint32_t code) override { return log("2001 " + std::to_string(code)); }
    std::int32_t setParam(std::uint32_t selector, std::uint32_t value) override {
        return log("2007 " + std::to_string(selector) + " " + std::to_string(value));
    }
    std::int32_t setFilter(std::uint32_t number, std::uint32_t on, std::uint8_t every) override {
        return log("2008 " + std::to_string(number) + " " + std::to_string(on) + " " + std::to_string(every));
    }
    std::int32_t postValueCommand(ValuePost which, std::uint32_t value) override {
        // Indexed by the value of ValuePost, so the order must follow that enum, and a new
        // enumerator needs its entry at the same position.
        static const char* const kNames[] = {"2003", "2009", "2010", "2011", "2011 text30", "2011 text31", "2012",
                                             "2013", "2013 text32", "2014", "2017", "2018", "2019"};
        std::string line = kNames[static_cast<int>(which)];
        if (which == ValuePost::kVoiceText30 || which == ValuePost::kVoiceText31 || which == ValuePost::kVoiceText32) {
            // The worker frees the copy it is given.
            const char* text = static_cast<const char*>(region_address(value));
            // For the three voice texts the value is a region value of a string, not a number. It
            // is copied into the line before the region block may be freed.
            line += std::string(" ") + (text != nullptr ? text : "(none)");
            // A refused post leaves the copy with the poster.
            if (text != nullptr && lines.size() != fail_index_) region_free(region_address(value));
            // The choice to free had to come before this call: log adds a line, after which
            // lines.size() no longer tells whether this post is the one to fail.
            return log(line);
        }
        return log(line + " " + std::to_string(value));
    }
    std::int32_t postNamedMark(std::int32_t code, const char* text) override {
        // The text must not be null; there is no "(none)" here as for the voice texts.
        return log(std::to_string(code) + " " + text);
    }
    std::int32_t loadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) override {
        *out = load_answer == kFilterDone ? reinterpret_cast<FilterInterface*>(this) : nullptr;
        // The line counts towards the failAt index, but the status from log is dropped: only
        // load_answer decides the result. The pointer handed out merely marks success and must not
        // be used as a filter.
        log("load " + std::to_string(language) + " " + std::to_string(index));
        return load_answer;
    }
    std::int32_t activateFilterIndexFor(std::uint32_t index, std::uint8_t every) override {
        return log("activate " + std::to_string(index) + " " + std::to_string(every));
    }
    std::int32_t deactivateFilterIndexFor(std::uint32_t index, std::uint8_t every) override {
        return log("deactivate " + std::to_string(index) + " " + std::to_string(every));
    }
    std::int32_t unloadFilterIndex(std::uint32_t language, std::uint32_t index) override {
        return log("unload " + std::to_string(language) + " " + std::to_string(index));
    }
    const char* runFilters(const char* text, std::uint32_t code) override {
        filtered_codes.push_back(code);
        // An empty filter_output means no change, and the caller gets its own pointer back.
        // Otherwise the result points into filter_output and holds only until that string is
        // changed.
        if (filter_output.empty()) return text;
        return filter_output.c_str();
    }
    std::uint32_t corporaWord() const override { return corpora; }

    // The post with the index (counted in lines) answers `status`.
    void failAt(std::size_t index, std::int32_t status) {
        fail_index_ = index;
        fail_status_ = status;
    }
    // With three lines recorded the index is 3, so the fourth post fails; the fifth succeeds again
    // because lines has grown.
    void failNext(std::int32_t status) { failAt(lines.size(), status); }

    std::vector<std::string> lines;
    std::vector<std::uint32_t> filtered_codes;
    std::string filter_output;
    std::uint32_t corpora = 0;
    std::int32_t load_answer = kFilterDone;

private:
    std::int32_t log(std::string line) {
        // Taken before the push, when the size equals the index of the line about to be added. A
        // failed post is recorded too.
        const bool fail = lines.size() == fail_index_;
        lines.push_back(std::move(line));
        return fail ? fail_status_ : 0;
    }

    // The largest size_t, a count lines does not reach, so no post fails until failAt is called.
    std::size_t fail_index_ = static_cast<std::size_t>(-1);
    std::int32_t fail_status_ = 0;
};

}  // namespace lorvana::test
