// The registry and settings files read: "設定" (a registry value, a key of the settings file
// or an application setting), and the lists of a registry key's subkeys and values.
#include "functions/function_handlers.h"
#include "store/ini_file.h"
#include "store/registry_store.h"
#include "store/setting_targets.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/script_files.h"

#include <string_view>

namespace kvs {

using namespace Qt::Literals::StringLiterals;
namespace {

// A registry value as scripts read it.
QString ValueText(const RegistryValue& value) {
    switch (value.type) {
    case RegistryType::Number:
        return QString::number(value.number);
    case RegistryType::Binary:
        return BytesToList(value.bytes);
    case RegistryType::MultiString: {
        // Each item followed by a line break.
        QString text = value.text;
        while (text.endsWith(QChar(0)))
            text.chop(1);
        text.replace(QChar(0), u"\r\n"_s);
        return text + u"\r\n"_s;
    }
    default:
        return value.text.left(value.text.indexOf(QChar(0)));
    }
}

// A value of the store as scripts read it; nothing when it is not there. A store that cannot
// be read is reported with what names the value (its root, or the section of an application
// setting): the caller then gives no default.
std::optional<QString> ReadStored(Kvs& kvs, QStringView root, QStringView keyPath,
                                  const QString& name, const QString& what, bool& failed) {
    RegistryStore store(false);
    const std::optional<RegistryValue> value = store.Value(root, keyPath, name);
    failed = store.Failed();
    if (failed) kvs.ReportError(msg::kRegistryReadFailed, kIconError, what);
    return value ? std::optional(ValueText(*value)) : std::nullopt;
}

// "設定": target (raw) and default.
void FnSetting(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString target = raw.value(0);
    if (FindOutsideBrackets(target, u"の") < 0) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconError);
        return;
    }
    const QString fallback = raw.size() > 1 ? kvs.EvaluateValue(raw[1]) : QString();
    const QStringList parts = CutSettingTarget(target);
    std::optional<QString> found;
    bool failed = false;
    if (parts[0] == u"レジストリ") {
        const std::optional<RegistryPath> path = SplitRegistryPath(parts.mid(1).join(u"の"));
        if (path && IsRegistryRoot(path->root))
            found = ReadStored(kvs, path->root, path->keyPath, path->name, path->root, failed);
    } else if (parts[0] == u"設定ファイル") {
        if (parts.size() == 3 && !kvs.SettingsFilePath.isEmpty())
            found = ReadIniValue(ScriptPath(kvs.SettingsFilePath), parts[1], parts[2]);
    } else {
        found = ReadStored(kvs, kApplicationRoot, ApplicationSettingsKey(parts[0]), parts[1],
                           parts[0], failed);
    }
    if (!failed) result = found.value_or(fallback);
}

// The subkeys or the value names of "<root>\<key>".
template <bool Subkeys>
void FnRegistryList(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString path = kvs.EvaluateValue(args);
    const qsizetype slash = path.indexOf(u'\\');
    const QString root = slash < 0 ? path : path.left(slash);
    if (slash < 0 || !IsRegistryRoot(root)) {
        kvs.ReportError(msg::kKeyInvalid, kIconError, root);
        return;
    }
    RegistryStore store(false);
    const QString key = path.mid(slash + 1);
    const std::optional<QStringList> names =
        Subkeys ? store.SubkeyNames(root, key) : store.ValueNames(root, key);
    if (names) result = JoinAsList(*names);
    if (store.Failed()) kvs.ReportError(msg::kRegistryReadFailed, kIconError, root);
}

// clang-format off
constexpr FunctionRow kRegistryRows[] = {
    {u"設定", 1, u"を,で", FnSetting},
    {u"レジストリのサブキー一覧", 0, u"", FnRegistryList<true>},
    {u"レジストリの値一覧", 0, u"", FnRegistryList<false>},
};
// clang-format on

} // namespace

void RegisterRegistryFunctions(FunctionTable& table) {
    RegisterRows(table, kRegistryRows);
}

} // namespace kvs
