// The file functions: finding and listing files, folders and drives, a file's size, date
// and attributes, the parts of a path, the system's folders and shortcut targets.
#include "functions/function_handlers.h"
#include "text/file_io.h"
#include "text/file_paths.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/script_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList Arguments(Kvs& kvs, const QString& args) {
    // The call's pieces, each evaluated by the split (the true flag), as most functions here take
    // them.
    return kvs.SplitCallArguments(args, true);
}

// The first file (hidden ones too) or folder that a pattern names.
void FnFindFile(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const PathPattern pattern = SplitPattern(Arguments(kvs, args).value(0));
    // The pattern's folder and name patterns are matched; value(0) keeps only the first name, and
    // gives empty text when nothing matches.
    result = MatchingNames(pattern.folder, pattern.names, EntryKinds::Files, true).value(0);
}

void FnFindFolder(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const PathPattern pattern = SplitPattern(Arguments(kvs, args).value(0));
    // As for files, but with the last flag false rather than true.
    result = MatchingNames(pattern.folder, pattern.names, EntryKinds::Folders, false).value(0);
}

void FnFindDrive(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // A number that does not fit 32 bits leaves the value unchanged; an index past the end of the
    // drive list, or below zero, gives empty text through value().
    const std::optional<qint32> n = num::ToInt32(num::ToNumber(kvs.EvaluateValue(args)));
    if (n) result = DriveRoots().value(*n);
}

// The file a whole argument names; nothing (reported as not found) when it names none.
std::optional<EntryStatus> ExistingFile(Kvs& kvs, const QString& args) {
    const QString path = kvs.EvaluateValue(args);
    // An empty path is not looked up and counts as not found.
    const std::optional<EntryStatus> status =
        path.isEmpty() ? std::nullopt : StatusOf(AbsolutePath(path), true);
    // A folder or any other kind of entry is reported just as a missing file is.
    if (!status || status->kind != EntryKind::File) {
        kvs.ReportError(msg::kNotFound, kIconError, path);
        return std::nullopt;
    }
    return status;
}

void FnFileSize(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    if (const std::optional<EntryStatus> file = ExistingFile(kvs, args))
        result = QString::number(file->size);
}

void FnFileDate(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    if (const std::optional<EntryStatus> file = ExistingFile(kvs, args))
        result = file->modified.toString(u"yyyy/MM/dd H:mm:ss"_s);
}

// "ファイル属性": "-1" when the entry has every bit of the attribute, else "0".
void FnFileAttribute(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // Split unevaluated: the path is evaluated here, while the attribute is only trimmed and left
    // to AttributeBits, which may evaluate text through table 204.
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString path = kvs.EvaluateValue(raw.value(0));
    const QString attribute = raw.value(1).trimmed();
    int bits = 0;
    // "0" names no bits, so any entry that exists gives "-1": (has & 0) == 0.
    if (attribute != u"0") {
        const std::optional<int> named = AttributeBits(
            attribute, [&kvs](const QString& t) { return kvs.EvaluateWithTable(204, t); });
        // An attribute AttributeBits cannot read is reported and the value is "0".
        if (!named) {
            kvs.ReportError(msg::kAttributeToGet, kIconWarning);
            result = u"0"_s;
            return;
        }
        bits = *named;
    }
    const QString native = AbsolutePath(path);
    const std::optional<int> has = native.isEmpty() ? std::nullopt : FileAttributes(native);
    if (!has) {
        // A path that evaluated to "0" gets the unquoted-file message, any other path the
        // not-found one.
        if (path == u"0")
            kvs.ReportError(msg::kFileNotFoundUnquoted, kIconError, path);
        else
            kvs.ReportError(msg::kNotFound, kIconError, path);
        return;
    }
    // Every wanted bit must be set: has 0b0110 with bits 0b0010 gives "-1", with bits 0b0011 gives
    // "0".
    result = (*has & bits) == bits ? u"-1"_s : u"0"_s;
}

void FnFolderOnly(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    result = FolderOfPath(kvs.EvaluateValue(args));
}

void FnNameOnly(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    result = NameOfPath(kvs.EvaluateValue(args));
}

void FnExtensionOnly(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    result = ExtensionOfPath(kvs.EvaluateValue(args));
}

