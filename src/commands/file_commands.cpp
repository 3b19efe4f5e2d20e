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
#include "text/byte_lists.h"
#include "text/encodings.h"
#include "text/file_io.h"
#include "text/file_paths.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/text_codec.h"
#include "text/text_width.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

namespace fs = std::filesystem;

namespace {

const QString kCrLf = u"\r\n"_s;
const QString kInsideSource = u"コピー先または移動先が元のフォルダの中にあります"_s;

fs::path FsPath(const QString& path) {
    return fs::path(FileNameBytes(path).toStdString());
}

QString FromFs(const fs::path& path) {
    return FileNameText(path.native());
}

bool Soon(const LineRecord& line) {
    return line.Verb.contains(u"すぐ");
}

bool EntryExists(const QString& path) {
    return KindOf(path, false) != EntryKind::Missing;
}

// A folder, or a link to one.
bool IsFolder(const QString& path) {
    return KindOf(path) == EntryKind::Folder;
}

// Reports a failed change of the file system with the system's description.
void ReportFailure(Kvs& kvs, const QString& path, const QString& description) {
    kvs.ReportError(msg::kSystemCause, kIconError, u"「"_s + path + u"」 "_s + description);
}

QString Describe(const std::error_code& ec) {
    return FileErrorText(ec.value());
}

// Whether an existing target may be replaced: at once with "すぐ", else when the user says so.
bool MayReplace(Kvs& kvs, bool soon, const QString& target) {
    if (soon || !EntryExists(target)) return true;
    return kvs.Desktop().MessageBox(msg::Filled(msg::kConfirmReplace, {target}),
                                    kButtonsYesNo | kIconWarning | kDefaultButton2,
                                    kvs.ProgramTitle,
                                    DesktopService::BoxKind::Message) == kAnswerYes;
}

// Makes the folder and those above it; nothing when it is there.
std::optional<QString> MakeFolders(const QString& folder) {
    std::error_code ec;
    fs::create_directories(FsPath(folder), ec);
    if (!ec && !IsFolder(folder)) ec = std::make_error_code(std::errc::not_a_directory);
    return ec ? std::optional(Describe(ec)) : std::nullopt;
}

// ---- Copying and moving without following links
//
// Special files (FIFOs, sockets, devices) are neither read nor made: a copy passes them by
// and names them in `skipped`.

// A file, a link (as a link) or a whole folder.
std::optional<QString> CopyEntry(const fs::path& from, const fs::path& to, QStringList& skipped) {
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
            if (auto error = CopyEntry(it->path(), to / it->path().filename(), skipped))
                return error;
        }
        return ec ? std::optional(Describe(ec)) : std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        skipped.append(FromFs(from));
        return std::nullopt;
    }
    if (const std::optional<int> error = CopyRegularFile(FromFs(from), FromFs(to)))
        return FileErrorText(*error);
    return std::nullopt;
}

// The path the system resolves, links and all, or empty.
QString CanonicalPath(const QString& path) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(FsPath(path), ec);
    return ec ? QString() : FromFs(canonical);
}

// Whether `inner` is `outer` or lies inside it.
// (The folder of `inner` exists: both are compared through the links they pass.)
bool IsWithin(const QString& inner, const QString& outer) {
    const QString folder = CanonicalPath(FolderOfPath(inner));
    const QString a = WithTrailingSlash(folder) + NameOfPath(inner) + u'/';
    const QString b = WithTrailingSlash(CanonicalPath(outer));
    return !folder.isEmpty() && b.size() > 1 && a.startsWith(b);
}

std::optional<QString> CopyTo(const QString& from, const QString& to, QStringList& skipped) {
    if (IsWithin(to, from)) return kInsideSource;
    return CopyEntry(FsPath(from), FsPath(to), skipped);
}

