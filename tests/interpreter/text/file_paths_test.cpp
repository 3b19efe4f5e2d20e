// The path rules: separators, drive letters, the parts of a path, the old wildcards,
// relative paths and short byte sizes.
#include "text/file_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// Each case is checked by three separate functions: the folder keeps its trailing "/" with
// backslashes turned into "/", and the extension is taken after the name's last dot and
// lowercased, so "x.tar.GZ" gives "gz".
TEST(FilePaths, PartsOfAPathWithEitherSeparator) {
    struct Case {
        QString path, folder, name, extension;
    };
    const Case cases[] = {
        {u"/tmp/a/Report.TXT"_s, u"/tmp/a/"_s, u"Report.TXT"_s, u"txt"_s},
        {u"data\\sub\\x.tar.GZ"_s, u"data/sub/"_s, u"x.tar.GZ"_s, u"gz"_s},
        {u"mixed/sub\\name"_s, u"mixed/sub/"_s, u"name"_s, u""_s},
        {u"plain.kvs"_s, u""_s, u"plain.kvs"_s, u"kvs"_s},
        // The extension is the name's: a dot in a folder is not one.
        {u"v1.2/readme"_s, u"v1.2/"_s, u"readme"_s, u""_s},
        {u"/tmp/folder/"_s, u"/tmp/folder/"_s, u""_s, u""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FolderOfPath(c.path), c.folder);
        EXPECT_EQ(NameOfPath(c.path), c.name);
        EXPECT_EQ(ExtensionOfPath(c.path), c.extension);
    }
}

// A drive letter names nothing here: never a path relative to the current folder.
TEST(FilePaths, DriveLetterPathsNameNothing) {
    // Upper or lower case, with or without a rest after the colon, each of these inputs gets an
    // empty QString from all three path functions.
    for (const QString& path : {u"C:\\data\\a.txt"_s, u"c:/a.txt"_s, u"Z:"_s}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(IsDrivePath(path));
        EXPECT_EQ(NativePath(path), QString());
        EXPECT_EQ(AbsolutePath(path), QString());
        EXPECT_EQ(SplitPattern(path).folder, QString());
    }
    // A drive path needs a single letter before the colon, so "ab:c" is not one; a path without a
    // drive only has its backslashes turned into "/".
    EXPECT_FALSE(IsDrivePath(u"ab:c"_s));
    EXPECT_EQ(NativePath(u"a\\b"_s), u"a/b"_s);
}

TEST(FilePaths, OldWildcardRules) {
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool matches;
    };
    // Letter case never counts, full-width letters included; "*.*" also matches a name without a
    // dot, "*." matches only such names, "?" needs exactly one character, and square brackets are
    // plain characters.
    const Case cases[] = {
        {u"a.txt", u"*.*", true},
        {u"noext", u"*.*", true},
        {u"noext", u"*.", true},
        {u"a.txt", u"*.", false},
        {u"README", u"readme.*", true},
        {u"readme.md", u"README.*", true},
        {u"A.TXT", u"*.txt", true},
        {u"a.txt.bak", u"*.txt", false},
        {u"ab.c", u"a?.c", true},
        {u"a.c", u"a?.c", false},
        {u"[x].log", u"[x].*", true},
        {u"x.log", u"[x].*", false},
        {u"データ１.csv", u"データ*.CSV", true},
        {u"abc", u"*b*", true},
        {u"abc", u"*d*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString() + " ~ " +
                     QString::fromUtf16(c.pattern).toStdString());
        EXPECT_EQ(MatchesWildcard(QStringView(c.name), QStringView(c.pattern)), c.matches);
    }
}

// After the common leading folders, one ".." is written for each base folder left; "/a/b/c/" and
// "/a/b/d/e.txt" share "/a/b/", leaving "c", so one "..".
TEST(FilePaths, RelativePathCountsTheBaseFoldersLeft) {
    EXPECT_EQ(RelativePathFrom(u"/a/b/c/"_s, u"/a/b/d/e.txt"_s), u"../d/e.txt"_s);
    EXPECT_EQ(RelativePathFrom(u"/a/b/"_s, u"/a/b/e.txt"_s), u"e.txt"_s);
    EXPECT_EQ(RelativePathFrom(u"\\a\\b\\c\\"_s, u"/x/y.txt"_s), u"../../../x/y.txt"_s);
    // Common leading text is cut back to a whole folder name.
    EXPECT_EQ(RelativePathFrom(u"/a/abc/"_s, u"/a/abd/f"_s), u"../abd/f"_s);
}

// From 1024 up, the size is divided by 1024 per unit and cut, not rounded, to three digits: 1535 /
// 1024 = 1.499 gives "1.49", and 11240 / 1024 = 10.98 gives "10.9".
TEST(FilePaths, ShortByteSizesCutToThreeDigits) {
    EXPECT_EQ(ShortByteSize(0), u"0 バイト"_s);
    EXPECT_EQ(ShortByteSize(1023), u"1023 バイト"_s);
    EXPECT_EQ(ShortByteSize(1024), u"1.00 KB"_s);
    EXPECT_EQ(ShortByteSize(1535), u"1.49 KB"_s);
    EXPECT_EQ(ShortByteSize(10 * 1024 + 1000), u"10.9 KB"_s);
    EXPECT_EQ(ShortByteSize(500 * 1024), u"500 KB"_s);
    EXPECT_EQ(ShortByteSize(3.0 * 1024 * 1024 * 1024), u"3.00 GB"_s);
    EXPECT_EQ(ShortByteSize(12345678901.0), u"11.4 GB"_s);
}

// A ".lnk" ending in any case becomes ".desktop", a name without it gets ".desktop" added, and a
// ".desktop" name stays as it is.
TEST(FilePaths, ShortcutNamesBecomeDesktopEntries) {
    EXPECT_EQ(ShortcutFilePath(u"/d/メモ帳.lnk"_s), u"/d/メモ帳.desktop"_s);
    EXPECT_EQ(ShortcutFilePath(u"/d/メモ帳.LNK"_s), u"/d/メモ帳.desktop"_s);
    EXPECT_EQ(ShortcutFilePath(u"d\\x"_s), u"d/x.desktop"_s);
    EXPECT_EQ(ShortcutFilePath(u"/d/x.desktop"_s), u"/d/x.desktop"_s);
}

} // namespace
