// The file verbs and functions on a real temporary tree, with HOME and the XDG folders
// pointed into it so that the trash, the desktop and the start-up folder are the tree's own.
#include "core/interpreter.h"
#include "runtime/protection.h"
#include "text/file_io.h"

#include "support/qt_printers.h"
#include "support/recording_desktop.h"
#include "support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

using test::ReadAll;
using test::RecordingDesktop;
using test::WriteAll;

// A tree written as entries: "name=content" a file, "name/" a folder, "name@target" a
// symbolic link.
void MakeTree(const QString& root, const QStringList& entries) {
    for (const QString& e : entries) {
        if (e.endsWith(u'/')) {
            QDir().mkpath(root + u'/' + e);
        } else if (e.contains(u'@')) {
            const QString at = root + u'/' + e.section(u'@', 0, 0);
            QDir().mkpath(QFileInfo(at).absolutePath());
            std::filesystem::create_symlink(e.section(u'@', 1).toStdString(), at.toStdString());
        } else {
            ASSERT_TRUE(WriteAll(root + u'/' + e.section(u'=', 0, 0), e.section(u'=', 1).toUtf8()));
        }
    }
}

bool EntryExistsForTest(const QString& path) {
    return KindOf(path, false) != EntryKind::Missing;
}

// The tree in the same notation, sorted, without following links.
QStringList Snapshot(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            out.append(
                name + u'@' +
                QString::fromStdString(std::filesystem::read_symlink(path.toStdString()).string()));
        else if (info.isDir())
            out.append(name + u'/');
        else
            out.append(name + u'=' + QString::fromUtf8(ReadAll(path)));
    }
    out.sort();
    return out;
}

class FileVerbs : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString work, home, savedCurrent;
    QByteArray savedHome, savedData, savedConfig;
    RecordingDesktop desktop;
    Interpreter kvs{Services{.Desktop = &desktop}};

    void SetUp() override {
        home = dir.filePath(u"home"_s);
        work = dir.filePath(u"work"_s);
        QDir().mkpath(home);
        QDir().mkpath(work);
        savedHome = qgetenv("HOME");
        savedData = qgetenv("XDG_DATA_HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + u"/.local/share"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toUtf8());
        savedCurrent = QDir::currentPath();
        QDir::setCurrent(work);
    }
    void TearDown() override {
        QDir::setCurrent(savedCurrent);
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedData);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    void Run(const QString& statement) { kvs.Run(statement, 0, QString(), false); }
    QString Value(const QString& text) { return kvs.EvaluateValue(text); }
    // The names in the trash (each with its record).
    QStringList Trash() {
        const QString trash = home + u"/.local/share/Trash/"_s;
        QStringList names =
            QDir(trash + u"files"_s)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            EXPECT_TRUE(QFileInfo::exists(trash + u"info/"_s + name + u".trashinfo"_s))
                << name.toStdString();
        names.sort();
        return names;
    }
};