// Removes what a copy took: the files, the links and the folders that are left empty. What
// the copy passed by stays, with the folders that hold it.
std::optional<QString> RemoveCopied(const fs::path& path, const QStringList& skipped) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) return Describe(ec);
    if (fs::is_directory(status)) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        if (ec) return Describe(ec);
        for (const fs::path& entry : entries)
            if (auto error = RemoveCopied(entry, skipped)) return error;
        if (!fs::is_empty(path, ec)) return std::nullopt;
    } else if (skipped.contains(FromFs(path))) {
        return std::nullopt;
    }
    fs::remove(path, ec);
    return ec ? std::optional(Describe(ec)) : std::nullopt;
}

// Renames in place; across file systems copies, then removes the source once the copy is
// complete (a failed copy leaves the source as it was and removes what it made).
std::optional<QString> MoveTo(const QString& from, const QString& to, QStringList& skipped) {
    if (IsWithin(to, from)) return kInsideSource;
    std::error_code ec;
    fs::rename(FsPath(from), FsPath(to), ec);
    if (!ec) return std::nullopt;
    if (ec != std::errc::cross_device_link) return Describe(ec);
    const bool existed = EntryExists(to);
    if (auto error = CopyEntry(FsPath(from), FsPath(to), skipped)) {
        if (!existed) fs::remove_all(FsPath(to), ec);
        return error;
    }
    return RemoveCopied(FsPath(from), skipped);
}

// The home trash's folders, made where missing; why the trash cannot be used, if it cannot.
std::optional<QString> PrepareHomeTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return FileErrorText(ENOENT);
    const QString trash = data + u"/Trash"_s;
    std::error_code ec;
    fs::create_directories(FsPath(data), ec);
    for (const QString& folder : {data, trash, trash + u"/files"_s, trash + u"/info"_s}) {
        if (fs::create_directory(FsPath(folder), ec) && folder == trash)
            fs::permissions(FsPath(folder), fs::perms::owner_all, ec);
        if (!IsFolder(folder)) return folder + u": "_s + FileErrorText(ENOTDIR);
        if (::access(FileNameBytes(folder).constData(), W_OK | X_OK) != 0)
            return folder + u": "_s + FileErrorText(errno);
    }
    return std::nullopt;
}

// Whether a path lies in the files folder of a trash: "Trash/files/" of the data folder, or
// ".Trash-UID/files/" or ".Trash/UID/files/" at the top of another file system.
bool IsInTrash(const QString& path) {
    const QStringList parts = FolderOfPath(path).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.last() != u"files") return false;
    const QString uid = QString::number(::getuid());
    const QString& trash = parts[parts.size() - 2];
    return trash == u"Trash" || trash == u".Trash-"_s + uid ||
           (trash == uid && parts.size() >= 3 && parts[parts.size() - 3] == u".Trash");
}

// The trash's record of an entry names the place it came from as a URL-escaped path, as the
// freedesktop specification writes it, so that a file manager restores a name with blanks,
// "%" or Japanese to that name. Where the record holds the path as it is, it is written again
// escaped.
void EscapeTrashRecord(const QString& from, const QString& trashed) {
    const QString files = FolderOfPath(trashed);
    const QString record =
        FolderOfPath(files.chopped(1)) + u"info/"_s + NameOfPath(trashed) + u".trashinfo"_s;
    int error = 0;
    const std::optional<QByteArray> bytes = ReadRegularFile(record, &error);
    if (!bytes) return;
    const QByteArray raw = "Path=" + FileNameBytes(from);
    QList<QByteArray> lines = bytes->split('\n');
    bool changed = false;
    for (QByteArray& line : lines) {
        if (line != raw) continue;
        line = "Path=" + FileNameBytes(from).toPercentEncoding("/");
        changed = true;
    }
    if (changed) ReplaceFile(record, lines.join('\n'));
}

