/*
 * Carries the interpreter's file access over POSIX calls. Names become the system's bytes and
 * back, and a regular file is opened only after its status is checked both before and after the
 * open. ReplaceFile and CopyRegularFile go through FileReplacement, which writes a temporary file
 * in the target's folder; Commit syncs, closes and renames it over the target. The order is Begin,
 * any number of Write calls, an optional SetModified, then Commit, and Discard removes whatever is
 * left. The write, sync and rename steps each pass through FailsNow, whose countdowns, set by
 * FailWriteStepForTesting, are shared by every writer in the process.
 */
#include "text/file_io.h"

#include "text/text_codec.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include <unicode/utf8.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

namespace {

// For calls done as far as they can be: their result changes nothing the caller does.
void BestEffort(int) {}

// Name bytes 0x80 to 0xFF that do not decode map to U+DC80 to U+DCFF, so byte 0xE9 becomes U+DCE9;
// bytes below 0x80 always decode, so the lower half of this block is never produced.
constexpr char16_t kEscapeBase = 0xDC00;

// ---- Failures on demand

struct InjectedFailure {
    // Calls of the step still to pass, the failing one included; 0 or less means no failure is
    // armed.
    int countdown = 0;
    // The errno value the failing call reports.
    int code = 0;
};
// One entry per WriteStep, indexed by its value; being global, a countdown runs across every file
// written, not one file.
std::array<InjectedFailure, 3> injected;

// Whether this step is the one that was asked to fail; errno is then its error.
bool FailsNow(WriteStep step) {
    InjectedFailure& f = injected[size_t(step)];
    // With countdown 2, the first call drops it to 1 and passes, the second drops it to 0 and
    // fails; after that it stays 0 and never fails again until rearmed.
    if (f.countdown <= 0 || --f.countdown > 0) return false;
    errno = f.code;
    return true;
}

// May write fewer bytes than asked; WriteAllTo loops on the count returned.
ssize_t WriteSome(int fd, const char* data, size_t size) {
    return FailsNow(WriteStep::Write) ? -1 : ::write(fd, data, size);
}

int SyncToDisk(int fd) {
    if (FailsNow(WriteStep::Sync)) return -1;
    // File systems that cannot sync (some special ones) say so; their data is not lost by it.
    const int result = ::fdatasync(fd);
    // errno keeps the real failure's value when it is passed on, which Commit and AppendToFile
    // read right after this call.
    return result != 0 && (errno == EINVAL || errno == ENOTSUP) ? 0 : result;
}

int RenameOver(const char* from, const char* to) {
    return FailsNow(WriteStep::Rename) ? -1 : ::rename(from, to);
}

// Writes all the bytes; the error number when any part failed.
std::optional<int> WriteAllTo(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Each call asks for at most 2^30 bytes; a short write just moves the pointer on and the
        // loop asks for the rest.
        const ssize_t n = WriteSome(fd, data, size_t(std::min<qsizetype>(left, 1 << 30)));
        if (n < 0) {
            // An interrupted call is retried with the same pointer and count.
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return std::nullopt;
}

// The kind of an entry from its mode.
EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    // FIFOs, sockets and devices all count as Special.
    return EntryKind::Special;
}

// The error of an entry that may not be read or written as a file.
std::optional<int> RefusedAsFile(mode_t mode) {
    // A folder gets the system's EISDIR, anything else that is not regular gets the module's own
    // code.
    if (S_ISDIR(mode)) return EISDIR;
    if (!S_ISREG(mode)) return kErrorNotRegularFile;
    return std::nullopt;
}

// A regular file opened for reading with its status, or -1 with errno set. The status is
// asked before the file is opened, so that a FIFO or a device is never opened at all, and
// again of what was opened.
int OpenRegular(const QByteArray& name, struct stat& status) {
    // stat follows links, so a link to a regular file is accepted.
    if (::stat(name.constData(), &status) != 0) return -1;
    if (const std::optional<int> refused = RefusedAsFile(status.st_mode)) {
        errno = *refused;
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting if the entry became a FIFO after the stat; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    // The second check looks at the opened descriptor itself, so an entry swapped between the stat
    // and the open is still refused.
    const std::optional<int> refused =
        ::fstat(fd, &status) != 0 ? std::optional(errno) : RefusedAsFile(status.st_mode);
    if (refused) {
        ::close(fd);
        errno = *refused;
        return -1;
    }
    // Blocking mode is given back for the reads that follow; if either fcntl fails the descriptor
    // simply stays nonblocking.
    BestEffort(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK));
    return fd;
}

// The path with the links of its last part followed to what they finally name (which need
// not exist); a loop is left for the system to report.
QByteArray FollowLinks(QByteArray path) {
    // At most 40 hops; past that the path is left as a link and the later open reports the loop.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        // A result that fills the whole buffer may be cut off, so the loop stops there rather than
        // use it.
        if (n <= 0 || n >= target.size()) break;
        target.truncate(n);
        // A relative target is taken from the link's folder: link /a/b/l pointing to ../c becomes
        // /a/b/../c.
        if (!target.startsWith('/')) target.prepend(path.left(path.lastIndexOf('/') + 1));
        path = target;
    }
    return path;
}

