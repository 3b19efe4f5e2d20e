/*
 * Registers a file extension with the desktop by writing three user-level files and then
 * refreshing the desktop's caches. RegisterDesktopFileType checks the extension and turns the
 * command into an Exec line with DesktopExecLine. It then writes the MIME package, then the
 * desktop entry, then records that entry in mimeapps.list through EditMimeApps, stopping at the
 * first write that fails. The cache tools run only after all three writes succeed. Every file name
 * derives from Stem, so UnregisterDesktopFileType finds and removes the same files and
 * mimeapps.list lines.
 */
#include "store/desktop_file_types.h"

#include "store/ini_file.h"
#include "text/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cerrno>

namespace kvs {

using namespace Qt::Literals::StringLiterals;
namespace {

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString ConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
// Lower-cases the extension, so "KVS" and "kvs" share one package, entry and MIME type name, while
// the glob pattern keeps the case as given.
QString Stem(QStringView extension) {
    return u"quillmor-"_s + extension.toString().toLower();
}
QString PackagePath(QStringView extension) {
    return DataHome() + u"/mime/packages/"_s + Stem(extension) + u".xml"_s;
}
QString EntryPath(QStringView extension) {
    return DataHome() + u"/applications/"_s + Stem(extension) + u".desktop"_s;
}
QString MimeAppsPath() {
    return ConfigHome() + u"/mimeapps.list"_s;
}

// True for any C0 control character or DEL; callers refuse such text rather than putting it into a
// desktop entry or the XML.
bool HasControl(QStringView text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// A string value of a desktop entry: backslashes and line breaks escaped.
QString EntryString(QStringView text) {
    QString out;
    for (QChar c : text) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c.unicode() >= 0x20)
            out += c;
    }
    return out;
}

// One word of an Exec line, quoted when it holds a reserved character.
QString ExecWord(const QString& word) {
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool quote = word.isEmpty();
    QString out;
    for (QChar c : word) {
        if (reserved.contains(c)) quote = true;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
        if (c == u'%') out += u'%';
    }
    return quote ? u'"' + out + u'"' : out;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // ReplaceFile gives an error only on failure, so its absence means success. The parent folder
    // is made first because mime/packages or applications may not exist yet.
    return !ReplaceFile(path, bytes);
}

// Runs a cache tool of the desktop on a folder, quietly; a missing tool is no failure.
void RunTool(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {folder});
    // The tool's exit status is not checked; waiting up to 30 seconds lets the refresh finish
    // before the caller returns, unless the tool takes longer.
    process.waitForFinished(30000);
}

// An empty entry removes the type's lines, otherwise it sets them. A missing mimeapps.list with
// nothing to remove succeeds without creating the file. The file is parsed as UTF-8, and new lines
// end in "\n".
bool EditMimeApps(QStringView mime, const QString& entry) {
    const QString path = MimeAppsPath();
    int error = 0;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, &error);
    if (!bytes && error != ENOENT) return false;
    if (!bytes && entry.isEmpty()) return true;
    IniDocument document =
        IniDocument::FromBytes(bytes.value_or(QByteArray()), IniEncoding::Utf8, u"\n");
    if (entry.isEmpty()) {
        document.RemoveKey(u"Default Applications", mime);
        document.RemoveKey(u"Added Associations", mime);
    } else {
        document.SetValue(u"Default Applications", mime, entry);
        // Added Associations holds a list of entries, hence the trailing ";".
        document.SetValue(u"Added Associations", mime, entry + u';');
    }
    return WriteBytes(path, document.Text().toUtf8());
}

} // namespace

// Rejects empty extensions and those longer than 64 characters; "tar.gz", for example, fails
// because of the dot.
bool IsSafeExtension(QStringView extension) {
    if (extension.isEmpty() || extension.size() > 64) return false;
    for (QChar c : extension) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'0' && u <= u'9') || u == u'_' || u == u'-' || u == u'+';
        if (!ok) return false;
    }
    return true;
}

QString FileTypeMimeName(QStringView extension) {
    return u"application/x-"_s + Stem(extension);
}

// Example: the command "/usr/bin/my editor" "%1" splits into two words and becomes "/usr/bin/my
// editor" %f, while viewer alone becomes viewer %f. A command that splits into no words gives an
// empty string, which RegisterDesktopFileType treats as failure.
QString DesktopExecLine(QStringView command) {
    if (HasControl(command)) return QString();
    QStringList words;
    bool place = false;
    for (const QString& word : QProcess::splitCommand(command)) {
        // Only "%1" exactly, and "%L" in either case, mark the file's place; each such word
        // becomes "%f".
        if (word.compare(u"%1") == 0 || word.compare(u"%L", Qt::CaseInsensitive) == 0) {
            words.append(QStringLiteral("%f"));
            place = true;
        } else {
            words.append(ExecWord(word));
        }
    }
    if (words.isEmpty()) return QString();
    if (!place) words.append(QStringLiteral("%f"));
    return words.join(u' ');
}

bool RegisterDesktopFileType(QStringView extension, QStringView command, QStringView description,
                             QStringView icon) {
    if (!IsSafeExtension(extension)) return false;
    const QString exec = DesktopExecLine(command);
    if (exec.isEmpty()) return false;
    const QString mime = FileTypeMimeName(extension);

    QByteArray package;
    QXmlStreamWriter xml(&package);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mime);
    // The comment element is left out for an empty description or one with control characters, but
    // the Name line below still uses that description.
    if (!description.isEmpty() && !HasControl(description))
        xml.writeTextElement(QStringLiteral("comment"), description.toString());
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), u"*."_s + extension.toString());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!WriteBytes(PackagePath(extension), package)) return false;

    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += u"Name="_s + EntryString(description.isEmpty() ? extension : description) + u'\n';
    entry += u"Exec="_s + EntryString(exec) + u'\n';
    // An icon named as "file,index" is the file.
    const QString iconFile =
        icon.left(icon.lastIndexOf(u',') < 0 ? icon.size() : icon.lastIndexOf(u','))
            .trimmed()
            .toString();
    if (QFileInfo(iconFile).isAbsolute() && QFileInfo(iconFile).isFile())
        entry += u"Icon="_s + EntryString(iconFile) + u'\n';
    // NoDisplay keeps the entry out of application menus while it still serves as the type's
    // handler.
    entry += u"MimeType="_s + mime + u";\nNoDisplay=true\n"_s;
    if (!WriteBytes(EntryPath(extension), entry.toUtf8())) return false;
    if (!EditMimeApps(mime, Stem(extension) + u".desktop"_s)) return false;

    // Reached only after every file was written.
    RunTool(QStringLiteral("update-mime-database"), DataHome() + u"/mime"_s);
    RunTool(QStringLiteral("update-desktop-database"), DataHome() + u"/applications"_s);
    return true;
}

bool UnregisterDesktopFileType(QStringView extension) {
    if (!IsSafeExtension(extension)) return false;
    // Checked before removal, so the MIME database is rebuilt only when a package was there.
    const bool hadPackage = QFile::exists(PackagePath(extension));
    QFile::remove(PackagePath(extension));
    QFile::remove(EntryPath(extension));
    const bool ok = EditMimeApps(FileTypeMimeName(extension), QString());
    if (hadPackage) RunTool(QStringLiteral("update-mime-database"), DataHome() + u"/mime"_s);
    RunTool(QStringLiteral("update-desktop-database"), DataHome() + u"/applications"_s);
    // Removal of the two files is not checked: the result is that of the mimeapps.list edit alone.
    return ok;
}

} // namespace kvs
