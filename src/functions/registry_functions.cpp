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

std::optional<QString> ReadRegistry(const QString& path) {
    const std::optional<RegistryPath> target = SplitRegistryPath(path);
    if (!target || !IsRegistryRoot(target->root)) return std::nullopt;
    const std::unique_ptr<RegistryStore> store = RegistryStore::Open(false);
    if (!store) return std::nullopt;
    const std::optional<RegistryValue> value =
        store->Value(target->root, target->keyPath, target->name);
    if (!value) return std::nullopt;
    return ValueText(*value);
}

std::optional<QString> ReadApplicationSetting(const QStringList& parts) {
    const std::unique_ptr<RegistryStore> store = RegistryStore::Open(false);
    if (!store) return std::nullopt;
    const std::optional<RegistryValue> value =
        store->Value(kApplicationRoot, ApplicationSettingsKey(parts[0]), parts[1]);
    if (!value) return std::nullopt;
    return ValueText(*value);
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
    if (parts[0] == u"レジストリ") {
        found = ReadRegistry(parts.mid(1).join(u"の"));
    } else if (parts[0] == u"設定ファイル") {
        if (parts.size() == 3 && !kvs.SettingsFilePath.isEmpty())
            found = ReadIniValue(ScriptPath(kvs.SettingsFilePath), parts[1], parts[2]);
    } else {
        found = ReadApplicationSetting(parts);
    }
    result = found.value_or(fallback);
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
    const std::unique_ptr<RegistryStore> store = RegistryStore::Open(false);
    if (!store) return;
    const QString key = path.mid(slash + 1);
    const std::optional<QStringList> names =
        Subkeys ? store->SubkeyNames(root, key) : store->ValueNames(root, key);
    if (names) result = JoinAsList(*names);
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
