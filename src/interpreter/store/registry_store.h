// The registry: a per-user store of keys and typed values in an SQLite database under the
// user's configuration folder. Keys form trees under named roots; key and value names keep
// the case they were first written in and are found whatever their case. Every statement
// takes its names and data as bound parameters.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

struct sqlite3;

namespace kvs {

// Value types, numbered as the registry of the original platform numbers them.
enum class RegistryType : int {
    String = 1,
    ExpandString = 2,
    Binary = 3,
    Number = 4,
    MultiString = 7,
};

struct RegistryValue {
    RegistryType type = RegistryType::String;
    QString text;     // a string; a multi-string's items separated by U+0000
    QByteArray bytes; // binary data, zero bytes included
    qint32 number = 0;
};

// A plain string value.
inline RegistryValue StringValue(const QString& text) {
    RegistryValue value;
    value.text = text;
    return value;
}

// Whether scripts may name this root ("HKEY_CURRENT_USER" ...), in any case.
bool IsRegistryRoot(QStringView root);
// The program's own area: application settings and the protection setting. Scripts reach
// it only through the application-setting forms, never by a registry path.
inline constexpr QStringView kApplicationRoot = u"QUILLMOR";

// One connection to the store. Every operation is one transaction; an operation that meets
// another program's lock waits for it (up to kStoreWait in all) and is tried again, so that
// scripts running at the same time neither lose writes nor miss values. An operation that
// still fails gives false or nothing, and Failed() tells it apart from a value or key that
// is not there.
class RegistryStore {
public:
    // $XDG_CONFIG_HOME/Quillmor/registry.sqlite
    static QString DefaultPath();
    // How long an operation waits for another program's lock before it fails.
    static constexpr int kStoreWaitMs = 5000;

    // Opens the store at path. Without create a store that does not exist yet is not made:
    // reading needs no store, and finds nothing in it. A store that cannot be opened (or is
    // damaged) fails every operation.
    RegistryStore(const QString& path, bool create);
    explicit RegistryStore(bool create) : RegistryStore(DefaultPath(), create) {}
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Whether the last operation (or the opening) failed, and why, in SQLite's words.
    bool Failed() const { return !failure_.isEmpty(); }
    const QString& Failure() const { return failure_; }

    // Key paths are names separated by "\" (empty names are skipped); the root is the
    // first name of a key's full path.
    // Sets a value, making the key and the keys above it when missing.
    bool SetValue(QStringView root, QStringView keyPath, const QString& name,
                  const RegistryValue& value);
    // Makes the key (and the keys above it) when missing.
    bool CreateKey(QStringView root, QStringView keyPath);
    // Nothing when the key or the value does not exist (or the store failed).
    std::optional<RegistryValue> Value(QStringView root, QStringView keyPath, const QString& name);
    bool KeyExists(QStringView root, QStringView keyPath);
    // The names of a key's subkeys (by name) and values (in the order they were made);
    // nothing when the key does not exist (or the store failed).
    std::optional<QStringList> SubkeyNames(QStringView root, QStringView keyPath);
    std::optional<QStringList> ValueNames(QStringView root, QStringView keyPath);
    // True when the value was there and is gone.
    bool DeleteValue(QStringView root, QStringView keyPath, const QString& name);

    enum class DeleteResult { Deleted, NotFound, HasSubkeys, Failed };
    // Deletes a key below a root with its values; with its subkeys only when asked, all in
    // one transaction. A root itself is never deleted.
    DeleteResult DeleteKey(QStringView root, QStringView keyPath, bool withSubkeys);

private:
    enum class Access { Read, Write };
    // Runs attempt (which gives an SQLite result code) in a transaction, again while
    // another connection's lock is in the way; records the failure of the last try.
    template <typename Attempt> bool Run(Access access, Attempt&& attempt);
    int FindKey(QStringView root, QStringView keyPath, std::optional<qint64>& key) const;
    int MakeKey(QStringView root, QStringView keyPath, qint64& key);
    std::optional<QStringList> Names(const char* sql, QStringView root, QStringView keyPath);

    sqlite3* db_ = nullptr; // none: the store does not exist, or could not be opened
    QString openFailure_;   // why the store could not be opened
    QString failure_;
};

} // namespace kvs
