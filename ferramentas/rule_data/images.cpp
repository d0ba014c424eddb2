// Packing the stores, reading them back, and writing them as C++.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "ferramentas/rule_data/encoding.h"
#include "ferramentas/rule_data/rule_data.h"
#include "ferramentas/rule_data/values.h"

namespace lorvana::rule_data {
namespace {

std::string place_text(const Place& p) { return p.file + ":" + std::to_string(p.line); }

std::string file_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <std::size_t N>
void put_word(DictionaryRow<N>& row, std::size_t offset, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) row[offset + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

void put_u16(Bytes& store, std::size_t at, std::uint16_t v) {
    store[at] = static_cast<std::uint8_t>(v);
    store[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get_u16(const Bytes& store, std::size_t at) {
    return static_cast<std::uint16_t>(store[at] | (store[at + 1] << 8));
}

// The keys in the lookups' order (unsigned bytewise, a key before every
// longer key that it begins: the order of std::vector's <), with a
// diagnostic for a key that stands twice.
template <typename T, typename KeyOf>
std::vector<T> sorted_unique(const std::vector<T>& items, KeyOf key_of, const std::string& what, int stream,
                             std::vector<Diagnostic>& diags) {
    std::vector<T> out = items;
    std::stable_sort(out.begin(), out.end(),
                     [&](const T& a, const T& b) { return key_of(a).values < key_of(b).values; });
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (key_of(out[i]).values != key_of(out[i - 1]).values) continue;
        diags.push_back({key_of(out[i]).where, "key \"" + key_text(stream, key_of(out[i]).values) +
                                                   "\" stands twice in " + what + " (first at " +
                                                   place_text(key_of(out[i - 1]).where) + ")"});
    }
    return out;
}

void pack_constants(const RuleData& data, StoreImages& images, std::vector<Diagnostic>& diags) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < data.constants.size(); ++n) {
        const auto& c = data.constants[n];
        if (!c) continue;
        if (at + c->bytes.size() > kConstantStoreSize) {
            diags.push_back({c->where, "constant " + std::to_string(n) + " does not fit the constant store of " +
                                           std::to_string(kConstantStoreSize) + " bytes"});
            return;
        }
        std::copy(c->bytes.begin(), c->bytes.end(), images.constant_store.begin() + static_cast<std::ptrdiff_t>(at));
        images.constant_offsets[n] = static_cast<std::int32_t>(at);
        images.constant_lengths[n] = static_cast<std::uint32_t>(c->bytes.size());
        at += c->bytes.size();
    }
}

void pack_sets(const RuleData& data, StoreImages& images, std::vector<Diagnostic>& diags) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < kSetDictionaryCount; ++n) {
        auto& row = images.set_rows[n];
        const auto& set = data.sets[n];
        const int stream = set ? set->stream : 1;
        put_word(row, kDictionaryRowStream, static_cast<std::uint32_t>(stream));
        put_word(row, kDictionaryRowPosition, static_cast<std::uint32_t>(at));
        if (!set) continue;
        const auto keys = sorted_unique(set->keys, [](const Key& k) -> const Key& { return k; },
                                        "set " + std::to_string(n), stream, diags);
        std::size_t total = 0;
        for (const Key& k : keys) total += k.values.size() + 1;
        if (at + total > kSetDictionaryStoreSize) {
            diags.push_back({set->where, "set " + std::to_string(n) + " does not fit the set store of " +
                                             std::to_string(kSetDictionaryStoreSize) + " bytes"});
            return;
        }
        for (const Key& k : keys) {
            std::copy(k.values.begin(), k.values.end(), images.set_store.begin() + static_cast<std::ptrdiff_t>(at));
            at += k.values.size() + 1;  // the terminator is already 0
        }
        put_word(row, kDictionaryRowKeyCount, static_cast<std::uint32_t>(keys.size()));
        put_word(row, kDictionaryRowKeyLength, static_cast<std::uint32_t>(total));
    }
}

