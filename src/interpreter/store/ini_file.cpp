/*
 * Reads and edits INI text as a list of lines, each keeping its text, its own line end and, while
 * unedited, the bytes it was decoded from. FromBytes or the text constructor splits the input at
 * LF. FindSection, SectionEnd and FindKey locate lines by scanning, and Value, SetValue and the
 * Remove methods build on them. Text and Bytes join the lines back together. The file functions at
 * the end load a file as CP932, apply one edit and save it with ReplaceFile, validating names and
 * values first so the edit cannot change how other lines parse.
 */
#include "store/ini_file.h"

#include "text/file_io.h"
#include "text/text_codec.h"

#include <cerrno>

namespace kvs {
namespace {

// A NUL counts as a break too, so names and values containing one are refused.
bool HasLineBreak(QStringView text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The name of a section header line ("[name]" with blanks allowed around), else nothing.
std::optional<QStringView> HeaderName(QStringView line) {
    // Example: "  [ Main ] ; x" gives "Main". A "[" without "]" takes the rest of the line, so
    // "[Main" also gives "Main".
    line = line.trimmed();
    if (!line.startsWith(u'[')) return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    return (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
}

// Where the "=" of a key line is, else -1 (comments and other lines).
qsizetype KeyLineEquals(QStringView line) {
    // The position is in the untrimmed line, so callers can cut the same string with it. In a=b=c
    // the first "=" is found, leaving b=c as the value.
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'[')) return -1;
    return line.indexOf(u'=');
}

QString ReadValue(QStringView rest) {
    // Example: the text  "a b"  gives a b. Quotes are stripped only when both ends hold the same
    // quote, and a lone quote character stays.
    rest = rest.trimmed();
    if (rest.size() >= 2 && (rest.front() == u'"' || rest.front() == u'\'') &&
        rest.back() == rest.front())
        rest = rest.mid(1, rest.size() - 2);
    return rest.toString();
}

QString Decode(QByteArrayView bytes, IniEncoding encoding) {
    return encoding == IniEncoding::Cp932 ? DecodeCp932(bytes) : QString::fromUtf8(bytes);
}

QByteArray Encode(QStringView text, IniEncoding encoding) {
    return encoding == IniEncoding::Cp932 ? EncodeCp932(text) : text.toUtf8();
}

// A missing file is an empty document; nothing (with the cause) when the file cannot be read.
std::optional<IniDocument> LoadFile(const QString& path, int* error) {
    int code = 0;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, &code);
    // Files are always read as CP932, and lines this document adds end in "\r\n" until a line end
    // in the file says otherwise.
    if (bytes) return IniDocument::FromBytes(*bytes, IniEncoding::Cp932);
    if (code == ENOENT) return IniDocument();
    if (error) *error = code;
    return std::nullopt;
}

bool SaveFile(const QString& path, const IniDocument& document, int* error) {
    // ReplaceFile returns the error number on failure and nothing on success.
    const std::optional<int> failed = ReplaceFile(path, document.Bytes());
    if (failed && error) *error = *failed;
    return !failed;
}

bool FitsCodePage(QStringView text) {
    // A round trip through CP932 tells whether every character survives; a character the code page
    // lacks comes back different, and the text is refused.
    return DecodeCp932(EncodeCp932(text)) == text;
}

} // namespace

bool IsValidIniSection(QStringView section) {
    section = section.trimmed();
    return !section.isEmpty() && !HasLineBreak(section) && !section.contains(u'[') &&
           !section.contains(u']');
}

bool IsValidIniKey(QStringView key) {
    key = key.trimmed();
    return !key.isEmpty() && !HasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u';') &&
           !key.startsWith(u'[');
}

bool IsValidIniValue(QStringView value) {
    return !HasLineBreak(value);
}

