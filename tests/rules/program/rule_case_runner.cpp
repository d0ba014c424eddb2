#include "rule_case_runner.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "recording_stand_ins.h"
#include "rules/program/body_table.h"
#include "rules/program/builtin_language.h"
#include "rules/program/global_registry.h"
#include "rules/program/procedure_table.h"
#include "rules/program/stream_layout.h"
#include "rules/runtime/logical_files/buffer_pair.h"
#include "rules/runtime/context/context_setup.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/value_primitives.h"
#include "rules/program/stream_layout.h"
#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_abort.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/values/value_text.h"
#include "started_context.h"
#include "stream_walk.h"
#include "track_points.h"

namespace lorvana::test {
namespace {

std::map<std::string, CaseBodies>& case_bodies() {
    static std::map<std::string, CaseBodies> bodies;
    return bodies;
}

// Words of a line: blanks separate, a quoted text is one word (\" a quote
// and \\ a backslash in it), `#` outside quotes ends the line. False when a
// quote is not closed.
bool split_words(const std::string& line, std::vector<std::string>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Inside a quoted text \" is a quote and \\ a backslash.
            std::string word;
            std::size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size() && (line[j + 1] == '"' || line[j + 1] == '\\')) ++j;
                word += line[j];
            }
            if (j >= line.size()) return false;
            out.push_back(word);
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

int stream_named(const std::string& name) {
    for (int s = 0; s < kStreamCount; ++s) {
        if (name == stream_name(s)) return s;
    }
    return -1;
}


// The sync right after the k-th unit of stream s from the begin sync (the
// begin sync for 0); 0 when the stream has fewer units.
std::uint32_t sync_after_units(RuleContext* ctx, int s, int k) {
    const int n = stream_count_of(ctx);
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    for (int passed = 0, steps = 0; passed < k; ++steps) {
        if (u == 0 || u == end || steps >= 1000000) return 0;
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (is_token(next)) {
            u = token_right(next);
            ++passed;
        } else {
            u = next;
        }
    }
    return u;
}

void* global_cell(RuleContext* ctx, const GlobalEntry& g) { return reinterpret_cast<char*>(ctx) + g.offset; }

// How many units of stream s lie between the structure's start and `unit`
// when `unit` is the place right after them (0: the begin sync); -1 when
// it is no such place of s.
int units_before(RuleContext* ctx, int s, std::uint32_t unit) {
    const int n = stream_count_of(ctx);
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    if (u == unit) return 0;
    for (int passed = 0, steps = 0; u != 0 && u != end && steps < 1000000; ++steps) {
        const std::uint32_t next = sync_view(u, n).fwd(s);
        if (is_token(next)) {
            u = token_right(next);
            if (u == unit) return passed + 1;
            ++passed;
        } else {
            u = next;
        }
    }
    return -1;
}

// A place as STREAM:K, the place right after K units of STREAM: on
// `preferred` when it is a place of that stream, else on the first stream
// in stream order where it is one; "none" for no unit.
std::string place_text(RuleContext* ctx, std::uint32_t unit, int preferred) {
    if (unit == 0) return "none";
    if (preferred >= 0) {
        if (const int k = units_before(ctx, preferred, unit); k >= 0) {
            return std::string(stream_name(preferred)) + ":" + std::to_string(k);
        }
    }
    for (int s = 0; s < kStreamCount; ++s) {
        if (const int k = units_before(ctx, s, unit); k >= 0) return std::string(stream_name(s)) + ":" + std::to_string(k);
    }
    return "elsewhere";
}

// STREAM:K read into the stream's number and K; false when it is none.
bool read_place(const std::string& word, int& s, int& k) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos || colon + 1 == word.size()) return false;
    s = stream_named(word.substr(0, colon));
    const std::string count = word.substr(colon + 1);
    if (s < 0 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    k = std::atoi(count.c_str());
    return true;
}

// A fixed-point value (times 10000) as a decimal: 1.5, -0.25, 3.
std::string fixed_text(std::int32_t v) {
    const std::int64_t magnitude = v < 0 ? -static_cast<std::int64_t>(v) : v;
    std::string text = (v < 0 ? "-" : "") + std::to_string(magnitude / 10000);
    if (const std::int64_t fraction = magnitude % 10000; fraction != 0) {
        std::string digits = std::to_string(10000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

// A decimal (80, 12.5, -0.25) as a fixed-point value, times 10000, the
// digits past the fourth decimal cut; false for anything else.
bool read_fixed(const std::string& text, std::int32_t& out) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int decimals = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) whole = whole * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) {
            if (decimals < 4) {
                fraction = fraction * 10 + (text[i] - '0');
                ++decimals;
            }
        }
    }
    if (!digits || i != text.size() || whole > 214748) return false;
    for (; decimals < 4; ++decimals) fraction *= 10;
    const std::int64_t v = whole * 10000 + fraction;
    out = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

