/*
 * Keeps one lock file per identity in the user's runtime folder, shared through a single
 * process-wide CopyLock. ClaimCopyLock must be called first: it creates the lock file and tries it
 * once. AnotherCopyRunning then tries again on each call, so a copy that lost the race takes the
 * lock once the holder has ended.
 */
#include "services/single_copy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace kvs {
namespace {

struct CopyLock {
    std::unique_ptr<QLockFile> file;
    bool held = false;
};

CopyLock& Lock() {
    static CopyLock lock;
    return lock;
}

bool TryTake(CopyLock& lock) {
    // tryLock(0) does not wait, and a lock once held is never retried or released here.
    if (!lock.held) lock.held = lock.file->tryLock(0);
    return lock.held;
}

} // namespace

void ClaimCopyLock(const QString& identity) {
    CopyLock& lock = Lock();
    if (lock.file) return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) return;
    // The hex digest is cut to 32 characters, so the file name has a fixed length whatever the
    // identity.
    const QByteArray digest =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    lock.file = std::make_unique<QLockFile>(folder + QStringLiteral("/quillmor-copy-") +
                                            QString::fromLatin1(digest) + QStringLiteral(".lock"));
    // A copy may run for days: only a lock whose process has gone counts as stale.
    lock.file->setStaleLockTime(0);
    TryTake(lock);
}

bool AnotherCopyRunning() {
    CopyLock& lock = Lock();
    if (!lock.file || lock.held) return false;
    if (TryTake(lock)) return false;
    // Other lock errors, such as a folder that cannot be written, do not count as another copy.
    return lock.file->error() == QLockFile::LockFailedError;
}

} // namespace kvs
