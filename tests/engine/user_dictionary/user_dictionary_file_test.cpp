/*
 * Checks how dictionary text files become volumes of key and value pairs and how volumes are
 * written back. A line goes through the parser into a volume's hash table, and saving walks that
 * table bucket by bucket, so the file order is the table order. The fixture holds one dictionary
 * on the engine's context, and most tests use its numbered volumes separately. Load and save
 * answer 0 when the file could be used and 1 when it could not; lines that do not parse are no
 * failure.
 */
#include "engine/user_dictionary/user_dictionary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "user_dictionary_test_support.h"

namespace lorvana {
namespace {

class DictionaryFile : public DictionaryEngine {
protected:
    void SetUp() override {
        DictionaryEngine::SetUp();
        dict = UserDictionary::make(ctx());
        ASSERT_NE(dict, nullptr);
        ASSERT_EQ(dict->status(), 0);
    }
    void TearDown() override {
        // The dictionary was made on the engine's context, so it has to go before the base class
        // takes the engine down.
        UserDictionary::release(dict);
        DictionaryEngine::TearDown();
    }
    // Every entry of the volume in table order, as "key=value;".
    std::string entries(std::uint32_t volume) {
        std::string all;
        const char* k = nullptr;
        const char* v = nullptr;
        for (int r = dict->first(volume, &k, &v); r == 0; r = dict->next(volume, &k, &v)) {
            all += std::string(k) + "=" + v + ";";
        }
        return all;
    }
    std::uint32_t buckets(std::uint32_t volume) {
        // A volume has no table until something is stored in it, so the pointer can be null; 0
        // stands for that case.
        const DictHashTable* t = dict->volume(volume)->table;
        return t == nullptr ? 0 : t->bucket_count();
    }