// A number cell's value as a case writes it: a fixed-point one as a
// decimal, an integer one as an integer.
std::string number_text(const TypedValue& v) {
    if (v.type == kTypeFixed && v.data != nullptr) {
        std::int32_t x = 0;
        std::memcpy(&x, v.data, sizeof x);
        return fixed_text(x);
    }
    return std::to_string(integer_value(v));
}

// `text` into a number cell: a decimal into a fixed-point one, an integer
// into an integer one; false when the text does not fit the cell.
bool set_number(const TypedValue& v, const std::string& text) {
    if (v.type == kTypeFixed && v.data != nullptr) {
        std::int32_t x = 0;
        if (!read_fixed(text, x)) return false;
        std::memcpy(v.data, &x, sizeof x);
        return true;
    }
    set_integer_value(v, std::atoi(text.c_str()));
    return true;
}

// A recorded argument as a case writes it; a place on `preferred` when it
// lies there.
std::string argument_text(RuleContext* ctx, const RecordedArgument& a, int preferred) {
    switch (a.kind) {
        case RecordedArgument::Kind::number: return std::to_string(a.number);
        case RecordedArgument::Kind::fixed: return fixed_text(a.number);
        case RecordedArgument::Kind::place: return place_text(ctx, a.unit, preferred);
        case RecordedArgument::Kind::token: return a.text;
        case RecordedArgument::Kind::other: break;
    }
    return "?";
}

// Whether a recorded argument is what a case expects: `_` for anything,
// `none` or STREAM:K for a place, else the argument's text.
bool argument_matches(RuleContext* ctx, const RecordedArgument& a, const std::string& want) {
    if (want == "_") return true;
    if (a.kind == RecordedArgument::Kind::fixed) {
        // A fixed-point argument compares as a number: 100 and 100.0 alike.
        std::int32_t v = 0;
        return read_fixed(want, v) && v == a.number;
    }
    if (a.kind != RecordedArgument::Kind::place) return argument_text(ctx, a, -1) == want;
    if (want == "none") return a.unit == 0;
    int s = 0;
    int k = 0;
    if (a.unit == 0 || !read_place(want, s, k)) return false;
    return sync_after_units(ctx, s, k) == a.unit;
}

// The recorded calls of procedure `number` as "(A B), (C D)", the places
// on the streams that `wanted` names where it names one.
std::string calls_text(RuleContext* ctx, std::uint32_t number, const std::vector<std::string>& wanted) {
    std::string out;
    for (const RecordedCall& call : recorded_calls()) {
        if (call.procedure != number) continue;
        out += out.empty() ? "(" : ", (";
        for (std::size_t i = 0; i < call.arguments.size(); ++i) {
            int s = -1;
            int k = 0;
            if (i < wanted.size() && !read_place(wanted[i], s, k)) s = -1;
            out += (i == 0 ? "" : " ") + argument_text(ctx, call.arguments[i], s);
        }
        out += ")";
    }
    return out;
}

struct CaseRun {
    CaseRun(const RuleCase& c_, RuleContext* ctx_) : c(c_), ctx(ctx_) {}

    const RuleCase& c;
    RuleContext* ctx;
    std::vector<std::string> failures;
    std::int32_t answer = -1;
    std::vector<std::string> installed;
    std::map<std::string, void*> cells;  // the case's own cells, by @name
    std::map<std::string, std::uint32_t> recorded;  // procedures with a recording stand-in, by name
    std::map<std::uint32_t, BodyFunction> replaced;  // what each stand-in replaced, by procedure number
    bool last_call_aborted = false;

    void fail(const CaseStatement& st, const std::string& message) {
        failures.push_back(c.file + ":" + std::to_string(st.line) + ": " + message);
    }

    // A global by its canonical name, or by a family's name as FAMILY:NAME
    // (acoustics:phone_end_time).
    const GlobalEntry* global(const CaseStatement& st, const std::string& name) {
        const std::size_t colon = name.find(':');
        const GlobalEntry* g = colon == std::string::npos
                                   ? global_named(name)
                                   : global_called(std::string_view(name).substr(0, colon),
                                                   std::string_view(name).substr(colon + 1));
        if (g == nullptr) fail(st, "no global is called " + name);
        return g;
    }

