// Paths as scripts write them, and what the file verbs and functions ask of the file system.
//
// - "/" is the separator; "\" is accepted as one too. A path with a drive letter ("C:\…",
//   "c:") names nothing here: it is never read relative to the current folder.
// - Folders that come back end in "/".
// - Wildcards follow the old file system: "*" any run, "?" one character, letter case
//   ignored; "*.*" matches every name, "*." the names without extension, and "name.*" also
//   the name without extension. "[" and "]" are ordinary characters.
// - Hidden means a name that begins with "."; read-only means no write permission bit set.
// - Listings never descend through symbolic links.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace kvs {

// ---- Path rules

// Whether the path begins with a drive letter and a colon.
bool IsDrivePath(QStringView path);
// The native form of a script path ("\" becomes "/"); empty for a drive-letter path, which
// names no file here.
QString NativePath(const QString& path);
// The folder of a path, up to and including its last separator (in the native form); empty
// when it has none.
QString FolderOfPath(const QString& path);
// The name: what follows the last separator.
QString NameOfPath(const QString& path);
// The extension of the name: what follows its last ".", in lower case; empty when none.
QString ExtensionOfPath(const QString& path);
// The folder with one trailing "/" (empty stays empty).
QString WithTrailingSlash(const QString& folder);
// The native path made absolute against the current folder (empty for a drive-letter path).
QString AbsolutePath(const QString& path);
// The target as seen from the base folder: the longest common leading text cut back to its
// last "/", then "../" for every further "/" of the base.
QString RelativePathFrom(const QString& base, const QString& target);

// ---- Wildcards

bool HasWildcards(QStringView text);
bool MatchesWildcard(QStringView name, QStringView pattern);

// A pattern cut into its folder (absolute, with "/") and its name patterns: a pattern that
// names a folder stands for everything in it; one without folder looks in the current
// folder; the last part may hold several name patterns separated by ";".
struct PathPattern {
    QString folder;
    QStringList names;
};
PathPattern SplitPattern(const QString& pattern);

enum class EntryKinds { Files, Folders, Both };
// The names in the folder that match any of the patterns, sorted without regard to case.
// Names beginning with "." come only with `withHidden`.
QStringList MatchingNames(const QString& folder, const QStringList& patterns, EntryKinds kinds,
                          bool withHidden);
// The same in the folder and all its subfolders (never through symbolic links), as paths
// relative to the folder: a folder's own entries first, then each subfolder's in turn. Names
// beginning with "." are skipped, and so are the subfolders they name. The first folder
// that could not be read is told in `failure` (its code stays 0 when all could).
struct ListingFailure {
    QString folder;
    int code = 0; // an error number of text/file_io.h
};
QStringList MatchingPathsBelow(const QString& folder, const QStringList& patterns, EntryKinds kinds,
                               ListingFailure* failure = nullptr);

// ---- Attributes (the old file system's bits)

enum FileAttributeBits : int {
    kAttributeReadOnly = 1,
    kAttributeHidden = 2,
    kAttributeSystem = 4,
    kAttributeFolder = 16,
    kAttributeArchive = 32,
};
// The bits an attribute text gives, evaluated with the attribute names as constants (a name
// in quotes is looked up in its turn); nothing when it gives no attribute.
std::optional<int> AttributeBits(const QString& text,
                                 const std::function<QString(const QString&)>& evaluate);
// The bits that hold for an existing file or folder (a symbolic link is taken as itself).
std::optional<int> FileAttributes(const QString& nativePath);
// Gives the entry the bits that can be given on this system: read-only through the write
// permission bits. Nothing when all were given, else why one was not: hidden is the name's
// leading "." (never changed by renaming), and no entry can be made a system file or a
// folder. The archive bit has no meaning here and is ignored.
std::optional<QString> SetFileAttributes(const QString& nativePath, int bits);

// ---- Sizes

// A byte count as a short text: bytes below 1024, else three significant digits (cut, not
// rounded) and KB, MB, GB, TB, PB or EB.
QString ShortByteSize(double bytes);

// ---- The system's folders (each ending in "/"; empty where there is none)

enum class SystemFolder {
    Windows,
    System,
    Temporary,
    Desktop,
    Documents,
    Favourites,
    StartMenu,
    Programs,
    Startup,
    SendTo,
    ProgramFiles,
    Profile,
};
QString SystemFolderPath(SystemFolder which);

// The mounted file systems' roots, each ending in "/", sorted.
QStringList DriveRoots();

// ---- Shortcuts (desktop entries)

struct Shortcut {
    QString target;    // a program, a document or a folder
    QString arguments; // a command line, cut as the old system cut it
    QString icon;      // an icon file; empty: none
};
// The desktop-entry name of a link path: ".lnk" becomes ".desktop", which is added to a name
// without it.
QString ShortcutFilePath(const QString& linkPath);
// Writes the desktop entry whole or not at all; nothing when done, else the reason.
std::optional<QString> WriteShortcut(const QString& entryPath, const Shortcut& shortcut);
// The target a desktop entry starts or opens; nothing (with the reason) when it cannot be read.
std::optional<QString> ReadShortcutTarget(const QString& entryPath, QString* error);

} // namespace kvs