// (statement, tree before) -> (tree after, trash, error box).
TEST_F(FileVerbs, OperationsChangeTheTreeAsTheyShould) {
    struct Case {
        QString statement;
        QStringList before;
        QStringList after;
        QStringList trash;
        QString box; // a text the one box holds; empty: no box
    };
    const Case cases[] = {
        {u"「a.txt」を「b.txt」にすぐコピー"_s,
         {u"a.txt=A"_s},
         {u"a.txt=A"_s, u"b.txt=A"_s},
         {},
         {}},
        // An existing target is replaced only when the user says yes (the box answers OK).
        {u"「a.txt」を「b.txt」にコピー"_s,
         {u"a.txt=A"_s, u"b.txt=B"_s},
         {u"a.txt=A"_s, u"b.txt=B"_s},
         {},
         u"置き換えますか"_s},
        {u"「a.txt」を「b.txt」にすぐコピー"_s,
         {u"a.txt=A"_s, u"b.txt=B"_s},
         {u"a.txt=A"_s, u"b.txt=A"_s},
         {},
         {}},
        // Several entries go into a folder made for them; folders whole, links as links.
        {u"「*.*」を「out」にすぐコピー"_s,
         {u"a.txt=A"_s, u"d/x=X"_s, u"d/l@../a.txt"_s},
         {u"a.txt=A"_s, u"d/"_s, u"d/l@../a.txt"_s, u"d/x=X"_s, u"out/"_s, u"out/a.txt=A"_s,
          u"out/d/"_s, u"out/d/l@../a.txt"_s, u"out/d/x=X"_s},
         {},
         {}},
        {u"「d」を「d\\in」にすぐコピー"_s,
         {u"d/x=X"_s},
         {u"d/"_s, u"d/x=X"_s},
         {},
         u"元のフォルダの中にあります"_s},
        {u"「a.txt」を「sub」に移動"_s,
         {u"a.txt=A"_s, u"sub/"_s},
         {u"sub/"_s, u"sub/a.txt=A"_s},
         {},
         {}},
        {u"「a.txt」をごみ箱に移動"_s, {u"a.txt=A"_s}, {}, {u"a.txt"_s}, {}},
        {u"「a.txt」を削除"_s, {u"a.txt=A"_s, u"b.txt=B"_s}, {u"b.txt=B"_s}, {u"a.txt"_s}, {}},
        {u"「d」を削除"_s, {u"d/x=X"_s}, {}, {u"d"_s}, {}},
        {u"「a.txt」をすぐ削除"_s, {u"a.txt=A"_s}, {}, {}, {}},
        // At once, a pattern that names files deletes those files only.
        {u"「*.txt」をすぐ削除"_s,
         {u"a.txt=A"_s, u"B.TXT=B"_s, u"c.doc=C"_s, u"x.txt/"_s},
         {u"c.doc=C"_s, u"x.txt/"_s},
         {},
         {}},
        // A folder goes at once with what it holds, but not with what its links point to.
        {u"「d」をすぐ削除"_s,
         {u"keep/k=K"_s, u"d/x=X"_s, u"d/link@../keep"_s},
         {u"keep/"_s, u"keep/k=K"_s},
         {},
         {}},
        // A link is the link, with or without the separator that marks a folder.
        {u"「tree/link\\」をすぐ削除"_s,
         {u"tree/link@../outside"_s, u"outside/keep.txt=K"_s},
         {u"outside/"_s, u"outside/keep.txt=K"_s, u"tree/"_s},
         {},
         {}},
        {u"「tree/link/」をすぐ削除"_s,
         {u"tree/link@../outside"_s, u"outside/keep.txt=K"_s},
         {u"outside/"_s, u"outside/keep.txt=K"_s, u"tree/"_s},
         {},
         {}},
        {u"「tree/link」をすぐ削除"_s,
         {u"tree/link@../outside"_s, u"outside/keep.txt=K"_s},
         {u"outside/"_s, u"outside/keep.txt=K"_s, u"tree/"_s},
         {},
         {}},
        {u"「tree/link\\」を削除"_s,
         {u"tree/link@../outside"_s, u"outside/keep.txt=K"_s},
         {u"outside/"_s, u"outside/keep.txt=K"_s, u"tree/"_s},
         {u"link"_s},
         {}},
        {u"「tree/link\\」を「copy」にすぐコピー"_s,
         {u"tree/link@../outside"_s, u"outside/keep.txt=K"_s},
         {u"copy@../outside"_s, u"outside/"_s, u"outside/keep.txt=K"_s, u"tree/"_s,
          u"tree/link@../outside"_s},
         {},
         {}},
        {u"「a.txt」を「b.txt」に変更"_s, {u"a.txt=A"_s}, {u"b.txt=A"_s}, {}, {}},
        {u"「a.txt」を「elsewhere\\c.txt」に変更"_s, {u"a.txt=A"_s}, {u"c.txt=A"_s}, {}, {}},
        {u"「a.txt」を「b.txt」に変更"_s,
         {u"a.txt=A"_s, u"b.txt=B"_s},
         {u"a.txt=A"_s, u"b.txt=B"_s},
         {},
         u"b.txt"_s},
        {u"「missing.txt」を「b.txt」にコピー"_s, {}, {}, {}, u"missing.txtが見つかりません"_s},
        {u"「a.txt」を「C:\\b.txt」にすぐコピー"_s,
         {u"a.txt=A"_s},
         {u"a.txt=A"_s},
         {},
         u"C:\\b.txt"_s},
        {u"「a.txt」をすぐにコピー"_s,
         {u"a.txt=A"_s},
         {u"a.txt=A"_s},
         {},
         u"「すぐにコピー」を「すぐコピー」へ変更してください。"_s},
        {u"フォルダ 「d」を削除"_s,
         {u"d/x=X"_s},
         {u"d/"_s, u"d/x=X"_s},
         {},
         u"フォルダ名が正しくありません"_s},
        {u"フォルダ 「d」を削除"_s, {u"d/"_s}, {}, {}, {}},
        {u"フォルダ「d\\e」を作る"_s, {u"d/"_s}, {u"d/"_s, u"d/e/"_s}, {}, {}},
        {u"フォルダ「no\\such」を作る"_s, {}, {}, {}, u"フォルダ名が正しくありません"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        QDir(work).removeRecursively();
        QDir(home + u"/.local/share/Trash"_s).removeRecursively();
        QDir().mkpath(work);
        QDir::setCurrent(work);
        MakeTree(work, c.before);
        desktop.boxes.clear();
        Run(c.statement);
        EXPECT_EQ(Snapshot(work), c.after);
        EXPECT_EQ(Trash(), c.trash);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
        } else {
            ASSERT_EQ(desktop.boxes.size(), 1);
            EXPECT_TRUE(desktop.boxes[0].contains(c.box)) << desktop.boxes[0].toStdString();
        }
    }
}

// A move to another file system copies, then removes the source.
TEST_F(FileVerbs, MoveAcrossFileSystemsRemovesTheSourceAfterTheCopy) {
    QTemporaryDir other(u"/dev/shm/kvs-move-XXXXXX"_s);
    if (!other.isValid() || QFileInfo(u"/dev/shm"_s).isWritable() == false)
        GTEST_SKIP() << "no second file system";
    MakeTree(work, {u"d/x=X"_s, u"d/l@x"_s});
    Run(u"「d」を「%1」に移動"_s.arg(other.path()));
    EXPECT_EQ(Snapshot(work), QStringList());
    EXPECT_EQ(Snapshot(other.path()), (QStringList{u"d/"_s, u"d/l@x"_s, u"d/x=X"_s}));
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
}

