// The file verbs: copying, moving, renaming and deleting files and folders ("コピー",
// "移動", "変更", "削除"), attributes ("ファイル属性変更"), folders and shortcuts made by
// "作れ", writing files ("保存", "追加保存") and "バックアップ".
//
// Every change asks the protection feature first. Deleting without "すぐ" sends to the
// trash and never falls back to deleting for good; a move across file systems removes the
// source only once the copy is complete; files are written whole or not at all; folders are
// copied and deleted without following symbolic links.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/encodings.h"
#include "text/file_paths.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/text_codec.h"
#include "text/text_width.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

namespace fs = std::filesystem;

namespace {

const QString kCrLf = u"\r\n"_s;

fs::path FsPath(const QString& path) {
    return fs::path(path.toStdString());
}

QString FromFs(const fs::path& path) {
    return QString::fromStdString(path.string());
}

bool Soon(const LineRecord& line) {
    return line.Verb.contains(u"すぐ");
}

bool EntryExists(const QString& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(FsPath(path), ec));
}

// Reports a failed change of the file system with the system's description.
void ReportFailure(Kvs& kvs, const QString& path, const QString& description) {
    kvs.ReportError(msg::kUnknownError, kIconError, u"「"_s + path + u"」 "_s + description);
}

QString Describe(const std::error_code& ec) {
    return QString::fromStdString(ec.message());
}

// Whether an existing target may be replaced: at once with "すぐ", else when the user says so.
bool MayReplace(Kvs& kvs, bool soon, const QString& target) {
    if (soon || !EntryExists(target)) return true;
    return kvs.Desktop().MessageBox(msg::Filled(msg::kConfirmReplace, {target}),
                                    kButtonsYesNo | kIconWarning | kDefaultButton2,
                                    kvs.ProgramTitle,
                                    DesktopService::BoxKind::Message) == kAnswerYes;
}

// ---- Copying and moving without following links

// A file's bytes into the target, replacing it only once they are all there; the copy
// keeps the source's permissions and modification time.
std::optional<QString> CopyFileWhole(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return source.errorString();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) return target.errorString();
    QByteArray buffer;
    while (!source.atEnd()) {
        buffer = source.read(1 << 20);
        if (buffer.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return source.errorString();
        }
        if (target.write(buffer) != buffer.size()) {
            target.cancelWriting();
            return target.errorString();
        }
    }
    if (!target.commit()) return target.errorString();
    QFile::setPermissions(to, source.permissions());
    QFile copied(to);
    if (copied.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        copied.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
    return std::nullopt;
}

// A file, a link (as a link) or a whole folder.
std::optional<QString> CopyEntry(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec) return Describe(ec);
    if (fs::is_symlink(status)) {
        const fs::path link = fs::read_symlink(from, ec);
        if (!ec && fs::is_symlink(fs::symlink_status(to))) fs::remove(to, ec);
        if (!ec) fs::create_symlink(link, to, ec);
        return ec ? std::optional(Describe(ec)) : std::nullopt;
    }
    if (fs::is_directory(status)) {
        fs::create_directory(to, ec);
        if (ec) return Describe(ec);
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            if (auto error = CopyEntry(it->path(), to / it->path().filename())) return error;
        }
        return ec ? std::optional(Describe(ec)) : std::nullopt;
    }
    return CopyFileWhole(FromFs(from), FromFs(to));
}

// Whether `inner` is `outer` or lies inside it.
// (The folder of `inner` exists: both are compared through the links they pass.)
bool IsWithin(const QString& inner, const QString& outer) {
    const QString folder = QFileInfo(FolderOfPath(inner)).canonicalFilePath();
    const QString a = WithTrailingSlash(folder) + NameOfPath(inner) + u'/';
    const QString b = QFileInfo(outer).canonicalFilePath() + u'/';
    return !folder.isEmpty() && b.size() > 1 && a.startsWith(b);
}

