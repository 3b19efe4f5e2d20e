// The registry store: typed values read back as written, names found whatever their case,
// listings, and deletion of keys with and without their subkeys.
#include "store/registry_store.h"

#include "support/qt_printers.h"
#include "support/store_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// Each test gets a new store file in its own temporary directory. Tests that need the file to
// themselves reset store_ first.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Asserting here stops the test before any store is made when the temporary directory
        // could not be created.
        ASSERT_TRUE(dir_.isValid());
        // The second argument is true here and for every writer below, false for every reader; a
        // reader opened on a missing file makes none.
        store_ = std::make_unique<RegistryStore>(Path(), true);
        // The failure text is printed so a store that cannot open says why.
        ASSERT_FALSE(store_->Failed()) << store_->Failure().toStdString();
    }
    // Every connection in a test, from any thread, opens this one path, so they all share one
    // store.
    QString Path() const { return dir_.filePath(u"registry.sqlite"_s); }

    QTemporaryDir dir_;
    std::unique_ptr<RegistryStore> store_;
};

// Only the field the type uses is set. The rest stay empty or zero, and the round trip compares
// all four fields, so the store must give them back empty as well.
RegistryValue Typed(RegistryType type, QString text = {}, QByteArray bytes = {}, qint32 n = 0) {
    RegistryValue v;
    v.type = type;
    v.text = std::move(text);
    v.bytes = std::move(bytes);
    v.number = n;
    return v;
}

TEST_F(RegistryStoreTest, EachTypeReadsBackAsWritten) {
    const struct {
        const char* label;
        RegistryValue value;
    } cases[] = {
        {"string", Typed(RegistryType::String, u"日本語 text"_s)},
        {"empty string", Typed(RegistryType::String)},
        {"expandable", Typed(RegistryType::ExpandString, u"%HOME%/x"_s)},
        {"multi-string", Typed(RegistryType::MultiString, u"a\0b\0"_s)},
        {"binary with zero bytes", Typed(RegistryType::Binary, {}, QByteArray("\0A\0\xff\0", 5))},
        {"empty binary", Typed(RegistryType::Binary)},
        {"smallest number", Typed(RegistryType::Number, {}, {}, INT32_MIN)},
        {"largest number", Typed(RegistryType::Number, {}, {}, INT32_MAX)},
    };
    // Every case writes the same value name, so each pass overwrites the value before it with one
    // of another type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"Software\\Types", u"v"_s, c.value));
        // Read through another connection: what is stored, not what is cached.
        RegistryStore other(Path(), false);
        // Root, key path and value name are all in another case than when written, so the read
        // also checks that lookups ignore case.
        const auto read = other.Value(u"hkey_current_user", u"SOFTWARE\\types", u"V"_s);
        ASSERT_TRUE(read);
        // Compared as ints so a mismatch prints as a number.
        EXPECT_EQ(int(read->type), int(c.value.type));
        EXPECT_EQ(read->text, c.value.text);
        EXPECT_EQ(read->bytes, c.value.bytes);
        EXPECT_EQ(read->number, c.value.number);
    }
}

// Zeta is made first under "App", so the parent keeps that spelling though later calls write "APP"
// and "app".
TEST_F(RegistryStoreTest, NamesKeepTheirFirstCaseAndAreListed) {
    ASSERT_TRUE(
        store_->SetValue(u"HKEY_CURRENT_USER", u"App\\Zeta", u"Second"_s, StringValue(u"1"_s)));
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"APP\\alpha", u"x"_s, StringValue(u"1"_s)));
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"app", u"Value B"_s, StringValue(u"1"_s)));
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"app", u"value a"_s, StringValue(u"1"_s)));
    // Overwriting under another case keeps one value with its first name.
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"app", u"VALUE B"_s, StringValue(u"2"_s)));
    // Subkeys come sorted ignoring case, alpha before Zeta though Zeta was made first. Values come
    // in the order first set, Value B before value a.
    EXPECT_EQ(store_->SubkeyNames(u"HKEY_CURRENT_USER", u"app"),
              (QStringList{u"alpha"_s, u"Zeta"_s}));
    EXPECT_EQ(store_->ValueNames(u"HKEY_CURRENT_USER", u"App"),
              (QStringList{u"Value B"_s, u"value a"_s}));
    EXPECT_EQ(store_->Value(u"HKEY_CURRENT_USER", u"app", u"value b"_s)->text, u"2"_s);
    // A missing key gives no list at all, unlike an existing key without subkeys, which gives an
    // empty one.
    EXPECT_FALSE(store_->SubkeyNames(u"HKEY_CURRENT_USER", u"app\\missing"));
    // Roots are separate trees.
    EXPECT_FALSE(store_->KeyExists(u"HKEY_LOCAL_MACHINE", u"app"));
}

