// Reading script files: plain texts in any of the script encodings, and the scrambled
// format ".kvx" that standalone programs carry their script in.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kvs {

// A script path as the user wrote it, in its native form (see NativePath in file_paths.h):
// "\" is a folder separator, and a drive-letter path names nothing (empty).
QString ScriptPath(const QString& path);
// The private folder that a standalone program's files were unpacked into; empty when
// there is none.
const QString& UnpackedFolderPath();

// The whole file as text (encoding detected); nullopt when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path);
// The bytes of a script file (its path as ScriptPath takes it); nothing when it is no
// readable file.
std::optional<QByteArray> ReadScriptBytes(const QString& path);

// ---- The scrambled script format ".kvx"

// The scrambled form of a script text. Every text, including one that already holds the
// control characters the format uses, comes back unchanged from UnscrambleScript.
QByteArray ScrambleScript(const QString& scriptText);
// The script text; nullopt when the data is not a scrambled script.
std::optional<QString> UnscrambleScript(const QByteArray& data);
// Reads and unscrambles a ".kvx" file; nullopt when it cannot be read or is damaged. A
// file that lies in the folder a standalone program unpacked its files into (see
// SetUnpackedFolder) is deleted once it has been read: the unpacked copy has served its
// purpose. A ".kvx" file anywhere else is the user's and stays.
std::optional<QString> LoadScrambledScriptFile(const QString& path);
// The private folder that a standalone program's files were unpacked into; empty when
// there is none.
void SetUnpackedFolder(const QString& folder);
// A script file as the interpreter reads it: ".kvx" (any case) scrambled, anything else as
// text; nothing when it cannot be read.
std::optional<QString> ReadScriptFile(const QString& path);
// Whether a path names a scrambled script (".kvx", any case).
bool IsScrambledScriptPath(const QString& path);

} // namespace kvs