std::optional<QString> CopyTo(const QString& from, const QString& to) {
    if (IsWithin(to, from)) return u"the destination lies inside the source"_s;
    return CopyEntry(FsPath(from), FsPath(to));
}

// Renames in place; across file systems copies, then removes the source once the copy is
// complete (a failed copy leaves the source as it was and removes what it made).
std::optional<QString> MoveTo(const QString& from, const QString& to) {
    if (IsWithin(to, from)) return u"the destination lies inside the source"_s;
    std::error_code ec;
    fs::rename(FsPath(from), FsPath(to), ec);
    if (!ec) return std::nullopt;
    if (ec != std::errc::cross_device_link) return Describe(ec);
    const bool existed = EntryExists(to);
    if (auto error = CopyEntry(FsPath(from), FsPath(to))) {
        if (!existed) fs::remove_all(FsPath(to), ec);
        return error;
    }
    fs::remove_all(FsPath(from), ec);
    return ec ? std::optional(Describe(ec)) : std::nullopt;
}

std::optional<QString> MoveToTrash(const QString& path) {
    // The trash of the home's file system lies in the data folder, which must exist: without
    // it the entry would be moved to no trash at all.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) return u"there is no folder for the trash"_s;
    QFile file(path);
    if (file.moveToTrash()) return std::nullopt;
    return file.errorString().isEmpty() ? u"it could not be moved to the trash"_s
                                        : file.errorString();
}

// ---- The file operation of "コピー", "移動", "変更" and "削除"

enum class Operation { Copy, Move, Rename, Delete };

// The entries a source names: itself, or what its wildcards match in its folder (hidden
// entries too).
QStringList SourceEntries(const QString& source) {
    if (source.isEmpty()) return {};
    if (!HasWildcards(NameOfPath(source)))
        return EntryExists(source) ? QStringList{source} : QStringList();
    const QString folder = FolderOfPath(source);
    QStringList entries;
    for (const QString& name : MatchingNames(folder, {NameOfPath(source)}, EntryKinds::Both, true))
        entries.append(folder + name);
    return entries;
}

// Where each source goes: into the destination when it is a folder (made when missing and
// several entries go, or when it ends in "/"), else to the destination itself.
QString TargetOf(const QString& entry, const QString& destination, bool into) {
    return into ? WithTrailingSlash(destination) + NameOfPath(entry) : destination;
}