IniDocument IniDocument::FromBytes(QByteArrayView bytes, IniEncoding encoding,
                                   QStringView newline) {
    // In both encodings no byte of a character is CR or LF: the lines are cut as bytes.
    IniDocument document(QString(), newline);
    // Kept so Bytes encodes edited lines in the same encoding as the raw bytes it emits for
    // unedited ones.
    document.encoding_ = encoding;
    bool endSeen = false;
    qsizetype start = 0;
    // Example: "a\r\nb" gives line "a" with end "\r\n" and line "b" with no end. A trailing LF
    // makes no extra empty line, and empty input gives no lines.
    while (start < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', start);
        Line line;
        qsizetype textEnd = lf < 0 ? bytes.size() : lf;
        if (lf >= 0) {
            const bool crlf = lf > start && bytes[lf - 1] == '\r';
            if (crlf) --textEnd;
            line.end = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            // The first line end met sets the newline used for lines this document adds.
            if (!endSeen) document.newline_ = line.end;
            endSeen = true;
        }
        line.raw = bytes.sliced(start, textEnd - start).toByteArray();
        line.text = Decode(line.raw, encoding);
        document.lines_.push_back(std::move(line));
        start = lf < 0 ? bytes.size() : lf + 1;
    }
    return document;
}

// Lines made from text have no raw bytes, so Bytes encodes every one of them.
IniDocument::IniDocument(const QString& text, QStringView newline) : newline_(newline.toString()) {
    bool endSeen = false;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', start);
        Line line;
        if (lf < 0) {
            line.text = text.mid(start);
            start = text.size();
        } else {
            const bool crlf = lf > start && text[lf - 1] == u'\r';
            line.text = text.mid(start, lf - start - (crlf ? 1 : 0));
            line.end = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            if (!endSeen) newline_ = line.end;
            endSeen = true;
            start = lf + 1;
        }
        lines_.push_back(std::move(line));
    }
}

// Only the first header with a matching name counts; a second section of the same name is never
// found.
qsizetype IniDocument::FindSection(QStringView section) const {
    section = section.trimmed();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = HeaderName(lines_[i].text);
        if (name && name->compare(section, Qt::CaseInsensitive) == 0) return qsizetype(i);
    }
    return -1;
}

// Returns the next header's index or the line count, so a section includes its trailing comments
// and blank lines.
qsizetype IniDocument::SectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < qsizetype(lines_.size()) && !HeaderName(lines_[size_t(i)].text))
        ++i;
    return i;
}