    UserDictionary* dict = nullptr;
};

// A key ends at the first TAB after it, and blanks and TABs around key and value are dropped.
// Inside the value a TAB becomes one blank, while double blanks stay. A key with nothing after its
// TAB gets a single blank as its value, so a stored value is never empty.
TEST_F(DictionaryFile, LinesParseOrAreSkipped) {
    struct Case {
        const char* line;
        const char* key;    // null: skipped
        const char* value;
    } const kCases[] = {
        {"casa\tkaza\n", "casa", "kaza"},
        {"  casa \t\t  kaza  \n", "casa", "kaza"},
        {"casa\tuma  casa\tgrande\r\n", "casa", "uma  casa grande"},
        {"casa\t\n", "casa", " "},
        {"casa\t   \t \n", "casa", " "},
        {"casa kaza\n", nullptr, nullptr},      // no TAB
        {"casa\n", nullptr, nullptr},
        {"\t\tkaza\n", nullptr, nullptr},       // the TABs are leading space: no key
        {"   \tkaza\n", nullptr, nullptr},
        {"ca\x01sa\tkaza\n", nullptr, nullptr}, // a key character the stream cannot hold
        {"casa\tka\x01za\n", nullptr, nullptr}, // a value character neither
        {"ca\rsa\tkaza\n", nullptr, nullptr},
        {"\n", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        // The parser takes a writable line, so the literal is copied into a buffer of the size
        // given for one read.
        char line[kDictLineRead + 1];
        std::snprintf(line, sizeof line, "%s", c.line);
        const char* key = nullptr;
        const char* value = nullptr;
        const bool parsed = dictParseLine(ctx(), line, &key, &value);
        ASSERT_EQ(parsed, c.key != nullptr);
        // A skipped line leaves nothing to compare, and its expected strings are null.
        if (!parsed) continue;
        EXPECT_STREQ(key, c.key);
        EXPECT_STREQ(value, c.value);
    }
}

TEST_F(DictionaryFile, LoadStoresWhatParsesAndKeepsTheName) {
    // The second line has no TAB. It is passed over, and the lines after it are still stored.
    const std::string p = write_file("d.txt", "casa\tkaza\nno tab here\nrua\txua\nsem\t\n");
    EXPECT_EQ(dict->load(0, p.c_str()), 0);
    EXPECT_STREQ(dict->lookup(0, "casa"), "kaza");
    EXPECT_STREQ(dict->lookup(0, "rua"), "xua");
    EXPECT_STREQ(dict->lookup(0, "sem"), " ");
    EXPECT_EQ(dict->lookup(0, "no tab here"), nullptr);
    EXPECT_EQ(dict->lookup(1, "casa"), nullptr);
    EXPECT_STREQ(dict->volume(0)->path, p.c_str());
    // Loading marks the volume as changed, just as an update does. The state does not tell whether
    // the entries came from a file.
    EXPECT_EQ(dict->volume(0)->state, kVolumeChanged);
    EXPECT_EQ(dict->volume(1)->state, kVolumeNoTable);
}

TEST_F(DictionaryFile, EmptyFileMakesNoTable) {
    const std::string p = write_file("empty.txt", "");
    // The file opens, so the answer is 0, but with nothing stored the volume gets neither a table
    // nor the file's name.
    EXPECT_EQ(dict->load(0, p.c_str()), 0);
    EXPECT_EQ(dict->volume(0)->table, nullptr);
    EXPECT_EQ(dict->volume(0)->state, kVolumeNoTable);
    EXPECT_STREQ(dict->volume(0)->path, "");
}

TEST_F(DictionaryFile, BucketsFollowTheFileSize) {
    // 150 bytes: 10 buckets asked for, 11 after rounding to a prime.
    std::string text;
    while (text.size() < 140) text += "ab\tcd\n";
    // The loop stops at 24 lines of 6 bytes, 144 in all. Five x and a newline bring it to 150, and
    // 150 / 15 is 10. The x line has no TAB and stores nothing: the size in bytes counts, not the
    // number of entries.
    text += std::string(150 - text.size() - 1, 'x') + "\n";
    ASSERT_EQ(text.size(), 150u);
    EXPECT_EQ(dict->load(0, write_file("150.txt", text).c_str()), 0);
    EXPECT_EQ(buckets(0), 11u);
    // Under 15 bytes asks for 256: 257.
    EXPECT_EQ(dict->load(1, write_file("small.txt", "a\tb\n").c_str()), 0);
    EXPECT_EQ(buckets(1), 257u);
    // A first update makes a table of 257 too; a later load keeps it.
    EXPECT_EQ(dict->update(2, "k", "v"), 0);
    EXPECT_EQ(buckets(2), 257u);
    EXPECT_EQ(dict->volume(2)->state, kVolumeChanged);
    // A load adds to what the volume holds. The existing table is not rebuilt for the new file,
    // and "k" from the update is still found.
    EXPECT_EQ(dict->load(2, write_file("150b.txt", text).c_str()), 0);
    EXPECT_EQ(buckets(2), 257u);
    EXPECT_STREQ(dict->lookup(2, "k"), "v");
}

TEST_F(DictionaryFile, LongKeysAndValuesAreCut) {
    const std::string key(200, 'a');
    const std::string value(600, 'b');
    EXPECT_EQ(dict->load(0, write_file("long.txt", key + "\tk\nv\t" + value + "\n").c_str()), 0);
    EXPECT_STREQ(dict->lookup(0, std::string(128, 'a').c_str()), "k");
    // Only stored keys are cut, to 128 characters. The lookup does not cut the key it is given, so
    // the full 200 characters find nothing.
    EXPECT_EQ(dict->lookup(0, key.c_str()), nullptr);
    EXPECT_STREQ(dict->lookup(0, "v"), std::string(512, 'b').c_str());
    // The same limits hold for updates.
    EXPECT_EQ(dict->update(1, key.c_str(), value.c_str()), 0);
    EXPECT_STREQ(dict->lookup(1, std::string(128, 'a').c_str()), std::string(512, 'b').c_str());
}

TEST_F(DictionaryFile, LinesLongerThanOneReadGoOnAsTheNextLine) {
    // 703 characters are read at a time: the rest of a long line parses
    // on its own.
    const std::string first = "k\t" + std::string(701, 'v');
    // The key, the TAB and 701 letters make exactly 703 characters, one full read. "rest"
    // therefore begins the next read and is taken as a key.
    EXPECT_EQ(dict->load(0, write_file("wrap.txt", first + "rest\tr\n").c_str()), 0);
    EXPECT_STREQ(dict->lookup(0, "k"), std::string(512, 'v').c_str());
    EXPECT_STREQ(dict->lookup(0, "rest"), "r");
}

TEST_F(DictionaryFile, ReadingStops) {
    // A last line without its newline is lost.
    EXPECT_EQ(dict->load(0, write_file("a.txt", "a\tb\nc\td").c_str()), 0);
    EXPECT_STREQ(dict->lookup(0, "a"), "b");
    EXPECT_EQ(dict->lookup(0, "c"), nullptr);
    // A line that begins with a zero byte ends the file.
    EXPECT_EQ(dict->load(1, write_file("b.txt", std::string("a\tb\n\0x\tz\nc\td\n", 13)).c_str()), 0);
    // The explicit length of 13 keeps the bytes behind the zero in the file: 4 for the first line,
    // 1 for the zero and 4 for each of the two lines after it.
    EXPECT_STREQ(dict->lookup(1, "a"), "b");
    EXPECT_EQ(dict->lookup(1, "c"), nullptr);
}

TEST_F(DictionaryFile, DuplicateKeysLookUpTheLaterAndSaveBoth) {
    EXPECT_EQ(dict->load(0, write_file("dup.txt", "casa\tum\ncasa\tdois\n").c_str()), 0);
    EXPECT_STREQ(dict->lookup(0, "casa"), "dois");
    const std::string saved = path("saved.txt");
    EXPECT_EQ(dict->save(0, saved.c_str()), 0);
    // A new entry goes to the head of its bucket, so the save lists the later line first, the
    // reverse of the order in which the two were loaded.
    EXPECT_EQ(read_file(saved), "casa\tdois\ncasa\tum\n");
    // Removing the key uncovers the older entry.
    EXPECT_EQ(dict->update(0, "casa", nullptr), 0);
    EXPECT_STREQ(dict->lookup(0, "casa"), "um");
}

TEST_F(DictionaryFile, SaveWritesTableOrderAndLoadsBackTheSame) {
    const char* const kKeys[] = {"casa", "rua", "Brasil", "ontem", "hoje", "x", "amanh\xe3"};
    for (const char* k : kKeys) ASSERT_EQ(dict->update(0, k, (std::string(k) + " v").c_str()), 0);
    const std::string p = path("order.txt");
    ASSERT_EQ(dict->save(0, p.c_str()), 0);

    // The file lists the entries bucket by bucket.
    std::string expected;
    // The expected text is built from the table itself, since the order depends on the hash and
    // the bucket count and not on the order of the updates.
    const DictHashTable* t = dict->volume(0)->table;
    for (std::uint32_t b = 0; b < t->bucket_count(); ++b) {
        for (const DictEntry* e = t->bucket_head(b); e != nullptr; e = e->next) {
            expected += std::string(e->key) + "\t" + e->value + "\n";
        }
    }
    EXPECT_EQ(read_file(p), expected);

    UserDictionary* again = UserDictionary::make(ctx());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->load(1, p.c_str()), 0);
    // Maps compare the content without its order. The two tables differ in size: the first update
    // made 257 buckets, while the small saved file asks for far fewer, so the walks may list the
    // entries differently.
    std::map<std::string, std::string> a;
    std::map<std::string, std::string> b;
    const char* k = nullptr;
    const char* v = nullptr;
    for (int r = dict->first(0, &k, &v); r == 0; r = dict->next(0, &k, &v)) a[k] = v;
    for (int r = again->first(1, &k, &v); r == 0; r = again->next(1, &k, &v)) b[k] = v;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), std::size(kKeys));
    UserDictionary::release(again);