void RunFileOperation(LineRecord& line, Kvs& kvs, Operation operation) {
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (!kvs.CheckProtection(1)) return;
    if (args[1].trimmed() == u"すぐ") {
        kvs.ReportError(msg::kWriteSoonBeforeVerb, kIconWarning, line.Verb);
        return;
    }
    const bool soon = Soon(line);
    const QString sourceText = kvs.EvaluateValue(args[0]);
    const QString destinationText = kvs.EvaluateValue(args[1]);
    const QString source = AbsolutePath(sourceText);
    const QStringList entries = SourceEntries(source);
    if (entries.isEmpty()) {
        kvs.ReportError(msg::kNotFound, kIconError, sourceText);
        return;
    }
    const bool toTrash = operation == Operation::Move && destinationText.trimmed() == u"ごみ箱";
    if (operation == Operation::Delete || toTrash) {
        QStringList chosen = entries;
        if (soon && !toTrash) {
            // Files go at once; folders only when the source names no file.
            QStringList files;
            for (const QString& e : entries)
                if (!QFileInfo(e).isDir() || QFileInfo(e).isSymLink()) files.append(e);
            if (!files.isEmpty()) chosen = files;
        }
        for (const QString& entry : chosen) {
            std::optional<QString> error;
            if (soon && !toTrash) {
                std::error_code ec;
                fs::remove_all(FsPath(entry), ec);
                if (ec) error = Describe(ec);
            } else {
                error = MoveToTrash(entry);
            }
            if (error) {
                ReportFailure(kvs, entry, *error);
                return;
            }
        }
        return;
    }
    if (destinationText.trimmed().isEmpty()) {
        kvs.ReportError(msg::kSpecify, kIconError,
                        operation == Operation::Rename ? u"新しい名前"_s
                                                       : u"コピー先または移動先"_s);
        return;
    }
    if (operation == Operation::Rename) {
        const QString& from = entries.front();
        const QString to = FolderOfPath(from) + NameOfPath(NativePath(destinationText));
        if (NameOfPath(to).isEmpty() || IsDrivePath(destinationText)) {
            kvs.ReportError(msg::kFolderNameInvalid, kIconError, destinationText);
            return;
        }
        if (to == from) return;
        if (EntryExists(to)) {
            ReportFailure(
                kvs, to,
                QString::fromStdString(std::make_error_code(std::errc::file_exists).message()));
            return;
        }
        std::error_code ec;
        fs::rename(FsPath(from), FsPath(to), ec);
        if (ec) ReportFailure(kvs, from, Describe(ec));
        return;
    }
    const QString destination = AbsolutePath(destinationText);
    if (destination.isEmpty()) {
        kvs.ReportError(msg::kNotFound, kIconError, destinationText);
        return;
    }
    const bool into = QFileInfo(destination).isDir() || entries.size() > 1 ||
                      destinationText.endsWith(u'/') || destinationText.endsWith(u'\\');
    const QString folder = into ? destination : FolderOfPath(destination);
    if (!QDir().mkpath(folder)) {
        kvs.ReportError(msg::kFolderNameInvalid, kIconError, folder);
        return;
    }
    for (const QString& entry : entries) {
        const QString target = TargetOf(entry, destination, into);
        std::error_code ec;
        if (EntryExists(target) && fs::equivalent(FsPath(entry), FsPath(target), ec)) {
            ReportFailure(kvs, entry, u"the source and the destination are the same"_s);
            return;
        }
        if (!MayReplace(kvs, soon, target)) continue;
        // A folder replaces nothing: its entries join those of a folder already there.
        if (EntryExists(target) && !QFileInfo(target).isDir() && QFileInfo(entry).isDir()) {
            ReportFailure(kvs, target, u"a file of that name is in the way"_s);
            return;
        }
        const std::optional<QString> error =
            operation == Operation::Copy ? CopyTo(entry, target) : MoveTo(entry, target);
        if (error) {
            ReportFailure(kvs, entry, *error);
            return;
        }
    }
}

// ---- Writing files

// Writes the bytes whole or not at all; false (reported) when it failed: a path that names
// no writable file in an existing folder as error 202, anything else as 203.
bool WriteWhole(Kvs& kvs, const QString& pathText, const QByteArray& bytes) {
    const QString path = AbsolutePath(pathText);
    const QFileInfo info(path);
    const QFileInfo folder(FolderOfPath(path));
    if (path.isEmpty() || NameOfPath(path).isEmpty() || info.isDir() || !folder.isDir() ||
        !folder.isWritable() || (info.exists() && !info.isWritable())) {
        kvs.ReportError(msg::kFolderInvalidOrReadOnly, kIconError, pathText);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        kvs.ReportError(msg::kFileNotSaved, kIconError, file.errorString());
        return false;
    }
    return true;
}

// A list of decimal byte values as bytes; nothing when an element is no whole number from
// 0 to 255.
std::optional<QByteArray> ByteListBytes(const QString& list) {
    QByteArray bytes;
    if (list.trimmed().isEmpty()) return bytes;
    for (const QString& item : ListItems(list)) {
        const auto value = num::ParseNumber(item);
        const std::optional<qint64> n = value ? num::ToInt64(*value) : std::nullopt;
        if (!n || *n < 0 || *n > 255 || double(*n) != *value) return std::nullopt;
        bytes.append(char(quint8(*n)));
    }
    return bytes;
}

std::optional<QByteArray> CheckedByteList(Kvs& kvs, const QString& list) {
    std::optional<QByteArray> bytes = ByteListBytes(list);
    if (!bytes) kvs.ReportError(msg::kByteListInvalid, kIconInformation);
    return bytes;
}

