// The verbs of the registry and settings files run in an interpreter whose user folders are
// a temporary folder: the settings file, the forms of "削除" (bound here to the row as the
// file verbs bind it) and the protection setting read from the store.
#include "commands/command_handlers.h"
#include "core/interpreter.h"
#include "runtime/protection.h"
#include "store/ini_file.h"
#include "store/registry_store.h"

#include "support/qt_printers.h"
#include "support/recording_desktop.h"
#include "support/store_files.h"
#include "support/user_folders.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// Indexes args[0] and args[1], so it needs GetArguments to give one entry per particle, in the
// order を then に, even when a sentence has no に part.
void DeleteStored(LineRecord& line, RunContext& ctx) {
    // Static, so the particle list is built once and shared by every call.
    static const QStringList particles = Particles({u"を", u"に"});
    const QStringList args = ctx.Owner->GetArguments(line, particles);
    DeleteStoredItem(*ctx.Owner, args[0], args[1]);
}

// Passed in through Services::BindHandlers so each test interpreter gets the row form of 削除; the
// void* argument is ignored.
void BindDelete(Kvs& kvs, void*) {
    kvs.Commands.Bind(u"削除"_s, DeleteStored);
}

class RegistryCommandsTest : public ::testing::Test {
protected:
    // Each test writes into the temporary user folders; the test stops at once if they could not
    // be made.
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }
    // Runs a script; the texts of the boxes it showed (errors and 表示).
    QStringList Run(const QString& script) {
        // Each Run builds a new desktop and interpreter, so only what the store and files hold on
        // disk carries over from one run to the next.
        test::RecordingDesktop desktop;
        Interpreter kvs{Services{.Desktop = &desktop, .BindHandlers = {BindDelete}}};
        // settingsFile_ is set only by the tests that need a settings file.
        kvs.SettingsFilePath = settingsFile_;
        kvs.Run(script, 0, QString(), false);
        return desktop.boxes;
    }
    // A new store on each call reads whatever the last run left behind.
    std::unique_ptr<RegistryStore> Store() { return std::make_unique<RegistryStore>(true); }

    test::TemporaryUserFolders home_;
    QString settingsFile_;
};

TEST_F(RegistryCommandsTest, SettingsFileKeysAreWrittenReadAndDeleted) {
    settingsFile_ = home_.filePath(u"app.ini"_s);
    {
        QFile file(settingsFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file starts with a comment line and a [Window] section whose Width key the script
        // overwrites.
        file.write("; kept\r\n[Window]\r\nWidth=640\r\n");
    }
    const QStringList boxes = Run(u"「800」を設定ファイルの「window」の「width」に設定\n"
                                  u"「青」を設定ファイルの「色」の「背景」に設定\n"
                                  u"設定（設定ファイルの「色」の「背景」,「なし」）を表示\n"
                                  u"設定（設定ファイルの「色」の「前景」,「なし」）を表示\n"
                                  u"「x」を設定ファイルの「色」に設定\n"
                                  u"「a[b]=c」を設定ファイルの「色」の「[x]」に設定\n"_s);
    // Two boxes are the 表示 results; the other two are errors, for a write with a section but no
    // key and for a key written in brackets.
    ASSERT_EQ(boxes.size(), 4) << boxes.join(u'|').toStdString();
    EXPECT_EQ(boxes[0], u"青"_s);
    // 前景 was never written, so 設定 gives its second argument, なし.
    EXPECT_EQ(boxes[1], u"なし"_s);
    EXPECT_TRUE(boxes[2].contains(u"設定に必要な情報が不足しています。"_s));
    EXPECT_TRUE(boxes[3].contains(u"設定ファイルへの書き込みが失敗しました。"_s));
    // The lowercase "window" and "width" reach the existing Window and Width, which now hold 800.
    EXPECT_EQ(ReadIniValue(settingsFile_, u"Window", u"Width"), u"800"_s);

    // Deleting one key succeeds quietly and removes only that key.
    EXPECT_EQ(Run(u"設定ファイルの「色」の「背景」を削除\n"_s), QStringList{});
    EXPECT_FALSE(ReadIniValue(settingsFile_, u"色", u"背景"));
    // Deleting a whole section removes its header and keys; afterwards only the comment line and
    // one section header with no keys remain in the file.
    EXPECT_EQ(Run(u"設定ファイルの「window」を削除\n"_s), QStringList{});
    QFile file(settingsFile_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("; kept\r\n[\x90\x46]\r\n"));
}

TEST_F(RegistryCommandsTest, WithoutASettingsFileTheWriteIsMissingInformation) {
    const QStringList boxes = Run(u"「1」を設定ファイルの「a」の「b」に設定\n"_s);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u"設定に必要な情報が不足しています。"_s));
}

