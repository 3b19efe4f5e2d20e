// Reading script files: plain texts in any of the script encodings, and the scrambled
// format ".kvx" that standalone programs carry their script in.
#include "text/script_files.h"

#include "text/file_io.h"
#include "text/file_paths.h"
#include "text/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

QString ScriptPath(const QString& path) {
    return NativePath(path);
}

std::optional<QByteArray> ReadScriptBytes(const QString& path) {
    int error = 0;
    return ReadRegularFile(ScriptPath(path), &error);
}

std::optional<QString> ReadTextFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadScriptBytes(path);
    if (!bytes) return std::nullopt;
    return DecodeScriptBytes(*bytes);
}

// ---- The scrambled script format ".kvx"
//
// A script text becomes a stream of UTF-16 units:
//  - the text is cut into lines at every CR LF; the lines are joined by the separator U+001E
//    (so lone CR and LF stay inside their line and the text comes back exactly);
//  - within a line, the frequent words of the table below are replaced by one control
//    character each, and the order of the line's pieces (words and single characters) is
//    reversed;
//  - a character of the range U+0010 to U+001F that the text itself contains is written
//    after the escape U+0010, so that it is never taken for a word or the separator.
// The stream is stored as UTF-16LE after a four-byte header, and every stored byte is then
// mixed with a fixed pseudo-random sequence and with the byte stored before it. This keeps
// the script out of sight of a text viewer; it is not encryption.

namespace {

constexpr char16_t kEscape = 0x10;
constexpr char16_t kSeparator = 0x1E;
constexpr char16_t kFirstReserved = 0x10;
constexpr char16_t kLastReserved = 0x1F;

struct ScriptWord {
    char16_t Code;
    QStringView Text;
};

// Words that most scripts use often; the codes lie in the reserved range.
constexpr ScriptWord kScriptWords[] = {
    {0x11, u"を表示"},   {0x12, u"繰り返す"}, {0x13, u"もし"},     {0x14, u"終わり"},
    {0x15, u"手順は　"}, {0x16, u"なら"},     {0x17, u"違えば"},   {0x18, u"と表示"},
    {0x19, u"は、「"},   {0x1A, u"」を"},     {0x1B, u"ここまで"}, {0x1C, u"　　"},
};

constexpr char kKvxHeader[] = "KVX\x01";
constexpr qsizetype kKvxHeaderSize = 4;

bool IsReserved(char16_t c) {
    return c >= kFirstReserved && c <= kLastReserved;
}

const ScriptWord* WordOfCode(char16_t code) {
    for (const ScriptWord& word : kScriptWords)
        if (word.Code == code) return &word;
    return nullptr;
}

// The longest table word at the position, or null.
const ScriptWord* WordAt(QStringView text) {
    const ScriptWord* found = nullptr;
    for (const ScriptWord& word : kScriptWords)
        if (text.startsWith(word.Text) && (!found || word.Text.size() > found->Text.size()))
            found = &word;
    return found;
}

// A piece of a line: a single UTF-16 unit (0 to 0xFFFF) or a table word (kWordToken + code).
constexpr int kWordToken = 0x10000;

// The byte mixing step: a xorshift sequence and the previously stored byte.
class ByteMixer {
public:
    quint8 Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return quint8(state_ >> 7);
    }

private:
    quint32 state_ = 0x4B565821u;
};

constexpr quint8 kFirstPrevious = 0x5A;

void MixBytes(QByteArray& bytes, qsizetype from) {
    ByteMixer mixer;
    quint8 previous = kFirstPrevious;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const quint8 stored = quint8(bytes[i]) ^ mixer.Next() ^ previous;
        bytes[i] = char(stored);
        previous = stored;
    }
}

void UnmixBytes(QByteArray& bytes, qsizetype from) {
    ByteMixer mixer;
    quint8 previous = kFirstPrevious;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const quint8 stored = quint8(bytes[i]);
        bytes[i] = char(stored ^ mixer.Next() ^ previous);
        previous = stored;
    }
}

} // namespace

