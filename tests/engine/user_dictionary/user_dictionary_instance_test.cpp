/*
 * Drives the dictionary calls of an engine instance from the caller's side, where refusals come
 * back as negative statuses and a missing entry as 5. Handles are made for a language code,
 * counted in that language's holder, and wrap the dictionary that the engine works with, so the
 * checks read both the answer of a call and what it left in the holder or in the engine's output
 * record. Later tests send volumes through files, try volume 3 with no extension present, and post
 * the switch for the built-in lexicon. The last test takes the text conversions alone, without an
 * instance.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_object/engine_object.h"
#include "engine/user_dictionary/user_dictionary.h"
#include "engine/user_dictionary/user_dictionary_handle.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/ral/ral.h"
#include "rules/runtime/context/context_symbols.h"
#include "rules/runtime/output/output_record.h"
#include "engine/zpi_test_support.h"

namespace lorvana {
namespace {

class InstanceDictionaries : public test::InstanceTest {
protected:
    // The base set-up and select() come before the table is asked for the holder. If the holder is
    // missing, the fatal assertion ends the set-up and the test body does not run, so the tests
    // use holder without checking it.
    void SetUp() override {
        test::InstanceTest::SetUp();
        select();
        holder = static_cast<EngineHolder*>(language_table_get(instance->languages(), kCode));
        ASSERT_NE(holder, nullptr);
    }
    // Uses EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the caller therefore goes on with a null handle.
    UserDictionaryHandle* make() {
        UserDictionaryHandle* h = nullptr;
        EXPECT_EQ(instance->newDictionary(kCode, &h), 0);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Passes the key with its exact length, 4 for "casa". A null value goes through with length 0
    // and asks for the entry to be removed.
    std::int32_t update(UserDictionaryHandle* h, std::uint32_t volume, const char* key, const char* value) {
        return instance->updateDictionary(h, volume, key, static_cast<std::int32_t>(std::strlen(key)), value,
                                          value == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(value)), 0);
    }
    // Folds status and value into one string, so a single comparison covers both: "kaza" for a
    // hit, "#5" when the call answers 5. The text is copied into the returned string at once and
    // no longer depends on the pointer the call gave out.
    std::string lookup(UserDictionaryHandle* h, std::uint32_t volume, const char* key) {
        const char* value = nullptr;
        std::int32_t length = -1;
        const std::int32_t r = instance->lookupDictionary(h, volume, key, static_cast<std::int32_t>(std::strlen(key)),
                                                          &value, &length, 0);
        if (r != 0) return "#" + std::to_string(r);
        // The reported length counts the terminator: "kaza" gives 5.
        EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(value)) + 1);
        return value;
    }
    OutputRecord* out() { return output_of(instance->engine()->context()); }

    EngineHolder* holder = nullptr;
};

TEST_F(InstanceDictionaries, MadeForALanguageAndCounted) {
    // Starts as a non-null dummy so that the null check below proves the refused call cleared it.
    UserDictionaryHandle* none = reinterpret_cast<UserDictionaryHandle*>(1);
    EXPECT_EQ(instance->newDictionary(kCode, nullptr), -3);
    EXPECT_EQ(instance->newDictionary(0x20000, &none), -14);
    EXPECT_EQ(none, nullptr);

    UserDictionaryHandle* a = make();
    UserDictionaryHandle* b = make();
    EXPECT_EQ(holder->dictionary_count, 2);
    // The handle carries the engine it was made for, the same one the instance works with.
    EXPECT_EQ(a->engine, instance->engine());
    std::uint32_t code = 0;
    EXPECT_EQ(instance->dictionaryLanguage(a, &code), 0);
    EXPECT_EQ(code, kCode);
    EXPECT_EQ(instance->dictionaryLanguage(nullptr, &code), -3);

    // A language with dictionaries keeps its engine.
    release_engine_holder(instance->languages(), kCode);
    EXPECT_EQ(language_table_get(instance->languages(), kCode), holder);

    EXPECT_EQ(instance->deleteDictionary(a), 0);
    EXPECT_EQ(instance->deleteDictionary(b), 0);
    EXPECT_EQ(instance->deleteDictionary(nullptr), -3);
    // Zero also shows that the refused delete of a null handle did not take the count below zero.
    EXPECT_EQ(holder->dictionary_count, 0);

    // Without memory for the handle nothing stays behind.
    arena_fail_after(5);  // the dictionary and its volumes first
    UserDictionaryHandle* c = nullptr;
    // The object and its three volumes use up four allocations, so the fifth, for the handle, is
    // the one that fails. By then a whole dictionary exists, and newDictionary has to undo it
    // before it answers -2.
    EXPECT_EQ(instance->newDictionary(kCode, &c), -2);
    // Zero turns the forced failure off again; it has to happen before anything else allocates.
    arena_fail_after(0);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(holder->dictionary_count, 0);
}

TEST_F(InstanceDictionaries, TheOneInUse) {
    UserDictionaryHandle* a = make();
    UserDictionaryHandle* b = make();
    // A dummy again, so that a null afterwards means the call wrote "none in use" and did not just
    // leave the variable alone.
    UserDictionaryHandle* active = reinterpret_cast<UserDictionaryHandle*>(1);
    EXPECT_EQ(instance->getActiveDictionary(kCode, &active), 0);
    EXPECT_EQ(active, nullptr);
    EXPECT_EQ(instance->getActiveDictionary(kCode, nullptr), -3);
    EXPECT_EQ(instance->getActiveDictionary(0x20000, &active), -14);

    EXPECT_EQ(instance->activateDictionary(a), 0);
    EXPECT_EQ(instance->getActiveDictionary(kCode, &active), 0);
    EXPECT_EQ(active, a);
    // The record holds the engine's own dictionary, not the handle, while getActiveDictionary
    // gives the handle back. Both views have to change together.
    EXPECT_EQ(out()->user_dict_active, a->engine_dictionary);
    // Deleting another leaves it in use; deleting it takes it out of use.
    EXPECT_EQ(instance->deleteDictionary(b), 0);
    EXPECT_EQ(instance->getActiveDictionary(kCode, &active), 0);
    EXPECT_EQ(active, a);
    EXPECT_EQ(instance->deactivateDictionary(a), 0);
    EXPECT_EQ(instance->getActiveDictionary(kCode, &active), 0);
    EXPECT_EQ(active, nullptr);
    EXPECT_EQ(out()->user_dict_active, nullptr);
    // Put in use once more so that the delete meets an active dictionary. If the record were not
    // cleared then, it would go on pointing at a deleted one.
    EXPECT_EQ(instance->activateDictionary(a), 0);
    EXPECT_EQ(instance->deleteDictionary(a), 0);
    EXPECT_EQ(instance->getActiveDictionary(kCode, &active), 0);
    EXPECT_EQ(active, nullptr);
    EXPECT_EQ(out()->user_dict_active, nullptr);
    EXPECT_EQ(instance->activateDictionary(nullptr), -3);
    EXPECT_EQ(instance->deactivateDictionary(nullptr), -3);
}

TEST_F(InstanceDictionaries, EntriesGoInAndComeOut) {
    UserDictionaryHandle* h = make();
    EXPECT_EQ(lookup(h, 0, "casa"), "#5");
    // The key is exactly its length; the value a whole string.
    EXPECT_EQ(instance->updateDictionary(h, 0, "casaXYZ", 4, "kaza", 0, 0), 0);
    // A key length of 4 cuts "casaXYZ" down to "casa". The value went in with length 0 and is
    // still stored whole, so its length does not shorten it.
    EXPECT_EQ(lookup(h, 0, "casa"), "kaza");
    EXPECT_EQ(update(h, 0, "casa", nullptr), 0);
    EXPECT_EQ(lookup(h, 0, "casa"), "#5");
    EXPECT_EQ(update(h, 2, "rua", "xua"), 0);
    EXPECT_EQ(update(h, 2, "rua", "hua"), 0);
    // The second update of the same key replaces the first value, which is why the walk below
    // finds one entry and not two.
    EXPECT_EQ(lookup(h, 2, "rua"), "hua");

    const char* key = nullptr;
    const char* value = nullptr;
    std::int32_t key_length = 0;
    std::int32_t value_length = 0;
    EXPECT_EQ(instance->firstDictionaryEntry(h, 2, &key, &key_length, &value, &value_length, 0), 0);
    EXPECT_STREQ(key, "rua");
    EXPECT_STREQ(value, "hua");
    // Entry lengths count the terminator as well: three letters give 4 for both "rua" and "hua".
    EXPECT_EQ(key_length, 4);
    EXPECT_EQ(value_length, 4);
    // The end of a walk answers 5 and clears the key; a volume with no entries answers the same
    // from the first call.
    EXPECT_EQ(instance->nextDictionaryEntry(h, 2, &key, &key_length, &value, &value_length, 0), 5);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(instance->firstDictionaryEntry(h, 1, &key, &key_length, &value, &value_length, 0), 5);

    // Refusals.
    struct Refusal {
        // Each row spoils one argument and leaves the others usable, so the status can be traced
        // to that argument. The encoding has two kinds of refusal: 5 answers -7, while 10 answers
        // -3.
        std::uint32_t volume;
        const char* key;
        std::int32_t key_length, value_length, encoding, status;
    } const kRefusals[] = {
        {3, "k", 1, 0, 0, -3}, {0, nullptr, 1, 0, 0, -3}, {0, "k", 0, 0, 0, -3},
        {0, "k", 1, -1, 0, -3}, {0, "k", 1, 0, 5, -7},    {0, "k", 1, 0, 10, -3},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.status);
        EXPECT_EQ(instance->updateDictionary(h, r.volume, r.key, r.key_length, "v", r.value_length, r.encoding),
                  r.status);
        // A lookup takes no value length from its caller, so the row with -1 there has nothing
        // wrong for it to refuse.
        if (r.value_length >= 0) {
            EXPECT_EQ(instance->lookupDictionary(h, r.volume, r.key, r.key_length, &value, &value_length, r.encoding),
                      r.status);
        }
    }
    EXPECT_EQ(instance->updateDictionary(nullptr, 0, "k", 1, "v", 1, 0), -3);
    EXPECT_EQ(instance->lookupDictionary(h, 0, "k", 1, nullptr, &value_length, 0), -3);
    EXPECT_EQ(instance->firstDictionaryEntry(h, 3, &key, &key_length, &value, &value_length, 0), -3);
    EXPECT_EQ(instance->nextDictionaryEntry(h, 0, &key, nullptr, &value, &value_length, 0), -3);
    // Volume 2 still holds "rua", so -7 comes from the encoding and not from an empty volume.
    EXPECT_EQ(instance->firstDictionaryEntry(h, 2, &key, &key_length, &value, &value_length, 7), -7);
    EXPECT_EQ(instance->deleteDictionary(h), 0);
}

TEST_F(InstanceDictionaries, FilesThroughTheHandle) {
    UserDictionaryHandle* h = make();
    // The rules' start names the stream; the scripted start does not.
    ASSERT_EQ(setUserDictStream(instance->engine()->context(), "inp"), 0);
    // A writable array, because mkdtemp puts the real name in place of the X characters.
    char pattern[] = "/tmp/lorvana-idict-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/d.txt";
    EXPECT_EQ(update(h, 1, "casa", "kaza"), 0);
    // Saved from volume 1 and loaded into the empty volume 0, so the "kaza" found there can only
    // have come through the file.
    EXPECT_EQ(instance->saveDictionary(h, 1, file.c_str()), 0);
    EXPECT_EQ(instance->loadDictionary(h, 0, file.c_str()), 0);
    EXPECT_EQ(lookup(h, 0, "casa"), "kaza");
    // A file that cannot be opened answers -15, for loading a missing one as for saving over a
    // directory. Bad arguments answer -3.
    EXPECT_EQ(instance->loadDictionary(h, 0, (file + ".missing").c_str()), -15);
    EXPECT_EQ(instance->saveDictionary(h, 0, pattern), -15);  // a directory
    EXPECT_EQ(instance->loadDictionary(h, 0, nullptr), -3);
    EXPECT_EQ(instance->loadDictionary(nullptr, 0, file.c_str()), -3);
    EXPECT_EQ(instance->loadDictionary(h, 4, file.c_str()), -3);
    EXPECT_EQ(instance->loadDictionary(h, 3, file.c_str()), -3);  // no extension
    EXPECT_EQ(instance->saveDictionary(h, 3, file.c_str()), -3);
    // The file has to go first, since rmdir removes only an empty directory.
    std::remove(file.c_str());
    rmdir(pattern);
    EXPECT_EQ(instance->deleteDictionary(h), 0);
}

TEST_F(InstanceDictionaries, NoExtensionMeansVolumeThreeIsNotAvailable) {
    UserDictionaryHandle* h = make();
    ZPIInstance* z = instance;
    // An array and not a literal, because the slots take plain void pointers.
    char key[] = "k";
    using Slot = std::int32_t (ZPIInstance::*)(UserDictionaryHandle*, std::uint32_t, void*, void*, void*, void*,
                                               std::int32_t);
    // The four methods share one signature, so member pointers let a single loop put the same
    // calls to each of them.
    const Slot kSlots[] = {&ZPIInstance::extDictionarySlot18, &ZPIInstance::extDictionarySlot19,
                           &ZPIInstance::extDictionarySlot20, &ZPIInstance::extDictionarySlot21};
    for (const Slot slot : kSlots) {
        EXPECT_EQ((z->*slot)(h, 3, key, nullptr, nullptr, nullptr, 0), -3);
        // Volume 0 exists for the ordinary calls, yet the slots refuse it with the same -3 as
        // volume 3.
        EXPECT_EQ((z->*slot)(h, 0, key, nullptr, nullptr, nullptr, 0), -3);
        EXPECT_EQ((z->*slot)(nullptr, 3, key, nullptr, nullptr, nullptr, 0), -3);
    }
    EXPECT_EQ(z->extDictionarySlot18(h, 3, nullptr, nullptr, nullptr, nullptr, 0), -3);
    EXPECT_EQ(z->extDictionarySlot19(h, 3, nullptr, nullptr, nullptr, nullptr, 0), -3);
    EXPECT_EQ(z->deleteDictionary(h), 0);
}

TEST_F(InstanceDictionaries, TheSwitchReachesTheEngine) {
    EXPECT_EQ(instance->userDictionarySwitch(), 1);
    // The record keeps the opposite sense: switch 1 goes with builtin_off 0, and switch 0 with 1.
    EXPECT_EQ(out()->user_dict_builtin_off, 0);
    // Posting only hands the value over. It is checked after a synthesis has been started and
    // waited for, so the engine has had its chance to take the command.
    ASSERT_EQ(instance->postValue<UserDictionariesCommand>(0), 0);
    ASSERT_EQ(instance->synthesize(), 0);
    instance->wait();
    EXPECT_EQ(instance->userDictionarySwitch(), 0);
    EXPECT_EQ(out()->user_dict_builtin_off, 1);
}

// A successful conversion gives the caller a newly allocated text to release with ralMemFree. A
// length of 2 takes "ab" from "abc", while kDictTextTerminated reads up to the terminator.
TEST(DictionaryTexts, ConversionsInAndOut) {
    char* out = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(dictTextIn("abc", 2, 0, &out, nullptr, 1), 0);
    EXPECT_STREQ(out, "ab");
    ralMemFree(out);
    EXPECT_EQ(dictTextIn("abc", kDictTextTerminated, 0, &out, nullptr, 1), 0);
    EXPECT_STREQ(out, "abc");
    ralMemFree(out);
    EXPECT_EQ(dictTextIn("abc", 0, 0, &out, nullptr, 1), -3);
    EXPECT_EQ(dictTextIn(nullptr, 1, 0, &out, nullptr, 1), -3);
    EXPECT_EQ(dictTextIn("abc", 3, 10, &out, nullptr, 1), -3);
    EXPECT_EQ(dictTextIn("abc", 3, 1, &out, nullptr, 1), -7);
    // The variable last held the copy released above. Null after a refusal keeps a caller from
    // using or releasing that old pointer.
    EXPECT_EQ(out, nullptr);
    arena_fail_after(1);
    EXPECT_EQ(dictTextIn("abc", 3, 0, &out, nullptr, 1), -2);
    arena_fail_after(0);

    EXPECT_EQ(dictTextOut("kaza", 0, &out, &length, nullptr, 1), 0);
    EXPECT_STREQ(out, "kaza");
    EXPECT_EQ(length, 5);
    ralMemFree(out);
    EXPECT_EQ(dictTextOut("kaza", 10, &out, &length, nullptr, 1), -3);
    EXPECT_EQ(dictTextOut("kaza", 2, &out, &length, nullptr, 1), -7);
    // It was 5 after the good conversion, so zero shows that a refusal resets the length.
    EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace lorvana