// With changing files forbidden nothing changes and the statement is reported.
TEST_F(FileVerbs, ProtectionStopsEveryChange) {
    ASSERT_TRUE(WriteProtectionKey(MakeProtectionKey(u"1"_s)));
    MakeTree(work, {u"a.txt=A"_s, u"d/"_s});
    const QStringList before = Snapshot(work);
    const QString statements[] = {
        u"「a.txt」を「b.txt」にすぐコピー"_s,
        u"「a.txt」を削除"_s,
        u"「a.txt」をすぐ削除"_s,
        u"「a.txt」を「c.txt」に変更"_s,
        u"「x」を「a.txt」に保存"_s,
        u"「x」を「a.txt」に追加保存"_s,
        u"「a.txt」を「out」にバックアップ"_s,
        u"フォルダ「e」を作る"_s,
        u"フォルダ 「d」を削除"_s,
        u"「a.txt」を読み取り専用にファイル属性変更"_s,
    };
    for (const QString& s : statements) {
        SCOPED_TRACE(s.toStdString());
        desktop.boxes.clear();
        Run(s);
        ASSERT_EQ(desktop.boxes.size(), 1);
        EXPECT_TRUE(desktop.boxes[0].contains(u"保護機能が有効です"_s));
        EXPECT_EQ(Snapshot(work), before);
    }
    EXPECT_EQ(Trash(), QStringList());
    WriteProtectionKey(QString());
}

// "保存" writes the encodings' bytes exactly, with no line break added.
TEST_F(FileVerbs, SaveWritesGoldenBytes) {
    struct Case {
        QString encoding;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u""_s, QByteArray("\x8A\xBF\x8E\x9A"
                           "a\r\n")},
        {u"「ＥＵＣ」"_s, QByteArray("\xB4\xC1\xBB\xFA"
                                     "a\r\n")},
        {u"「jis」"_s, QByteArray("\x1B$B4A;z\x1B(Ba\r\n")},
        {u"「utf8」"_s, QByteArray("\xE6\xBC\xA2\xE5\xAD\x97"
                                   "a\r\n")},
        {u"「ＵＮＩＣＯＤＥ」"_s, QByteArray("\x22\x6F\x57\x5B"
                                             "a\0\r\0\n\0",
                                             10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding.toStdString());
        const QString path = work + u"/s.txt"_s;
        Run(QString());
        kvs.AssignVariable(u"本文"_s, u"漢字a\r\n"_s);
        kvs.RunComnd(c.encoding.isEmpty() ? u"本文を「s.txt」に保存"_s
                                          : u"本文を「s.txt」に%1で保存"_s.arg(c.encoding));
        EXPECT_EQ(ReadAll(path), c.bytes);
    }
    Run(u"「1,2,255」を「b.bin」にバイナリで保存"_s);
    EXPECT_EQ(ReadAll(work + u"/b.bin"_s), QByteArray("\x01\x02\xFF"));
    // An encoding of no known name writes nothing.
    Run(u"「x」を「b.bin」に「EBCDIC」で保存"_s);
    EXPECT_EQ(ReadAll(work + u"/b.bin"_s), QByteArray("\x01\x02\xFF"));
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();

    // A byte list that is not decimal bytes is refused, and the file stays as it was.
    Run(u"「1,x,3」を「b.bin」にバイナリで保存"_s);
    Run(u"「1,256」を「b.bin」にバイナリで保存"_s);
    EXPECT_EQ(ReadAll(work + u"/b.bin"_s), QByteArray("\x01\x02\xFF"));
    ASSERT_EQ(desktop.boxes.size(), 2);
    EXPECT_TRUE(desktop.boxes[0].contains(u"バイナリ配列が正しくありません。"_s));
}

// A table saved as CSV: numbers bare, text quoted (quotes doubled), and read back the same.
TEST_F(FileVerbs, SaveAsCsvQuotesTextAndReadsBack) {
    Run(QString());
    kvs.AssignVariable(u"表"_s, u"名前,1\r\nx{**}\"y\",2.5"_s);
    kvs.RunComnd(u"表を「t.CSV」に保存"_s);
    EXPECT_EQ(ReadAll(work + u"/t.CSV"_s),
              QByteArray("\x96\xBC\x91\x4F\",1\r\n\"x,\"\"y\"\"\",2.5").prepend('"'));
    EXPECT_EQ(Value(u"開け（「t.CSV」）"_s), u"名前,1\r\nx{**}\"y\",2.5"_s);
}

// A failed write leaves what was there and reports the write error.
TEST_F(FileVerbs, FailedSaveKeepsTheOldFileAndReports) {
    MakeTree(work, {u"old.txt=kept"_s, u"adir/"_s});
    Run(u"「new」を「no/such/old.txt」に保存"_s);
    Run(u"「new」を「adir」に保存"_s);
    Run(u"「new」を「C:\\old.txt」に保存"_s);
    ASSERT_EQ(desktop.boxes.size(), 3);
    for (const QString& box : desktop.boxes)
        EXPECT_TRUE(box.contains(u"フォルダ名が不正です"_s)) << box.toStdString();
    EXPECT_EQ(Snapshot(work), (QStringList{u"adir/"_s, u"old.txt=kept"_s}));
}

