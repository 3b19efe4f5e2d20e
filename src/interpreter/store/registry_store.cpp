/*
 * Keeps a Windows-style registry in an SQLite database. Keys form a tree in the keys table, each
 * row pointing at its parent's id, and values sit in vals under their key's id. Names are matched
 * by their case-folded form, while the spelling first written is kept for listing. Each public
 * operation goes through Run, which opens a transaction, runs an attempt and commits it on
 * success, repeating the whole attempt through Retried while the database reports busy. Attempts
 * therefore reset their outputs at the start. failure_ carries the last operation's error text,
 * starting from any error of opening.
 */
#include "store/registry_store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace kvs {
namespace {

// IsRegistryRoot accepts these names in any case; PathNames accepts any root name and upper-cases
// it.
constexpr std::array<QStringView, 7> kRoots = {
    u"HKEY_CLASSES_ROOT",     u"HKEY_CURRENT_USER",   u"HKEY_LOCAL_MACHINE", u"HKEY_USERS",
    u"HKEY_PERFORMANCE_DATA", u"HKEY_CURRENT_CONFIG", u"HKEY_DYN_DATA"};

// Keys: a root has the parent 0. Names are found by their case-folded form.
constexpr char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE IF NOT EXISTS vals(
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data,
  PRIMARY KEY(key, fold));
)";

