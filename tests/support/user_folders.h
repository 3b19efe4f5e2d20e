// The user's configuration and data folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME) in a
// temporary folder for as long as the object lives, so that a test never touches the real
// user's registry store or desktop files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace kvs::test {

class TemporaryUserFolders {
public:
    TemporaryUserFolders()
        : savedConfig_(Saved("XDG_CONFIG_HOME")), savedData_(Saved("XDG_DATA_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    }
    ~TemporaryUserFolders() {
        Restore("XDG_CONFIG_HOME", savedConfig_);
        Restore("XDG_DATA_HOME", savedData_);
    }
    TemporaryUserFolders(const TemporaryUserFolders&) = delete;
    TemporaryUserFolders& operator=(const TemporaryUserFolders&) = delete;

    bool isValid() const { return home_.isValid(); }
    // A path in the temporary folder; "config" and "data" are the user's folders.
    QString filePath(const QString& name) const { return home_.filePath(name); }

private:
    static std::optional<QByteArray> Saved(const char* name) {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qgetenv(name);
    }
    static void Restore(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    QTemporaryDir home_;
    std::optional<QByteArray> savedConfig_;
    std::optional<QByteArray> savedData_;
};

} // namespace kvs::test
