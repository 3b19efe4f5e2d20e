/*
 * Tests the standalone support: scrambling scripts so they round-trip exactly and hide their text,
 * encoding the info block that lists attached files, reducing attached names to a last component,
 * finding where an ELF image ends, recognising the interpreter's name, and packing and unpacking
 * executables. The packed layout these tests trace is the program image, the five bytes "INFO:", a
 * four-byte little-endian block length, the info block, zero padding, then the scrambled script
 * and each attached file, each padded with zeros. The Packing fixture points TMPDIR at its own
 * folder and, on teardown, removes extracted files before restoring TMPDIR.
 */
#include "standalone/standalone.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kvs {
// Lets gtest print an AttachedEntry as "name,size" in failure messages; it must sit in namespace
// kvs so argument-dependent lookup finds it.
void PrintTo(const AttachedEntry& entry, std::ostream* os) {
    *os << entry.Name.toStdString() << ',' << entry.Size;
}
} // namespace kvs

namespace {

using namespace Qt::Literals::StringLiterals;
using kvs::test::ReadAll;

// Path of the interpreter binary, from the QUILLMOR_BINARY macro; it serves as the program image
// to pack and as a real ELF file.
const QString kQuillmor = QStringLiteral(QUILLMOR_BINARY);

// An ASSERT in this helper records a fatal failure naming the path but returns only from the
// helper, so the calling test keeps running.
void WriteAll(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(kvs::test::WriteAll(path, bytes)) << path.toStdString();
}

// Temporary folders made by extraction ("t" followed by random letters) in a folder.
QStringList ExtractionFolders(const QString& folder) {
    // Only folders count, without "." and "..", so a plain file whose name starts with "t" is not
    // taken for an extraction folder.
    return QDir(folder).entryList({u"t*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(ScrambledScript, EveryTextComesBackExactly) {
    // All 31 control characters from U+0001 to U+001F; NUL is covered separately at the end of the
    // list.
    const QString controls = [] {
        QString s;
        for (char16_t c = 0x01; c < 0x20; ++c)
            s += QChar(c);
        return s;
    }();
    // Each text, including the empty one, mixed or lone CR and LF breaks and unpaired surrogates,
    // must decode to exactly the same QString.
    const QString texts[] = {
        u""_s,
        u"「こんにちは」を表示"_s,
        u"もし　Aが1なら\r\n　　「一」を表示\r\n違えば\r\n　　「他」と表示\r\n終わり\r\n"_s,
        u"\r\n\r\n\r\n"_s,
        u"lone\nline\rbreaks\n\r\r\n"_s,
        u"手順は　計算\r\n３回繰り返す\r\n　　A=A+1\r\nここまで"_s,
        controls,
        controls + u"を表示"_s + controls + u"\r\n"_s + controls,
        u"\u0010を表示\u0011\u001e\r\n\u001e"_s,         // escape, word codes, separator
        u"を表示を表示を表示終わり終わりもしもし"_s,     // words side by side
        u"手順は手順は　　　　　"_s,                     // overlapping words
        u"😀 \U0001F600\u3042"_s,                         // surrogate pairs
        QString(QChar(0xD800)) + u"x"_s + QChar(0xDC00), // unpaired surrogates
        QString(QChar(0)) + u"nul"_s,
    };
    // ASSERT on a missing value stops the loop at the first text that fails to decode, and prints
    // it.
    for (const QString& text : texts) {
        const QByteArray scrambled = kvs::ScrambleScript(text);
        const std::optional<QString> back = kvs::UnscrambleScript(scrambled);
        ASSERT_TRUE(back.has_value()) << ::testing::PrintToString(text);
        EXPECT_EQ(*back, text);
    }
}

TEST(ScrambledScript, RandomTextsOfWordsAndControlsComeBack) {
    // Texts made of the characters where the format has special cases.
    const QString alphabet = u"を表示繰り返すもし終わり手順は　なら違えばと表示、「」ここ\r\nA"_s +
                             QChar(0x10) + QChar(0x11) + QChar(0x1E) + QChar(0x1F) + QChar(0x04);
    // A fixed seed makes the 2000 texts the same on each run, so a failure can be reproduced;
    // lengths run from 0 to 40 characters.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int n = 0; n < 2000; ++n) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text += alphabet[pick(random)];
        const std::optional<QString> back = kvs::UnscrambleScript(kvs::ScrambleScript(text));
        ASSERT_TRUE(back.has_value()) << ::testing::PrintToString(text);
        // ASSERT rather than EXPECT, so the first mismatch ends the test instead of flooding the
        // output.
        ASSERT_EQ(*back, text);
    }
}

TEST(ScrambledScript, HidesTheTextAndRejectsOtherData) {
    const QString text = u"「秘密の合言葉」を表示\r\nsecret words"_s;
    const QByteArray scrambled = kvs::ScrambleScript(text);
    // The secret must not appear as UTF-8, as ASCII, as "secret" in 12 bytes of UTF-16LE, or as
    // the two UTF-16 units of 秘密 in host order (4 bytes).
    for (const QByteArray& plain :
         {u"秘密"_s.toUtf8(), QByteArray("secret"), QByteArray("s\0e\0c\0r\0e\0t\0", 12),
          QByteArray(reinterpret_cast<const char*>(u"秘密"), 4)})
        EXPECT_EQ(scrambled.indexOf(plain), -1);

    QByteArray damaged = scrambled;
    damaged.chop(1); // half a character
    QByteArray otherHeader = scrambled;
    otherHeader[0] = 'X';
    // Each of these must be rejected: empty data, a three-byte header alone, a truncated copy, a
    // copy with a changed first byte, and the plain UTF-8 text.
    for (const QByteArray& data :
         {QByteArray(), QByteArray("KVX"), damaged, otherHeader, text.toUtf8()})
        EXPECT_FALSE(kvs::UnscrambleScript(data).has_value()) << data.toStdString();
}

// Loading an ordinary scrambled file leaves it in place; a missing path and a folder both give no
// value.
TEST(ScrambledScript, LoadingAFileKeepsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"prog.kvx"_s);
    const QString text = u"「読めた」を表示\r\n"_s;
    WriteAll(path, kvs::ScrambleScript(text));
    EXPECT_EQ(kvs::LoadScrambledScriptFile(path), text);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(kvs::LoadScrambledScriptFile(dir.filePath(u"missing.kvx"_s)).has_value());
    EXPECT_FALSE(kvs::LoadScrambledScriptFile(dir.path()).has_value());
}

TEST(InfoBlock, EncodesAndDecodesTheFileList) {
    // The second list has a comma inside a name and the largest quint64 size, so decoding must not
    // split at the first comma and must parse the full unsigned range.
    const QList<kvs::AttachedEntry> lists[] = {
        {{u"prog.kvx"_s, 0}},
        {{u"prog.kvx"_s, 1234}, {u"データ,1.txt"_s, 8}, {u"libx.so"_s, 18446744073709551615u}},
    };
    for (const auto& entries : lists) {
        const QByteArray block = kvs::EncodeInfoBlock(entries);
        // The encoded block must not contain a name as plain bytes.
        EXPECT_EQ(block.indexOf("prog"), -1);
        EXPECT_EQ(kvs::DecodeInfoBlock(block), entries);
    }
    // Damaged blocks: no entry, a size that is no number, an entry without a comma.
    EXPECT_FALSE(kvs::DecodeInfoBlock(kvs::EncodeInfoBlock({})).has_value());
    // Bytes 1 and 2 of the block for the entry "a" of size 5 are each damaged on their own by
    // toggling bit 0x40; every such block must fail to decode.
    for (const qsizetype at : {1, 2}) {
        QByteArray damaged = kvs::EncodeInfoBlock({{u"a"_s, 5}});
        damaged[at] = char(damaged[at] ^ 0x40);
        EXPECT_FALSE(kvs::DecodeInfoBlock(damaged).has_value()) << at;
    }
}

TEST(AttachedFileName, KeepsOnlyTheLastComponent) {
    // Both "/" and "\" act as separators; an empty result for "", ".", "..", or a name ending in a
    // separator or a dot component lets callers reject the entry.
    const struct {
        QString entry;
        QString name;
    } cases[] = {
        {u"data.txt"_s, u"data.txt"_s},
        {u"../../etc/passwd"_s, u"passwd"_s},
        {u"..\\..\\x.kvs"_s, u"x.kvs"_s},
        {u"/abs/path/lib.so"_s, u"lib.so"_s},
        {u"dir/"_s, QString()},
        {u""_s, QString()},
        {u"."_s, QString()},
        {u".."_s, QString()},
        {u"a/.."_s, QString()},
        {u"a\\."_s, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvs::AttachedFileName(c.entry), c.name) << c.entry.toStdString();
}

// ImageEndOffset gives the file size implied by the ELF headers, ignoring anything appended, and 0
// for any file it cannot read as a whole ELF image.
TEST(ImageEnd, IsTheEndOfTheElfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray program = ReadAll(kQuillmor);
    ASSERT_GT(program.size(), 1000);
    const QString withData = dir.filePath(u"with-data"_s);
    // Fourteen appended bytes must leave the end where the image ends.
    WriteAll(withData, program + QByteArray("INFO:more data", 14));
    const QString truncated = dir.filePath(u"truncated"_s);
    // One byte short, the headers describe data past the end of the file, so the result is 0.
    WriteAll(truncated, program.left(program.size() - 1));
    const QString headerOnly = dir.filePath(u"header-only"_s);
    // Only the first 64 bytes, the size of an ELF64 file header, remain.
    WriteAll(headerOnly, program.left(64));
    const QString text = dir.filePath(u"text"_s);
    WriteAll(text, QByteArray(4096, 'x'));
    QByteArray otherOrder = program;
    // Switching EI_DATA between 1 (little-endian) and 2 (big-endian) makes every header field read
    // in the wrong byte order, which must give 0.
    otherOrder[5] = char(otherOrder[5] == 1 ? 2 : 1); // EI_DATA
    const QString swapped = dir.filePath(u"swapped"_s);
    WriteAll(swapped, otherOrder);

    const struct {
        QString path;
        quint64 end;
    } cases[] = {
        {kQuillmor, quint64(program.size())},
        {withData, quint64(program.size())},
        {truncated, 0},
        {headerOnly, 0},
        {text, 0},
        {swapped, 0},
        {dir.filePath(u"missing"_s), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvs::ImageEndOffset(c.path), c.end) << c.path.toStdString();
}

// Matching ignores letter case and the extension of the base name, but "quillmor2" is a different
// name.
TEST(InterpreterName, IgnoresCaseAndExtension) {
    EXPECT_TRUE(kvs::IsInterpreterName(u"/usr/bin/quillmor"_s));
    EXPECT_TRUE(kvs::IsInterpreterName(u"/opt/QuillMor.bin"_s));
    EXPECT_FALSE(kvs::IsInterpreterName(u"/opt/quillmor2"_s));
    EXPECT_FALSE(kvs::IsInterpreterName(u"/home/u/game"_s));
}

// A packed program (with the program image of the given size) whose first entry, the
// script, is named `name` instead; the rest of the layout follows the new info block.
QByteArray WithScriptName(const QByteArray& packed, qsizetype image, const QString& name) {
    // The marker takes 5 bytes at the image end, the length 4 bytes at image+5, and the block
    // starts at image+9.
    const quint32 length = qFromLittleEndian<quint32>(packed.constData() + image + 5);
    auto entries = kvs::DecodeInfoBlock(packed.mid(image + 9, length));
    // An empty result makes the calling case compare against unreadable data, and its check then
    // fails.
    if (!entries) return QByteArray();
    (*entries)[0].Name = name;
    const QByteArray block = kvs::EncodeInfoBlock(*entries);
    uchar newLength[4];
    qToLittleEndian<quint32>(quint32(block.size()), newLength);
    // Only the info block and its padding are rebuilt; everything after the old block's padding is
    // copied unchanged, so the script and files keep their bytes.
    return packed.left(image) + "INFO:" + QByteArray(reinterpret_cast<char*>(newLength), 4) +
           block + QByteArray(qsizetype(kvs::PaddingAfterInfoBlock(block.size())), '\0') +
           packed.mid(image + 9 + length + qsizetype(kvs::PaddingAfterInfoBlock(length)));
}

// Packing and unpacking, with TMPDIR pointing at a folder of the test.
class Packing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The old TMPDIR value is kept so TearDown can put it back.
        savedTmp_ = qgetenv("TMPDIR");
        tmp_ = dir_.filePath(u"tmp"_s);
        ASSERT_TRUE(QDir().mkpath(tmp_));
        qputenv("TMPDIR", tmp_.toLocal8Bit());
        bin_ = dir_.filePath(u"bin"_s);
        ASSERT_TRUE(QDir().mkpath(bin_));
        script_ = dir_.filePath(u"hello.kvs"_s);
        WriteAll(script_, u"「こんにちは」を表示\n"_s.toUtf8());
    }
    void TearDown() override {
        // Extracted files are removed while TMPDIR still names tmp_, before dir_ and its contents
        // are deleted with the fixture.
        kvs::RemoveExtractedFiles();
        qputenv("TMPDIR", savedTmp_);
    }
    QString Data(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        WriteAll(path, bytes);
        return path;
    }
    // The output is always bin_/game; EXPECT reports the packer's error text, but the path is
    // returned even when packing fails.
    QString Pack(const QStringList& files) {
        const QString output = bin_ + u"/game"_s;
        QString error;
        EXPECT_TRUE(kvs::PackExecutable(kQuillmor, script_, files, output, &error))
            << error.toStdString();
        return output;
    }

    QTemporaryDir dir_;
    QByteArray savedTmp_;
    QString tmp_;
    QString bin_;
    QString script_;
};

TEST_F(Packing, WritesTheLayoutWithItsPadding) {
    const QByteArray four = "abcd", five = "12345";
    const QString output = Pack({Data(u"four.dat"_s, four), Data(u"five.dat"_s, five)});
    EXPECT_TRUE(QFileInfo(output).isExecutable());
    const QByteArray program = ReadAll(kQuillmor);
    const QByteArray packed = ReadAll(output);
    ASSERT_TRUE(packed.startsWith(program));
    qsizetype at = program.size();
    ASSERT_EQ(packed.mid(at, 5), "INFO:");
    const quint32 length = qFromLittleEndian<quint32>(packed.constData() + at + 5);
    at += 9;
    const auto entries = kvs::DecodeInfoBlock(packed.mid(at, length));
    ASSERT_TRUE(entries.has_value());
    at += length;
    // Padding after the block is 3 - length % 4, which makes marker, length, block and padding a
    // multiple of 4: a length of 10 gives 1 byte (5+4+10+1 = 20), and a length of 11 gives none
    // (5+4+11 = 20).
    const qsizetype infoPadding = 3 - length % 4;
    EXPECT_EQ(packed.mid(at, infoPadding), QByteArray(infoPadding, '\0'));
    at += infoPadding;
    EXPECT_EQ(at % 4, program.size() % 4); // marker to padding: a multiple of 4 bytes
    ASSERT_EQ(entries->size(), 3);
    // The packed script's name has the .kvx extension instead of the source's .kvs.
    EXPECT_EQ((*entries)[0].Name, u"hello.kvx"_s);
    EXPECT_EQ((*entries)[1], (kvs::AttachedEntry{u"four.dat"_s, 4}));
    EXPECT_EQ((*entries)[2], (kvs::AttachedEntry{u"five.dat"_s, 5}));
    const QByteArray script = packed.mid(at, qsizetype((*entries)[0].Size));
    EXPECT_EQ(kvs::UnscrambleScript(script), u"「こんにちは」を表示\n"_s);
    // Data padding is 4 - size % 4, from 1 to 4 bytes and never 0, so four bytes "abcd" take 4
    // zeros and five bytes take 3.
    at += script.size() + 4 - script.size() % 4;
    EXPECT_EQ(packed.mid(at, 8), four + QByteArray(4, '\0')); // a multiple of 4: 4 bytes
    at += 8;
    EXPECT_EQ(packed.mid(at, 8), five + QByteArray(3, '\0'));
    // The file ends right after the last file's padding.
    EXPECT_EQ(packed.size(), at + 8);

    // Packing a packed program again takes only its program image.
    QString error;
    const QString again = bin_ + u"/again"_s;
    // Packing an already packed program keeps only its ELF image; the check after it finds no
    // second marker beyond the first.
    ASSERT_TRUE(kvs::PackExecutable(output, script_, {}, again, &error)) << error.toStdString();
    EXPECT_TRUE(ReadAll(again).startsWith(program));
    EXPECT_EQ(ReadAll(again).indexOf("INFO:", program.size() + 5), -1);
}

TEST_F(Packing, UnpacksIntoAPrivateFolderAndRemovesIt) {
    const QByteArray data = "line 1\nline 2\n";
    const QString output = Pack({Data(u"data.txt"_s, data)});
    // The message starts non-empty so the test shows that successful extraction clears it.
    QString message = u"old"_s;
    const std::optional<QString> script = kvs::ExtractAttachedFiles(output, &message);
    ASSERT_TRUE(script.has_value()) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    const QFileInfo scriptInfo(*script);
    EXPECT_EQ(scriptInfo.fileName(), u"hello.kvx"_s);
    const QFileInfo folder(scriptInfo.absolutePath());
    EXPECT_EQ(folder.absolutePath(), QFileInfo(tmp_).absoluteFilePath());
    // The folder is a child of TMPDIR whose name starts with "t", with mode 0700.
    EXPECT_TRUE(folder.fileName().startsWith(u't'));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(folder.absoluteFilePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(kvs::LoadScrambledScriptFile(*script), u"「こんにちは」を表示\n"_s);
    EXPECT_EQ(ReadAll(folder.absoluteFilePath() + u"/data.txt"_s), data);
    kvs::RemoveExtractedFiles();
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath()));
    EXPECT_TRUE(ExtractionFolders(tmp_).isEmpty());
}