// A table as CSV: numbers bare, every other field in double quotes.
QString TableAsCsv(const QString& table) {
    QStringList lines;
    for (const QString& line : table.split(kCrLf)) {
        QStringList fields;
        for (const QString& raw : RawListItems(line)) {
            QString text = DecodeItem(raw);
            if (text == raw && num::IsNumeric(raw))
                fields.append(raw);
            else
                fields.append(u'"' + text.replace(u'"', u"\"\""_s) + u'"');
        }
        lines.append(fields.join(u','));
    }
    return lines.join(kCrLf);
}

// The whole file as text of the system code page, cut into lines as a line reader cuts
// them; nothing (reported) when it cannot be read.
std::optional<QStringList> ReadLines(Kvs& kvs, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        kvs.ReportError(msg::kFileNotSaved, kIconError, file.errorString());
        return std::nullopt;
    }
    if (!kvs.CheckTextLength(file.size())) return std::nullopt;
    QString text = DecodeCp932(file.readAll());
    if (text.isEmpty()) return QStringList();
    if (text.endsWith(kCrLf)) text.chop(2);
    return text.split(kCrLf);
}

} // namespace

// ---- The verbs

void CmdCopy(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (!args[1].trimmed().isEmpty()) {
        RunFileOperation(line, kvs, Operation::Copy);
        return;
    }
    // No destination: a text object copies its selection, any other text goes to the
    // clipboard.
    const QString object = args[0].trimmed();
    switch (kvs.Objects().EditSelection(object, ObjectHost::SelectionEdit::Copy)) {
    case ObjectHost::SelectionOutcome::Done:
        return;
    case ObjectHost::SelectionOutcome::NotText:
        kvs.ReportError(msg::kNotSelectable, kIconError, object);
        return;
    case ObjectHost::SelectionOutcome::NoObject:
        kvs.Clip().SetText(kvs.EvaluateValue(args[0]));
        return;
    }
}

void CmdMove(LineRecord& line, RunContext& ctx) {
    RunFileOperation(line, *ctx.Owner, Operation::Move);
}

void CmdRename(LineRecord& line, RunContext& ctx) {
    RunFileOperation(line, *ctx.Owner, Operation::Rename);
}

void CmdDelete(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    // Registry keys, settings-file entries and file types ask protection themselves.
    if (DeleteStoredItem(kvs, args[0], args[1])) return;
    const QString object = args[0].trimmed();
    if (object.left(5).trimmed() == u"フォルダ") {
        if (!kvs.CheckProtection(1)) return;
        const QString path = kvs.EvaluateValue(object.mid(4).trimmed());
        const QString native = AbsolutePath(path);
        std::error_code ec;
        if (native.isEmpty())
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        else if (!QFileInfo(native).isDir() || QFileInfo(native).isSymLink())
            ec = std::make_error_code(std::errc::not_a_directory);
        else
            fs::remove(FsPath(native), ec); // an empty folder only
        if (ec) kvs.ReportError(msg::kFolderNameInvalid, kIconError, path + u"\n"_s + Describe(ec));
        return;
    }
    switch (kvs.Objects().EditSelection(object, ObjectHost::SelectionEdit::Clear)) {
    case ObjectHost::SelectionOutcome::Done:
        return;
    case ObjectHost::SelectionOutcome::NotText:
        kvs.ReportError(msg::kNotSelectable, kIconError, object);
        return;
    case ObjectHost::SelectionOutcome::NoObject:
        RunFileOperation(line, kvs, Operation::Delete);
        return;
    }
}