QDateTime ModifiedOf(const struct stat& status) {
    // Milliseconds since the epoch; the part of the nanoseconds below a millisecond is dropped.
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 +
                                          status.st_mtim.tv_nsec / 1000000);
}

struct ErrorWords {
    int code;
    const char16_t* words;
};
// FileErrorText scans this in order and the first matching code wins; a code not listed falls back
// to the system's text.
constexpr ErrorWords kErrorWords[] = {
    {ENOSPC, u"ディスクの空きがありません"},
    {EDQUOT, u"ディスクの使用量が割り当てを超えました"},
    {EFBIG, u"ファイルが大きすぎます"},
    {EIO, u"ディスクの読み書きでエラーが起きました"},
    {EACCES, u"アクセスが拒否されました"},
    {EPERM, u"この操作は許可されていません"},
    {EROFS, u"読み込み専用のディスクです"},
    {ENOENT, u"ファイルまたはフォルダが見つかりません"},
    {ENOTDIR, u"フォルダではありません"},
    {EISDIR, u"フォルダです"},
    {EEXIST, u"同じ名前のファイルがあります"},
    {ENOTEMPTY, u"フォルダが空ではありません"},
    {EBUSY, u"使用中です"},
    {ETXTBSY, u"実行中のプログラムのファイルです"},
    {ENAMETOOLONG, u"ファイル名が長すぎます"},
    {ELOOP, u"シンボリックリンクが多すぎます"},
    {EMFILE, u"開いているファイルが多すぎます"},
    {ENFILE, u"開いているファイルが多すぎます"},
    {ENOMEM, u"メモリが足りません"},
    {EXDEV, u"別のディスクへは移せません"},
    {EINVAL, u"引数が正しくありません"},
    {kErrorNotRegularFile, u"通常のファイルではありません（FIFO、ソケットまたはデバイス）"},
    {kErrorTooDeep, u"フォルダの階層が深すぎます"},
};

} // namespace

// ---- Names

QByteArray FileNameBytes(QStringView name) {
    // Only lone surrogates in U+DC80 to U+DCFF are escapes; a name with none goes straight through
    // toUtf8.
    const auto escaped = [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; };
    if (std::none_of(name.begin(), name.end(), escaped)) return name.toUtf8();
    QByteArray bytes;
    qsizetype run = 0; // the start of the text not yet written
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!escaped(name[i])) continue;
        // A lone escape only: a low surrogate after a high one is half of a character.
        if (i > 0 && name[i - 1].isHighSurrogate()) continue;
        // The run before the escape is converted whole, then the escape becomes its single byte:
        // U+DCE9 gives 0xE9.
        bytes += name.mid(run, i - run).toUtf8();
        bytes += char(name[i].unicode() - kEscapeBase);
        run = i + 1;
    }
    bytes += name.mid(run).toUtf8();
    return bytes;
}

QString FileNameText(QByteArrayView bytes) {
    // Valid UTF-8 decodes in one step; the loop below only runs for names with bad bytes.
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    QString text;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one well-formed character, or past the bytes of one ill-formed
        // sequence while setting c negative.
        U8_NEXT(s, i, n, c);
        if (c >= 0) {
            text += QString::fromUtf8(bytes.sliced(start, i - start));
        } else {
            // Every byte of an ill-formed sequence is 0x80 or above: each gets its escape.
            for (qsizetype b = start; b < i; ++b)
                text += QChar(kEscapeBase + s[b]);
        }
    }
    return text;
}

