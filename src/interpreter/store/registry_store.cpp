#include "store/registry_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <sqlite3.h>

namespace kvs {
namespace {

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
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }

    void Bind(int i, qint64 v) { ok_ &= sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK; }
    void Bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        ok_ &= sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    void BindBlob(int i, const QByteArray& bytes) {
        ok_ &= (bytes.isEmpty() ? sqlite3_bind_zeroblob(stmt_, i, 0)
                                : sqlite3_bind_blob(stmt_, i, bytes.constData(), int(bytes.size()),
                                                    SQLITE_TRANSIENT)) == SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or an error (also when a parameter could not be bound).
    int Step() { return stmt_ && ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool Done() { return Step() == SQLITE_DONE; }
    qint64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString Text(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }
    QByteArray Bytes(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = true;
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

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {
        open_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    explicit operator bool() const { return open_; }
    bool Commit() {
        if (!open_) return false;
        open_ = false;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

} // namespace

bool IsRegistryRoot(QStringView root) {
    for (QStringView known : kRoots)
        if (root.compare(known, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString RegistryStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillmor/registry.sqlite");
}

std::unique_ptr<RegistryStore> RegistryStore::Open(const QString& path, bool create) {
    if (path.isEmpty()) return nullptr;
    const bool existed = QFileInfo::exists(path);
    if (!existed) {
        if (!create) return nullptr;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return nullptr;
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<RegistryStore> store(new RegistryStore(db));
    // Another program may be writing: wait for it rather than fail.
    sqlite3_busy_timeout(db, 5000);
    if (!existed) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!store->Execute(kSchema)) return nullptr;
    return store;
}

RegistryStore::~RegistryStore() {
    sqlite3_close(db_);
}

bool RegistryStore::Execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<qint64> RegistryStore::FindKey(QStringView root, QStringView keyPath) const {
    qint64 id = 0;
    for (const QString& name : PathNames(root, keyPath)) {
        Statement step(db_, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        step.Bind(1, id);
        step.Bind(2, Folded(name));
        if (step.Step() != SQLITE_ROW) return std::nullopt;
        id = step.Int(0);
    }
    return id;
}

std::optional<qint64> RegistryStore::MakeKey(QStringView root, QStringView keyPath) {
    qint64 id = 0;
    for (const QString& name : PathNames(root, keyPath)) {
        Statement insert(db_, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(parent, fold) DO NOTHING");
        insert.Bind(1, id);
        insert.Bind(2, name);
        insert.Bind(3, Folded(name));
        if (!insert.Done()) return std::nullopt;
        Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        find.Bind(1, id);
        find.Bind(2, Folded(name));
        if (find.Step() != SQLITE_ROW) return std::nullopt;
        id = find.Int(0);
    }
    return id;
}

bool RegistryStore::CreateKey(QStringView root, QStringView keyPath) {
    Transaction transaction(db_);
    return transaction && MakeKey(root, keyPath) && transaction.Commit();
}

bool RegistryStore::SetValue(QStringView root, QStringView keyPath, const QString& name,
                             const RegistryValue& value) {
    Transaction transaction(db_);
    if (!transaction) return false;
    const std::optional<qint64> key = MakeKey(root, keyPath);
    if (!key) return false;
    Statement set(db_, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                       "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, "
                       "data = excluded.data");
    set.Bind(1, *key);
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
    default:
        set.Bind(5, value.text);
        break;
    }
    return set.Done() && transaction.Commit();
}

std::optional<RegistryValue> RegistryStore::Value(QStringView root, QStringView keyPath,
                                                  const QString& name) const {
    const std::optional<qint64> key = FindKey(root, keyPath);
    if (!key) return std::nullopt;
    Statement get(db_, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    get.Bind(1, *key);
    get.Bind(2, Folded(name));
    if (get.Step() != SQLITE_ROW) return std::nullopt;
    RegistryValue value;
    value.type = RegistryType(get.Int(0));
    switch (value.type) {
    case RegistryType::Binary:
        value.bytes = get.Bytes(1);
        break;
    case RegistryType::Number:
        value.number = qint32(get.Int(1));
        break;
    case RegistryType::String:
    case RegistryType::ExpandString:
    case RegistryType::MultiString:
        value.text = get.Text(1);
        break;
    default:
        // A type this program does not write: its data as bytes.
        value.type = RegistryType::Binary;
        value.bytes = get.Bytes(1);
        break;
    }
    return value;
}

bool RegistryStore::KeyExists(QStringView root, QStringView keyPath) const {
    return FindKey(root, keyPath).has_value();
}

std::optional<QStringList> RegistryStore::Names(const char* sql, QStringView root,
                                                QStringView keyPath) const {
    const std::optional<qint64> key = FindKey(root, keyPath);
    if (!key) return std::nullopt;
    Statement list(db_, sql);
    list.Bind(1, *key);
    QStringList names;
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW)
        names.append(list.Text(0));
    if (rc != SQLITE_DONE) return std::nullopt;
    return names;
}

std::optional<QStringList> RegistryStore::SubkeyNames(QStringView root, QStringView keyPath) const {
    return Names("SELECT name FROM keys WHERE parent = ?1 ORDER BY fold", root, keyPath);
}

std::optional<QStringList> RegistryStore::ValueNames(QStringView root, QStringView keyPath) const {
    return Names("SELECT name FROM vals WHERE key = ?1 ORDER BY rowid", root, keyPath);
}

bool RegistryStore::DeleteValue(QStringView root, QStringView keyPath, const QString& name) {
    const std::optional<qint64> key = FindKey(root, keyPath);
    if (!key) return false;
    Statement remove(db_, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    remove.Bind(1, *key);
    remove.Bind(2, Folded(name));
    return remove.Done() && sqlite3_changes(db_) > 0;
}

RegistryStore::DeleteResult RegistryStore::DeleteKey(QStringView root, QStringView keyPath,
                                                     bool withSubkeys) {
    if (PathNames(root, keyPath).size() < 2) return DeleteResult::Failed;
    Transaction transaction(db_);
    if (!transaction) return DeleteResult::Failed;
    const std::optional<qint64> key = FindKey(root, keyPath);
    if (!key) return DeleteResult::NotFound;
    if (!withSubkeys) {
        Statement children(db_, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        children.Bind(1, *key);
        const int rc = children.Step();
        if (rc == SQLITE_ROW) return DeleteResult::HasSubkeys;
        if (rc != SQLITE_DONE) return DeleteResult::Failed;
    }
    static constexpr char kTree[] = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                                    "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
    Statement values(db_, (QByteArray(kTree) + "DELETE FROM vals WHERE key IN tree").constData());
    values.Bind(1, *key);
    if (!values.Done()) return DeleteResult::Failed;
    Statement keys(db_, (QByteArray(kTree) + "DELETE FROM keys WHERE id IN tree").constData());
    keys.Bind(1, *key);
    if (!keys.Done()) return DeleteResult::Failed;
    return transaction.Commit() ? DeleteResult::Deleted : DeleteResult::Failed;
}

} // namespace kvs