void pack_actions(const RuleData& data, StoreImages& images, std::vector<Diagnostic>& diags) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < kActionDictionaryCount; ++n) {
        auto& row = images.action_rows[n];
        // The reserved 16-bit words 0, 0xFFFF, 0xFFFF, 0 from byte 32.
        row[34] = row[35] = row[36] = row[37] = 0xFF;
        at += at & 1;  // the offset table is 16-bit
        const auto& dict = data.actions[n];
        const int stream = dict ? dict->stream : 1;
        put_word(row, kDictionaryRowStream, static_cast<std::uint32_t>(stream));
        put_word(row, kDictionaryRowPosition, static_cast<std::uint32_t>(at));
        if (!dict) continue;
        const std::string what = "action dictionary " + std::to_string(n);
        const auto entries = sorted_unique(dict->entries, [](const ActionEntry& e) -> const Key& { return e.key; },
                                           what, stream, diags);
        std::size_t total = 0;
        std::size_t size = 2 * entries.size();
        for (const ActionEntry& e : entries) {
            total += e.key.values.size() + 1;
            size += e.key.values.size() + 1 + 4;
        }
        if (at + size > kActionDictionaryStoreSize) {
            diags.push_back({dict->where, what + " does not fit the action store of " +
                                              std::to_string(kActionDictionaryStoreSize) + " bytes"});
            return;
        }
        const std::size_t area = at + 2 * entries.size();
        std::size_t cursor = area;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ActionEntry& e = entries[i];
            if (cursor - area > 0x7FFF) {
                diags.push_back({e.key.where, what + ": the key area passes the 16-bit offsets"});
                return;
            }
            put_u16(images.action_store, at + 2 * i, static_cast<std::uint16_t>(cursor - area));
            std::copy(e.key.values.begin(), e.key.values.end(),
                      images.action_store.begin() + static_cast<std::ptrdiff_t>(cursor));
            cursor += e.key.values.size() + 1;
            images.action_store[cursor] = e.move_a;
            images.action_store[cursor + 1] = e.move_b;
            put_u16(images.action_store, cursor + 2, e.label);
            cursor += 4;
        }
        at = cursor;
        put_word(row, kDictionaryRowKeyCount, static_cast<std::uint32_t>(entries.size()));
        put_word(row, kDictionaryRowKeyLength, static_cast<std::uint32_t>(total));
    }
}

// C++ comment text: one line, and no backslash at its end to splice the next.
std::string comment_text(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    while (!s.empty() && (s.back() == '\\' || s.back() == ' ')) s.pop_back();
    return s;
}

void write_bytes(std::ostringstream& out, const std::uint8_t* p, std::size_t n, const std::string& note) {
    char hex[8];
    for (std::size_t i = 0; i < n; i += 16) {
        out << "   ";
        for (std::size_t k = i; k < std::min(n, i + 16); ++k) {
            std::snprintf(hex, sizeof hex, " 0x%02x,", p[k]);
            out << hex;
        }
        if (i == 0 && !note.empty()) out << "  // " << comment_text(note);
        out << "\n";
    }
}

template <std::size_t Rows, std::size_t N>
void write_rows(std::ostringstream& out, const std::array<DictionaryRow<N>, Rows>& rows, const char* what) {
    for (std::size_t n = 0; n < Rows; ++n) {
        out << "    {{";
        for (std::size_t k = 0; k < N; ++k) out << (k == 0 ? "" : ", ") << static_cast<unsigned>(rows[n][k]);
        out << "}},  // " << what << " " << n << "\n";
    }
}

template <std::size_t Rows, std::size_t N>
void write_refs(std::ostringstream& out, const std::array<DictionaryRow<N>, Rows>& rows, const char* store) {
    for (std::size_t n = 0; n < Rows; ++n) {
        out << "    " << store << " + " << row_word(rows[n].data(), kDictionaryRowPosition) << ",  // " << n
            << "\n";
    }
}

}  // namespace

StoreImages build_images(const RuleData& data, std::vector<Diagnostic>& diags) {
    StoreImages images;
    pack_constants(data, images, diags);
    pack_sets(data, images, diags);
    pack_actions(data, images, diags);
    return images;
}

