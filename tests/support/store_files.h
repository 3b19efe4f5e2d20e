// The registry store's file in tests: damaged in place, or held locked by a connection of
// its own as another program would hold it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace kvs::test {

// Overwrites the first bytes of the store (its header); false when that failed.
inline bool DamageStore(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(QByteArray(32, 'x')) == 32;
}

// A connection that holds the store locked against every other connection (reading too)
// until it is released or destroyed.
class StoreLock {
public:
    explicit StoreLock(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        locked_ = sqlite3_exec(db_,
                               "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                               "CREATE TABLE held(x)",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLock() { Release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Locked() const { return locked_; }
    // Closes the connection, rolling back: in the exclusive locking mode only that gives the
    // store back.
    void Release() {
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

} // namespace kvs::test