QByteArray ScrambleScript(const QString& scriptText) {
    QString stream;
    stream.reserve(scriptText.size());
    std::vector<int> pieces;
    const QStringList lines = scriptText.split(u"\r\n"_s);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n > 0) stream.append(QChar(kSeparator));
        const QStringView line = lines[n];
        pieces.clear();
        for (qsizetype i = 0; i < line.size();) {
            if (const ScriptWord* word = WordAt(line.mid(i))) {
                pieces.push_back(kWordToken + word->Code);
                i += word->Text.size();
            } else {
                pieces.push_back(line[i].unicode());
                ++i;
            }
        }
        std::reverse(pieces.begin(), pieces.end());
        for (const int piece : pieces) {
            if (piece >= kWordToken) {
                stream.append(QChar(char16_t(piece - kWordToken)));
                continue;
            }
            if (IsReserved(char16_t(piece))) stream.append(QChar(kEscape));
            stream.append(QChar(char16_t(piece)));
        }
    }
    QByteArray bytes(kKvxHeader, kKvxHeaderSize);
    bytes.resize(kKvxHeaderSize + stream.size() * 2);
    for (qsizetype i = 0; i < stream.size(); ++i)
        qToLittleEndian<quint16>(stream[i].unicode(), bytes.data() + kKvxHeaderSize + 2 * i);
    MixBytes(bytes, kKvxHeaderSize);
    return bytes;
}

std::optional<QString> UnscrambleScript(const QByteArray& data) {
    if (data.size() < kKvxHeaderSize || (data.size() - kKvxHeaderSize) % 2 != 0 ||
        std::memcmp(data.constData(), kKvxHeader, kKvxHeaderSize) != 0)
        return std::nullopt;
    QByteArray bytes = data;
    UnmixBytes(bytes, kKvxHeaderSize);
    const qsizetype units = (bytes.size() - kKvxHeaderSize) / 2;
    QString text;
    text.reserve(units);
    std::vector<int> pieces;
    const auto endLine = [&] {
        std::reverse(pieces.begin(), pieces.end());
        for (const int piece : pieces) {
            if (piece >= kWordToken)
                text.append(WordOfCode(char16_t(piece - kWordToken))->Text);
            else
                text.append(QChar(char16_t(piece)));
        }
        pieces.clear();
    };
    const auto unitAt = [&](qsizetype i) {
        return qFromLittleEndian<quint16>(bytes.constData() + kKvxHeaderSize + 2 * i);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t c = unitAt(i);
        if (c == kEscape) {
            if (i + 1 >= units) return std::nullopt;
            const char16_t literal = unitAt(++i);
            if (!IsReserved(literal)) return std::nullopt;
            pieces.push_back(literal);
        } else if (c == kSeparator) {
            endLine();
            text.append(u"\r\n"_s);
        } else if (IsReserved(c)) {
            if (!WordOfCode(c)) return std::nullopt;
            pieces.push_back(kWordToken + c);
        } else {
            pieces.push_back(c);
        }
    }
    endLine();
    return text;
}

namespace {

// The unpacked folder, canonical (symbolic links resolved), so that any spelling of a path
// into it is recognised.
QString& UnpackedFolder() {
    static QString folder;
    return folder;
}

} // namespace

const QString& UnpackedFolderPath() {
    return UnpackedFolder();
}

void SetUnpackedFolder(const QString& folder) {
    UnpackedFolder() = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

std::optional<QString> LoadScrambledScriptFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadScriptBytes(path);
    if (!bytes) return std::nullopt;
    const QFileInfo file(ScriptPath(path));
    const QString& unpacked = UnpackedFolder();
    if (!unpacked.isEmpty() && QFileInfo(file.absolutePath()).canonicalFilePath() == unpacked)
        QFile::remove(file.absoluteFilePath());
    return UnscrambleScript(*bytes);
}

bool IsScrambledScriptPath(const QString& path) {
    return QFileInfo(path).suffix().compare(u"kvx", Qt::CaseInsensitive) == 0;
}

std::optional<QString> ReadScriptFile(const QString& path) {
    return IsScrambledScriptPath(path) ? LoadScrambledScriptFile(path) : ReadTextFile(path);
}

} // namespace kvs