    // One unit of stream `sname` named `value` between the places the
    // pointer globals `from` and `to` hold.
    void span(const CaseStatement& st, const std::string& sname, const std::string& value, const std::string& from,
              const std::string& to) {
        const int s = stream_named(sname);
        const GlobalEntry* a = global(st, from);
        const GlobalEntry* b = global(st, to);
        const char* text = nullptr;
        const void* data = nullptr;
        if (s < 0 || a == nullptr || b == nullptr || parse_field_value(ctx, s, 0, value.c_str(), &text, &data) == 0) {
            fail(st, "cannot put " + value + " into " + sname);
            return;
        }
        lpta_rpta_loadp(ctx, global_cell(ctx, *a), global_cell(ctx, *b));
        std::int32_t done = 1;
        if (kStreamLayouts[static_cast<std::size_t>(s)].fields[0].width == 1) {
            const std::uint8_t byte = *static_cast<const std::uint8_t*>(data);
            done = insert_2pt_s(ctx, static_cast<std::uint8_t>(s), 1, &byte, 0);
        } else {
            std::int16_t v = 0;
            std::memcpy(&v, data, sizeof v);
            const std::uint16_t magnitude = static_cast<std::uint16_t>(v < 0 ? -v : v);
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>((magnitude >> 8) | (v < 0 ? 0x80 : 0)),
                                           static_cast<std::uint8_t>(magnitude & 0xFF)};
            done = insert_2pt_i(ctx, static_cast<std::uint8_t>(s), 2, bytes, 0);
        }
        if (done != 0) fail(st, "cannot put " + value + " into " + sname + " between " + from + " and " + to);
    }

    // A global by its name, or a cell of the case by its @name.
    void* named_cell(const CaseStatement& st, const std::string& name) {
        if (!name.empty() && name[0] == '@') {
            auto it = cells.find(name);
            if (it == cells.end()) fail(st, "no cell is called " + name);
            return it == cells.end() ? nullptr : it->second;
        }
        const GlobalEntry* g = global(st, name);
        return g == nullptr ? nullptr : global_cell(ctx, *g);
    }

    bool structure_statement(const CaseStatement& st);
    bool recording_statement(const CaseStatement& st);
    bool road_statement(const CaseStatement& st);
    bool road_started = false;

    // Whether `expect abort` follows statement `index` before the next call.
    bool abort_expected_after(std::size_t index) const {
        for (std::size_t k = index + 1; k < c.statements.size(); ++k) {
            const auto& w = c.statements[k].words;
            if (w[0] == "call" || w[0] == "read") return false;
            if (w.size() == 2 && w[0] == "expect" && w[1] == "abort") return true;
        }
        return false;
    }

    // The rules aborted by something other than a call: the case fails,
    // and its calls run on a state reset as a new start resets it.
    void check_abort_outside_calls() {
        if (get_abort_flag(ctx) == 0) return;
        failures.push_back(c.file + ":" + std::to_string(c.line) + ": the rules were aborted");
        resetRunState(ctx);
    }

    void call(const CaseStatement& st, std::size_t index) {
        const auto& w = st.words;
        const ProcedureRecord* record = find_procedure(w[1].c_str());
        if (record == nullptr) {
            fail(st, "no procedure is called " + w[1]);
            return;
        }
        std::vector<std::uint32_t> args{region_value(ctx)};
        for (std::size_t k = 2; k < w.size(); ++k) {
            void* cell = named_cell(st, w[k]);
            if (cell == nullptr) return;
            args.push_back(region_value(cell));
        }
        check_abort_outside_calls();
        answer = dispatch_procedure(ctx, record, args.data(), static_cast<std::int32_t>(args.size()));
        // An abort answers 94 as a failure does: only the flag tells them
        // apart. It is cleared at once, so that the next call runs as
        // after a new start and cannot hide or inherit this one.
        last_call_aborted = get_abort_flag(ctx) != 0;
        if (!last_call_aborted) return;
        resetRunState(ctx);
        if (!abort_expected_after(index)) fail(st, "the rules were aborted");
    }

    // Statement `index` of the case.
    void statement(const CaseStatement& st, std::size_t index) {
        const auto& w = st.words;
        if (w[0] == "bodies" && w.size() == 2) {
            auto it = case_bodies().find(w[1]);
            if (it == case_bodies().end() || !it->second.install()) {
                fail(st, "the bodies " + w[1] + " cannot be put in place");
                return;
            }
            installed.push_back(w[1]);
        } else if (w[0] == "text" && w.size() == 3) {
            const int s = stream_named(w[1]);
            if (s < 0 || insert_stream_text(ctx, s, ruvel_of(ctx).end_sync, w[2].c_str()) == 0) {
                fail(st, "cannot put \"" + w[2] + "\" into " + w[1]);
            }
        } else if (w[0] == "point" && w.size() == 4) {
            const GlobalEntry* g = global(st, w[1]);
            const int s = stream_named(w[2]);
            const std::uint32_t at = s < 0 ? 0 : sync_after_units(ctx, s, std::atoi(w[3].c_str()));
            if (g == nullptr) return;
            if (at == 0) {
                fail(st, "no place after " + w[3] + " units of " + w[2]);
                return;
            }
            set_pointer_cell_unit(global_cell(ctx, *g), at);
        } else if (w[0] == "span" && w.size() == 5) {
            span(st, w[1], w[2], w[3], w[4]);
        } else if (w[0] == "set" && w.size() == 3) {
            if (void* at = named_cell(st, w[1]); at != nullptr && !set_number(resolve_ref(at), w[2])) {
                fail(st, w[2] + " is no value for " + w[1]);
            }
        } else if (structure_statement(st) || recording_statement(st) || road_statement(st)) {
        } else if (w[0] == "call" && w.size() >= 2) {
            call(st, index);
        } else if (w[0] == "expect" && w.size() == 3 && w[1] == "answer") {
            if (answer != std::atoi(w[2].c_str())) fail(st, "answered " + std::to_string(answer) + ", not " + w[2]);
        } else if (w[0] == "expect" && w.size() == 4 && w[1] == "global") {
            if (void* at = named_cell(st, w[2])) {
                const TypedValue v = resolve_ref(at);
                // A fixed-point cell compares as a decimal: 80 and 80.0 alike.
                std::int32_t want = 0;
                const std::string got = number_text(v);
                const bool same = v.type == kTypeFixed ? read_fixed(w[3], want) && fixed_text(want) == got : got == w[3];
                if (!same) fail(st, w[2] + " holds " + got + ", not " + w[3]);
            }
        } else if (w[0] == "expect" && w.size() == 5 && w[1] == "point") {
            const GlobalEntry* g = global(st, w[2]);
            const int s = stream_named(w[3]);
            if (g == nullptr || s < 0) return;
            const std::uint32_t want = sync_after_units(ctx, s, std::atoi(w[4].c_str()));
            const std::uint32_t got = pointer_cell_unit(global_cell(ctx, *g));
            if (want == 0 || got != want) {
                std::string where = "elsewhere";
                for (int k = 0; k < 1000; ++k) {
                    const std::uint32_t at = sync_after_units(ctx, s, k);
                    if (at == 0) break;
                    if (at == got) {
                        where = "after " + std::to_string(k) + " units";
                        break;
                    }
                }
                fail(st, w[2] + " is " + where + " of " + w[3] + ", not after " + w[4]);
            }
        } else if (w[0] == "expect" && w.size() == 2 && w[1] == "abort") {
            if (get_abort_flag(ctx) != 0) {
                resetRunState(ctx);  // aborted outside a call, as expected
            } else if (!last_call_aborted) {
                fail(st, "the rules were not aborted");
            }
        } else if (w[0] == "expect" && w.size() == 3) {
            const int s = stream_named(w[1]);
            if (s < 0) {
                fail(st, "no stream is called " + w[1]);
                return;
            }
            const std::string got = stream_field_text(ctx, s, 0);
            if (got != w[2]) fail(st, w[1] + " holds \"" + got + "\", not \"" + w[2] + "\"");
        } else {
            fail(st, "not a statement of a case");
        }
    }
};

