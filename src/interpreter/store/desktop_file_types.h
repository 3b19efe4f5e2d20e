// File types registered the freedesktop way, in the user's folders: a shared-mime-info
// package ($XDG_DATA_HOME/mime/packages) that gives files of the extension their own MIME
// type, a desktop entry ($XDG_DATA_HOME/applications) that opens them with the command,
// and that entry as the type's default application ($XDG_CONFIG_HOME/mimeapps.list).
#pragma once

#include <QString>
#include <QStringView>

namespace kvs {

// Extensions are ASCII letters, digits, "_", "-" and "+" only: they become file names,
// glob patterns and MIME type names.
bool IsSafeExtension(QStringView extension);
// application/x-quillmor-<extension in lower case>
QString FileTypeMimeName(QStringView extension);

// A command line ("program" "%1" ...) as the Exec value of a desktop entry: each word
// quoted where it needs to be, "%1" (or "%L") as the file's place, the file appended when
// the command has no place for it. Empty when the command holds a control character.
QString DesktopExecLine(QStringView command);

// Registers or removes the type of an extension (which must be safe); false when a file
// could not be written.
bool RegisterDesktopFileType(QStringView extension, QStringView command, QStringView description,
                             QStringView icon);
bool UnregisterDesktopFileType(QStringView extension);

} // namespace kvs