// Attached .so files are written beside the program, replacing a file of the same name; removal
// deletes only the libraries that did not exist before, so libold.so keeps the attached copy.
TEST_F(Packing, LibrariesGoBesideTheProgramAndOnlyNewOnesAreRemoved) {
    const QString output =
        Pack({Data(u"libnew.so"_s, "new library"), Data(u"libold.so"_s, "attached copy")});
    WriteAll(bin_ + u"/libold.so"_s, "installed copy");
    QString message;
    ASSERT_TRUE(kvs::ExtractAttachedFiles(output, &message).has_value()) << message.toStdString();
    EXPECT_EQ(ReadAll(bin_ + u"/libnew.so"_s), "new library");
    EXPECT_EQ(ReadAll(bin_ + u"/libold.so"_s), "attached copy");
    kvs::RemoveExtractedFiles();
    EXPECT_FALSE(QFileInfo::exists(bin_ + u"/libnew.so"_s));
    EXPECT_EQ(ReadAll(bin_ + u"/libold.so"_s), "attached copy");
}

// Each message is two Japanese lines joined by "\r"; a file that is not a program fails earlier,
// at getting its size.
TEST_F(Packing, DamagedProgramsGiveTheirMessage) {
    const QString damaged = u"実行可能ファイルのデータが壊れています。\r"
                            u"添付されたファイルの展開に失敗しました。"_s;
    const QString noSize =
        u"サイズの取得に失敗しました。\r添付されたファイルの展開に失敗しました。"_s;
    const QString output = Pack({Data(u"data.txt"_s, QByteArray(100, 'd'))});
    const QByteArray packed = ReadAll(output);
    // The interpreter's size is where the marker starts in the packed file, so the cuts below fall
    // inside the marker (+3), the block (+12) and the script (+40).
    const qsizetype image = ReadAll(kQuillmor).size();
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"no attachment", ReadAll(kQuillmor), damaged},
        {"cut in the marker", packed.left(image + 3), damaged},
        {"cut in the info block", packed.left(image + 12), damaged},
        {"cut in the script", packed.left(image + 40), damaged},
        {"cut in the last padding", packed.left(packed.size() - 1), damaged},
        {"info block damaged",
         [&] {
             QByteArray b = packed;
             // Inverting the first two bytes of the info block keeps the layout sizes but must
             // make the block undecodable.
             b[image + 9] = char(b[image + 9] ^ 0xFF);
             b[image + 10] = char(b[image + 10] ^ 0xFF);
             return b;
         }(),
         damaged},
        {"not a program", QByteArray(5000, 'x'), noSize},
        // The script's name no longer names a scrambled script: its bytes must not be run.
        {"script named as a text", WithScriptName(packed, image, u"hello.kvs"_s), damaged},
        {"script named as a library", WithScriptName(packed, image, u"hello.so"_s), damaged},
        {"script without a name", WithScriptName(packed, image, u"../"_s), damaged},
    };
    for (const auto& c : cases) {
        const QString path = bin_ + u"/broken"_s;
        WriteAll(path, c.bytes);
        QString message;
        EXPECT_FALSE(kvs::ExtractAttachedFiles(path, &message).has_value()) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // A failed extraction must leave no extraction folder behind in tmp_.
        EXPECT_TRUE(ExtractionFolders(tmp_).isEmpty()) << c.what;
    }
}