std::optional<QString> MoveToTrash(const QString& path) {
    static const QString kNoTrash = u"ごみ箱を使えません。"_s;
    if (const std::optional<QString> why = PrepareHomeTrash()) return kNoTrash + *why;
    QFile file(path);
    if (!file.moveToTrash())
        return kNoTrash + (file.errorString().isEmpty() ? FileErrorText(EIO) : file.errorString());
    // A trash that turns out not to be one gets nothing: the entry goes back where it was.
    if (!IsInTrash(file.fileName())) {
        std::error_code ec;
        fs::rename(FsPath(file.fileName()), FsPath(path), ec);
        return kNoTrash + FolderOfPath(file.fileName());
    }
    EscapeTrashRecord(path, file.fileName());
    return std::nullopt;
}

// Tells of the special files a copy passed by: one named on its own cannot be opened; those
// inside folders are listed.
void ReportSkipped(Kvs& kvs, const QStringList& skipped) {
    if (skipped.size() == 1) {
        kvs.ReportError(msg::kCannotOpen, kIconError,
                        skipped.front() + u"（"_s + FileErrorText(kErrorNotRegularFile) + u"）"_s);
    } else if (!skipped.isEmpty()) {
        ReportFailure(kvs, skipped.join(u"」「"_s), FileErrorText(kErrorNotRegularFile));
    }
}

// ---- The file operation of "コピー", "移動", "変更" and "削除"

enum class Operation { Copy, Move, Rename, Delete };

// The entries a source names: itself, or what its wildcards match in its folder (hidden
// entries too). A trailing "/" only says that the entry is a folder: a link so written is the
// link, never what it points to.
QStringList SourceEntries(QString source) {
    while (source.size() > 1 && source.endsWith(u'/'))
        source.chop(1);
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
                if (KindOf(e, false) != EntryKind::Folder) files.append(e);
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
    const bool into = IsFolder(destination) || entries.size() > 1 ||
                      destinationText.endsWith(u'/') || destinationText.endsWith(u'\\');
    const QString folder = into ? destination : FolderOfPath(destination);
    if (MakeFolders(folder)) {
        kvs.ReportError(msg::kFolderNameInvalid, kIconError, folder);
        return;
    }
    QStringList skipped;
    for (const QString& entry : entries) {
        const QString target = TargetOf(entry, destination, into);
        std::error_code ec;
        if (EntryExists(target) && fs::equivalent(FsPath(entry), FsPath(target), ec)) {
            ReportFailure(kvs, entry, u"元と先が同じです"_s);
            return;
        }
        if (!MayReplace(kvs, soon, target)) continue;
        // A folder replaces nothing: its entries join those of a folder already there.
        if (EntryExists(target) && !IsFolder(target) && IsFolder(entry)) {
            ReportFailure(kvs, target, FileErrorText(EEXIST));
            return;
        }
        const std::optional<QString> error = operation == Operation::Copy
                                                 ? CopyTo(entry, target, skipped)
                                                 : MoveTo(entry, target, skipped);
        if (error) {
            ReportFailure(kvs, entry, *error);
            return;
        }
    }
    ReportSkipped(kvs, skipped);
}

// ---- Writing files

bool Writable(const QString& path) {
    return ::access(FileNameBytes(path).constData(), W_OK) == 0;
}

// The absolute path of a file that may be written: its folder exists and may be written, and
// it is no folder and no file that may not be written; else nothing, reported as error 202.
std::optional<QString> WritablePath(Kvs& kvs, const QString& pathText) {
    const QString path = AbsolutePath(pathText);
    const EntryKind kind = KindOf(path);
    const QString folder = FolderOfPath(path);
    if (path.isEmpty() || NameOfPath(path).isEmpty() || kind == EntryKind::Folder ||
        !IsFolder(folder) || !Writable(folder) || (kind == EntryKind::File && !Writable(path))) {
        kvs.ReportError(msg::kFolderInvalidOrReadOnly, kIconError, pathText);
        return std::nullopt;
    }
    return path;
}