void CmdSetAttributes(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (!kvs.CheckProtection(1)) return;
    const QString attribute = args[1].trimmed();
    int bits = 0;
    if (attribute != u"0") {
        const std::optional<int> named = AttributeBits(
            attribute, [&kvs](const QString& t) { return kvs.EvaluateWithTable(204, t); });
        if (!named) {
            kvs.ReportError(msg::kSpecify, kIconError, u"取得したい属性"_s);
            return;
        }
        bits = *named;
    }
    const QString pathText = kvs.EvaluateValue(args[0]);
    const QString path = AbsolutePath(pathText);
    if (!FileAttributes(path)) {
        kvs.ReportError(msg::kNotFound, kIconError, pathText);
        return;
    }
    if (const std::optional<QString> error = SetFileAttributes(path, bits & ~kAttributeArchive))
        ReportFailure(kvs, pathText, *error);
}

void CreateFolder(Kvs& kvs, const QString& pathText) {
    if (!kvs.CheckProtection(1)) return;
    const QString path = kvs.EvaluateValue(pathText);
    const QString native = AbsolutePath(path);
    if (!native.isEmpty() && QFileInfo(native).isDir()) return;
    std::error_code ec;
    if (native.isEmpty())
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        fs::create_directory(FsPath(native), ec); // one level
    if (ec) kvs.ReportError(msg::kFolderNameInvalid, kIconError, path + u"\n"_s + Describe(ec));
}

bool CreateShortcut(LineRecord& line, Kvs& kvs) {
    static const QString kWord = u"ショートカット"_s;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"の", u"で"}));
    const QString object = StripEnclosing(args[0].trimmed(), u'「', u'」');
    if (!object.startsWith(kWord)) return false;
    if (!kvs.CheckProtection(1)) return true;
    const QString linkPath = kvs.EvaluateValue(object.mid(kWord.size()).trimmed());
    QString target = kvs.EvaluateValue(args[1]).trimmed();
    Shortcut shortcut;
    // A blank outside double quotes starts the arguments.
    bool quoted = false;
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (target[i] == u'"') quoted = !quoted;
        if (target[i] == u' ' && !quoted) {
            shortcut.arguments = target.mid(i + 1);
            target.truncate(i);
            break;
        }
    }
    shortcut.target = StripEnclosing(target, u'"', u'"');
    if (!args[2].trimmed().isEmpty())
        shortcut.icon = kvs.SplitCallArguments(args[2], true).value(0);
    else
        shortcut.icon = shortcut.target;
    if (IsDrivePath(linkPath) || NameOfPath(NativePath(linkPath)).isEmpty() ||
        shortcut.target.isEmpty()) {
        kvs.ReportError(msg::kShortcutFailed, kIconError);
        return true;
    }
    const QString entry = AbsolutePath(ShortcutFilePath(linkPath));
    if (const std::optional<QString> error = WriteShortcut(entry, shortcut))
        kvs.ReportError(msg::kUnknownError, kIconError, *error);
    return true;
}

void CmdSave(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に", u"で"}));
    if (!kvs.CheckProtection(1)) return;
    QString encoding = kvs.EvaluateValue(args[2]);
    QString path = kvs.EvaluateValue(args[1]);
    if (path.isEmpty()) {
        const std::optional<QString> chosen = kvs.Dialogs().SaveFile(
            QString(), QString(),
            u"テキストファイル (*.txt)|*.txt|EUC形式|*.txt|JIS形式|*.txt|UTF-8形式|*.txt|"
            u"Unicode形式|*.txt|すべてのファイル|*.*|"_s);
        if (!chosen) return;
        path = *chosen;
    }
    QString content = kvs.EvaluateValue(args[0]);
    if (path.endsWith(u".csv", Qt::CaseInsensitive)) content = TableAsCsv(content);
    QByteArray bytes;
    const QString name = ToFullWidth(encoding.toUpper());
    if (encoding.isEmpty()) {
        bytes = EncodeCp932(content);
    } else if (name == u"ＥＵＣ") {
        bytes = EncodeTextAs(content, kEncodingEuc);
    } else if (name == u"ＪＩＳ") {
        bytes = EncodeTextAs(content, kEncodingJis);
    } else if (name == u"ＵＴＦ８") {
        bytes = EncodeTextAs(content, kEncodingUtf8);
    } else if (name == u"ＵＮＩＣＯＤＥ") {
        bytes = EncodeTextAs(content, kEncodingUtf16);
    } else if (name == u"バイナリ") {
        const std::optional<QByteArray> list = CheckedByteList(kvs, content);
        if (!list) return;
        bytes = *list;
    } else {
        return; // an encoding of no known name writes nothing
    }
    WriteWhole(kvs, path, bytes);
}