// The syncs of stream s from the begin sync to the end sync, in order.
std::vector<std::uint32_t> stream_syncs(RuleContext* ctx, int s) {
    std::vector<std::uint32_t> out;
    const int n = stream_count_of(ctx);
    const std::uint32_t end = ruvel_of(ctx).end_sync;
    std::uint32_t u = ruvel_of(ctx).begin_sync;
    for (int steps = 0; u != 0 && steps < 1000000; ++steps) {
        if (is_token(u)) {
            u = token_right(u);
            continue;
        }
        out.push_back(u);
        if (u == end) break;
        u = sync_view(u, n).fwd(s);
    }
    return out;
}


// A token cell: its stream and field selector, then the unit.
constexpr std::size_t kTokenCellHeader = 4;

int field_named(int s, const std::string& name) {
    const auto fields = kStreamLayouts[s].fields;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (name == fields[k].name) return static_cast<int>(k);
    }
    return -1;
}

// The stored value of a field's value text: a value name of an enumerated
// field, or a number.
bool field_value(int s, int k, const std::string& text, std::int32_t& out) {
    const FieldLayout& f = kStreamLayouts[s].fields[k];
    if (f.value_count == 0) {
        out = std::atoi(text.c_str());
        return true;
    }
    for (std::uint16_t v = 0; v < f.value_count; ++v) {
        if (text == f.value_names[v]) {
            out = v;
            return true;
        }
    }
    return false;
}

// The points of parameter track t not yet taken out, as "TIME:VALUE"
// (whole ms) one blank apart, oldest first; the track is left as it is.
std::string track_points_text(RuleContext* ctx, int t) {
    StreamArraySet* set = stream_array_set_of(ctx);
    if (set == nullptr || t >= set->count) return "?";
    std::string out;
    for (const TrackPoint& p : track_points(ctx, t)) {
        out += (out.empty() ? "" : " ") + std::to_string(p.time) + ":" + std::to_string(p.value);
    }
    return out;
}

}  // namespace