// Only lines between the header and SectionEnd are searched, and the first key whose trimmed name
// matches in any case wins.
qsizetype IniDocument::FindKey(qsizetype header, QStringView key) const {
    key = key.trimmed();
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString& text = lines_[size_t(i)].text;
        const qsizetype eq = KeyLineEquals(text);
        if (eq >= 0 && QStringView(text).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::Value(QStringView section, QStringView key) const {
    const qsizetype header = FindSection(section);
    if (header < 0) return std::nullopt;
    const qsizetype at = FindKey(header, key);
    if (at < 0) return std::nullopt;
    const QString& text = lines_[size_t(at)].text;
    return ReadValue(QStringView(text).mid(KeyLineEquals(text) + 1));
}

// Gives the last line a line end before something is appended after it. An empty last line without
// an end is removed instead, so no blank line appears.
void IniDocument::EndLastLine() {
    if (!lines_.empty() && lines_.back().end.isEmpty()) {
        if (lines_.back().text.isEmpty())
            lines_.pop_back();
        else
            lines_.back().end = newline_;
    }
}

void IniDocument::SetValue(QStringView section, QStringView key, QStringView value) {
    section = section.trimmed();
    key = key.trimmed();
    const qsizetype header = FindSection(section);
    if (header < 0) {
        EndLastLine();
        // A missing section is appended together with its key, both lines ending in newline_.
        lines_.push_back({u'[' + section.toString() + u']', newline_});
        lines_.push_back({key.toString() + u'=' + value.toString(), newline_});
        return;
    }
    const qsizetype at = FindKey(header, key);
    if (at >= 0) {
        // The key as written and the blanks after "=" stay.
        QString& text = lines_[size_t(at)].text;
        qsizetype keep = KeyLineEquals(text) + 1;
        // Example: "Path =  old" with the value new becomes "Path =  new".
        while (keep < text.size() && (text[keep] == u' ' || text[keep] == u'\t'))
            ++keep;
        text = text.left(keep) + value.toString();
        // Clearing raw makes Bytes encode the edited text instead of emitting the old bytes.
        lines_[size_t(at)].raw.clear();
        return;
    }
    // After the section's last line that is not blank.
    qsizetype insert = header + 1;
    // Example: header at 0, key at 1, a blank line at 2 and the next header at 3 give insert 2, so
    // the blank line stays before the next section.
    for (qsizetype i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (!lines_[size_t(i)].text.trimmed().isEmpty()) insert = i + 1;
    // Inserting at the end needs the current last line terminated. EndLastLine may drop that line,
    // so insert is clamped back into range.
    if (insert == qsizetype(lines_.size())) EndLastLine();
    insert = std::min(insert, qsizetype(lines_.size()));
    lines_.insert(lines_.begin() + insert,
                  Line{key.toString() + u'=' + value.toString(), newline_});
}

bool IniDocument::RemoveKey(QStringView section, QStringView key) {
    const qsizetype header = FindSection(section);
    if (header < 0) return false;
    const qsizetype at = FindKey(header, key);
    if (at < 0) return false;
    // Only the first matching key line is removed.
    lines_.erase(lines_.begin() + at);
    return true;
}

bool IniDocument::RemoveSection(QStringView section) {
    const qsizetype header = FindSection(section);
    if (header < 0) return false;
    // Erases from the header up to the next header, taking the section's comments and blank lines
    // with it.
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    return true;
}

QString IniDocument::Text() const {
    QString text;
    for (const Line& line : lines_)
        text += line.text + line.end;
    return text;
}

QByteArray IniDocument::Bytes() const {
    QByteArray bytes;
    for (const Line& line : lines_) {
        // An empty line has no bytes to keep: its text is encoded, which gives none.
        bytes += line.raw.isEmpty() ? Encode(line.text, encoding_) : line.raw;
        // Line ends are ASCII, so Latin-1 gives their bytes in either encoding.
        bytes += line.end.toLatin1();
    }
    return bytes;
}

std::optional<QString> ReadIniValue(const QString& path, QStringView section, QStringView key) {
    const std::optional<IniDocument> document = LoadFile(path, nullptr);
    if (!document) return std::nullopt;
    return document->Value(section, key);
}

bool WriteIniValue(const QString& path, QStringView section, QStringView key, QStringView value,
                   int* error) {
    // Reset first so that a validation failure reports 0.
    if (error) *error = 0;
    if (path.isEmpty() || !IsValidIniSection(section) || !IsValidIniKey(key) ||
        !IsValidIniValue(value) || !FitsCodePage(section) || !FitsCodePage(key) ||
        !FitsCodePage(value))
        return false;
    std::optional<IniDocument> document = LoadFile(path, error);
    if (!document) return false;
    // An unchanged value is not written, so the file is not rewritten.
    if (document->Value(section, key) == value.toString()) return true;
    document->SetValue(section, key, value);
    return SaveFile(path, *document, error);
}

bool RemoveIniKey(const QString& path, QStringView section, QStringView key, int* error) {
    if (error) *error = 0;
    if (path.isEmpty()) return false;
    std::optional<IniDocument> document = LoadFile(path, error);
    if (!document) return false;
    // Nothing removed counts as success without saving, so a missing file is not created.
    return !document->RemoveKey(section, key) || SaveFile(path, *document, error);
}

bool RemoveIniSection(const QString& path, QStringView section, int* error) {
    if (error) *error = 0;
    if (path.isEmpty()) return false;
    std::optional<IniDocument> document = LoadFile(path, error);
    if (!document) return false;
    // As for keys: a section that is not there gives success without touching the file.
    return !document->RemoveSection(section) || SaveFile(path, *document, error);
}

} // namespace kvs