// Every verb that writes a file: a failure at any step of the write leaves the file as it
// was, and is reported with its cause.
TEST_F(FileVerbs, FailedWritesKeepTheOldFile) {
    struct Case {
        QString statement;
        QString file; // the file the statement would change
        QStringList before;
        bool replaces; // written through a replacement (else appended in place)
    };
    const Case cases[] = {
        {u"「new」を「keep.txt」に保存"_s, u"keep.txt"_s, {}, true},
        {u"「new」を「keep.txt」にＵＴＦ８で保存"_s, u"keep.txt"_s, {}, true},
        {u"「new」を「keep.txt」に追加保存"_s, u"keep.txt"_s, {}, false},
        {u"「65,66」を「keep.txt」にバイナリで追加保存"_s, u"keep.txt"_s, {}, false},
        {u"「new」を「keep.txt」の1行目に追加保存"_s, u"keep.txt"_s, {}, true},
        {u"「src.txt」を「keep.txt」にすぐコピー"_s, u"keep.txt"_s, {u"src.txt=new"_s}, true},
        {u"「src」を「bak」にバックアップ"_s, u"bak/keep.txt"_s, {u"src/keep.txt=new"_s}, true},
        {u"「v」を設定ファイルの「s」の「k」に設定"_s, u"keep.txt"_s, {}, true},
        {u"設定ファイルの「s」を削除"_s, u"keep.txt"_s, {}, true},
        {u"「YWJj」を「keep.txt」へ復元"_s, u"keep.txt"_s, {}, true},
    };
    const QByteArray old = "; old\r\n[s]\r\nk=1\r\n";
    for (const Case& c : cases) {
        for (const WriteStep step : {WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
            if (step == WriteStep::Rename && !c.replaces) continue;
            SCOPED_TRACE(c.statement.toStdString() + " step " + std::to_string(int(step)));
            QDir(work).removeRecursively();
            QDir().mkpath(work);
            QDir::setCurrent(work);
            MakeTree(work, c.before);
            ASSERT_TRUE(WriteAll(work + u'/' + c.file, old));
            // The backup's target is older than its source.
            QFile target(work + u'/' + c.file);
            ASSERT_TRUE(target.open(QIODevice::ReadWrite));
            ASSERT_TRUE(target.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                           QFileDevice::FileModificationTime));
            target.close();
            const QStringList before = Snapshot(work);
            desktop.boxes.clear();
            kvs.SettingsFilePath = work + u"/keep.txt"_s;
            FailWriteStepForTesting(step, 1, ENOSPC);
            Run(c.statement);
            FailWriteStepForTesting(step, 0, 0);
            EXPECT_EQ(ReadAll(work + u'/' + c.file), old);
            EXPECT_EQ(Snapshot(work), before);
            ASSERT_EQ(desktop.boxes.size(), 1);
            EXPECT_TRUE(desktop.boxes[0].contains(u"ディスクの空きがありません"_s))
                << desktop.boxes[0].toStdString();
        }
    }
    kvs.SettingsFilePath.clear();
}

// A FIFO is neither written, replaced, read nor waited on: copies pass it by and say so.
TEST_F(FileVerbs, SpecialFilesAreRefusedAndPassedBy) {
    auto fifo = [](const QString& path) {
        ASSERT_EQ(::mkfifo(path.toUtf8().constData(), 0644), 0);
    };
    MakeTree(work, {u"d/a.txt=A"_s});
    fifo(work + u"/p"_s);
    fifo(work + u"/d/q"_s);
    struct Case {
        QString statement;
        QString box;
    };
    const Case cases[] = {
        {u"「x」を「p」に保存"_s, u"通常のファイルではありません"_s},
        {u"「x」を「p」に追加保存"_s, u"通常のファイルではありません"_s},
        {u"「x」を「p」の1行目に追加保存"_s, u"フォルダ名が不正です"_s},
        {u"「YWJj」を「p」へ復元"_s, u"通常のファイルではありません"_s},
        {u"「a」を設定ファイルの「s」の「k」に設定"_s, u"通常のファイルではありません"_s},
        {u"「p」を「copy」にすぐコピー"_s, u"を開くことができません"_s},
        {u"「d」を「e」にすぐコピー"_s, u"を開くことができません"_s},
        {u"「d」を「bak」にバックアップ"_s, u"を開くことができません"_s},
    };
    kvs.SettingsFilePath = work + u"/p"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        desktop.boxes.clear();
        Run(c.statement);
        ASSERT_EQ(desktop.boxes.size(), 1);
        EXPECT_TRUE(desktop.boxes[0].contains(c.box)) << desktop.boxes[0].toStdString();
        EXPECT_EQ(KindOf(work + u"/p"_s), EntryKind::Special);
    }
    // The copies took everything else.
    EXPECT_EQ(ReadAll(work + u"/e/a.txt"_s), QByteArray("A"));
    EXPECT_EQ(ReadAll(work + u"/bak/a.txt"_s), QByteArray("A"));
    EXPECT_FALSE(EntryExistsForTest(work + u"/e/q"_s));
    EXPECT_FALSE(EntryExistsForTest(work + u"/copy"_s));
    // Reading is refused at once.
    desktop.boxes.clear();
    EXPECT_EQ(Value(u"開け（「p」）"_s), QString());
    EXPECT_EQ(Value(u"設定（設定ファイルの「s」の「k」,「なし」）"_s), u"なし"_s);
    EXPECT_EQ(Value(u"文字コード判別（「p」）"_s), u"Shift-JIS"_s);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].contains(u"pを開くことができません。"_s));
    kvs.SettingsFilePath.clear();
}

