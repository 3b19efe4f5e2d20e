// The registry: a per-user store of keys and typed values in an SQLite database under the
// user's configuration folder. Keys form trees under named roots; key and value names keep
// the case they were first written in and are found whatever their case. Every statement
// takes its names and data as bound parameters.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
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

class RegistryStore {
public:
    // $XDG_CONFIG_HOME/Quillmor/registry.sqlite
    static QString DefaultPath();
    // The store at path; null when it cannot be opened. Without create, a store that does
    // not exist yet is not made (and null is returned): reading needs no store.
    static std::unique_ptr<RegistryStore> Open(const QString& path, bool create);
    static std::unique_ptr<RegistryStore> Open(bool create) { return Open(DefaultPath(), create); }
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Key paths are names separated by "\" (empty names are skipped); the root is the
    // first name of a key's full path.
    // Sets a value, making the key and the keys above it when missing.
    bool SetValue(QStringView root, QStringView keyPath, const QString& name,
                  const RegistryValue& value);
    // Makes the key (and the keys above it) when missing.
    bool CreateKey(QStringView root, QStringView keyPath);
    std::optional<RegistryValue> Value(QStringView root, QStringView keyPath,
                                       const QString& name) const;
    bool KeyExists(QStringView root, QStringView keyPath) const;
    // The names of a key's subkeys (by name) and values (in the order they were made);
    // nothing when the key does not exist.
    std::optional<QStringList> SubkeyNames(QStringView root, QStringView keyPath) const;
    std::optional<QStringList> ValueNames(QStringView root, QStringView keyPath) const;
    // True when the value was there and is gone.
    bool DeleteValue(QStringView root, QStringView keyPath, const QString& name);

    enum class DeleteResult { Deleted, NotFound, HasSubkeys, Failed };
    // Deletes a key below a root with its values; with its subkeys only when asked, all in
    // one transaction. A root itself is never deleted.
    DeleteResult DeleteKey(QStringView root, QStringView keyPath, bool withSubkeys);

private:
    explicit RegistryStore(sqlite3* db) : db_(db) {}
    std::optional<qint64> FindKey(QStringView root, QStringView keyPath) const;
    std::optional<qint64> MakeKey(QStringView root, QStringView keyPath);
    std::optional<QStringList> Names(const char* sql, QStringView root, QStringView keyPath) const;
    bool Execute(const char* sql);

    sqlite3* db_;
};

} // namespace kvs