// Loading deletes the scrambled file only when it is the unpacked script, recognised even through
// a path spelled with "/./"; the folder itself stays until RemoveExtractedFiles.
TEST_F(Packing, TheUnpackedScriptIsDeletedOnceReadOtherScrambledFilesStay) {
    const QString output = Pack({});
    // A scrambled script of the user's, beside the program.
    const QString own = bin_ + u"/own.kvx"_s;
    WriteAll(own, kvs::ScrambleScript(u"「自分の」を表示"_s));
    QString message;
    const std::optional<QString> script = kvs::ExtractAttachedFiles(output, &message);
    ASSERT_TRUE(script.has_value()) << message.toStdString();
    EXPECT_EQ(kvs::LoadScrambledScriptFile(own), u"「自分の」を表示"_s);
    EXPECT_TRUE(QFileInfo::exists(own));
    // The unpacked copy, named through another spelling of its folder.
    const QFileInfo unpacked(*script);
    const QString spelled = unpacked.absolutePath() + u"/./"_s + unpacked.fileName();
    EXPECT_EQ(kvs::LoadScrambledScriptFile(spelled), u"「こんにちは」を表示\n"_s);
    EXPECT_FALSE(QFileInfo::exists(*script));
    EXPECT_TRUE(QFileInfo::exists(unpacked.absolutePath()));
    // Once the unpacked files are gone, nothing is deleted any more.
    kvs::RemoveExtractedFiles();
    const QString tmpScript = tmp_ + u"/late.kvx"_s;
    WriteAll(tmpScript, kvs::ScrambleScript(u"x"_s));
    // After removal, a scrambled file in tmp_ is loaded and kept.
    EXPECT_TRUE(kvs::LoadScrambledScriptFile(tmpScript).has_value());
    EXPECT_TRUE(QFileInfo::exists(tmpScript));
}

