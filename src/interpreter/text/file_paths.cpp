/*
 * Works with paths as scripts write them, with backslashes and drive letters, and carries them
 * onto a POSIX file system: backslashes become slashes and drive paths are refused. Listings go
 * through std::filesystem with names passed through FileNameBytes and FileNameText, are filtered
 * by a case-insensitive wildcard matcher and sorted ignoring case; MatchingPathsBelow walks a tree
 * depth first on top of the one-folder listing. Attributes map read-only, hidden and folder onto
 * write permission bits, a leading dot and the entry's type. Shortcuts are written and read as
 * desktop entry files, and sizes, the system's folders and mounted volumes are answered here too.
 */
#include "text/file_paths.h"

#include "text/file_io.h"
#include "text/numerics.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

namespace fs = std::filesystem;

namespace {

// The name goes to the file system as the same bytes file_io uses.
fs::path FsPath(const QString& path) {
    return fs::path(FileNameBytes(path).toStdString());
}

QString NameText(const fs::path& path) {
    return FileNameText(path.filename().native());
}

// Both separators count, since a path may still hold backslashes.
bool IsSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

qsizetype LastSeparator(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparator(path[i])) return i;
    return -1;
}

bool LessIgnoringCase(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names equal but for case fall back to plain comparison, so "a" and "A" always sort in the
    // same order.
    return c != 0 ? c < 0 : a < b;
}