// A move to another file system leaves the FIFO it could not take where it was.
TEST_F(FileVerbs, MoveAcrossFileSystemsLeavesSpecialFiles) {
    QTemporaryDir other(u"/dev/shm/kvs-move-XXXXXX"_s);
    if (!other.isValid()) GTEST_SKIP() << "no second file system";
    MakeTree(work, {u"d/x=X"_s, u"d/sub/y=Y"_s});
    ASSERT_EQ(::mkfifo((work + u"/d/sub/p"_s).toUtf8().constData(), 0644), 0);
    Run(u"「d」を「%1」に移動"_s.arg(other.path()));
    EXPECT_EQ(Snapshot(other.path()),
              (QStringList{u"d/"_s, u"d/sub/"_s, u"d/sub/y=Y"_s, u"d/x=X"_s}));
    EXPECT_EQ(KindOf(work + u"/d/sub/p"_s), EntryKind::Special);
    EXPECT_FALSE(EntryExistsForTest(work + u"/d/x"_s));
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].contains(u"を開くことができません"_s));
}

// The trash's record names the place an entry came from URL-escaped, so that a name with
// blanks, "%" and Japanese is restored to itself by whatever reads the record.
TEST_F(FileVerbs, TheTrashRecordRestoresTheName) {
    const QString name = u"a b%c漢.txt"_s;
    MakeTree(work, {name + u"=A"_s});
    Run(u"「%1」を削除"_s.arg(name));
    ASSERT_EQ(Trash(), QStringList{name});
    const QString trash = home + u"/.local/share/Trash/"_s;
    const QByteArray record = ReadAll(trash + u"info/"_s + name + u".trashinfo"_s);
    const qsizetype at = record.indexOf("\nPath=");
    ASSERT_GE(at, 0) << record.toStdString();
    const QByteArray escaped = record.mid(at + 6, record.indexOf('\n', at + 1) - at - 6);
    EXPECT_FALSE(escaped.contains(' ')) << escaped.toStdString();
    const QString restored = QString::fromUtf8(QByteArray::fromPercentEncoding(escaped));
    EXPECT_EQ(restored, work + u'/' + name);
    ASSERT_TRUE(QFile::rename(trash + u"files/"_s + name, restored));
    EXPECT_EQ(Snapshot(work), QStringList{name + u"=A"_s});
}

// A trash that cannot be used takes nothing, and nothing lands in the current folder.
TEST_F(FileVerbs, ATrashThatCannotBeUsedLeavesTheFile) {
    ASSERT_TRUE(WriteAll(home + u"/.local/share/Trash"_s, "not a folder"));
    MakeTree(work, {u"a.txt=A"_s});
    Run(u"「a.txt」を削除"_s);
    Run(u"「a.txt」をごみ箱に移動"_s);
    EXPECT_EQ(Snapshot(work), QStringList{u"a.txt=A"_s});
    ASSERT_EQ(desktop.boxes.size(), 2);
    EXPECT_TRUE(desktop.boxes[0].contains(u"ごみ箱を使えません"_s))
        << desktop.boxes[0].toStdString();
}

// Rewriting a file re-encodes only what changed: a character the code page holds twice keeps
// the bytes it was written with.
TEST_F(FileVerbs, RewritesKeepTheBytesOfUnchangedLines) {
    const QByteArray twice = "\xED\x95"; // also written FA B1
    ASSERT_TRUE(WriteAll(work + u"/f.txt"_s, twice + "\r\nb"));
    Run(u"「漢」を「f.txt」の1行目に追加保存"_s);
    EXPECT_EQ(ReadAll(work + u"/f.txt"_s), twice + "\r\n\x8A\xBF\r\nb");
    ASSERT_TRUE(WriteAll(work + u"/s.ini"_s, "[s]\r\nk=" + twice + "\r\n"));
    kvs.SettingsFilePath = work + u"/s.ini"_s;
    Run(u"「1」を設定ファイルの「s」の「n」に設定"_s);
    kvs.SettingsFilePath.clear();
    EXPECT_EQ(ReadAll(work + u"/s.ini"_s), "[s]\r\nk=" + twice + "\r\nn=1\r\n");
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
}