// With TMPDIR unset, empty, naming a missing folder or naming a regular file, extraction falls
// back to /tmp.
TEST_F(Packing, WithoutAUsableTmpdirTheFolderIsMadeInTmp) {
    const QString output = Pack({});
    const QString file = Data(u"not-a-folder"_s, "x");
    // The listing of "/" taken beforehand shows that no extraction folder is ever made at the
    // root.
    const QStringList rootBefore = ExtractionFolders(u"/"_s);
    const std::optional<QByteArray> values[] = {
        std::nullopt, QByteArray(), dir_.filePath(u"missing"_s).toLocal8Bit(), file.toLocal8Bit()};
    for (const auto& value : values) {
        const std::string what = value ? value->toStdString() : "unset";
        if (value)
            qputenv("TMPDIR", *value);
        else
            qunsetenv("TMPDIR");
        QString message;
        const std::optional<QString> script = kvs::ExtractAttachedFiles(output, &message);
        ASSERT_TRUE(script.has_value()) << what << ": " << message.toStdString();
        const QFileInfo folder(QFileInfo(*script).absolutePath());
        EXPECT_EQ(folder.absolutePath(), u"/tmp"_s) << what;
        EXPECT_TRUE(QFileInfo::exists(*script)) << what;
        kvs::RemoveExtractedFiles();
        EXPECT_FALSE(folder.exists()) << what;
        EXPECT_EQ(ExtractionFolders(u"/"_s), rootBefore) << what;
    }
}

