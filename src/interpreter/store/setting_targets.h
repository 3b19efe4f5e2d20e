// How scripts name what they keep: a target "レジストリの<root>\<key>\<value>",
// "設定ファイルの<section>の<key>" or "<section>の<key>" (an application setting).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kvs {

// The target cut at "の" outside brackets, each part without one pair of enclosing "「」".
QStringList CutSettingTarget(const QString& target);

// A registry path: the root before the first "\", the value name after the last, the key
// path between them.
struct RegistryPath {
    QString root;
    QString keyPath;
    QString name;
};
// Nothing when the text holds no "\".
std::optional<RegistryPath> SplitRegistryPath(const QString& path);

// The key of an application setting's section in the program's own area of the store.
QString ApplicationSettingsKey(QStringView section);

} // namespace kvs