TEST_F(RegistryCommandsTest, RegistryKeysAreDeletedWholeOnlyWhenAsked) {
    Run(u"「1」をレジストリの「HKEY_CURRENT_USER\\Software\\T\\A\\V」に設定\n"
        u"「1」をレジストリの「HKEY_CURRENT_USER\\Software\\T\\V」に設定\n"_s);
    // Without 完全に, a key that still has a subkey (A) is refused with a box and left in place.
    QStringList boxes = Run(u"レジストリの「HKEY_CURRENT_USER\\Software\\T」を削除\n"_s);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"レジストリの項目を削除できませんでした。"_s));
    EXPECT_TRUE(Store()->KeyExists(u"HKEY_CURRENT_USER", u"Software\\T\\A"));

    // Software itself is refused even with 完全に, with or without a trailing backslash, so the
    // subtree below it survives.
    boxes = Run(u"レジストリの「HKEY_CURRENT_USER\\Software」を完全に削除\n"
                u"レジストリの「HKEY_CURRENT_USER\\Software\\」を完全に削除\n"_s);
    ASSERT_EQ(boxes.size(), 2);
    for (const QString& box : boxes)
        EXPECT_TRUE(box.startsWith(u"このキーはシステムに影響を及ぼすため削除できません。"_s));
    EXPECT_TRUE(Store()->KeyExists(u"HKEY_CURRENT_USER", u"Software\\T\\A"));

    // With 完全に, T and its subtree go, while the parent Software stays.
    EXPECT_EQ(Run(u"レジストリの「HKEY_CURRENT_USER\\Software\\T」を完全に削除\n"_s),
              QStringList{});
    EXPECT_FALSE(Store()->KeyExists(u"HKEY_CURRENT_USER", u"Software\\T"));
    EXPECT_TRUE(Store()->KeyExists(u"HKEY_CURRENT_USER", u"Software"));
}

TEST_F(RegistryCommandsTest, AFileTypeIsRecordedAndItsTypeKeyDeleted) {
    // The first association is recorded; the second, whose extension contains "/", fails with the
    // only box.
    const QStringList boxes = Run(u"「abc」を「/usr/bin/true」に「ABC文書」として関連づけ\n"
                                  u"「a/b」を「/usr/bin/true」に「x」として関連づけ\n"_s);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(u"レジストリの書き込みに失敗しました"_s));
    auto store = Store();
    // The extension key's default value names the type key, made from the extension in capitals
    // followed by "File": abc gives ABCFile.
    EXPECT_EQ(store->Value(u"HKEY_CLASSES_ROOT", u".abc", QString())->text, u"ABCFile"_s);
    EXPECT_EQ(store->Value(u"HKEY_CLASSES_ROOT", u"ABCFile", QString())->text, u"ABC文書"_s);
    EXPECT_EQ(store->Value(u"HKEY_CLASSES_ROOT", u"ABCFile\\shell\\open\\command", QString())->text,
              u"/usr/bin/true"_s);
    EXPECT_EQ(store->Value(u"HKEY_CLASSES_ROOT", u"ABCFile\\DefaultIcon", QString())->text,
              u"/usr/bin/true"_s);
    // Besides the store, the association writes an application entry under the user data folder.
    const QString entry = home_.filePath(u"data/applications/quillmor-abc.desktop"_s);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_FALSE(store->KeyExists(u"HKEY_CLASSES_ROOT", u".a/b"));

    // Removing the association deletes the type key and its desktop and MIME files but keeps the
    // .abc extension key.
    EXPECT_EQ(Run(u"「abc」の関連付けを削除\n"_s), QStringList{});
    store = Store();
    EXPECT_FALSE(store->KeyExists(u"HKEY_CLASSES_ROOT", u"ABCFile"));
    EXPECT_TRUE(store->KeyExists(u"HKEY_CLASSES_ROOT", u".abc"));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(QFile::exists(home_.filePath(u"data/mime/packages/quillmor-abc.xml"_s)));
}

TEST_F(RegistryCommandsTest, ProtectionIsReadFromTheStore) {
    // MakeProtectionKey("0") turns on group 0, the group of registry writes.
    ASSERT_TRUE(WriteProtectionKey(MakeProtectionKey(u"0"_s)));
    QStringList boxes = Run(u"「1」をレジストリの「HKEY_CURRENT_USER\\Software\\P\\V」に設定\n"
                            u"「1」を「色」の「背景」に設定\n"_s);
    // Only the registry write is refused; writing to an application setting gives no box.
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(u"保護機能が有効です。"_s));
    EXPECT_FALSE(Store()->KeyExists(u"HKEY_CURRENT_USER", u"Software\\P"));
    // Application settings are no registry write of the script's.
    EXPECT_TRUE(Store()->Value(kApplicationRoot, u"AppSettings\\色", u"背景"_s));

    // A damaged setting is reported; the groups it names stay in force.
    ASSERT_TRUE(WriteProtectionKey(u"100"_s));
    // A key written raw rather than made by MakeProtectionKey is reported as damaged, and the
    // registry write is still refused.
    boxes = Run(u"「1」をレジストリの「HKEY_CURRENT_USER\\Software\\P\\V」に設定\n"_s);
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(u"保護機能の設定が壊れています。"_s));
    EXPECT_TRUE(boxes[1].startsWith(u"保護機能が有効です。"_s));

    // After this write the read names no groups, and the same registry write runs with no box.
    ASSERT_TRUE(WriteProtectionKey(QString()));
    EXPECT_EQ(DescribeProtection(ReadProtection()), u"groups: none"_s);
    EXPECT_EQ(Run(u"「1」をレジストリの「HKEY_CURRENT_USER\\Software\\P\\V」に設定\n"_s),
              QStringList{});
}