// The quote and statement text sit in both a key path and a value name; if either ran as a
// statement, the other value under k would be gone.
TEST_F(RegistryStoreTest, NamesAreDataNotStatements) {
    const QString name = u"x'); DELETE FROM vals; --"_s;
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"k\\"_s + name, name, StringValue(name)));
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"k", u"other"_s, StringValue(u"kept"_s)));
    EXPECT_EQ(store_->Value(u"HKEY_CURRENT_USER", u"k\\"_s + name, name)->text, name);
    EXPECT_EQ(store_->Value(u"HKEY_CURRENT_USER", u"k", u"other"_s)->text, u"kept"_s);
}

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsTreeOnlyWhenAsked) {
    // Builds A three levels deep and a sibling beside it, each key holding one value "v".
    for (const char16_t* key : {u"T\\A", u"T\\A\\B", u"T\\A\\B\\C", u"T\\Sibling"})
        ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", key, u"v"_s, StringValue(u"1"_s)));
    using R = RegistryStore::DeleteResult;
    // Without the flag, a key with subkeys is left whole, its own value included, and the result
    // says why.
    EXPECT_EQ(store_->DeleteKey(u"HKEY_CURRENT_USER", u"T\\A", false), R::HasSubkeys);
    EXPECT_TRUE(store_->Value(u"HKEY_CURRENT_USER", u"T\\A", u"v"_s));
    // Given in lower case, the recursive delete still finds T\A and takes B and C with it.
    EXPECT_EQ(store_->DeleteKey(u"HKEY_CURRENT_USER", u"t\\a", true), R::Deleted);
    EXPECT_FALSE(store_->KeyExists(u"HKEY_CURRENT_USER", u"T\\A\\B\\C"));
    EXPECT_EQ(store_->SubkeyNames(u"HKEY_CURRENT_USER", u"T"), QStringList{u"Sibling"_s});
    EXPECT_TRUE(store_->Value(u"HKEY_CURRENT_USER", u"T\\Sibling", u"v"_s));
    // Nothing of the deleted tree is left behind to reappear under a new key of that name.
    ASSERT_TRUE(store_->CreateKey(u"HKEY_CURRENT_USER", u"T\\A"));
    // A recreated key starts with no subkeys and no values.
    EXPECT_EQ(store_->SubkeyNames(u"HKEY_CURRENT_USER", u"T\\A"), QStringList{});
    EXPECT_EQ(store_->ValueNames(u"HKEY_CURRENT_USER", u"T\\A"), QStringList{});
    // A key that is not there reports NotFound, not Failed.
    EXPECT_EQ(store_->DeleteKey(u"HKEY_CURRENT_USER", u"T\\Missing", true), R::NotFound);
    // A path of only a separator is refused with Failed, and the root, named by the empty path, is
    // still there after.
    EXPECT_EQ(store_->DeleteKey(u"HKEY_CURRENT_USER", u"\\", true), R::Failed);
    EXPECT_TRUE(store_->KeyExists(u"HKEY_CURRENT_USER", u""));
}

TEST_F(RegistryStoreTest, ReadingWithoutAStoreMakesNoneAndFindsNothing) {
    // The directory "none" does not exist either, so nothing could make the file by accident.
    const QString missing = dir_.filePath(u"none/registry.sqlite"_s);
    RegistryStore store(missing, false);
    EXPECT_FALSE(store.Value(u"HKEY_CURRENT_USER", u"k", u"v"_s));
    EXPECT_FALSE(store.SubkeyNames(u"HKEY_CURRENT_USER", u""));
    // Finding nothing in a missing store is not a failure.
    EXPECT_FALSE(store.Failed());
    EXPECT_FALSE(QFile::exists(missing));
}