// The statements that build a small structure by hand and look at it:
//     cell @NAME pointer|short|int|fixed [VALUE]  a cell of the case's own
//     token @NAME STREAM VALUE       a token cell: STREAM's unit named VALUE
//     set CELL FIELD VALUE           a field of a token cell or global := VALUE
//     expect track TRACK "T:V T:V"   the points of a parameter track (F0, AV ...),
//                                   whole ms and value, oldest first
//     place CELL STREAM N            CELL := the N-th sync of STREAM (0: the begin sync)
//     boundary STREAM CELL           the sync CELL holds becomes a boundary of STREAM
//     units STREAM FROM TO V...      units of STREAM named V... between the two cells
//     mark STREAM FIELD VALUE FROM TO   FIELD := VALUE for STREAM's units between them
//     expect field STREAM FIELD "A B"   the field's values of STREAM's units, in order
//     expect over STREAM OTHER "A B"    what of OTHER each unit of STREAM lies over
//     expect null CELL               the pointer cell (or global) holds no place
//     expect place CELL STREAM N     CELL holds the N-th sync of STREAM
bool CaseRun::structure_statement(const CaseStatement& st) {
    const auto& w = st.words;
    auto stream = [&](const std::string& name) {
        const int s = stream_named(name);
        if (s < 0) fail(st, "no stream is called " + name);
        return s;
    };
    auto nth_sync = [&](int s, const std::string& n) -> std::uint32_t {
        const std::vector<std::uint32_t> syncs = stream_syncs(ctx, s);
        const std::size_t k = static_cast<std::size_t>(std::atoi(n.c_str()));
        if (k >= syncs.size()) {
            fail(st, std::string(stream_name(s)) + " has no sync " + n);
            return 0;
        }
        return syncs[k];
    };
    auto between = [&](const std::string& from, const std::string& to) {
        void* a = named_cell(st, from);
        void* b = named_cell(st, to);
        if (a == nullptr || b == nullptr) return false;
        lpta_rpta_loadp(ctx, a, b);
        return true;
    };
    if (w[0] == "cell" && (w.size() == 3 || w.size() == 4) && w[1].size() > 1 && w[1][0] == '@') {
        const std::int16_t type = w[2] == "pointer" ? kTypeUnitRef
                                  : w[2] == "short" ? kTypeInt16
                                  : w[2] == "int"   ? kTypeInt32
                                  : w[2] == "fixed" ? kTypeFixed
                                                    : 0;
        if (type == 0 || cells.count(w[1]) != 0) {
            fail(st, "cannot make the cell " + w[1]);
            return true;
        }
        auto* c = static_cast<std::uint8_t*>(region_calloc(1, 8));
        cell_write16(c, type);
        cells[w[1]] = c;
        if (w.size() == 4 && !set_number(resolve_ref(c), w[3])) fail(st, w[3] + " is no value for " + w[1]);
    } else if (w[0] == "token" && w.size() == 4 && w[1].size() > 1 && w[1][0] == '@') {
        const int s = stream(w[2]);
        std::int32_t v = 0;
        if (s < 0 || cells.count(w[1]) != 0 || !field_value(s, 0, w[3], v)) {
            fail(st, "cannot make the token " + w[1]);
            return true;
        }
        auto* c = static_cast<std::uint8_t*>(region_calloc(1, kTokenCellHeader + kStreamLayouts[s].unit_size));
        cell_write16(c, s);
        cell_write16(c + kCellShortAt, -1);
        cells[w[1]] = c;
        settvar_s(ctx, c, v);
    } else if (w[0] == "set" && w.size() == 4) {
        auto* c = static_cast<std::uint8_t*>(named_cell(st, w[1]));
        if (c == nullptr) return true;
        const int s = cell_read16(c);
        const int k = s >= 0 && s < kStreamCount ? field_named(s, w[2]) : -1;
        if (k < 0) {
            fail(st, "cannot set " + w[2] + " of " + w[1]);
            return true;
        }
        if (kStreamLayouts[s].fields[k].width != 1) {
            // A wider field takes a number (a decimal for a fixed-point one)
            // through the token's field selector, as the rules reach it.
            cell_write16(c + kCellShortAt, static_cast<std::int16_t>(k));
            const bool done = set_number(resolve_ref(c), w[3]);
            reset_field_selector(c);
            if (!done) fail(st, w[3] + " is no value for " + w[2] + " of " + w[1]);
            return true;
        }
        std::int32_t v = 0;
        if (!field_value(s, k, w[3], v)) {
            fail(st, "cannot set " + w[2] + " of " + w[1]);
            return true;
        }
        c[kTokenCellHeader + kStreamLayouts[s].fields[k].position] = static_cast<std::uint8_t>(v);
    } else if (w[0] == "place" && w.size() == 4) {
        void* at = named_cell(st, w[1]);
        const int s = stream(w[2]);
        if (at == nullptr || s < 0) return true;
        if (const std::uint32_t sync = nth_sync(s, w[3])) set_pointer_cell_unit(at, sync);
    } else if (w[0] == "boundary" && w.size() == 3) {
        const int s = stream(w[1]);
        void* at = named_cell(st, w[2]);
        if (at == nullptr || s < 0) return true;
        lpta_loadp(ctx, at);
        proj_def(ctx, static_cast<std::uint8_t>(s));
    } else if (w[0] == "units" && w.size() >= 5) {
        const int s = stream(w[1]);
        if (s < 0 || !between(w[2], w[3])) return true;
        const bool numeric = kStreamLayouts[s].fields[0].value_count == 0;
        std::vector<std::uint8_t> string;
        for (std::size_t k = 4; k < w.size(); ++k) {
            std::int32_t v = 0;
            if (!field_value(s, 0, w[k], v)) {
                fail(st, w[k] + " names no unit of " + w[1]);
                return true;
            }
            if (numeric) {
                const std::uint16_t magnitude = static_cast<std::uint16_t>(v < 0 ? -v : v);
                const std::uint16_t stored = static_cast<std::uint16_t>(magnitude | (v < 0 ? 0x8000 : 0));
                string.push_back(static_cast<std::uint8_t>(stored >> 8));
                string.push_back(static_cast<std::uint8_t>(stored));
            } else {
                string.push_back(static_cast<std::uint8_t>(v));
            }
        }
        const auto count = static_cast<std::uint8_t>(string.size());
        const std::int32_t r = numeric ? insert_2pt_i(ctx, static_cast<std::uint8_t>(s), count, string.data(), 0)
                                       : insert_2pt_s(ctx, static_cast<std::uint8_t>(s), count, string.data(), 0);
        if (r != 0) fail(st, "cannot put the units into " + w[1]);
    } else if (w[0] == "mark" && w.size() == 6) {
        const int s = stream(w[1]);
        if (s < 0) return true;
        const int k = field_named(s, w[2]);
        std::int32_t v = 0;
        if (k < 0 || !field_value(s, k, w[3], v)) {
            fail(st, w[1] + " has no field " + w[2] + " with the value " + w[3]);
            return true;
        }
        if (!between(w[4], w[5])) return true;
        const bool numeric = kStreamLayouts[s].fields[k].value_count == 0;
        const std::int32_t r = numeric ? mark_i(ctx, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(k), v, 0)
                                       : mark_s(ctx, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(k),
                                                static_cast<std::uint8_t>(v), 0);
        if (r != 0) fail(st, "cannot mark " + w[1] + " " + w[2]);
    } else if (w[0] == "expect" && w.size() == 5 && w[1] == "field") {
        const int s = stream(w[2]);
        if (s < 0) return true;
        const int k = field_named(s, w[3]);
        if (k < 0) {
            fail(st, w[2] + " has no field " + w[3]);
            return true;
        }
        const std::string got = stream_field_text(ctx, s, k);
        if (got != w[4]) fail(st, w[2] + " " + w[3] + " holds \"" + got + "\", not \"" + w[4] + "\"");
    } else if (w[0] == "expect" && w.size() == 5 && w[1] == "token") {
        auto* c = static_cast<std::uint8_t*>(named_cell(st, w[2]));
        if (c == nullptr) return true;
        const int s = cell_read16(c);
        const int k = s >= 0 && s < kStreamCount ? field_named(s, w[3]) : -1;
        if (k < 0) {
            fail(st, w[2] + " has no field " + w[3]);
            return true;
        }
        const FieldLayout& f = kStreamLayouts[s].fields[k];
        if (f.width != 1) {
            cell_write16(c + kCellShortAt, static_cast<std::int16_t>(k));
            const std::string got = number_text(resolve_ref(c));
            reset_field_selector(c);
            if (got != w[4]) fail(st, w[3] + " of " + w[2] + " holds " + got + ", not " + w[4]);
            return true;
        }
        std::int32_t want = 0;
        if (!field_value(s, k, w[4], want)) {
            fail(st, w[2] + " has no field " + w[3] + " with the value " + w[4]);
            return true;
        }
        const std::uint8_t got = c[kTokenCellHeader + f.position];
        if (got != want) {
            fail(st, w[3] + " of " + w[2] + " holds " + std::to_string(got) + ", not " + w[4]);
        }
    } else if (w[0] == "expect" && w.size() == 4 && w[1] == "track") {
        const int t = findStreamArray(ctx, w[2].c_str());
        if (t < 0) {
            fail(st, "no parameter track is called " + w[2]);
            return true;
        }
        const std::string got = track_points_text(ctx, t);
        if (got != w[3]) fail(st, "the track " + w[2] + " holds \"" + got + "\", not \"" + w[3] + "\"");
    } else if (w[0] == "expect" && w.size() == 3 && w[1] == "null") {
        void* at = named_cell(st, w[2]);
        if (at != nullptr && pointer_cell_unit(at) != 0) fail(st, w[2] + " holds a place, not none");
    } else if (w[0] == "expect" && w.size() == 5 && w[1] == "over") {
        const int s = stream(w[2]);
        const int other = stream(w[3]);
        if (s < 0 || other < 0) return true;
        const std::string got = stream_cover_text(ctx, s, other);
        if (got != w[4]) fail(st, w[2] + " lies over \"" + got + "\" of " + w[3] + ", not \"" + w[4] + "\"");
    } else if (w[0] == "expect" && w.size() == 5 && w[1] == "place") {
        void* at = named_cell(st, w[2]);
        const int s = stream(w[3]);
        if (at == nullptr || s < 0) return true;
        const std::uint32_t sync = nth_sync(s, w[4]);
        if (sync != 0 && pointer_cell_unit(at) != sync) fail(st, w[2] + " does not hold sync " + w[4] + " of " + w[3]);
    } else {
        return false;
    }
    return true;
}

