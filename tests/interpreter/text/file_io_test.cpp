// The write layer on a real temporary folder: failures injected at each step of a write
// leave the old file as it was; special files are refused without being opened or waited
// on; names that are not UTF-8 survive a listing.
#include "text/file_io.h"
#include "text/file_paths.h"

#include "support/test_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;
using test::ReadAll;
using test::WriteAll;

class FileIo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The entries of the folder: a write leaves no temporary file behind.
    QStringList Entries() const {
        return MatchingNames(dir.path(), {u"*"_s}, EntryKinds::Both, true);
    }
    void TearDown() override {
        for (const WriteStep step : {WriteStep::Write, WriteStep::Sync, WriteStep::Rename})
            FailWriteStepForTesting(step, 0, 0);
    }
    mode_t ModeOf(const QString& path) const {
        struct stat status;
        return ::stat(FileNameBytes(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
};

TEST_F(FileIo, NamesThatAreNotUtf8SurviveTheRoundTrip) {
    const QByteArray names[] = {
        "plain.txt",
        "\xE6\xBC\xA2\xE5\xAD\x97.txt",
        "bad\xFF.txt",
        "\x82\xA0\x82\xA2.txt",
        "\xED\xA0\x80",         // an encoded surrogate is no UTF-8
        "\xC0\xAF",             // nor is an overlong form
        "\xF0\x9F\x98\x80\xFE", // a character outside the BMP, then a stray byte
    };
    for (const QByteArray& bytes : names) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString text = FileNameText(bytes);
        EXPECT_FALSE(text.contains(QChar(0xFFFD)));
        EXPECT_EQ(FileNameBytes(text), bytes);
    }
    EXPECT_EQ(FileNameText("bad\xFF"), u"bad"_s + QChar(0xDCFF));
    // A pair of surrogates is one character, even when its low half is in the escape range.
    const QString pair = QString::fromUtf16(u"\U0001F000");
    EXPECT_EQ(FileNameBytes(pair), pair.toUtf8());

    const QString name = FileNameText("bad\xFF.txt");
    ASSERT_FALSE(ReplaceFile(Path(name), "content"));
    EXPECT_TRUE(Entries().contains(name));
    int error = 0;
    EXPECT_EQ(ReadRegularFile(Path(name), &error), QByteArray("content"));
    EXPECT_EQ(::unlink(FileNameBytes(Path(name)).constData()), 0);
}

// A failure at any step leaves the old file whole, reports its cause and leaves nothing
// behind; for a file that was not there, nothing is made.
TEST_F(FileIo, AFailedReplaceKeepsTheOldFile) {
    struct Case {
        const char* name;
        WriteStep step;
        int nth;
    };
    const Case cases[] = {
        {"first write", WriteStep::Write, 1},
        {"second write (over 1 MiB)", WriteStep::Write, 2},
        {"flush to the disk", WriteStep::Sync, 1},
        {"rename over the old file", WriteStep::Rename, 1},
    };
    const QByteArray large(3 << 20, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(Path(u"keep.txt"_s), "old"));
        FailWriteStepForTesting(c.step, c.nth, ENOSPC);
        FileReplacement file(Path(u"keep.txt"_s));
        std::optional<int> error = file.Begin();
        for (int i = 0; !error && i < 3; ++i)
            error = file.Write(QByteArrayView(large).first(1 << 20));
        if (!error) error = file.Commit();
        EXPECT_EQ(error, ENOSPC);
        EXPECT_EQ(ReadAll(Path(u"keep.txt"_s)), QByteArray("old"));
        EXPECT_EQ(Entries(), QStringList{u"keep.txt"_s});

        FailWriteStepForTesting(c.step, 1, EIO);
        EXPECT_EQ(ReplaceFile(Path(u"new.txt"_s), "new"), EIO);
        EXPECT_EQ(Entries(), QStringList{u"keep.txt"_s});
    }
    EXPECT_EQ(FileErrorText(ENOSPC), u"ディスクの空きがありません"_s);
}