void CmdAppendSave(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に", u"で"}));
    if (!kvs.CheckProtection(1)) return;
    const QString mode = kvs.EvaluateValue(args[2]).trimmed();
    QString content = kvs.EvaluateValue(args[0]);
    const QString where = args[1].trimmed();
    const qsizetype no = FindOutsideBrackets(where, u"の");
    const QString pathText = kvs.EvaluateValue(no < 0 ? where : where.left(no));
    const QString position = no < 0 ? QString() : where.mid(no + 1).trimmed();
    if (pathText.endsWith(u".csv", Qt::CaseInsensitive)) content = UnescapeListItem(content);
    const QString path = AbsolutePath(pathText);
    const bool binary = mode == u"バイナリ";
    const bool noBreak = mode == u"改行しない";
    QByteArray old;
    if (!position.contains(u"行目")) {
        QByteArray added;
        if (binary) {
            const std::optional<QByteArray> list = CheckedByteList(kvs, content);
            if (!list) return;
            added = *list;
        } else {
            added = EncodeCp932(noBreak ? content : content + kCrLf);
        }
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                kvs.ReportError(msg::kFileNotSaved, kIconError, file.errorString());
                return;
            }
            old = file.readAll();
        }
        WriteWhole(kvs, pathText, old + added);
        return;
    }
    const QString numberText = position.left(position.indexOf(u"行目")).trimmed();
    const QString value = kvs.EvaluateValue(numberText);
    const double n = num::IsNumeric(value) ? num::ToNumber(value) : 0;
    if (n < 1) {
        kvs.ReportError(msg::kNoSuchRow, kIconError, numberText);
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        kvs.ReportError(msg::kFolderInvalidOrReadOnly, kIconError, pathText);
        return;
    }
    const std::optional<QStringList> read = ReadLines(kvs, path);
    if (!read) return;
    QStringList lines = *read;
    const QString separator = noBreak ? QString() : kCrLf;
    if (lines.isEmpty())
        lines.append(content + separator);
    else if (n > lines.size())
        lines.last() += kCrLf + content;
    else
        lines[qsizetype(n) - 1] += separator + content;
    QString text = lines.join(kCrLf);
    if (text.endsWith(kCrLf)) text.chop(2);
    WriteWhole(kvs, pathText, EncodeCp932(text));
}

void CmdBackup(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (!kvs.CheckProtection(1)) return;
    const PathPattern pattern = SplitPattern(kvs.EvaluateValue(args[0]));
    const QString destination = WithTrailingSlash(AbsolutePath(kvs.EvaluateValue(args[1])));
    if (pattern.folder.isEmpty() || destination.isEmpty()) return;
    const QStringList files = MatchingPathsBelow(pattern.folder, pattern.names, EntryKinds::Files);
    bool reported = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString source = pattern.folder + files[i];
        const QString target = destination + files[i];
        const QFileInfo targetInfo(target);
        std::optional<QString> error;
        if (!QDir().mkpath(FolderOfPath(target)))
            error = u"the folder could not be made"_s;
        else if (!targetInfo.exists() ||
                 QFileInfo(source).lastModified() > targetInfo.lastModified())
            error = CopyFileWhole(source, target);
        if (error && !reported) {
            // The first failure is told; the other files are still backed up.
            ReportFailure(kvs, source, *error);
            reported = true;
        }
        kvs.ReportProgress(double(i + 1), double(files.size()));
    }
}

} // namespace kvs
