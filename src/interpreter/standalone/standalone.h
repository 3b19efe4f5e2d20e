// Standalone executables: a copy of the interpreter's program image with a script and the
// files it needs appended, and the scrambled script format ".kvx" that such a script is
// stored in.
//
// Layout of a standalone executable (numbers little-endian):
//
//   program image    the interpreter's ELF file, up to ImageEndOffset
//   "INFO:"          5 bytes
//   L                32-bit length of the info block
//   info block       L bytes: "name,size" entries separated by U+0004, encoded (below)
//   padding          3 - (L mod 4) zero bytes
//   file data        for each entry in order: its bytes, then 4 - (size mod 4) zero bytes
//                    (4 when the size is already a multiple of 4)
//
// The first entry is always the script, in the ".kvx" form. Both the ".kvx" scrambling and
// the info-block encoding only hide the script and the file list from casual reading (a
// text viewer, "strings"). They are not encryption: anyone with this source, or patience,
// can restore them.
#pragma once

#include "text/script_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvs {

// ---- Attached files

// The marker between the program image and the attached data.
inline constexpr char kAttachedDataMarker[] = "INFO:";

struct AttachedEntry {
    QString Name;
    quint64 Size = 0;
    friend bool operator==(const AttachedEntry&, const AttachedEntry&) = default;
};

// The info block: the entries as "name,size" joined by U+0004, encoded.
QByteArray EncodeInfoBlock(const QList<AttachedEntry>& entries);
// The entries of an encoded info block; nullopt when it is damaged or lists no file.
std::optional<QList<AttachedEntry>> DecodeInfoBlock(const QByteArray& block);

// Zero bytes after the info block of length L and after a file of the given size.
inline quint64 PaddingAfterInfoBlock(quint64 length) {
    return 3 - length % 4;
}
inline quint64 PaddingAfterFile(quint64 size) {
    return 4 - size % 4;
}

// The name an attached file is written under: the last component of the entry's name,
// with "/" and "\" both taken as separators. Empty when nothing usable remains ("", ".",
// ".."), so that no entry can write outside the folder it is extracted to.
QString AttachedFileName(const QString& entryName);

// Whether a program file bears the interpreter's own name (its name without folder and
// extension is "quillmor" in any letter case). Under any other name the program is a
// standalone executable.
bool IsInterpreterName(const QString& programPath);

// The end of the ELF program image at the start of the file: the later of the end of the
// section header table and the end of the last section or segment data. 0 when the file
// is not a readable ELF file of this machine's byte order or a header points outside it.
quint64 ImageEndOffset(const QString& path);

// Unpacks the files attached to a standalone executable: the script and data files into a
// fresh private temporary folder (mode 0700, name starting with "t", in $TMPDIR or, when
// that names no usable folder, in /tmp), shared libraries (".so") beside the executable.
// Returns the path of the unpacked script. On failure (also when the first entry, the
// script, is not named as a scrambled script) returns nullopt and the message to show with
// the error icon; files that could not be written are skipped and named in `message` (one
// line each, to show with the warning icon) while the script path is still returned.
std::optional<QString> ExtractAttachedFiles(const QString& programPath, QString* message);
// Deletes what the last ExtractAttachedFiles unpacked: the temporary folder with its
// contents, and the shared libraries that did not exist beside the executable before.
// Errors are ignored.
void RemoveExtractedFiles();

// Makes the termination signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT) remove what
// ExtractAttachedFiles unpacked, then end the process by the signal as its default action
// would. Signals that were ignored when the program started stay ignored. False when the
// handling could not be set up.
bool RemoveExtractedFilesOnSignals();

// Writes a standalone executable: the interpreter's program image (without any data it
// carries itself), then the script in the ".kvx" form (named after the script, extension
// ".kvx") and the files, laid out as above. The output is made executable. On failure
// returns false and a description in `error`; an existing output file is then unchanged.
bool PackExecutable(const QString& interpreterPath, const QString& scriptPath,
                    const QStringList& files, const QString& outputPath, QString* error);

} // namespace kvs