std::uint32_t row_word(const std::uint8_t* row, std::size_t offset) {
    return static_cast<std::uint32_t>(row[offset]) | (static_cast<std::uint32_t>(row[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(row[offset + 2]) << 16) | (static_cast<std::uint32_t>(row[offset + 3]) << 24);
}

std::vector<Bytes> decode_set(const StoreImages& images, int n) {
    const std::uint8_t* row = images.set_rows[n].data();
    const std::size_t at = row_word(row, kDictionaryRowPosition);
    const std::size_t end = at + row_word(row, kDictionaryRowKeyLength);
    std::vector<Bytes> keys;
    Bytes key;
    for (std::size_t i = at; i < end && i < images.set_store.size(); ++i) {
        if (images.set_store[i] == 0) {
            keys.push_back(key);
            key.clear();
        } else {
            key.push_back(images.set_store[i]);
        }
    }
    return keys;
}

std::vector<DecodedAction> decode_actions(const StoreImages& images, int n) {
    const std::uint8_t* row = images.action_rows[n].data();
    const std::size_t at = row_word(row, kDictionaryRowPosition);
    const std::size_t count = row_word(row, kDictionaryRowKeyCount);
    const std::size_t area = at + 2 * count;
    const Bytes& store = images.action_store;
    std::vector<DecodedAction> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t p = area + static_cast<std::int16_t>(get_u16(store, at + 2 * i));
        DecodedAction d{};
        while (p < store.size() && store[p] != 0) d.key.push_back(store[p++]);
        if (p + 4 >= store.size()) break;
        d.move_a = store[p + 1];
        d.move_b = store[p + 2];
        d.label = get_u16(store, p + 3);
        out.push_back(d);
    }
    return out;
}

std::string emit_cpp(const StoreImages& images, const RuleData& data) {
    std::ostringstream out;
    out << "// Generated by ferramentas/compilar_dados_regras from the sources in rules/data;\n"
           "// do not edit. Each store is written up to its last byte of data; the rest of\n"
           "// its size is zeros.\n"
           "#include \"rules/program/language_stores.h\"\n\n"
           "namespace lorvana {\n\n";

    // Constants, in index order.
    out << "alignas(16) constinit const std::uint8_t kConstantStore[kConstantStoreSize] = {\n";
    for (std::size_t n = 0; n < data.constants.size(); ++n) {
        const auto& c = data.constants[n];
        if (!c) continue;
        std::string note = "constant " + std::to_string(n) + " (" + file_name(c->where.file) + ":" +
                           std::to_string(c->where.line) + ") " + view_text(c->views[0], c->bytes) +
                           (c->role.empty() ? "" : ": " + c->role);
        if (c->bytes.empty()) {
            out << "    // " << comment_text(note) << "\n";
        } else {
            write_bytes(out, images.constant_store.data() + images.constant_offsets[n], c->bytes.size(), note);
        }
    }
    out << "};\n\n";
    out << "constinit const std::uint8_t* const kConstants[kConstantCount] = {\n";
    for (std::size_t n = 0; n < kConstantCount; n += 8) {
        out << "   ";
        for (std::size_t k = n; k < std::min<std::size_t>(kConstantCount, n + 8); ++k) {
            if (images.constant_offsets[k] < 0) {
                out << " nullptr,";
            } else {
                out << " kConstantStore + " << images.constant_offsets[k] << ",";
            }
        }
        out << "  // " << n << "\n";
    }
    out << "};\n\n";

    // Set dictionaries: 0-terminated keys in lookup order.
    out << "alignas(16) constinit const std::uint8_t kSetDictionaryStore[kSetDictionaryStoreSize] = {\n";
    for (std::size_t n = 0; n < kSetDictionaryCount; ++n) {
        const auto& set = data.sets[n];
        if (!set) continue;
        out << "    // set " << n << " (" << file_name(set->where.file) << ":" << set->where.line << ")"
            << (set->role.empty() ? "" : ": " + comment_text(set->role)) << "\n";
        std::size_t at = row_word(images.set_rows[n].data(), kDictionaryRowPosition);
        for (const Bytes& key : decode_set(images, static_cast<int>(n))) {
            write_bytes(out, images.set_store.data() + at, key.size() + 1,
                        key_token(set->stream, key));
            at += key.size() + 1;
        }
    }
    out << "};\n\n";
    out << "constinit const std::array<DictionaryRef, kSetDictionaryCount> kSetDictionaryRefs = {\n";
    write_refs(out, images.set_rows, "kSetDictionaryStore");
    out << "};\n\n";
    out << "constinit const std::array<DictionaryRow<kSetDictionaryRowSize>, kSetDictionaryCount> "
           "kSetDictionaryRows = {{\n";
    write_rows(out, images.set_rows, "set");
    out << "}};\n\n";

    // Action dictionaries: offset table, then keys with their entries.
    out << "alignas(16) constinit const std::uint8_t kActionDictionaryStore[kActionDictionaryStoreSize] = {\n";
    std::size_t done = 0;
    for (std::size_t n = 0; n < kActionDictionaryCount; ++n) {
        const auto& dict = data.actions[n];
        if (!dict || dict->entries.empty()) continue;
        const std::size_t at = row_word(images.action_rows[n].data(), kDictionaryRowPosition);
        if (at > done) write_bytes(out, images.action_store.data() + done, at - done, "alignment");
        const std::size_t count = row_word(images.action_rows[n].data(), kDictionaryRowKeyCount);
        out << "    // action dictionary " << n << " (" << file_name(dict->where.file) << ":" << dict->where.line
            << ")" << (dict->role.empty() ? "" : ": " + comment_text(dict->role)) << "\n";
        write_bytes(out, images.action_store.data() + at, 2 * count, "offsets");
        done = at + 2 * count;
        for (const DecodedAction& e : decode_actions(images, static_cast<int>(n))) {
            const std::size_t len = e.key.size() + 1 + 4;
            write_bytes(out, images.action_store.data() + done, len,
                        key_token(dict->stream, e.key) + " label " + std::to_string(e.label) +
                            (e.move_a != 255 || e.move_b != 255
                                 ? " moves " + std::to_string(e.move_a) + " " + std::to_string(e.move_b)
                                 : ""));
            done += len;
        }
    }
    out << "};\n\n";
    out << "constinit const std::array<DictionaryRef, kActionDictionaryCount> kActionDictionaryRefs = {\n";
    write_refs(out, images.action_rows, "kActionDictionaryStore");
    out << "};\n\n";
    out << "constinit const std::array<DictionaryRow<kActionDictionaryRowSize>, kActionDictionaryCount> "
           "kActionDictionaryRows = {{\n";
    write_rows(out, images.action_rows, "action dictionary");
    out << "}};\n\n}  // namespace lorvana\n";
    return out.str();
}

}  // namespace lorvana::rule_data