// The listings: the pattern and the form of the names. A folder that does not exist is
// reported (error 211) and gives an empty list.
struct Listing {
    // The folder part and the name patterns of the first argument.
    PathPattern pattern;
    // The second argument trimmed: "フルパス" for full paths, "名前のみ" for names alone in the recursive
    // file listing; any other text leaves names as they come.
    QString form;
    // Whether the pattern's folder exists as a folder; the listing functions give nothing when it
    // is false.
    bool ok = false;
};

Listing ListingOf(Kvs& kvs, const QString& args) {
    const QStringList a = Arguments(kvs, args);
    Listing listing;
    listing.pattern = SplitPattern(a.value(0));
    listing.form = a.value(1).trimmed();
    listing.ok = KindOf(listing.pattern.folder) == EntryKind::Folder;
    // The message shows the whole first argument as given, not only its folder part.
    if (!listing.ok) kvs.ReportError(msg::kFolderNameInvalid, kIconError, a.value(0));
    return listing;
}

QString WithFolder(const Listing& listing, QStringList names) {
    // Only the exact word "フルパス" prepends the folder; any other form returns the names unchanged.
    if (listing.form == u"フルパス")
        for (QString& name : names)
            name.prepend(listing.pattern.folder);
    return JoinAsList(names);
}

template <EntryKinds Kinds>
void FnList(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // Lists only the folder itself, not its subfolders, with the last flag false.
    const Listing listing = ListingOf(kvs, args);
    if (!listing.ok) return;
    result = WithFolder(listing,
                        MatchingNames(listing.pattern.folder, listing.pattern.names, Kinds, false));
}

template <EntryKinds Kinds>
void FnListAll(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const Listing listing = ListingOf(kvs, args);
    if (!listing.ok) return;
    // Holds the folder that could not be read and its error code; a code of 0 means every folder
    // was read.
    ListingFailure unread;
    QStringList paths =
        MatchingPathsBelow(listing.pattern.folder, listing.pattern.names, Kinds, &unread);
    // What could not be listed is told; the rest is given.
    if (unread.code != 0)
        kvs.ReportError(msg::kFolderNameInvalid, kIconError,
                        unread.folder + u"\r\n"_s + FileErrorText(unread.code));
    // Only file listings can be cut to bare names; folder listings keep their paths. The two forms
    // exclude each other, so WithFolder then prepends nothing.
    if (Kinds == EntryKinds::Files && listing.form == u"名前のみ")
        for (QString& path : paths)
            path = NameOfPath(path);
    result = WithFolder(listing, paths);
}

void FnDriveList(QString& result, const QString&, Kvs&, const EntryData&) {
    // Every root DriveRoots gives, joined as a list.
    result = JoinAsList(DriveRoots());
}

void FnWorkingFolder(QString& result, const QString&, Kvs&, const EntryData&) {
    result = WithTrailingSlash(QDir::currentPath());
}

// "設定ファイル": the settings file the setting item of that name chose.
void FnSettingsFile(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = kvs.SettingsFilePath;
}

void FnRelativePath(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = Arguments(kvs, args);
    // The two evaluated pieces go to RelativePathFrom in the order given.
    result = RelativePathFrom(a.value(0), a.value(1));
}

void FnShortcutTarget(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString path = AbsolutePath(kvs.EvaluateValue(args));
    // Anything other than an existing file, a folder or a missing path alike, is handed to
    // ShortcutFilePath to find the shortcut file to read.
    const QString entry = KindOf(path) == EntryKind::File ? path : ShortcutFilePath(path);
    QString error;
    // On failure ReadShortcutTarget fills in the error text that is reported, and the value stays
    // unchanged.
    if (const std::optional<QString> target = ReadShortcutTarget(entry, &error))
        result = *target;
    else
        kvs.ReportError(msg::kSystemCause, kIconError, error);
}

template <SystemFolder Which>
void FnSystemFolder(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    // The start-up folder starts programs: only where starting programs is allowed.
    if (Which == SystemFolder::Startup && !kvs.CheckProtection(2)) return;
    // Reached for the start-up folder only when CheckProtection(2) passes; otherwise the value
    // stays unchanged.
    result = SystemFolderPath(Which);
}