// A binary value takes whole numbers from 0 to 255: a list with any other item is reported
// and stores nothing.
TEST_F(RegistryCommandsTest, ABinaryValueTakesOnlyBytes) {
    const QString target =
        u"をレジストリの「HKEY_CURRENT_USER\\Software\\B\\V」にバイナリで設定\n"_s;
    // The three bytes that the list "0,65,255" stands for.
    const QByteArray bytes("\0A\xff", 3);
    const struct {
        QString list;
        bool valid;
        QByteArray stored; // what the value holds afterwards: the one before for a bad list
    } cases[] = {
        {u"0,65,255"_s, true, bytes}, {u"256"_s, false, bytes}, {u"1,-1"_s, false, bytes},
        {u"1.5"_s, false, bytes},     {u"x"_s, false, bytes},   {u"1,,2"_s, false, bytes},
        {u""_s, true, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        const QStringList boxes = Run(u"「"_s + c.list + u"」"_s + target);
        ASSERT_EQ(boxes.size(), c.valid ? 0 : 1) << boxes.join(u'|').toStdString();
        for (const QString& box : boxes)
            EXPECT_TRUE(box.startsWith(u"バイナリ配列が正しくありません。"_s));
        // V is a value under the key Software\B.
        const auto value = Store()->Value(u"HKEY_CURRENT_USER", u"Software\\B", u"V"_s);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->bytes, c.stored);
    }
}

// A store that cannot be read is reported as a damaged setting, and the run refuses every
// protected command.
TEST_F(RegistryCommandsTest, AnUnreadableSettingRefusesEveryGroup) {
    // Group 1 is turned on before the store is damaged, so the run finds the protection setting
    // unreadable.
    ASSERT_TRUE(WriteProtectionKey(MakeProtectionKey(u"1"_s)));
    ASSERT_TRUE(test::DamageStore(RegistryStore::DefaultPath()));
    const QString file = home_.filePath(u"made.txt"_s);
    // One statement for each of the groups 0 to 2, so the test shows that all three are refused.
    const QString statements[] = {
        u"「1」をレジストリの「HKEY_CURRENT_USER\\Software\\P\\V」に設定"_s, // group 0
        u"「x」を「"_s + file + u"」に保存"_s,                               // group 1
        u"「どこにもない窓」を終了"_s,                                       // group 2
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        const QStringList boxes = Run(statement + u'\n');
        // Each run shows first the damage report, then the refusal naming the statement.
        ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(u"保護機能の設定が壊れています。"_s))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[1].startsWith(u"保護機能が有効です。"_s)) << boxes[1].toStdString();
        EXPECT_TRUE(boxes[1].contains(statement)) << boxes[1].toStdString();
    }
    // The refused save never made its file.
    EXPECT_FALSE(QFile::exists(file));
}

// Reading a store that cannot be read is reported and gives nothing, never the default.
TEST_F(RegistryCommandsTest, AFailedReadIsReportedNotTheDefault) {
    // The value exists before the damage, so the failure below comes from the unreadable store,
    // not from a missing value.
    ASSERT_TRUE(
        Store()->SetValue(u"HKEY_CURRENT_USER", u"Software\\R", u"V"_s, StringValue(u"1"_s)));
    ASSERT_TRUE(test::DamageStore(RegistryStore::DefaultPath()));
    const struct {
        QString expression;
        QString what;
    } cases[] = {
        {u"設定（レジストリの「HKEY_CURRENT_USER\\Software\\R\\V」,「既定」）"_s,
         u"HKEY_CURRENT_USER"_s},
        {u"設定（「色」の「背景」,「既定」）"_s, u"色"_s},
        {u"レジストリのサブキー一覧（「HKEY_CURRENT_USER\\Software」）"_s, u"HKEY_CURRENT_USER"_s},
        {u"レジストリの値一覧（「HKEY_CURRENT_USER\\Software\\R」）"_s, u"HKEY_CURRENT_USER"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression.toStdString());
        // The expression is put between brackets so that an empty result still shows, as "[]".
        const QStringList boxes = Run(u"「[」＆"_s + c.expression + u"＆「]」を表示\n"_s);
        // (The run may first report the protection setting it could not read either.)
        ASSERT_GE(boxes.size(), 2) << boxes.join(u'|').toStdString();
        // The report comes just before the 表示 box: the message, a CRLF line break, and then the
        // root or section that was being read.
        const QString& report = boxes.at(boxes.size() - 2);
        EXPECT_TRUE(
            report.startsWith(u"レジストリの読み込みに失敗しました\r\n"_s + c.what + u"\r\n"_s))
            << report.toStdString();
        // A failed read gives an empty text, not 既定, so the box shows only the brackets.
        EXPECT_EQ(boxes.last(), u"[]"_s);
    }
}

} // namespace