// ---- Failures

QString FileErrorText(int code) {
    for (const ErrorWords& w : kErrorWords)
        if (w.code == code) return QString::fromUtf16(w.words);
    // The system's message, read in the locale's encoding.
    return QString::fromLocal8Bit(std::strerror(code));
}

// ---- Entries

std::optional<EntryStatus> StatusOf(const QString& path, bool followLinks, int* error) {
    const QByteArray name = FileNameBytes(path);
    struct stat status;
    const int result =
        followLinks ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status);
    if (result != 0) {
        if (error) *error = errno;
        // A missing entry, or a path through something that is not a folder, is no failure: it
        // gives a status of kind Missing, with the error number still stored.
        if (errno == ENOENT || errno == ENOTDIR) return EntryStatus{};
        return std::nullopt;
    }
    return EntryStatus{KindOfMode(status.st_mode), qint64(status.st_size), ModifiedOf(status),
                       status.st_mode};
}

EntryKind KindOf(const QString& path, bool followLinks) {
    // An empty path is reported missing without asking the system.
    if (path.isEmpty()) return EntryKind::Missing;
    const std::optional<EntryStatus> status = StatusOf(path, followLinks);
    // Here any failure, not only a missing entry, counts as Missing.
    return status ? status->kind : EntryKind::Missing;
}

// ---- Reading

std::unique_ptr<QFile> OpenRegularFile(const QString& path, int* error) {
    struct stat status;
    const int fd = OpenRegular(FileNameBytes(path), status);
    // The error is written without a null check, so callers must pass an address.
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // The QFile takes over the descriptor and closes it when destroyed; only when its open fails
    // is the descriptor closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = EIO;
        return nullptr;
    }
    return file;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, int* error) {
    struct stat status;
    const int fd = OpenRegular(FileNameBytes(path), status);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    QByteArray bytes;
    // The size is only a reservation; the loop reads until end of file, so a file that grew or
    // shrank after the stat is still read whole.
    bytes.reserve(qsizetype(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

// ---- Writing

FileReplacement::FileReplacement(const QString& path) : target_(FollowLinks(FileNameBytes(path))) {}

FileReplacement::~FileReplacement() {
    Discard();
}

// Both fd_ and temporary_ are cleared, so a second call does nothing.
void FileReplacement::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    temporary_.clear();
}

std::optional<int> FileReplacement::Begin(std::optional<mode_t> mode) {
    // A second Begin first drops the temporary file of an earlier one.
    Discard();
    struct stat old;
    const bool exists = ::stat(target_.constData(), &old) == 0;
    // Only a missing target goes on; any other stat failure is returned.
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (const std::optional<int> refused = RefusedAsFile(old.st_mode)) return refused;
        // Write permission is asked of the old file even though only its folder is written, so a
        // file without write permission is not replaced.
        if (::access(target_.constData(), W_OK) != 0) return errno;
    }
    const qsizetype slash = target_.lastIndexOf('/');
    // A target without a slash lies in the current folder.
    const QByteArray folder = slash < 0 ? QByteArray("./") : target_.left(slash + 1);
    // A short name of its own, whatever the length of the file's name.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        // A random base-36 number gives a short name; with O_EXCL a name already taken fails with
        // EEXIST and another is tried, 101 attempts in all.
        temporary_ = folder + ".quillmor-" +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     exists || mode ? 0600 : 0666);
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();
            if (error != EEXIST || attempt == 100) return error;
        }
    }
    if (mode) {
        // Only the permission bits, set-id and sticky bits included, are taken from the given
        // mode.
        BestEffort(::fchmod(fd_, *mode & 07777));
    } else if (exists) {
        // The owner first: changing it may clear the set-id bits the mode then gives back.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            BestEffort(::fchown(fd_, old.st_uid, old.st_gid));
        BestEffort(::fchmod(fd_, old.st_mode & 07777));
    }
    return std::nullopt;
}

