// Settings files in the INI format: "[section]" lines, "key=value" lines and comments
// (lines beginning with ";"). Sections and keys are found whatever their case; a value is
// read without the blanks around it and without one pair of enclosing quotes. A change
// rewrites only the lines it concerns: comments, blank lines, the order of everything and
// each line's own line end stay as they were. Files are in the system code page (CP932).
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kvs {

// Whether a name or value can be written without changing how the file reads: a section
// name must not hold "[", "]" or a line break, a key name must not hold "=" or a line
// break nor begin with ";" or "[", a value must not hold a line break; names must not be
// empty (blanks around them do not count).
bool IsValidIniSection(QStringView section);
bool IsValidIniKey(QStringView key);
bool IsValidIniValue(QStringView value);

enum class IniEncoding { Cp932, Utf8 };

class IniDocument {
public:
    // A document without line ends writes new lines with newline.
    explicit IniDocument(const QString& text = QString(), QStringView newline = u"\r\n");
    // A file's bytes: Bytes gives back the bytes of every line that was not changed as they
    // were, and encodes only the text that changed.
    static IniDocument FromBytes(QByteArrayView bytes, IniEncoding encoding,
                                 QStringView newline = u"\r\n");

    std::optional<QString> Value(QStringView section, QStringView key) const;
    // Replaces the value of an existing key in place; a new key goes after the last line of
    // its section, a new section at the end. The names must be valid (see above).
    void SetValue(QStringView section, QStringView key, QStringView value);
    // True when something was removed. A section goes with all its lines.
    bool RemoveKey(QStringView section, QStringView key);
    bool RemoveSection(QStringView section);
    QString Text() const;
    QByteArray Bytes() const;

private:
    struct Line {
        QString text;
        QString end;         // the line's own line end; empty for a last line without one
        QByteArray raw = {}; // the bytes the text was read from, while it is unchanged
    };
    qsizetype FindSection(QStringView section) const;
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindKey(qsizetype header, QStringView key) const;
    void EndLastLine();

    std::vector<Line> lines_;
    QString newline_;
    IniEncoding encoding_ = IniEncoding::Cp932;
};

// The same on files in the system code page. Reading a file that does not exist gives
// nothing; removing from it succeeds without making it. Writing fails on invalid names or
// values, on text the system code page cannot hold, and when the file cannot be read or
// written (a special file is neither); a failed write leaves the file as it was. A failure
// of the file sets `error` to its error number (text/file_io.h), any other to 0.
std::optional<QString> ReadIniValue(const QString& path, QStringView section, QStringView key);
bool WriteIniValue(const QString& path, QStringView section, QStringView key, QStringView value,
                   int* error = nullptr);
bool RemoveIniKey(const QString& path, QStringView section, QStringView key, int* error = nullptr);
bool RemoveIniSection(const QString& path, QStringView section, int* error = nullptr);

} // namespace kvs
