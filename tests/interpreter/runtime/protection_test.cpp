// The protection setting in force, read from a store in a temporary configuration folder:
// none without a setting, the groups of a stored one, and every group when the stored
// setting cannot be read.
#include "runtime/protection.h"
#include "store/registry_store.h"

#include "support/qt_printers.h"
#include "support/store_files.h"
#include "support/user_folders.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// Each test runs inside temporary user folders. SetUp fails the test if they could not be made, so
// the store is never read from or written to elsewhere.
class ProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folders_.isValid()); }

    test::TemporaryUserFolders folders_;
};

// Writes any RegistryValue under the protection key. This lets a case store a value of a non-text
// type, which the text written by WriteProtectionKey cannot produce.
void StoreSetting(const RegistryValue& value) {
    RegistryStore store(true);
    ASSERT_TRUE(store.SetValue(kApplicationRoot, kProtectionKeyPath,
                               kProtectionValueName.toString(), value));
}

TEST_F(ProtectionTest, TheSettingInForceFollowsTheStore) {
    RegistryValue number;
    number.type = RegistryType::Number;
    number.number = 24;
    const QString unreadable = u"groups: all (the setting cannot be read: "_s;
    // `prepare` builds the store state named by `label`. `shown` is the expected
    // DescribeProtection text and `damaged` the expected flag.
    const struct {
        const char* label;
        std::function<void()> prepare;
        QString shown;
        bool damaged;
    } cases[] = {
        {"no store", [] {}, u"groups: none"_s, false},
        {"a store without the setting",
         [] { RegistryStore(true).CreateKey(kApplicationRoot, kProtectionKeyPath); },
         u"groups: none"_s, false},
        {"a setting", [] { WriteProtectionKey(MakeProtectionKey(u"42"_s)); }, u"groups: 24"_s,
         false},
        // The groups of a damaged setting stay in force.
        {"a damaged setting", [] { WriteProtectionKey(u"100"_s); }, u"groups: 0 (damaged)"_s, true},
        {"a damaged store",
         [] {
             WriteProtectionKey(MakeProtectionKey(u"1"_s));
             test::DamageStore(RegistryStore::DefaultPath());
         },
         unreadable + RegistryStore::DefaultPath() + u": file is not a database)"_s, true},
        {"a setting that is no text", [&] { StoreSetting(number); },
         unreadable + u"the stored setting is no text)"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Deleting the configuration folder before each case means every case starts with no
        // store, and `prepare` adds only what its label names.
        ASSERT_TRUE(QDir(folders_.filePath(u"config"_s)).removeRecursively());
        c.prepare();
        const ProtectionSetting setting = ReadProtection();
        EXPECT_EQ(DescribeProtection(setting), c.shown);
        EXPECT_EQ(setting.damaged, c.damaged);
        // Whenever the setting cannot be read, every group must be in force, the strictest result.
        if (c.shown.startsWith(unreadable)) {
            for (bool group : setting.groups)
                EXPECT_TRUE(group);
        }
    }
}

// A store another program keeps locked past the wait: the strictest setting, and why.
TEST_F(ProtectionTest, AStoreLockedPastTheWaitCountsAsTheStrictest) {
    ASSERT_TRUE(WriteProtectionKey(MakeProtectionKey(u"1"_s)));
    // The lock is held for as long as `lock` lives, so ReadProtection runs against a locked store
    // and reports the lock error named in the text.
    test::StoreLock lock(RegistryStore::DefaultPath());
    ASSERT_TRUE(lock.Locked());
    const ProtectionSetting setting = ReadProtection();
    EXPECT_EQ(DescribeProtection(setting), u"groups: all (the setting cannot be read: "_s +
                                               RegistryStore::DefaultPath() +
                                               u": database is locked)"_s);
    EXPECT_TRUE(setting.damaged);
    EXPECT_TRUE(setting.groups[0] && setting.groups[2] && setting.groups[3]);
}

} // namespace