// The recording stand-ins and what they saw:
//     record NAME [answer N]         NAME's recording stand-in, answering N (0)
//     expect called NAME ARG...      some call of NAME had these arguments
//     expect calls NAME...           the recorded calls, in order, were of these
//     expect not called NAME         NAME was not called
bool CaseRun::recording_statement(const CaseStatement& st) {
    const auto& w = st.words;
    // The procedure number of a recorded NAME; kProcedureCount after a
    // failure when it has no stand-in.
    auto recorded_number = [&](const std::string& name) {
        auto it = recorded.find(name);
        if (it != recorded.end()) return it->second;
        fail(st, name + " is not recorded in the case");
        return kProcedureCount;
    };
    if (w[0] == "record" && (w.size() == 2 || (w.size() == 4 && w[2] == "answer"))) {
        const ProcedureRecord* record = find_procedure(w[1].c_str());
        const std::int32_t answer = w.size() == 4 ? std::atoi(w[3].c_str()) : kProcedureSucceeded;
        if (record == nullptr) {
            fail(st, "no procedure is called " + w[1]);
            return true;
        }
        const std::uint32_t n = procedure_number(record);
        replaced.emplace(n, test_body(n));
        set_test_body(n, recording_stand_in(n, answer));
        recorded[w[1]] = n;
    } else if (w[0] == "expect" && w.size() >= 3 && w[1] == "called") {
        const std::uint32_t n = recorded_number(w[2]);
        if (n == kProcedureCount) return true;
        const std::vector<std::string> wanted(w.begin() + 3, w.end());
        for (const RecordedCall& call : recorded_calls()) {
            if (call.procedure != n || call.arguments.size() != wanted.size()) continue;
            bool same = true;
            for (std::size_t i = 0; same && i < wanted.size(); ++i) {
                same = argument_matches(ctx, call.arguments[i], wanted[i]);
            }
            if (same) return true;
        }
        const std::string calls = calls_text(ctx, n, wanted);
        fail(st, calls.empty() ? w[2] + " was not called" : w[2] + " was called " + calls);
    } else if (w[0] == "expect" && w.size() == 4 && w[1] == "not" && w[2] == "called") {
        const std::uint32_t n = recorded_number(w[3]);
        if (n == kProcedureCount) return true;
        if (const std::string calls = calls_text(ctx, n, {}); !calls.empty()) fail(st, w[3] + " was called " + calls);
    } else if (w[0] == "expect" && w.size() >= 2 && w[1] == "calls") {
        std::string want;
        for (std::size_t k = 2; k < w.size(); ++k) {
            if (recorded_number(w[k]) == kProcedureCount) return true;
            want += (k == 2 ? "" : " ") + w[k];
        }
        std::string got;
        for (const RecordedCall& call : recorded_calls()) {
            got += (got.empty() ? "" : " ") + std::string(kProcedureTable[call.procedure].name);
        }
        if (got != want) fail(st, "the recorded calls were \"" + got + "\", not \"" + want + "\"");
    } else {
        return false;
    }
    return true;
}