    // A volume with no table saves an empty file.
    EXPECT_EQ(dict->save(2, p.c_str()), 0);
    EXPECT_EQ(read_file(p), "");
}

TEST_F(DictionaryFile, NamesThatOpenNothing) {
    EXPECT_EQ(dict->load(0, path("missing.txt").c_str()), 1);
    EXPECT_EQ(dict->load(0, ""), 1);
    // A single name of 300 characters is longer than Linux file systems commonly allow, which is
    // 255 bytes.
    EXPECT_EQ(dict->load(0, (dir_ + "/" + std::string(300, 'n')).c_str()), 1);
    EXPECT_EQ(dict->load(0, dir_.c_str()), 1);  // a directory
    EXPECT_EQ(dict->load(0, "/dev/zero"), 1);   // a device is never read
    // A FIFO is refused without blocking on it.
    const std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a load
    // that simply opened it would hang the test.
    EXPECT_EQ(dict->load(0, fifo.c_str()), 1);
    EXPECT_EQ(dict->save(0, fifo.c_str()), 1);
    EXPECT_EQ(dict->save(0, dir_.c_str()), 1);
    EXPECT_EQ(dict->save(0, "/dev/null"), 1);
    EXPECT_EQ(dict->save(0, path("no/such/dir.txt").c_str()), 1);
    // None of the refused calls may leave a trace: the volume is still as it was made, without
    // table or name.
    EXPECT_EQ(dict->volume(0)->table, nullptr);
    EXPECT_STREQ(dict->volume(0)->path, "");
    // An unreadable file answers 1 and makes no table (unless run as root).
    const std::string locked = write_file("locked.txt", "a\tb\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(dict->load(0, locked.c_str()), 1);
        EXPECT_EQ(dict->volume(0)->table, nullptr);
    }
}