std::optional<int> FileReplacement::Write(QByteArrayView bytes) {
    // Write before Begin, or after a failed Write, reports EBADF.
    if (fd_ < 0) return EBADF;
    const std::optional<int> error = WriteAllTo(fd_, bytes);
    // A failed write discards the temporary file, so every later Write and Commit reports EBADF.
    if (error) Discard();
    return error;
}

void FileReplacement::SetModified(const QDateTime& when) {
    modified_ = when;
}

std::optional<int> FileReplacement::Commit() {
    if (fd_ < 0) return EBADF;
    // UTIME_OMIT leaves the access time alone; only the modification time is set, to the
    // millisecond.
    if (modified_.isValid()) {
        const qint64 ms = modified_.toMSecsSinceEpoch();
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        BestEffort(::futimens(fd_, times));
    }
    // Each errno is taken right after its call, since the close may overwrite the sync's error.
    const bool synced = SyncToDisk(fd_) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    // The descriptor counts as gone even when close failed, so Discard does not close it again.
    fd_ = -1;
    if (!synced || !closed) {
        Discard();
        // A sync failure is reported before a close failure.
        return synced ? closeError : syncError;
    }
    // rename replaces the target in one step: a reader sees the old file or the new one, never a
    // mix.
    if (RenameOver(temporary_.constData(), target_.constData()) != 0) {
        const int error = errno;
        Discard();
        return error;
    }
    // Cleared so that the destructor's Discard does not unlink the file that now has the target's
    // name.
    temporary_.clear();
    return std::nullopt;
}

std::optional<int> ReplaceFile(const QString& path, QByteArrayView bytes) {
    // On any early return the destructor removes the temporary file.
    FileReplacement file(path);
    if (const std::optional<int> error = file.Begin()) return error;
    if (const std::optional<int> error = file.Write(bytes)) return error;
    return file.Commit();
}

std::optional<int> AppendToFile(const QString& path, QByteArrayView bytes) {
    const QByteArray name = FileNameBytes(path);
    struct stat status;
    // Whether the file existed decides below whether a failure cuts it back or deletes it.
    const bool existed = ::stat(name.constData(), &status) == 0;
    if (!existed && errno != ENOENT) return errno;
    if (existed)
        if (const std::optional<int> refused = RefusedAsFile(status.st_mode)) return refused;
    const int fd = ::open(name.constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return errno;
    // Checked again on the descriptor in case the entry changed after the stat.
    std::optional<int> error =
        ::fstat(fd, &status) != 0 ? std::optional(errno) : RefusedAsFile(status.st_mode);
    if (error) {
        ::close(fd);
        return error;
    }
    // The length to cut back to when the append fails.
    const off_t oldSize = status.st_size;
    error = WriteAllTo(fd, bytes);
    if (!error && SyncToDisk(fd) != 0) error = errno;
    if (error) {
        // What was added goes again; a file this append made goes with it.
        if (existed) BestEffort(::ftruncate(fd, oldSize));
        ::close(fd);
        if (!existed) ::unlink(name.constData());
        return error;
    }
    // A failed close after a synced write still reports its error, without cutting the file back.
    if (::close(fd) != 0) return errno;
    return std::nullopt;
}

std::optional<int> CopyRegularFile(const QString& from, const QString& to) {
    struct stat status;
    const int source = OpenRegular(FileNameBytes(from), status);
    if (source < 0) return errno;
    FileReplacement target(to);
    // The source's whole mode goes to the copy; a failing Begin leaves error set, so the loop
    // never runs.
    std::optional<int> error = target.Begin(status.st_mode);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (!error) {
        const ssize_t n = ::read(source, buffer.data(), size_t(buffer.size()));
        if (n == 0) break;
        if (n < 0) {
            // On EINTR error stays empty and the read is tried again.
            if (errno != EINTR) error = errno;
            continue;
        }
        // A failed Write has already discarded the temporary file.
        error = target.Write(QByteArrayView(buffer.constData(), n));
    }
    ::close(source);
    // target's destructor removes what was written.
    if (error) return error;
    // The modification time comes from the status taken when the source was opened.
    target.SetModified(ModifiedOf(status));
    return target.Commit();
}

void FailWriteStepForTesting(WriteStep step, int nth, int code) {
    // nth 0 disarms the step, since FailsNow passes on a countdown of 0 or less.
    injected[size_t(step)] = InjectedFailure{nth, code};
}

} // namespace kvs