// Reports a failed write as error 203 with its cause; true when there was none.
bool Saved(Kvs& kvs, const std::optional<int>& error) {
    if (error) kvs.ReportError(msg::kFileNotSaved, kIconError, FileErrorText(*error));
    return !error;
}

// The text in the system code page; nothing when the code page cannot hold it, reported as
// a save that failed, with the first character it lacks and the way out (UTF-8).
std::optional<QByteArray> SystemCodePageBytes(Kvs& kvs, QStringView text) {
    const qsizetype at = FirstCharacterCp932Lacks(text);
    if (at < 0) return EncodeCp932(text);
    const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    kvs.ReportFilledError(msg::kFileNotSaved, kIconError,
                          {msg::Filled(msg::kTextNotInCodePage, {text.sliced(at, length)})});
    return std::nullopt;
}

// Text added to a file is written as the file is: in UTF-8 when it is UTF-8 already, else
// in the system code page.
std::optional<QByteArray> AddedBytes(Kvs& kvs, QStringView text, bool utf8) {
    if (utf8) return text.toUtf8();
    return SystemCodePageBytes(kvs, text);
}

bool FileStartsAsUtf8(const QString& path) {
    int error = 0;
    const std::unique_ptr<QFile> file = OpenRegularFile(path, &error);
    return file && StartsAsUtf8(file->read(64 * 1024));
}

// Writes the bytes whole or not at all; false (reported) when it failed.
bool WriteWhole(Kvs& kvs, const QString& pathText, const QByteArray& bytes) {
    const std::optional<QString> path = WritablePath(kvs, pathText);
    return path && Saved(kvs, ReplaceFile(*path, bytes));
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

// A line of a file with its own line end: CR LF, a bare LF, or none after the last line.
struct ByteLine {
    QByteArray text;
    QByteArray end;
};

// The bytes cut into lines as a line reader cuts them: nothing for no bytes, and no empty
// line after a last line break. (In UTF-8 and in the system code page no byte of a
// character is CR or LF, so bytes are cut where the text would be.)
QList<ByteLine> LinesOfBytes(QByteArrayView bytes) {
    QList<ByteLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            lines.append({bytes.sliced(start).toByteArray(), QByteArray()});
            break;
        }
        const bool crlf = lf > start && bytes[lf - 1] == '\r';
        const qsizetype end = crlf ? lf - 1 : lf;
        lines.append({bytes.sliced(start, end - start).toByteArray(), crlf ? "\r\n" : "\n"});
        start = lf + 1;
    }
    return lines;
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
    switch (kvs.Objects().EditSelection(object, ScriptObjects::SelectionEdit::Copy)) {
    case ScriptObjects::SelectionOutcome::Done:
        return;
    case ScriptObjects::SelectionOutcome::NotText:
        kvs.ReportError(msg::kNotSelectable, kIconError, object);
        return;
    case ScriptObjects::SelectionOutcome::NoObject:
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
        else if (KindOf(native, false) != EntryKind::Folder)
            ec = std::make_error_code(std::errc::not_a_directory);
        else
            fs::remove(FsPath(native), ec); // an empty folder only
        if (ec) kvs.ReportError(msg::kFolderNameInvalid, kIconError, path + u"\n"_s + Describe(ec));
        return;
    }
    switch (kvs.Objects().EditSelection(object, ScriptObjects::SelectionEdit::Clear)) {
    case ScriptObjects::SelectionOutcome::Done:
        return;
    case ScriptObjects::SelectionOutcome::NotText:
        kvs.ReportError(msg::kNotSelectable, kIconError, object);
        return;
    case ScriptObjects::SelectionOutcome::NoObject:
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
    if (IsFolder(native)) return;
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
        kvs.ReportError(msg::kSystemCause, kIconError, *error);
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
        const std::optional<QByteArray> text = SystemCodePageBytes(kvs, content);
        if (!text) return;
        bytes = *text;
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
    if (!position.contains(u"行目")) {
        const std::optional<QString> writable = WritablePath(kvs, pathText);
        if (!writable) return;
        const std::optional<QByteArray> added =
            binary
                ? CheckedByteList(kvs, content)
                : AddedBytes(kvs, noBreak ? content : content + kCrLf, FileStartsAsUtf8(*writable));
        if (added) Saved(kvs, AppendToFile(*writable, *added));
        return;
    }
    const QString numberText = position.left(position.indexOf(u"行目")).trimmed();
    const QString value = kvs.EvaluateValue(numberText);
    const double n = num::IsNumeric(value) ? num::ToNumber(value) : 0;
    if (n < 1) {
        kvs.ReportError(msg::kNoSuchRow, kIconError, numberText);
        return;
    }
    if (KindOf(path) != EntryKind::File) {
        kvs.ReportError(msg::kFolderInvalidOrReadOnly, kIconError, pathText);
        return;
    }
    // The lines that do not change keep their bytes: only the new text is encoded.
    int code = 0;
    const std::optional<QByteArray> old = ReadRegularFile(path, &code);
    if (!old) {
        Saved(kvs, code);
        return;
    }
    if (!kvs.CheckTextLength(old->size())) return;
    QList<ByteLine> lines = LinesOfBytes(*old);
    const std::optional<QByteArray> added = AddedBytes(kvs, content, StartsAsUtf8(*old));
    if (!added) return;
    // New line breaks are the file's own.
    const QByteArray newline =
        lines.isEmpty() || lines.front().end.isEmpty() ? QByteArray("\r\n") : lines.front().end;
    const QByteArray separator = noBreak ? QByteArray() : newline;
    if (lines.isEmpty())
        lines.append({*added + separator, QByteArray()});
    else if (n > double(lines.size()))
        lines.last().text += newline + *added;
    else
        lines[qsizetype(n) - 1].text += separator + *added;
    // The file is written without a line break at its end.
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i)
        bytes += lines[i].text + (i + 1 < lines.size() ? lines[i].end : QByteArray());
    if (bytes.endsWith(newline)) bytes.chop(newline.size());
    WriteWhole(kvs, pathText, bytes);
}