// One prepared statement; finalized when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves stmt_ null and its error in rc_; Step then returns that error
    // without running anything.
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc_ != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    // Finalizing a null statement is a no-op in SQLite, so this also holds after a failed prepare.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int i, qint64 v) { Keep(sqlite3_bind_int64(stmt_, i, v)); }
    void Bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this method
        // returns.
        Keep(sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void BindBlob(int i, const QByteArray& bytes) {
        // An empty array is bound as a zero-length blob, so the stored value stays a blob rather
        // than NULL.
        Keep(bytes.isEmpty() ? sqlite3_bind_zeroblob(stmt_, i, 0)
                             : sqlite3_bind_blob(stmt_, i, bytes.constData(), int(bytes.size()),
                                                 SQLITE_TRANSIENT));
    }
    // SQLITE_ROW, SQLITE_DONE or an error (also the error of preparing the statement or of
    // binding a parameter).
    int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
    // SQLITE_OK when the statement ran to its end, else the error.
    int Run() {
        const int rc = Step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    qint64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString Text(int column) const {
        // The stored UTF-8 bytes are taken through the blob accessor as they are; the length is
        // asked after the pointer.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }
    QByteArray Bytes(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }

private:
    void Keep(int rc) {
        // Keeps only the first error, so Step reports the earliest failure of preparing or
        // binding.
        if (rc_ == SQLITE_OK) rc_ = rc;
    }

    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK; // the first error of preparing and binding
};

QString Folded(QStringView name) {
    return name.toString().toCaseFolded();
}

// The names of a key's full path: the root (upper case) and the names of the key path.
QStringList PathNames(QStringView root, QStringView keyPath) {
    QStringList names{root.toString().toUpper()};
    for (QStringView part : keyPath.split(u'\\', Qt::SkipEmptyParts))
        names.append(part.toString());
    return names;
}

// A transaction that rolls back unless committed. A writing one takes the write lock at once:
// a transaction that first reads and then asks for the lock may be refused without waiting.
class Transaction {
public:
    Transaction(sqlite3* db, bool write) : db_(db) {
        // begun_ holds the result of BEGIN; anything but SQLITE_OK means no transaction was
        // opened, and the destructor then does nothing.
        begun_ = sqlite3_exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    }
    ~Transaction() {
        // A transaction that was not committed, including one whose attempt failed, is rolled back
        // here.
        if (begun_ == SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // SQLITE_OK when the transaction is open, else the error of beginning it.
    int Begun() const { return begun_; }
    int Commit() {
        const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        // A commit that failed has left the transaction open: the destructor rolls it back.
        if (rc == SQLITE_OK) begun_ = SQLITE_ERROR;
        return rc;
    }

private:
    sqlite3* db_;
    int begun_;
};

bool Busy(int rc) {
    // Masks to the primary result code, so extended busy codes also count as busy.
    return (rc & 0xff) == SQLITE_BUSY;
}

// Gives the result code of attempt, tried again while the store is busy. Each try waits for
// another connection's lock (SQLite's busy timeout) as long as time is left: some conflicts
// are given back at once instead of waited for.
template <typename Attempt> int Retried(sqlite3* db, Attempt&& attempt) {
    // The whole wait is bounded by kStoreWaitMs. Each try may block only for the time left, and
    // once the deadline has passed the last result is returned even if it is busy.
    const QDeadlineTimer deadline(RegistryStore::kStoreWaitMs);
    for (;;) {
        sqlite3_busy_timeout(db, int(deadline.remainingTime()));
        const int rc = attempt();
        if (!Busy(rc) || deadline.hasExpired()) return rc;
        // A short pause before retrying a conflict that SQLite returned without waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

QString Reason(int rc) {
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

bool IsRegistryRoot(QStringView root) {
    for (QStringView known : kRoots)
        if (root.compare(known, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString RegistryStore::DefaultPath() {
    // The database lies in the user's configuration folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillmor/registry.sqlite");
}

RegistryStore::RegistryStore(const QString& path, bool create) {
    // With no existing file and create false, the store stays closed without a failure: reads give
    // nothing and writes report "no store".
    const bool existed = !path.isEmpty() && QFileInfo::exists(path);
    if (!existed && !create) return;
    if (path.isEmpty()) {
        openFailure_ = failure_ = QStringLiteral("no configuration folder");
        return;
    }
    if (!existed && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        openFailure_ = failure_ = QStringLiteral("the folder of %1 cannot be made").arg(path);
        return;
    }
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
        // A newly created store is made readable and writable by its owner only.
        if (!existed) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // With a write-ahead log readers and a writer do not wait for each other; a commit
        // is kept safe by the log, which is synced when it is copied into the store.
        sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        rc = Retried(db_, [this] {
            // A store that cannot change its journal (a read-only one) is still read.
            const int journal =
                sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            // Only a busy journal change is retried. Any other journal error is ignored and the
            // schema is still run, and its tables are created only if they are absent.
            return Busy(journal) ? journal : sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
        });
    }
    if (rc != SQLITE_OK) {
        openFailure_ = failure_ = Reason(rc);
        // The handle is closed even after a failed open, since SQLite may return one. A null db_
        // marks the store as closed for Run.
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

RegistryStore::~RegistryStore() {
    sqlite3_close(db_);
}

template <typename Attempt> bool RegistryStore::Run(Access access, Attempt&& attempt) {
    // Each call starts from the opening error, so an earlier operation's failure does not linger.
    failure_ = openFailure_;
    if (!db_) {
        // No store: nothing to read, and nowhere to write.
        if (!Failed() && access == Access::Write) failure_ = QStringLiteral("no store");
        return false;
    }
    // The transaction is created inside the retried lambda, so a busy attempt is rolled back and
    // started over entirely.
    const int rc = Retried(db_, [&] {
        Transaction transaction(db_, access == Access::Write);
        int result = transaction.Begun();
        if (result == SQLITE_OK) result = attempt();
        // The attempt is committed only when it succeeded; otherwise the transaction's destructor
        // rolls it back.
        return result == SQLITE_OK ? transaction.Commit() : result;
    });
    if (rc != SQLITE_OK) failure_ = Reason(rc);
    return rc == SQLITE_OK;
}

// SQLITE_OK with the key's id, or with nothing when the key does not exist; else the error.
int RegistryStore::FindKey(QStringView root, QStringView keyPath,
                           std::optional<qint64>& key) const {
    // Walks from parent 0 down one name at a time, so three names mean up to three lookups. A
    // missing name stops the walk with SQLITE_OK and no key.
    key.reset();
    qint64 id = 0;
    for (const QString& name : PathNames(root, keyPath)) {
        Statement step(db_, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        step.Bind(1, id);
        step.Bind(2, Folded(name));
        const int rc = step.Step();
        if (rc == SQLITE_DONE) return SQLITE_OK;
        if (rc != SQLITE_ROW) return rc;
        id = step.Int(0);
    }
    key = id;
    return SQLITE_OK;
}

// Creates each missing key along the path, from the root down, and leaves key at the last one's
// id.
int RegistryStore::MakeKey(QStringView root, QStringView keyPath, qint64& key) {
    key = 0;
    for (const QString& name : PathNames(root, keyPath)) {
        // DO NOTHING keeps an existing row, so a key keeps the spelling it was first created with.
        Statement insert(db_, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(parent, fold) DO NOTHING");
        insert.Bind(1, key);
        insert.Bind(2, name);
        insert.Bind(3, Folded(name));
        if (const int rc = insert.Run(); rc != SQLITE_OK) return rc;
        Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        find.Bind(1, key);
        find.Bind(2, Folded(name));
        const int rc = find.Step();
        // The row was just inserted or was already present, so its absence is reported as
        // corruption.
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
        key = find.Int(0);
    }
    return SQLITE_OK;
}

bool RegistryStore::CreateKey(QStringView root, QStringView keyPath) {
    return Run(Access::Write, [&] {
        qint64 key;
        return MakeKey(root, keyPath, key);
    });
}

bool RegistryStore::SetValue(QStringView root, QStringView keyPath, const QString& name,
                             const RegistryValue& value) {
    // Missing keys on the path are created, so setting a value under a new path makes the whole
    // path.
    return Run(Access::Write, [&] {
        qint64 key;
        if (const int rc = MakeKey(root, keyPath, key); rc != SQLITE_OK) return rc;
        // On conflict only type and data change, so the name keeps its first spelling and the row
        // keeps its rowid, which fixes its place in ValueNames.
        Statement set(db_,
                      "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, "
                      "data = excluded.data");
        set.Bind(1, key);
        set.Bind(2, name);
        set.Bind(3, Folded(name));
        set.Bind(4, qint64(value.type));
        switch (value.type) {
        case RegistryType::Binary:
            set.BindBlob(5, value.bytes);
            break;
        case RegistryType::Number:
            set.Bind(5, qint64(value.number));
            break;
        // String, ExpandString, MultiString and any other type store the text.
        default:
            set.Bind(5, value.text);
            break;
        }
        return set.Run();
    });
}

std::optional<RegistryValue> RegistryStore::Value(QStringView root, QStringView keyPath,
                                                  const QString& name) {
    std::optional<RegistryValue> value;
    const bool read = Run(Access::Read, [&] {
        // Reset at each try, since Retried may repeat the attempt.
        value.reset();
        std::optional<qint64> key;
        // A missing key returns SQLITE_OK with no value, so both not found and failure give
        // nullopt; failure_ tells them apart.
        if (const int rc = FindKey(root, keyPath, key); rc != SQLITE_OK || !key) return rc;
        Statement get(db_, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
        get.Bind(1, *key);
        get.Bind(2, Folded(name));
        const int rc = get.Step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_OK : rc;
        RegistryValue& found = value.emplace();
        found.type = RegistryType(get.Int(0));
        switch (found.type) {
        case RegistryType::Binary:
            found.bytes = get.Bytes(1);
            break;
        case RegistryType::Number:
            // Numbers are stored as 64-bit integers and read back narrowed to 32 bits.
            found.number = qint32(get.Int(1));
            break;
        case RegistryType::String:
        case RegistryType::ExpandString:
        case RegistryType::MultiString:
            found.text = get.Text(1);
            break;
        default:
            // A type this program does not write: its data as bytes.
            found.type = RegistryType::Binary;
            found.bytes = get.Bytes(1);
            break;
        }
        return SQLITE_OK;
    });
    // A failed read discards anything found before the failure.
    if (!read) value.reset();
    return value;
}

bool RegistryStore::KeyExists(QStringView root, QStringView keyPath) {
    std::optional<qint64> key;
    // False both when the key is missing and when the read failed.
    return Run(Access::Read, [&] { return FindKey(root, keyPath, key); }) && key;
}

std::optional<QStringList> RegistryStore::Names(const char* sql, QStringView root,
                                                QStringView keyPath) {
    std::optional<QStringList> names;
    const bool read = Run(Access::Read, [&] {
        names.reset();
        std::optional<qint64> key;
        // A missing key gives nullopt; an existing key with no entries gives an empty list.
        if (const int rc = FindKey(root, keyPath, key); rc != SQLITE_OK || !key) return rc;
        Statement list(db_, sql);
        list.Bind(1, *key);
        QStringList& found = names.emplace();
        int rc;
        while ((rc = list.Step()) == SQLITE_ROW)
            found.append(list.Text(0));
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
    if (!read) names.reset();
    return names;
}

std::optional<QStringList> RegistryStore::SubkeyNames(QStringView root, QStringView keyPath) {
    // Listed by folded name, so subkeys come in case-insensitive order.
    return Names("SELECT name FROM keys WHERE parent = ?1 ORDER BY fold", root, keyPath);
}

std::optional<QStringList> RegistryStore::ValueNames(QStringView root, QStringView keyPath) {
    // rowid order is the order in which the values were first set.
    return Names("SELECT name FROM vals WHERE key = ?1 ORDER BY rowid", root, keyPath);
}

bool RegistryStore::DeleteValue(QStringView root, QStringView keyPath, const QString& name) {
    bool deleted = false;
    const bool ran = Run(Access::Write, [&] {
        deleted = false;
        std::optional<qint64> key;
        if (const int rc = FindKey(root, keyPath, key); rc != SQLITE_OK || !key) return rc;
        Statement remove(db_, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        remove.Bind(1, *key);
        remove.Bind(2, Folded(name));
        const int rc = remove.Run();
        // sqlite3_changes counts the rows this DELETE removed, so false means the value was not
        // there.
        deleted = rc == SQLITE_OK && sqlite3_changes(db_) > 0;
        return rc;
    });
    return ran && deleted;
}

RegistryStore::DeleteResult RegistryStore::DeleteKey(QStringView root, QStringView keyPath,
                                                     bool withSubkeys) {
    // A path that names only a root is refused; root "HKEY_USERS" with keyPath "\", for example,
    // gives one name. failure_ is cleared because no store error occurred.
    if (PathNames(root, keyPath).size() < 2) {
        failure_.clear();
        return DeleteResult::Failed;
    }
    DeleteResult result = DeleteResult::Failed;
    const bool ran = Run(Access::Write, [&] {
        result = DeleteResult::Failed;
        std::optional<qint64> key;
        if (const int rc = FindKey(root, keyPath, key); rc != SQLITE_OK || !key) {
            if (rc == SQLITE_OK) result = DeleteResult::NotFound;
            return rc;
        }
        // Without withSubkeys, a key that has children is left alone: SQLITE_OK commits the
        // unchanged transaction and the result is HasSubkeys.
        if (!withSubkeys) {
            Statement children(db_, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
            children.Bind(1, *key);
            const int rc = children.Step();
            if (rc == SQLITE_ROW) result = DeleteResult::HasSubkeys;
            if (rc != SQLITE_DONE) return rc == SQLITE_ROW ? SQLITE_OK : rc;
        }
        // The recursive query collects the key and all its descendants; the values are deleted
        // first, then the keys themselves.
        static constexpr char kTree[] =
            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
            "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
        for (const char* remove :
             {"DELETE FROM vals WHERE key IN tree", "DELETE FROM keys WHERE id IN tree"}) {
            Statement statement(db_, (QByteArray(kTree) + remove).constData());
            statement.Bind(1, *key);
            if (const int rc = statement.Run(); rc != SQLITE_OK) return rc;
        }
        // Set only after both deletions succeeded.
        result = DeleteResult::Deleted;
        return SQLITE_OK;
    });
    // A failed run overrides whatever the attempt set.
    return ran ? result : DeleteResult::Failed;
}

} // namespace kvs
