// Settings files: lookups that ignore case, changes that touch only their own lines, names
// that would change how the file reads refused, the system code page on disk.
#include "store/ini_file.h"

#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// Comments, blank lines, blanks around "=", quotes, CR LF line ends and a last line without
// one.
const QString kFixture = u"; settings\r\n"
                         u"[Window]\r\n"
                         u"Width = 640\r\n"
                         u"; the title\r\n"
                         u"Title=\"Main\"\r\n"
                         u"\r\n"
                         u"[Colours]\r\n"
                         u"Back=blue"_s;

TEST(IniDocument, ReadsIgnoringCaseBlanksAndQuotes) {
    const IniDocument ini(kFixture);
    EXPECT_EQ(ini.Value(u"window", u"WIDTH"), u"640"_s);
    EXPECT_EQ(ini.Value(u"Window", u"Title"), u"Main"_s);
    EXPECT_EQ(ini.Value(u"colours", u"back"), u"blue"_s);
    EXPECT_FALSE(ini.Value(u"Window", u"Back"));
    EXPECT_FALSE(ini.Value(u"Window", u"; the title"));
    EXPECT_EQ(ini.Text(), kFixture);
}

TEST(IniDocument, AChangeTouchesOnlyItsLines) {
    const struct {
        const char* label;
        void (*change)(IniDocument&);
        QString expected;
    } cases[] = {
        {"existing key, other case",
         [](IniDocument& d) { d.SetValue(u"WINDOW", u"width", u"800"); },
         u"; settings\r\n[Window]\r\nWidth = 800\r\n; the title\r\nTitle=\"Main\"\r\n\r\n"
         u"[Colours]\r\nBack=blue"_s},
        {"new key after the section's last line",
         [](IniDocument& d) { d.SetValue(u"Window", u"Height", u"480"); },
         u"; settings\r\n[Window]\r\nWidth = 640\r\n; the title\r\nTitle=\"Main\"\r\nHeight=480\r\n"
         u"\r\n[Colours]\r\nBack=blue"_s},
        {"new key in the last section",
         [](IniDocument& d) { d.SetValue(u"Colours", u"Fore", u"red"); },
         u"; settings\r\n[Window]\r\nWidth = 640\r\n; the title\r\nTitle=\"Main\"\r\n\r\n"
         u"[Colours]\r\nBack=blue\r\nFore=red\r\n"_s},
        {"new section", [](IniDocument& d) { d.SetValue(u"New", u"k", u"v"); },
         kFixture + u"\r\n[New]\r\nk=v\r\n"_s},
        {"key removed", [](IniDocument& d) { EXPECT_TRUE(d.RemoveKey(u"window", u"TITLE")); },
         u"; settings\r\n[Window]\r\nWidth = 640\r\n; the title\r\n\r\n[Colours]\r\nBack=blue"_s},
        {"section removed", [](IniDocument& d) { EXPECT_TRUE(d.RemoveSection(u"WINDOW")); },
         u"; settings\r\n[Colours]\r\nBack=blue"_s},
        {"nothing to remove",
         [](IniDocument& d) { EXPECT_FALSE(d.RemoveKey(u"Window", u"Nothing")); }, kFixture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        IniDocument ini(kFixture);
        c.change(ini);
        EXPECT_EQ(ini.Text(), c.expected);
    }
}

TEST(IniDocument, NamesThatWouldCorruptTheFileAreInvalid) {
    EXPECT_TRUE(IsValidIniSection(u"色 設定"));
    EXPECT_TRUE(IsValidIniKey(u"key.name"));
    EXPECT_TRUE(IsValidIniValue(u"a=b;c[d]"));
    for (const char16_t* section : {u"", u"  ", u"a]b", u"a[b", u"a\nb", u"a\rb"})
        EXPECT_FALSE(IsValidIniSection(section)) << QString::fromUtf16(section).toStdString();
    for (const char16_t* key : {u"", u"a=b", u";comment", u"[section]", u"a\r\nb"})
        EXPECT_FALSE(IsValidIniKey(key)) << QString::fromUtf16(key).toStdString();
    EXPECT_FALSE(IsValidIniValue(u"line\r\n[Injected]"));
}

TEST(IniFile, WritesTheSystemCodePageAndKeepsTheFileOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.ini"_s);
    ASSERT_TRUE(WriteIniValue(path, u"色", u"背景", u"青"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 色 0x90 0x46, 背景 0x94 0x77 0x8C 0x69, 青 0x90 0xC2.
    EXPECT_EQ(file.readAll(), QByteArray("[\x90\x46]\r\n\x94\x77\x8C\x69=\x90\xC2\r\n"));
    file.close();
    EXPECT_EQ(ReadIniValue(path, u"色", u"背景"), u"青"_s);
    // Refused: a key that would be read as a section, a value that would add lines, text
    // the code page cannot hold. The file stays as it was.
    EXPECT_FALSE(WriteIniValue(path, u"色", u"[x]", u"1"));
    EXPECT_FALSE(WriteIniValue(path, u"色", u"k", u"1\r\n[other]\r\nk=2"));
    EXPECT_FALSE(WriteIniValue(path, u"色", u"背景", u"😀"));
    EXPECT_EQ(ReadIniValue(path, u"色", u"背景"), u"青"_s);
    EXPECT_FALSE(ReadIniValue(path, u"other", u"k"));
    // Removing from a file that does not exist succeeds without making it.
    EXPECT_TRUE(RemoveIniKey(dir.filePath(u"none.ini"_s), u"a", u"b"));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"none.ini"_s)));
}

} // namespace