TEST_F(FileIo, AFailedAppendCutsTheFileBack) {
    ASSERT_TRUE(WriteAll(Path(u"log.txt"_s), "line\r\n"));
    FailWriteStepForTesting(WriteStep::Write, 1, ENOSPC);
    EXPECT_EQ(AppendToFile(Path(u"log.txt"_s), "more"), ENOSPC);
    EXPECT_EQ(ReadAll(Path(u"log.txt"_s)), QByteArray("line\r\n"));
    FailWriteStepForTesting(WriteStep::Sync, 1, EIO);
    EXPECT_EQ(AppendToFile(Path(u"log.txt"_s), "more"), EIO);
    EXPECT_EQ(ReadAll(Path(u"log.txt"_s)), QByteArray("line\r\n"));
    FailWriteStepForTesting(WriteStep::Write, 1, ENOSPC);
    EXPECT_EQ(AppendToFile(Path(u"made.txt"_s), "x"), ENOSPC);
    EXPECT_EQ(Entries(), QStringList{u"log.txt"_s});
    EXPECT_FALSE(AppendToFile(Path(u"log.txt"_s), "more"));
    EXPECT_EQ(ReadAll(Path(u"log.txt"_s)), QByteArray("line\r\nmore"));
}

// A replaced file keeps its permissions; a copy takes the source's, and its time.
TEST_F(FileIo, ReplacedFilesKeepTheirMode) {
    ASSERT_TRUE(WriteAll(Path(u"a.txt"_s), "a"));
    ASSERT_EQ(::chmod(FileNameBytes(Path(u"a.txt"_s)).constData(), 0640), 0);
    ASSERT_FALSE(ReplaceFile(Path(u"a.txt"_s), "b"));
    EXPECT_EQ(ModeOf(Path(u"a.txt"_s)), mode_t(0640));
    // Only the system's administrator may replace a file that no one may write.
    ASSERT_EQ(::chmod(FileNameBytes(Path(u"a.txt"_s)).constData(), 0444), 0);
    if (::geteuid() == 0) {
        ASSERT_FALSE(ReplaceFile(Path(u"a.txt"_s), "c"));
        EXPECT_EQ(ReadAll(Path(u"a.txt"_s)), QByteArray("c"));
    } else {
        EXPECT_EQ(ReplaceFile(Path(u"a.txt"_s), "c"), EACCES);
    }
    EXPECT_EQ(ModeOf(Path(u"a.txt"_s)), mode_t(0444));

    ASSERT_EQ(::chmod(FileNameBytes(Path(u"a.txt"_s)).constData(), 0750), 0);
    QFile a(Path(u"a.txt"_s));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'000'000'000);
    ASSERT_TRUE(a.setFileTime(when, QFileDevice::FileModificationTime));
    a.close();
    ASSERT_FALSE(CopyRegularFile(Path(u"a.txt"_s), Path(u"b.txt"_s)));
    EXPECT_EQ(ModeOf(Path(u"b.txt"_s)), mode_t(0750));
    EXPECT_EQ(StatusOf(Path(u"b.txt"_s), true)->modified, when);

    // Through a link the file it points to is replaced, and the link stays.
    ASSERT_EQ(::symlink("b.txt", FileNameBytes(Path(u"link"_s)).constData()), 0);
    ASSERT_FALSE(ReplaceFile(Path(u"link"_s), "via link"));
    EXPECT_EQ(KindOf(Path(u"link"_s), false), EntryKind::Link);
    EXPECT_EQ(ReadAll(Path(u"b.txt"_s)), QByteArray("via link"));
}

// A FIFO or a device is never opened: each call returns at once, and the node stays.
TEST_F(FileIo, SpecialFilesAreRefused) {
    const QString fifo = Path(u"fifo"_s);
    ASSERT_EQ(::mkfifo(FileNameBytes(fifo).constData(), 0644), 0);
    QStringList specials{fifo};
    // A copy of the null device, where the test may make one.
    const QString device = Path(u"null"_s);
    if (::mknod(FileNameBytes(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        specials.append(device);
    ASSERT_TRUE(WriteAll(Path(u"file"_s), "f"));
    for (const QString& special : specials) {
        SCOPED_TRACE(special.toStdString());
        int error = 0;
        EXPECT_FALSE(ReadRegularFile(special, &error));
        EXPECT_EQ(error, kErrorNotRegularFile);
        EXPECT_FALSE(OpenRegularFile(special, &error));
        EXPECT_EQ(ReplaceFile(special, "x"), kErrorNotRegularFile);
        EXPECT_EQ(AppendToFile(special, "x"), kErrorNotRegularFile);
        EXPECT_EQ(CopyRegularFile(special, Path(u"copy"_s)), kErrorNotRegularFile);
        EXPECT_EQ(CopyRegularFile(Path(u"file"_s), special), kErrorNotRegularFile);
        EXPECT_EQ(KindOf(special), EntryKind::Special);
    }
    EXPECT_FALSE(QFile::exists(Path(u"copy"_s)));
    int error = 0;
    EXPECT_FALSE(ReadRegularFile(dir.path(), &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(ReplaceFile(dir.path(), "x"), EISDIR);
}

} // namespace