// The reading road:
//     read "TEXT"                    TEXT handed to the rules as the engine's input and read
//                                   to its end, each sentence spoken (its words noted)
//     expect words "W W | W"         the words the last read spoke, one blank between two,
//                                   " | " between two sentences
//     expect said "S / S | S"        the same words as they were said: syllables and phones
// The case's first read starts the rules afresh, as an engine starts them.

// The words of each sentence read, as printouts sees it just before the
// sentence is taken out: their letters, and their syllables and phones.
std::vector<std::string>& road_sentences() {
    static std::vector<std::string> sentences;
    return sentences;
}
std::vector<std::string>& road_said() {
    static std::vector<std::string> said;
    return said;
}

std::int32_t noting_printouts(RuleContext* ctx, const std::uint32_t*, std::int32_t) {
    road_sentences().push_back(stream_cover_text(ctx, kStreamWord, kStreamInp));
    road_said().push_back(word_syllable_text(ctx));
    return kProcedureSucceeded;
}

bool CaseRun::road_statement(const CaseStatement& st) {
    const auto& w = st.words;
    if (w[0] == "read" && w.size() == 2) {
        if (!road_started) {
            road_started = true;
            reset_globals(ctx);
            const ProcedureRecord* start = find_procedure("RuvelProc_start");
            const ProcedureRecord* sentence = find_procedure("reset_sent_vars");
            std::uint32_t args[1] = {region_value(ctx)};
            if (create_begin_end_syncs(ctx, 1) == 0 || reset_rule_state(ctx) == 0 ||
                dispatch_procedure(ctx, start, args, 1) != kProcedureSucceeded ||
                dispatch_procedure(ctx, sentence, args, 1) != kProcedureSucceeded) {
                fail(st, "the rules cannot be started for the road");
                return true;
            }
            const std::uint32_t printouts = procedure_number(find_procedure("printouts"));
            replaced.emplace(printouts, test_body(printouts));
            set_test_body(printouts, &noting_printouts);
        }
        road_sentences().clear();
        road_said().clear();
        if (setBufferText(command_of(ctx)->input_pair, w[1].c_str()) != 1) {
            fail(st, "cannot hand in \"" + w[1] + "\"");
            return true;
        }
        clearLogicalFileBuffer(ctx, findLogicalFile(ctx, "wordsin"));
        std::uint32_t args[1] = {region_value(ctx)};
        check_abort_outside_calls();
        const std::int32_t answer =
            dispatch_procedure(ctx, find_procedure("RuvelProc_process_remaining"), args, 1);
        if (get_abort_flag(ctx) != 0) {
            resetRunState(ctx);
            fail(st, "the rules were aborted reading \"" + w[1] + "\"");
        } else if (answer != kProcedureSucceeded) {
            fail(st, "reading \"" + w[1] + "\" answered " + std::to_string(answer));
        }
    } else if (w[0] == "expect" && w.size() == 3 && w[1] == "words") {
        std::string got;
        for (const std::string& s : road_sentences()) got += (got.empty() ? "" : " | ") + s;
        if (got != w[2]) fail(st, "the words read were \"" + got + "\", not \"" + w[2] + "\"");
    } else if (w[0] == "expect" && w.size() == 3 && w[1] == "said") {
        std::string got;
        for (const std::string& s : road_said()) got += (got.empty() ? "" : " | ") + s;
        if (got != w[2]) fail(st, "the words were said \"" + got + "\", not \"" + w[2] + "\"");
    } else {
        return false;
    }
    return true;
}