// Scripts running at the same time each open the store for every verb: writers of one value
// and readers of it, all at once, neither lose a write nor read the value as missing.
TEST_F(RegistryStoreTest, ConcurrentWritersAndReadersLoseNothing) {
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"Shared", u"v"_s, StringValue(u"0"_s)));
    // Three writers each set two values 300 times while two readers read 900 times, every
    // operation through a connection of its own.
    constexpr int kWriters = 3, kWrites = 300, kReaders = 2, kReads = 900;
    // Atomic because every thread adds to them.
    std::atomic<int> failedWrites = 0, failedReads = 0, missedReads = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int i = 1; i <= kWrites; ++i) {
                RegistryStore store(Path(), true);
                const RegistryValue n = StringValue(QString::number(i));
                // One value of all the writers, and one of this writer's own.
                if (!store.SetValue(u"HKEY_CURRENT_USER", u"Shared", u"v"_s, n) ||
                    !store.SetValue(u"HKEY_CURRENT_USER", u"Shared", QString::number(w), n))
                    ++failedWrites;
            }
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < kReads; ++i) {
                RegistryStore store(Path(), false);
                // An empty read counts as failed when the store says it failed, otherwise as
                // missed; the value exists before any thread starts, so either is a fault.
                if (!store.Value(u"HKEY_CURRENT_USER", u"Shared", u"v"_s))
                    ++(store.Failed() ? failedReads : missedReads);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(missedReads, 0);
    // Each writer's own value must end at its last number, 300; any smaller number means a later
    // write was lost.
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(store_->Value(u"HKEY_CURRENT_USER", u"Shared", QString::number(w))->text,
                  QString::number(kWrites));
}

// An operation that meets another program's lock waits for it to go.
TEST_F(RegistryStoreTest, AShortLockIsWaitedFor) {
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"k", u"v"_s, StringValue(u"1"_s)));
    // The fixture's connection is closed so the test's lock is the only hold on the file.
    store_.reset();
    test::StoreLock lock(Path());
    ASSERT_TRUE(lock.Locked());
    // Released from another thread after 300 ms, while this thread is already blocked in the read
    // below.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.Release();
    });
    // Reader and writer run one after the other on this thread while the lock may still be held,
    // so each succeeds only by waiting.
    RegistryStore reader(Path(), false);
    const auto read = reader.Value(u"HKEY_CURRENT_USER", u"k", u"v"_s);
    RegistryStore writer(Path(), true);
    const bool written = writer.SetValue(u"HKEY_CURRENT_USER", u"k", u"w"_s, StringValue(u"2"_s));
    // Joined before the checks so the thread never outlives the lock it releases.
    release.join();
    ASSERT_TRUE(read) << reader.Failure().toStdString();
    // The read ended before the writer began, and the writer sets another value name, so the read
    // still sees 1.
    EXPECT_EQ(read->text, u"1"_s);
    EXPECT_TRUE(written) << writer.Failure().toStdString();
}

// A damaged store fails every operation, and a read that fails is told from a value that is
// not there.
TEST_F(RegistryStoreTest, ADamagedStoreFailsEveryOperation) {
    ASSERT_TRUE(store_->SetValue(u"HKEY_CURRENT_USER", u"k", u"v"_s, StringValue(u"1"_s)));
    // Closed before the damage so no connection still holds the old contents.
    store_.reset();
    ASSERT_TRUE(test::DamageStore(Path()));

    RegistryStore store(Path(), false);
    // The damage is found on opening, before any operation.
    EXPECT_TRUE(store.Failed());
    EXPECT_EQ(store.Failure(), u"file is not a database"_s);
    EXPECT_FALSE(store.Value(u"HKEY_CURRENT_USER", u"k", u"v"_s));
    // An empty result with Failed true is what tells a failed read from a value that is only
    // missing.
    EXPECT_TRUE(store.Failed());
    EXPECT_FALSE(store.KeyExists(u"HKEY_CURRENT_USER", u"k"));
    EXPECT_TRUE(store.Failed());
    EXPECT_FALSE(store.SetValue(u"HKEY_CURRENT_USER", u"k", u"v"_s, StringValue(u"2"_s)));
    EXPECT_FALSE(store.DeleteValue(u"HKEY_CURRENT_USER", u"k", u"v"_s));
    EXPECT_TRUE(store.Failed());
    EXPECT_EQ(store.DeleteKey(u"HKEY_CURRENT_USER", u"k", true),
              RegistryStore::DeleteResult::Failed);
}

} // namespace