TEST_F(DictionaryFile, SavingReplacesTheFile) {
    // The old content is much longer than the new. If the save wrote over it without cutting the
    // file, letters z would follow the one line.
    const std::string p = write_file("old.txt", std::string(1000, 'z'));
    ASSERT_EQ(dict->update(0, "a", "b"), 0);
    EXPECT_EQ(dict->save(0, p.c_str()), 0);
    EXPECT_EQ(read_file(p), "a\tb\n");
    // Saving does not make the volume unchanged again.
    EXPECT_EQ(dict->volume(0)->state, kVolumeChanged);
}

TEST_F(DictionaryFile, WithoutAStreamNoLineParses) {
    out()->user_dict_stream = -1;
    // The file can be read, so the load still answers 0, although not one of its lines is stored.
    EXPECT_EQ(dict->load(0, write_file("a.txt", "a\tb\n").c_str()), 0);
    EXPECT_EQ(dict->lookup(0, "a"), nullptr);
}

TEST_F(DictionaryFile, FuzzedFilesNeverCrash) {
    // Random bytes weighted towards the ones the format cares about.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    // A xorshift generator with a fixed seed makes the same files in each run, so a failure can be
    // repeated. The seed must not be 0, because the state would then stay 0.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const char kBytes[] = {'\t', '\n', ' ', '\r', '\0', 'a', 'Z', '\'', '`', '[', ']', '\x01', '\xe9', '\xff'};
    const std::string p = path("fuzz.txt");
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t length = next() % 2500;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint64_t r = next();
            // The lowest bit decides between a byte from the list and an arbitrary one, about half
            // each. The choice within the list uses the bits above it.
            bytes += (r & 1) != 0 ? kBytes[(r >> 1) % sizeof kBytes] : static_cast<char>(r >> 8);
        }
        // Binary mode writes the bytes as they are, and truncation removes the rest of a longer
        // file from the round before.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        const std::uint32_t volume = static_cast<std::uint32_t>(round % 3);
        ASSERT_EQ(dict->load(volume, p.c_str()), 0);
        const char* k = nullptr;
        const char* v = nullptr;
        for (int r = dict->first(volume, &k, &v); r == 0; r = dict->next(volume, &k, &v)) {
            // Whatever the file held, stored entries keep the limits of 128 and 512 characters and
            // are never empty. The walk covers the earlier rounds' entries in this volume as well.
            ASSERT_LE(std::strlen(k), kDictKeyLimit);
            ASSERT_LE(std::strlen(v), kDictValueLimit);
            ASSERT_GT(std::strlen(k), 0u);
            ASSERT_GT(std::strlen(v), 0u);
        }
        if (round % 50 == 49) {
            // After 50 rounds of filling the same three volumes the dictionary is replaced, which
            // also exercises the release of well-filled tables. TearDown releases the last one.
            UserDictionary::release(dict);
            dict = UserDictionary::make(ctx());
            ASSERT_NE(dict, nullptr);
        }
    }
}

}  // namespace
}  // namespace lorvana