// A text the system code page cannot hold is refused, not saved with "?" in its place: the
// message names the way out, and the file stays. Text added to a UTF-8 file is UTF-8.
TEST_F(FileVerbs, SavesNeverLoseCharacters) {
    struct Case {
        QString statement;
        QByteArray before;
        QByteArray after;
        bool refused;
    };
    const Case cases[] = {
        {u"「a😀b」を「f.txt」に保存"_s, "old", "old", true},
        {u"「한글」を「f.txt」に保存"_s, "old", "old", true},
        {u"「😀」を「f.txt」に追加保存"_s, "old", "old", true},
        {u"「😀」を「f.txt」の1行目に追加保存"_s, "old", "old", true},
        {u"「a😀b」を「f.txt」にＵＴＦ８で保存"_s, "old",
         "a\xF0\x9F\x98\x80"
         "b",
         false},
        {u"「漢」を「f.txt」に保存"_s, "old", "\x8A\xBF", false},
        // Added to a UTF-8 file, in UTF-8; to a file of the code page (or plain ASCII), in it.
        {u"「😀」を「f.txt」に追加保存"_s, "\xC3\xBC\n", "\xC3\xBC\n\xF0\x9F\x98\x80\r\n", false},
        {u"「漢」を「f.txt」に追加保存"_s, "\x82\xA0\r\n", "\x82\xA0\r\n\x8A\xBF\r\n", false},
        {u"「😀」を「f.txt」の1行目に追加保存"_s, "\xE4\xB8\x80\n\xE4\xBA\x8C",
         "\xE4\xB8\x80\n\xF0\x9F\x98\x80\n\xE4\xBA\x8C", false},
        // A Linux file keeps its line feeds.
        {u"「漢」を「f.txt」の1行目に追加保存"_s, "a\nb\n", "a\n\x8A\xBF\nb", false},
        {u"「X」を「f.txt」の5行目に追加保存"_s, "a\nb\n", "a\nb\nX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        ASSERT_TRUE(WriteAll(work + u"/f.txt"_s, c.before));
        desktop.boxes.clear();
        Run(c.statement);
        EXPECT_EQ(ReadAll(work + u"/f.txt"_s), c.after);
        if (c.refused) {
            ASSERT_EQ(desktop.boxes.size(), 1);
            EXPECT_TRUE(desktop.boxes[0].startsWith(u"ファイルへ保存できません。"_s));
            EXPECT_TRUE(desktop.boxes[0].contains(u"「ＵＴＦ８で保存」"_s))
                << desktop.boxes[0].toStdString();
        } else {
            EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
        }
    }
}

// A name that is not UTF-8 is listed so that it can be opened, copied and deleted again.
TEST_F(FileVerbs, NamesThatAreNotUtf8CanBeUsedAsListed) {
    ASSERT_FALSE(ReplaceFile(work + u'/' + FileNameText("bad\xFF.txt"), "B"));
    const QString listed = Value(u"ファイル一覧（「*.txt」）"_s);
    EXPECT_EQ(listed, FileNameText("bad\xFF.txt"));
    kvs.AssignVariable(u"名前"_s, listed);
    EXPECT_EQ(Value(u"開け（名前）"_s), u"B"_s);
    EXPECT_EQ(Value(u"ファイルサイズ（名前）"_s), u"1"_s);
    kvs.RunComnd(u"名前を「copy.txt」にすぐコピー"_s);
    kvs.RunComnd(u"名前をすぐ削除"_s);
    EXPECT_EQ(Snapshot(work), QStringList{u"copy.txt=B"_s});
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
}

// A tree deeper than a path can name is listed and backed up as far as it can be, and the
// rest is reported, not passed over in silence.
TEST_F(FileVerbs, TreesDeeperThanAPathAreReported) {
    const QByteArray name(200, 'd');
    int fd = ::open(work.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::mkdirat(fd, "deep", 0755), 0);
    int at = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    for (int depth = 0; depth < 30; ++depth) {
        ASSERT_EQ(::mkdirat(at, name.constData(), 0755), 0);
        const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        ASSERT_GE(next, 0);
        at = next;
    }
    const int file = ::openat(at, "bottom.txt", O_WRONLY | O_CREAT, 0644);
    ::close(file);
    ::close(at);
    MakeTree(work, {u"deep/top.txt=T"_s});
    EXPECT_EQ(Value(u"全ファイル一覧（「deep」）"_s), u"top.txt"_s);
    Run(u"「deep」を「bak」にバックアップ"_s);
    EXPECT_EQ(ReadAll(work + u"/bak/top.txt"_s), QByteArray("T"));
    ASSERT_EQ(desktop.boxes.size(), 2);
    for (const QString& box : desktop.boxes)
        EXPECT_TRUE(box.contains(u"フォルダの階層が深すぎます"_s)) << box.toStdString();
    // A path this long is more than the test's own cleaning can take.
    std::filesystem::current_path("/");
    QProcess::execute(u"rm"_s, {u"-rf"_s, work + u"/deep"_s});
    std::filesystem::current_path(work.toStdString());
}

TEST_F(FileVerbs, AppendAtTheEndOrAfterALine) {
    struct Case {
        QByteArray before;
        QString statement;
        QByteArray after;
    };
    const Case cases[] = {
        {"a\r\nb", u"「X」を「f.txt」に追加保存"_s, "a\r\nbX\r\n"},
        {"a\r\n", u"「X」を「f.txt」に改行しないで追加保存"_s, "a\r\nX"},
        {"a", u"「65,66」を「f.txt」にバイナリで追加保存"_s, "aAB"},
        {"a\r\nb\r\nc", u"「X」を「f.txt」の2行目に追加保存"_s, "a\r\nb\r\nX\r\nc"},
        {"a\r\nb\r\nc\r\n", u"「X」を「f.txt」の2行目に改行しないで追加保存"_s, "a\r\nbX\r\nc"},
        {"a\r\nb", u"「X」を「f.txt」の9行目に追加保存"_s, "a\r\nb\r\nX"},
        {"", u"「X」を「f.txt」の1行目に追加保存"_s, "X"},
        {"", u"「漢」を「f.txt」に追加保存"_s, "\x8A\xBF\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        ASSERT_TRUE(WriteAll(work + u"/f.txt"_s, c.before));
        Run(c.statement);
        EXPECT_EQ(ReadAll(work + u"/f.txt"_s), c.after);
    }
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
    // Line 0 does not exist; the file is left alone.
    ASSERT_TRUE(WriteAll(work + u"/f.txt"_s, "a"));
    Run(u"「X」を「f.txt」の0行目に追加保存"_s);
    EXPECT_EQ(ReadAll(work + u"/f.txt"_s), QByteArray("a"));
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].contains(u"指定した行がありません。"_s));
}