// The old matcher: "*" any run, "?" one character, compared without regard to case.
bool MatchFrom(QStringView name, QStringView pattern) {
    // starP is the last "*" seen and starN the name position it matches up to; on a mismatch the
    // star takes one more character and matching resumes after it. "a*c" against "abbc": the star
    // first takes nothing, "b" fails against "c", the star grows to "b", then "bb", and the "c"
    // matches.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

// ---- Path rules

bool IsDrivePath(QStringView path) {
    // Only an ASCII letter then a colon counts: "C:" and "c:\x" are drive paths, a path starting
    // "é:" is not.
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

QString NativePath(const QString& path) {
    // A drive path has no place here and gives the empty string, which callers take as refused.
    if (IsDrivePath(path)) return QString();
    QString native = path;
    native.replace(u'\\', u'/');
    return native;
}

QString FolderOfPath(const QString& path) {
    const qsizetype at = LastSeparator(path);
    // The folder keeps its slash: "a\b\c.txt" gives "a/b/"; a bare name gives the empty string.
    return at < 0 ? QString() : NativePath(path.left(at + 1));
}

QString NameOfPath(const QString& path) {
    // With no separator LastSeparator gives -1, so the whole path is the name.
    return path.mid(LastSeparator(path) + 1);
}

QString ExtensionOfPath(const QString& path) {
    const QString name = NameOfPath(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Lower-cased from the last dot: "x.TAR.GZ" gives "gz", and a name without a dot gives the
    // empty string.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

QString AbsolutePath(const QString& path) {
    const QString native = NativePath(path);
    if (native.isEmpty()) return QString();
    // A relative path is resolved against the process's current folder at the time of the call.
    return QDir::isAbsolutePath(native) ? native : QDir::current().absoluteFilePath(native);
}

QString RelativePathFrom(const QString& base, const QString& target) {
    const QString b = NativePath(base);
    const QString t = NativePath(target);
    qsizetype common = 0;
    while (common < b.size() && common < t.size() && b[common] == t[common])
        ++common;
    // The shared prefix is cut back to its last slash so only whole folder names are shared: from
    // "a/bc/" to "a/bd/x" the common part is "a/".
    common = b.left(common).lastIndexOf(u'/') + 1;
    // Each slash of the base after the common part is one folder to climb: base "a/b/c/" and
    // target "a/x" climb two and give "../../x".
    const qsizetype ups = b.count(u'/') - b.left(common).count(u'/');
    return u"../"_s.repeated(ups) + t.mid(common);
}

// ---- Wildcards

bool HasWildcards(QStringView text) {
    return text.contains(u'*') || text.contains(u'?');
}

bool MatchesWildcard(QStringView name, QStringView pattern) {
    if (pattern == u"*.*" || pattern == u"*") return true;
    const bool hasDot = name.contains(u'.');
    // "*." and "abc." name only what has no extension.
    if (pattern.endsWith(u'.') && !pattern.endsWith(u".."))
        return !hasDot && MatchFrom(name, pattern.chopped(1));
    // "abc.*" also matches "abc".
    if (pattern.endsWith(u".*") && !hasDot && MatchFrom(name, pattern.chopped(2))) return true;
    // Patterns with a trailing "." or ".*" that did not match above are matched as written.
    return MatchFrom(name, pattern);
}

PathPattern SplitPattern(const QString& pattern) {
    const QString native = NativePath(pattern);
    PathPattern out;
    if (native.isEmpty() && !pattern.isEmpty()) return out; // a drive: nothing here
    // An empty pattern lists the current folder.
    const QString absolute = native.isEmpty() ? QDir::currentPath() : AbsolutePath(native);
    // A plain folder name without wildcards or ";" lists everything in it.
    if (!HasWildcards(native) && !native.contains(u';') && QFileInfo(absolute).isDir()) {
        out.folder = WithTrailingSlash(absolute);
        out.names = QStringList{u"*"_s};
        return out;
    }
    out.folder = FolderOfPath(absolute);
    for (const QString& name : NameOfPath(absolute).split(u';', Qt::SkipEmptyParts))
        out.names.append(name.trimmed());
    return out;
}

namespace {

// The names as above; the error number when the folder could not be read (whole).
QStringList ListFolder(const QString& folder, const QStringList& patterns, EntryKinds kinds,
                       bool withHidden, std::error_code& ec) {
    QStringList names;
    // A failure to open or to step through the folder stops the loop and leaves its error in ec;
    // the names gathered so far are still sorted and returned.
    for (fs::directory_iterator it(FsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const QString name = NameText(it->path());
        // A leading dot is what makes an entry hidden, as in FileAttributes.
        if (!withHidden && name.startsWith(u'.')) continue;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError); // a link to a folder lists as one
        // An entry whose type cannot be read counts as no folder.
        if ((kinds == EntryKinds::Files && isFolder) || (kinds == EntryKinds::Folders && !isFolder))
            continue;
        // A name is added once however many patterns it matches.
        for (const QString& p : patterns) {
            if (MatchesWildcard(name, p)) {
                names.append(name);
                break;
            }
        }
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

} // namespace

QStringList MatchingNames(const QString& folder, const QStringList& patterns, EntryKinds kinds,
                          bool withHidden) {
    std::error_code ec;
    // The error is dropped: a folder that cannot be read lists as what could be read of it.
    return ListFolder(folder, patterns, kinds, withHidden, ec);
}

QStringList MatchingPathsBelow(const QString& folder, const QStringList& patterns, EntryKinds kinds,
                               ListingFailure* failure) {
    QStringList out;
    // Depth first, each folder's own entries before its subfolders', in name order: the
    // subfolders wait on a stack, the first on top.
    QStringList waiting{QString()};
    while (!waiting.isEmpty()) {
        // The path below folder, ending in "/" except the empty one the walk starts from.
        const QString relative = waiting.takeLast();
        const QString here = WithTrailingSlash(folder) + relative;
        std::error_code ec;
        for (const QString& name : ListFolder(here, patterns, kinds, false, ec))
            out.append(relative + name);
        const QStringList subs = ListFolder(here, {u"*"_s}, EntryKinds::Folders, false, ec);
        // The check sees the error of the subfolder listing; only the first failing folder is
        // recorded, and the walk goes on past it.
        if (ec && failure && failure->code == 0) {
            // A folder deeper than a path can name is what the system calls a name too long.
            failure->folder = here;
            failure->code = ec.value() == ENAMETOOLONG ? kErrorTooDeep : ec.value();
        }
        // Pushed last to first, so the first name ends on top and is taken next.
        for (qsizetype i = subs.size() - 1; i >= 0; --i) {
            std::error_code linkError;
            // Links to folders are listed but not entered, so a link loop is not walked again and
            // again.
            if (fs::is_symlink(FsPath(here + subs[i]), linkError)) continue;
            waiting.append(relative + subs[i] + u'/');
        }
    }
    return out;
}

// ---- Attributes

std::optional<int> AttributeBits(const QString& text,
                                 const std::function<QString(const QString&)>& evaluate) {
    // A result that is no number is evaluated once more.
    QString value = evaluate(text);
    if (!num::IsNumeric(value)) value = evaluate(value);
    const auto n = num::ParseNumber(value);
    // Only whole values from 0 to 0xFFFF are accepted.
    if (!n || *n < 0 || *n > 0xFFFF) return std::nullopt;
    return int(*n);
}

std::optional<int> FileAttributes(const QString& nativePath) {
    std::error_code ec;
    const fs::path path = FsPath(nativePath);
    // symlink_status, so a link that points nowhere still has attributes.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return std::nullopt;
    int bits = 0;
    constexpr fs::perms writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Read-only when nobody at all may write.
    if ((status.permissions() & writeBits) == fs::perms::none) bits |= kAttributeReadOnly;
    QString name = NameText(path);
    // A path ending in "/" has an empty file name, so the name of its folder is used.
    if (name.isEmpty()) name = NameText(path.parent_path());
    if (name.startsWith(u'.') && name != u"." && name != u"..") bits |= kAttributeHidden;
    // Folder status follows links, unlike the read-only and existence checks.
    if (fs::is_directory(fs::status(path, ec))) bits |= kAttributeFolder;
    return bits;
}

std::optional<QString> SetFileAttributes(const QString& nativePath, int bits) {
    const std::optional<int> now = FileAttributes(nativePath);
    if (!now) return FileErrorText(ENOENT);
    // Read-only is given whatever else is asked; then what cannot be given is told.
    std::error_code ec;
    constexpr fs::perms writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Setting read-only removes every write bit; clearing it gives back the owner's write bit
    // only.
    if (bits & kAttributeReadOnly)
        fs::permissions(FsPath(nativePath), writeBits, fs::perm_options::remove, ec);
    else if (*now & kAttributeReadOnly)
        fs::permissions(FsPath(nativePath), fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) return FileErrorText(ec.value());
    // Hidden follows the name alone, so a request to change it returns words asking for a rename,
    // after any read-only change has already been made.
    if ((bits & kAttributeHidden) != (*now & kAttributeHidden))
        return bits & kAttributeHidden
                   ? u"隠しファイルは名前が「.」で始まるファイルです。隠すには名前を変えてください。"_s
                   : u"名前が「.」で始まるファイルは隠しファイルです。表示するには名前を変えてください。"_s;
    if (bits & kAttributeSystem) return u"システムファイルの属性は付けられません。"_s;
    if ((bits & kAttributeFolder) != (*now & kAttributeFolder))
        return u"ファイルをフォルダに、フォルダをファイルにはできません。"_s;
    return std::nullopt;
}

// ---- Sizes

QString ShortByteSize(double bytes) {
    // The negated test catches NaN as well as negative values.
    if (!(bytes >= 0)) bytes = 0;
    if (bytes < 1024) return QString::number(qint64(bytes)) + u" バイト"_s;
    static const char16_t* const kUnits[] = {u"KB", u"MB", u"GB", u"TB", u"PB", u"EB"};
    int unit = 0;
    double value = bytes / 1024;
    // Divides by 1024 up to EB; past that the EB value just grows.
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    // Three significant digits: 1536 bytes gives value 1.5, so two decimals and "1.50 KB"; 150 KB
    // keeps none.
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    // The value is cut, not rounded; the 1e-9 keeps a value like 1.15, stored just under itself,
    // from falling to 1.14.
    const double cut = std::floor(value * scale + 1e-9) / scale;
    return QString::number(cut, 'f', decimals) + u' ' + QString::fromUtf16(kUnits[unit]);
}

// ---- The system's folders

QString SystemFolderPath(SystemFolder which) {
    auto location = [](QStandardPaths::StandardLocation l) {
        return WithTrailingSlash(QStandardPaths::writableLocation(l));
    };
    switch (which) {
    case SystemFolder::Temporary:
        return WithTrailingSlash(QDir::tempPath());
    case SystemFolder::Desktop:
        return location(QStandardPaths::DesktopLocation);
    case SystemFolder::Documents:
        return location(QStandardPaths::DocumentsLocation);
    case SystemFolder::StartMenu:
    case SystemFolder::Programs:
        return location(QStandardPaths::ApplicationsLocation);
    case SystemFolder::Startup:
        // Autostart entries sit in an "autostart" folder under the config location.
        return location(QStandardPaths::GenericConfigLocation) + u"autostart/"_s;
    case SystemFolder::Profile:
        return WithTrailingSlash(QDir::homePath());
    // The folders only the old system has: the nearest place of the same use, or none.
    case SystemFolder::Windows:
        return u"/usr/"_s;
    case SystemFolder::System:
        return u"/usr/lib/"_s;
    case SystemFolder::ProgramFiles:
        return u"/opt/"_s;
    case SystemFolder::Favourites:
    case SystemFolder::SendTo:
        return QString();
    }
    // Reached only for a value outside the enum.
    return QString();
}

QStringList DriveRoots() {
    QStringList roots;
    // Volumes that are not valid or not ready are skipped.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots.append(WithTrailingSlash(volume.rootPath()));
    // Sorted by text, then duplicate roots removed.
    roots.sort();
    roots.removeDuplicates();
    return roots;
}

// ---- Shortcuts

namespace {

// A value of a desktop entry with its escapes.
QString EscapeEntryValue(const QString& value) {
    // Line breaks and tabs become escapes, so a value stays on its own line.
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString UnescapeEntryValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // "\s" is a blank, and any other escaped character stands for itself, so "\\" gives one
        // backslash.
        const QChar c = value[++i];
        out += c == u's'   ? QChar(u' ')
               : c == u'n' ? QChar(u'\n')
               : c == u't' ? QChar(u'\t')
               : c == u'r' ? QChar(u'\r')
                           : c;
    }
    return out;
}

// One argument of an Exec line, quoted as desktop entries quote.
QString QuoteExecArgument(const QString& argument) {
    // Inside double quotes, '"', '`', '$' and '\' each get a backslash: a"b becomes "a\"b".
    QString out = u"\""_s;
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    out += u'"';
    // "%" is doubled after quoting, so 50% is written "50%%" and is not read as a field code.
    out.replace(u'%', u"%%"_s);
    return out;
}

// The first argument of an Exec line.
QString FirstExecArgument(const QString& exec) {
    QString out;
    qsizetype i = 0;
    // Blanks before the first argument are skipped.
    while (i < exec.size() && exec[i] == u' ')
        ++i;
    if (i < exec.size() && exec[i] == u'"') {
        for (++i; i < exec.size() && exec[i] != u'"'; ++i) {
            // A backslash takes the next character as it is.
            if (exec[i] == u'\\' && i + 1 < exec.size()) ++i;
            out += exec[i];
        }
    } else {
        // Without quotes the argument runs to the next blank.
        for (; i < exec.size() && exec[i] != u' '; ++i)
            out += exec[i];
    }
    // "%%" becomes "%" again, undoing QuoteExecArgument's doubling.
    return out.replace(u"%%"_s, u"%"_s);
}

} // namespace

QString ShortcutFilePath(const QString& linkPath) {
    const QString native = NativePath(linkPath);
    // "a.lnk" becomes "a.desktop", a name already ending in ".desktop" stays, and "a" becomes
    // "a.desktop".
    if (native.endsWith(u".desktop", Qt::CaseInsensitive)) return native;
    if (native.endsWith(u".lnk", Qt::CaseInsensitive)) return native.chopped(4) + u".desktop"_s;
    return native + u".desktop"_s;
}

std::optional<QString> WriteShortcut(const QString& entryPath, const Shortcut& shortcut) {
    // A drive path gives the empty string and is reported as missing.
    const QString target = AbsolutePath(shortcut.target);
    if (target.isEmpty()) return FileErrorText(ENOENT) + u": "_s + shortcut.target;
    const QFileInfo info(target);
    // Folders and files that may not be executed open as a Link with a file URL; executables
    // become an Application whose Exec line starts them.
    const bool opensDocument = info.isDir() || (info.isFile() && !info.isExecutable());
    QString name = NameOfPath(entryPath);
    // Eight characters are always cut: the name of "Tool.desktop" is "Tool".
    name.chop(8); // ".desktop"
    QString text = u"[Desktop Entry]\n"_s;
    text += u"Version=1.0\n"_s;
    text += u"Name="_s + EscapeEntryValue(name) + u'\n';
    if (opensDocument) {
        text += u"Type=Link\n"_s;
        text += u"URL="_s + EscapeEntryValue(QUrl::fromLocalFile(target).toString()) + u'\n';
    } else {
        QString exec = QuoteExecArgument(target);
        // The arguments are split as a command line and each piece is quoted on its own.
        for (const QString& argument : QProcess::splitCommand(shortcut.arguments))
            exec += u' ' + QuoteExecArgument(argument);
        text += u"Type=Application\n"_s;
        text += u"Exec="_s + EscapeEntryValue(exec) + u'\n';
        // The working folder is the entry's own folder.
        text += u"Path="_s + EscapeEntryValue(FolderOfPath(AbsolutePath(entryPath))) + u'\n';
    }
    if (!shortcut.icon.isEmpty())
        text += u"Icon="_s + EscapeEntryValue(AbsolutePath(shortcut.icon)) + u'\n';
    // Written whole through ReplaceFile, so a failed write leaves the old entry as it was.
    if (const std::optional<int> error = ReplaceFile(entryPath, text.toUtf8()))
        return FileErrorText(*error);
    // Launchers start only entries that may be executed.
    std::error_code ec;
    // A failure to add the bit is ignored; the entry counts as written either way.
    fs::permissions(FsPath(entryPath), fs::perms::owner_exec, fs::perm_options::add, ec);
    return std::nullopt;
}

std::optional<QString> ReadShortcutTarget(const QString& entryPath, QString* error) {
    int code = 0;
    const std::optional<QByteArray> bytes = ReadRegularFile(entryPath, &code);
    if (!bytes) {
        *error = entryPath + u": "_s + FileErrorText(code);
        return std::nullopt;
    }
    bool inEntry = false;
    QString type, exec, url;
    // Lines split on LF; trimming also removes a CR before it.
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Only keys inside the [Desktop Entry] group count; a later group stops them.
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        // A key given twice keeps its last value.
        const QString value = UnescapeEntryValue(line.mid(eq + 1).trimmed());
        if (key == u"Type") type = value;
        if (key == u"Exec") exec = value;
        if (key == u"URL") url = value;
    }
    if (type == u"Link" && !url.isEmpty()) {
        const QUrl parsed(url);
        // A file URL becomes a local path; any other URL comes back as written.
        return parsed.isLocalFile() ? parsed.toLocalFile() : url;
    }
    // Only the program, the first argument of the Exec line, is returned.
    if (type == u"Application" && !exec.isEmpty()) return FirstExecArgument(exec);
    *error = entryPath + u": 起動するものも開くものも書かれていないデスクトップエントリです"_s;
    return std::nullopt;
}

} // namespace kvs