// An output that is one of the inputs must be refused with an error and left unchanged, whether it
// is named by a relative "./" path, a symbolic link, a hard link to the same file, or a path
// through "..".
TEST_F(Packing, RefusesAnOutputThatIsOneOfItsInputs) {
    const QString data = Data(u"data.txt"_s, "data");
    const QString interpreter = bin_ + u"/engine"_s;
    ASSERT_TRUE(QFile::copy(kQuillmor, interpreter));
    const QString link = bin_ + u"/link-to-data"_s;
    ASSERT_TRUE(QFile::link(data, link));
    const QString hardLink = bin_ + u"/hard-link-to-script"_s;
    ASSERT_EQ(
        ::link(QFile::encodeName(script_).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString savedCurrent = QDir::currentPath();
    // The current folder is dir_, so the relative "hello.kvs" and "data.txt" resolve to the
    // fixture's files; it is set back after the loop.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const struct {
        const char* what;
        QString interpreter;
        QString output;
    } cases[] = {
        {"the script", kQuillmor, script_},
        {"a file, relative with ./", kQuillmor, u"./data.txt"_s},
        {"a file through a symbolic link", kQuillmor, link},
        {"the script through a hard link", kQuillmor, hardLink},
        {"the interpreter", interpreter, bin_ + u"/../bin/engine"_s},
    };
    for (const auto& c : cases) {
        // The output's bytes beforehand, to show that a refused pack does not write to it.
        const QByteArray before = ReadAll(c.output);
        QString error;
        EXPECT_FALSE(
            kvs::PackExecutable(c.interpreter, u"hello.kvs"_s, {u"data.txt"_s}, c.output, &error))
            << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(ReadAll(c.output), before) << c.what;
    }
    QDir::setCurrent(savedCurrent);
}

// Each case must fail with a non-empty error and create no output, including an output named like
// the interpreter (matched regardless of case) and the same file attached twice.
TEST_F(Packing, RefusesWhatCannotBePacked) {
    const QString data = Data(u"data.txt"_s, "x");
    const struct {
        const char* what;
        QString interpreter;
        QString script;
        QStringList files;
        QString output;
    } cases[] = {
        {"not a program", script_, script_, {}, bin_ + u"/game"_s},
        {"missing script", kQuillmor, dir_.filePath(u"none.kvs"_s), {}, bin_ + u"/game"_s},
        {"missing file", kQuillmor, script_, {dir_.filePath(u"none.dat"_s)}, bin_ + u"/game"_s},
        {"a folder as file", kQuillmor, script_, {bin_}, bin_ + u"/game"_s},
        {"two files of one name", kQuillmor, script_, {data, data}, bin_ + u"/game"_s},
        {"the interpreter's name", kQuillmor, script_, {}, bin_ + u"/Quillmor"_s},
        {"output in a missing folder", kQuillmor, script_, {}, dir_.filePath(u"no/game"_s)},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(kvs::PackExecutable(c.interpreter, c.script, c.files, c.output, &error))
            << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(c.output)) << c.what;
    }
}

} // namespace