// "バックアップ" copies what is new or newer, into the folders it needs.
TEST_F(FileVerbs, BackupCopiesNewAndNewerFiles) {
    MakeTree(work, {u"src/a.txt=new"_s, u"src/deep/er/b.txt=B"_s, u"src/.hidden=H"_s,
                    u"bak/a.txt=older"_s, u"src/c.txt=C"_s, u"bak/c.txt=newer"_s});
    const QDateTime now = QDateTime::currentDateTime();
    auto touch = [](const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    touch(work + u"/bak/a.txt"_s, now.addDays(-1));
    touch(work + u"/bak/c.txt"_s, now.addDays(1));
    Run(u"「src」を「bak」にバックアップ"_s);
    EXPECT_EQ(Snapshot(work + u"/bak"_s), (QStringList{u"a.txt=new"_s, u"c.txt=newer"_s, u"deep/"_s,
                                                       u"deep/er/"_s, u"deep/er/b.txt=B"_s}));
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
}

TEST_F(FileVerbs, AttributesMapToWriteBitsAndLeadingDots) {
    MakeTree(work, {u"a.txt=A"_s, u".h=H"_s, u"d/"_s});
    EXPECT_EQ(Value(u"ファイル属性（「a.txt」,「読み取り専用」）"_s), u"0"_s);
    Run(u"「a.txt」を読み取り専用にファイル属性変更"_s);
    EXPECT_EQ(QFileInfo(work + u"/a.txt"_s).permissions() &
                  (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(Value(u"ファイル属性（「a.txt」の読み取り専用について）"_s), u"-1"_s);
    EXPECT_EQ(Value(u"ファイル属性（「.h」,「隠しファイル」）"_s), u"-1"_s);
    EXPECT_EQ(Value(u"ファイル属性（「.h」,「読み取り専用＋隠しファイル」）"_s), u"0"_s);
    EXPECT_EQ(Value(u"ファイル属性（「d」,「フォルダ」）"_s), u"-1"_s);
    Run(u"「.h」を「読み取り専用＋隠しファイル」にファイル属性変更"_s);
    EXPECT_EQ(Value(u"ファイル属性（「.h」,「読み取り専用＋隠しファイル」）"_s), u"-1"_s);
    Run(u"「a.txt」を0にファイル属性変更"_s);
    EXPECT_EQ(Value(u"ファイル属性（「a.txt」,「読み取り専用」）"_s), u"0"_s);
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();

    // Hidden is the leading dot: never made by renaming; reported instead, after read-only
    // was given.
    Run(u"「a.txt」を「読み取り専用＋隠しファイル」にファイル属性変更"_s);
    EXPECT_TRUE(QFileInfo::exists(work + u"/a.txt"_s));
    EXPECT_EQ(Value(u"ファイル属性（「a.txt」,「読み取り専用」）"_s), u"-1"_s);
    Run(u"「.h」を0にファイル属性変更"_s);
    EXPECT_EQ(Value(u"ファイル属性（「.h」,「読み取り専用」）"_s), u"0"_s);
    EXPECT_EQ(Value(u"ファイル属性（「a.txt」,「ぴかぴか」）"_s), u"0"_s);
    Value(u"ファイル属性（「nothing」,「隠しファイル」）"_s);
    Value(u"ファイル属性（0,「隠しファイル」）"_s);
    ASSERT_EQ(desktop.boxes.size(), 5);
    EXPECT_TRUE(desktop.boxes[0].startsWith(u"「a.txt」 隠しファイルは名前が「.」で始まる"_s))
        << desktop.boxes[0].toStdString();
    EXPECT_TRUE(desktop.boxes[1].startsWith(u"「.h」 名前が「.」で始まるファイルは隠しファイル"_s))
        << desktop.boxes[1].toStdString();
    EXPECT_TRUE(desktop.boxes[2].contains(u"取得したい属性を指定して下さい"_s));
    EXPECT_TRUE(desktop.boxes[3].contains(u"nothingが見つかりません。"_s));
    EXPECT_TRUE(desktop.boxes[4].contains(u"カッコ（「 」）で"_s));
}

// Listings skip names beginning with "."; patterns ignore case and may be several.
TEST_F(FileVerbs, ListingsWithDotFilesAndPatterns) {
    MakeTree(work, {u"a.txt=1"_s, u"B.TXT=2"_s, u".hidden.txt=3"_s, u"noext=4"_s, u"c.doc=5"_s,
                    u"sub/d.txt=6"_s, u"sub/.e.txt=7"_s, u".dot/f.txt=8"_s, u"link@sub"_s,
                    u"x,y.txt=9"_s});
    const QString w = work + u'/';
    struct Case {
        QString call;
        QString value;
    };
    const Case cases[] = {
        {u"ファイル一覧（「*.txt」）"_s, u"a.txt,B.TXT,x{**}y.txt"_s},
        {u"ファイル一覧（「*.」）"_s, u"noext"_s},
        {u"ファイル一覧（「*.TXT;*.doc」）"_s, u"a.txt,B.TXT,c.doc,x{**}y.txt"_s},
        {u"ファイル一覧（「%1」）"_s.arg(work), u"a.txt,B.TXT,c.doc,noext,x{**}y.txt"_s},
        {u"ファイル一覧（「sub\\*.*」,「フルパス」）"_s, (w + u"sub/d.txt"_s)},
        {u"フォルダ一覧（「」）"_s, u"link,sub"_s},
        {u"全ファイル一覧（「*.txt」）"_s, u"a.txt,B.TXT,x{**}y.txt,sub/d.txt"_s},
        {u"全ファイル一覧（「*.txt」,「名前のみ」）"_s, u"a.txt,B.TXT,x{**}y.txt,d.txt"_s},
        {u"全フォルダ一覧（「%1」,「フルパス」）"_s.arg(work), w + u"link,"_s + w + u"sub"_s},
        {u"ファイル検索（「*.txt」）"_s, u".hidden.txt"_s},
        {u"ファイル検索（「*.xyz」）"_s, u""_s},
        {u"フォルダ検索（「」）"_s, u"link"_s},
        {u"ファイルサイズ（「a.txt」）"_s, u"1"_s},
        {u"フォルダだけ（「sub\\d.txt」）"_s, u"sub/"_s},
        {u"名前だけ（「sub\\d.txt」）"_s, u"d.txt"_s},
        {u"拡張子だけ（「B.TXT」）"_s, u"txt"_s},
        {u"作業フォルダ"_s, w},
        {u"相対パス（「%1sub/」,「%1c.doc」）"_s.arg(w), u"../c.doc"_s},
        {u"ファイルサイズ形式（2048）"_s, u"2.00 KB"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        EXPECT_EQ(Value(c.call), c.value);
    }
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
    EXPECT_EQ(Value(u"ファイル一覧（「nosuch\\*.txt」）"_s), QString());
    EXPECT_EQ(Value(u"ファイルサイズ（「C:\\a.txt」）"_s), QString());
    ASSERT_EQ(desktop.boxes.size(), 2);
    EXPECT_TRUE(desktop.boxes[0].contains(u"フォルダ名が正しくありません。"_s));
    EXPECT_TRUE(desktop.boxes[1].contains(u"C:\\a.txtが見つかりません。"_s));
}

TEST_F(FileVerbs, SystemFoldersAreTheXdgPlaces) {
    const QString h = home + u'/';
    EXPECT_EQ(Value(u"プロファイルフォルダ"_s), h);
    EXPECT_EQ(Value(u"デスクトップ"_s), h + u"Desktop/"_s);
    EXPECT_EQ(Value(u"スタートメニューフォルダ"_s), h + u".local/share/applications/"_s);
    EXPECT_EQ(Value(u"スタートアップフォルダ"_s), h + u".config/autostart/"_s);
    EXPECT_TRUE(Value(u"テンポラリフォルダ"_s).endsWith(u'/'));
    EXPECT_EQ(Value(u"送るフォルダ"_s), QString());
    // The start-up folder starts programs: not given where starting programs is forbidden.
    ASSERT_TRUE(WriteProtectionKey(MakeProtectionKey(u"2"_s)));
    kvs.LoadProtection();
    EXPECT_EQ(Value(u"スタートアップフォルダ"_s), QString());
    WriteProtectionKey(QString());
}

// Shortcuts are desktop entries: a program with its arguments, or a document opened.
TEST_F(FileVerbs, ShortcutsAreDesktopEntries) {
    MakeTree(work, {u"doc.txt=D"_s});
    Run(u"「\"/usr/bin/my tool\" --x \"a b\"」のショートカット「メモ」を作る"_s);
    const QByteArray entry = ReadAll(work + u"/メモ.desktop"_s);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("Type=Application\n"));
    EXPECT_TRUE(entry.contains("Exec=\"/usr/bin/my tool\" \"--x\" \"a b\"\n"))
        << entry.toStdString();
    EXPECT_EQ(Value(u"ショートカット取得（「メモ.lnk」）"_s), u"/usr/bin/my tool"_s);
    Run(u"「doc.txt」のショートカット「%1/d.lnk」を作る"_s.arg(work));
    EXPECT_TRUE(ReadAll(work + u"/d.desktop"_s).contains("Type=Link\nURL=file://"));
    EXPECT_EQ(Value(u"ショートカット取得（「d.desktop」）"_s), work + u"/doc.txt"_s);
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
    Value(u"ショートカット取得（「doc.txt」）"_s);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].contains(u"デスクトップエントリです"_s));
    EXPECT_FALSE(desktop.boxes[0].contains(u"原因が不明なエラーです。"_s));
}

TEST_F(FileVerbs, CopyWithoutDestinationPutsTheTextOnTheClipboard) {
    Run(u"「写す文」をコピー"_s);
    EXPECT_EQ(kvs.Clip().Text(), u"写す文"_s);
}

} // namespace