// The folder of the running script (the current folder when there is none).
QString ScriptFolder(const Kvs& kvs) {
    // With no running script, the current folder stands in, with a trailing slash.
    if (kvs.CurrentFileName.isEmpty()) return WithTrailingSlash(QDir::currentPath());
    // A name that already ends in '/' is taken as a folder and given unchanged.
    if (kvs.CurrentFileName.endsWith(u'/')) return kvs.CurrentFileName;
    // Otherwise the folder that holds the script's absolute path, with a trailing slash.
    return WithTrailingSlash(QFileInfo(AbsolutePath(kvs.CurrentFileName)).absolutePath());
}

void FnScriptFolder(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = ScriptFolder(kvs);
}

void FnScriptFileName(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    result = NameOfPath(kvs.CurrentFileName);
}

// A standalone program's files lie in the folder they were unpacked into.
void FnMaterialFolder(QString& result, const QString&, Kvs& kvs, const EntryData&) {
    const QString& unpacked = UnpackedFolderPath();
    // An empty unpacked folder means nothing was unpacked, so the script's folder is given
    // instead.
    result = unpacked.isEmpty() ? ScriptFolder(kvs) : WithTrailingSlash(unpacked);
}

void FnShortByteSize(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    // The evaluated argument read as a number and written as a short size text.
    result = ShortByteSize(num::ToNumber(kvs.EvaluateValue(args)));
}

// clang-format off
constexpr FunctionRow kFileRows[] = {
    {u"ファイル検索", 0, u"", FnFindFile},
    {u"フォルダ検索", 0, u"", FnFindFolder},
    {u"ドライブ検索", 0, u"", FnFindDrive},
    {u"ファイルサイズ", 1, u"", FnFileSize},
    {u"ファイル更新日", 1, u"", FnFileDate},
    {u"ファイル属性", 2, u"の,について", FnFileAttribute},
    {u"フォルダだけ", 1, u"", FnFolderOnly},
    {u"名前だけ", 1, u"", FnNameOnly},
    {u"拡張子だけ", 1, u"", FnExtensionOnly},
    {u"ファイル一覧", 1, u"", FnList<EntryKinds::Files>},
    {u"フォルダ一覧", 1, u"", FnList<EntryKinds::Folders>},
    {u"ドライブ一覧", 0, u"", FnDriveList},
    {u"全ファイル一覧", 1, u"", FnListAll<EntryKinds::Files>},
    {u"全フォルダ一覧", 1, u"", FnListAll<EntryKinds::Folders>},
    {u"作業フォルダ", 0, u"", FnWorkingFolder},
    {u"相対パス", 0, u"", FnRelativePath},
    {u"設定ファイル", 0, u"", FnSettingsFile},
    {u"ショートカット取得", 1, u"", FnShortcutTarget},
    {u"ウィンドウズフォルダ", 0, u"", FnSystemFolder<SystemFolder::Windows>},
    {u"システムフォルダ", 0, u"", FnSystemFolder<SystemFolder::System>},
    {u"テンポラリフォルダ", 0, u"", FnSystemFolder<SystemFolder::Temporary>},
    {u"デスクトップフォルダ,デスクトップ", 0, u"", FnSystemFolder<SystemFolder::Desktop>},
    {u"マイドキュメントフォルダ,マイドキュメント", 0, u"", FnSystemFolder<SystemFolder::Documents>},
    {u"お気に入りフォルダ", 0, u"", FnSystemFolder<SystemFolder::Favourites>},
    {u"スタートメニューフォルダ", 0, u"", FnSystemFolder<SystemFolder::StartMenu>},
    {u"プログラムフォルダ", 0, u"", FnSystemFolder<SystemFolder::Programs>},
    {u"スタートアップフォルダ", 0, u"", FnSystemFolder<SystemFolder::Startup>},
    {u"送るフォルダ", 0, u"", FnSystemFolder<SystemFolder::SendTo>},
    {u"今の位置", 0, u"", FnScriptFolder},
    {u"ファイルサイズ形式", 1, u"", FnShortByteSize},
    {u"アプリのファイル名", 0, u"", FnScriptFileName},
    {u"プログラムファイルフォルダ", 0, u"", FnSystemFolder<SystemFolder::ProgramFiles>},
    {u"プロファイルフォルダ", 0, u"", FnSystemFolder<SystemFolder::Profile>},
    {u"素材フォルダ", 0, u"", FnMaterialFolder},
};
// clang-format on

} // namespace

void RegisterFileFunctions(FunctionTable& table) {
    // Adds each row of kFileRows, with its names, argument count and particles, to the table.
    RegisterRows(table, kFileRows);
}

} // namespace kvs
