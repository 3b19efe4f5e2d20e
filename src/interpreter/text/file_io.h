// Files as the verbs and functions read and write them: one home for what may be opened,
// how a file is replaced or added to, and what a failure is called.
//
// - Names go to the system as UTF-8. A name whose bytes are not UTF-8 comes back with each
//   byte that does not decode as the lone surrogate U+DC00 + byte, and such a surrogate goes
//   back as its byte, so that every name a listing gives can be opened again.
// - Only regular files are read or written: a FIFO, a socket or a device is refused before
//   it is opened, so that nothing waits on it and nothing replaces it.
// - A file is replaced whole or not at all. The new bytes go to a temporary file beside it,
//   are flushed to the disk and checked, and only then take the old file's place, with the
//   old file's permissions and owner. An append that fails cuts the file back to its old
//   length. A failure is never taken for success: every write, the flush and the rename are
//   checked.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

#include <sys/types.h>

class QFile;

namespace kvs {

// ---- Names

QByteArray FileNameBytes(QStringView name);
QString FileNameText(QByteArrayView bytes);

// ---- Failures
//
// A failure is the system's error number (errno) or one of the codes below.

// The entry is a FIFO, a socket or a device.
inline constexpr int kErrorNotRegularFile = 0x10001;
// A folder lies deeper than the system can name by a path.
inline constexpr int kErrorTooDeep = 0x10002;

// The cause of a failure in words.
QString FileErrorText(int code);

// ---- Entries

enum class EntryKind { Missing, File, Folder, Link, Special };

struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    qint64 size = 0;
    QDateTime modified;
    mode_t mode = 0;
};
// What the path names; a symbolic link is taken as what it points to when `followLinks`
// (and one that points nowhere is missing then). A trailing "/" always follows the link, as
// the system reads such a path. Nothing on an error other than a missing entry.
std::optional<EntryStatus> StatusOf(const QString& path, bool followLinks, int* error = nullptr);
EntryKind KindOf(const QString& path, bool followLinks = true);

// ---- Reading

// The file opened for reading when it is a regular file (links followed); nothing, with the
// cause in `error`, otherwise. Never waits on a FIFO or a device.
std::unique_ptr<QFile> OpenRegularFile(const QString& path, int* error);
// The whole file, as above.
std::optional<QByteArray> ReadRegularFile(const QString& path, int* error);

// ---- Writing

// A file made anew beside the one it replaces. Nothing changes until Commit succeeds; a
// replacement that is destroyed before removes what it wrote.
class FileReplacement {
public:
    // Links are followed: the file a link points to is replaced, the link stays.
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the temporary file. Refuses a folder, a special file and a file that may not be
    // written. The new file gets `mode` when given, else the old file's permissions and
    // owner, else the usual permissions of a new file.
    std::optional<int> Begin(std::optional<mode_t> mode = std::nullopt);
    std::optional<int> Write(QByteArrayView bytes);
    // Gives the new file this modification time.
    void SetModified(const QDateTime& when);
    // Flushes the bytes to the disk and puts the new file in the old one's place.
    std::optional<int> Commit();

private:
    void Discard();

    QByteArray target_;
    QByteArray temporary_;
    int fd_ = -1;
    QDateTime modified_;
};

// The file's bytes replaced whole, or nothing changed; nothing when done, else the cause.
std::optional<int> ReplaceFile(const QString& path, QByteArrayView bytes);
// The bytes added at the end of the file (made when missing); on a failure the file keeps
// its old length.
std::optional<int> AppendToFile(const QString& path, QByteArrayView bytes);
// A regular file's bytes into the target, replacing it only once they are all there; the
// copy keeps the source's permissions and modification time.
std::optional<int> CopyRegularFile(const QString& from, const QString& to);

// ---- Failures on demand, for tests

enum class WriteStep { Write, Sync, Rename };
// The nth step of that kind from now on (1: the next) fails with the error number; 0 turns
// the failure off.
void FailWriteStepForTesting(WriteStep step, int nth, int code);

} // namespace kvs