void register_case_bodies(const std::string& name, CaseBodies bodies) { case_bodies()[name] = std::move(bodies); }

std::vector<RuleCase> read_case_file(const std::string& path, std::vector<std::string>& errors) {
    std::vector<RuleCase> cases;
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ":0: cannot read the file");
        return cases;
    }
    std::string line;
    // The case being read (an index: `cases` grows), and what it has so far.
    std::size_t open = 0;
    bool is_open = false;
    bool has_call = false;
    bool has_expectation = false;
    std::set<std::string> recorded;
    auto error = [&](int n, const std::string& message) {
        errors.push_back(path + ":" + std::to_string(n) + ": " + message);
    };
    auto close = [&] {
        if (is_open && has_call && !has_expectation) error(cases[open].line, "the case has a call and no expectation");
        is_open = false;
    };
    for (int n = 1; std::getline(in, line); ++n) {
        std::vector<std::string> words;
        if (!split_words(line, words)) {
            error(n, "a quoted text is not closed");
            continue;
        }
        if (words.empty()) continue;
        if (words[0] == "case") {
            if (is_open) error(n, "a case before the last one ended");
            close();
            std::string name = line.substr(line.find("case") + 4);
            name.erase(0, name.find_first_not_of(" \t"));
            cases.push_back({path, name, n, {}});
            open = cases.size() - 1;
            is_open = true;
            has_call = has_expectation = false;
            recorded.clear();
        } else if (words[0] == "end") {
            if (!is_open) error(n, "\"end\" outside a case");
            close();
        } else if (!is_open) {
            error(n, "a statement outside a case");
        } else {
            has_call = has_call || words[0] == "call" || words[0] == "read";
            has_expectation = has_expectation || words[0] == "expect";
            if (words[0] == "record" && words.size() >= 2) recorded.insert(words[1]);
            // What `expect called`, `calls` and `not called` name must have
            // a recording stand-in by then.
            std::vector<std::string> names;
            if (words[0] == "expect" && words.size() >= 3 && words[1] == "called") {
                names = {words[2]};
            } else if (words[0] == "expect" && words.size() >= 2 && words[1] == "calls") {
                names.assign(words.begin() + 2, words.end());
            } else if (words[0] == "expect" && words.size() >= 4 && words[1] == "not" && words[2] == "called") {
                names.assign(words.begin() + 3, words.end());
            }
            for (const std::string& name : names) {
                if (recorded.count(name) == 0) error(n, name + " is not recorded in the case");
            }
            cases[open].statements.push_back({words, n});
        }
    }
    if (is_open) errors.push_back(path + ": the last case has no \"end\"");
    close();
    return cases;
}

std::vector<std::string> run_rule_case(const RuleCase& c, const CaseContextHook& on_start) {
    const LanguageRecord* previous = language_in_force();
    set_language_in_force(find_language(kPtbrVersionCode));
    RuleContext* ctx = start_context();
    if (ctx == nullptr) {
        set_language_in_force(previous);
        return {c.file + ":" + std::to_string(c.line) + ": no context for the case"};
    }
    // The parameter tracks, empty, as the rule program's start leaves them.
    initStreamArrays(ctx);
    resetStreamArrayC(ctx);
    if (on_start) on_start(ctx);
    recorded_calls().clear();
    CaseRun run{c, ctx};
    for (std::size_t k = 0; k < c.statements.size(); ++k) run.statement(c.statements[k], k);
    run.check_abort_outside_calls();
    // A stand-in gives back the test body it replaced; the body sets that
    // the case put in place are taken back after the stand-ins.
    for (const auto& [number, previous] : run.replaced) set_test_body(number, previous);
    recorded_calls().clear();
    for (const std::string& name : run.installed) case_bodies()[name].remove();
    for (auto& [name, at] : run.cells) region_free(at);
    resetRunState(ctx);
    close_context(ctx);
    set_language_in_force(previous);
    return run.failures;
}

}  // namespace lorvana::test