void CmdBackup(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QStringList args = kvs.GetArguments(line, Particles({u"を", u"に"}));
    if (!kvs.CheckProtection(1)) return;
    const PathPattern pattern = SplitPattern(kvs.EvaluateValue(args[0]));
    const QString destination = WithTrailingSlash(AbsolutePath(kvs.EvaluateValue(args[1])));
    if (pattern.folder.isEmpty() || destination.isEmpty()) return;
    ListingFailure unread;
    const QStringList files =
        MatchingPathsBelow(pattern.folder, pattern.names, EntryKinds::Files, &unread);
    bool reported = false;
    QStringList skipped;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString source = pattern.folder + files[i];
        const QString target = destination + files[i];
        const std::optional<EntryStatus> sourceStatus = StatusOf(source, true);
        const std::optional<EntryStatus> targetStatus = StatusOf(target, true);
        const bool newer = !targetStatus || targetStatus->kind == EntryKind::Missing ||
                           !sourceStatus || sourceStatus->modified > targetStatus->modified;
        std::optional<QString> error;
        if (sourceStatus && sourceStatus->kind == EntryKind::Special) {
            skipped.append(source);
        } else if (newer && !(error = MakeFolders(FolderOfPath(target)))) {
            if (const std::optional<int> code = CopyRegularFile(source, target))
                error = FileErrorText(*code);
        }
        if (error && !reported) {
            // The first failure is told; the other files are still backed up.
            ReportFailure(kvs, source, *error);
            reported = true;
        }
        kvs.ReportProgress(double(i + 1), double(files.size()));
    }
    if (unread.code != 0 && !reported)
        ReportFailure(kvs, unread.folder, FileErrorText(unread.code));
    ReportSkipped(kvs, skipped);
}

} // namespace kvs
