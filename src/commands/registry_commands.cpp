// The registry, settings files and file types: "設定" writes a registry value, a key of the
// settings file or an application setting; "関連づけ" registers a file type; the registry,
// settings-file and file-type forms of "削除" (DeleteStoredItem); the setting item
// "設定ファイル".
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "store/desktop_file_types.h"
#include "store/ini_file.h"
#include "store/registry_store.h"
#include "store/setting_targets.h"
#include "text/brackets.h"
#include "text/byte_lists.h"
#include "text/file_io.h"
#include "text/numerics.h"
#include "text/script_files.h"

namespace kvs {

using namespace Qt::Literals::StringLiterals;
namespace {

constexpr QStringView kClassesRoot = u"HKEY_CLASSES_ROOT";

// The value of "設定" in the registry's form for the type named by the で argument; nothing
// (reported) when a number does not fit in 32 bits or a byte list holds an item that is no
// byte.
std::optional<RegistryValue> ValueOfType(Kvs& kvs, const QString& value, const QString& type,
                                         const QString& root) {
    RegistryValue out;
    if (type == u"数値") {
        const double number = num::IsNumeric(value) ? num::ParseNumber(value).value_or(0)
                                                    : num::LeadingNumber(num::NarrowDigits(value));
        const std::optional<qint32> n = num::ToInt32(number);
        if (!n) {
            kvs.ReportError(msg::kRegistryWriteFailed, kIconError, root);
            return std::nullopt;
        }
        out.type = RegistryType::Number;
        out.number = *n;
    } else if (type == u"バイナリ") {
        std::optional<QByteArray> bytes = ByteListBytes(value);
        if (!bytes) {
            kvs.ReportError(msg::kByteListInvalid, kIconInformation);
            return std::nullopt;
        }
        out.type = RegistryType::Binary;
        out.bytes = std::move(*bytes);
    } else if (type == u"複数行文字列") {
        out.type = RegistryType::MultiString;
        out.text = value;
        out.text.replace(u"\r\n"_s, QString(QChar(0)));
    } else {
        out.type = type == u"展開可能な文字列" ? RegistryType::ExpandString : RegistryType::String;
        out.text = value;
    }
    return out;
}

void WriteRegistryValue(Kvs& kvs, const QString& path, const QString& value, const QString& type) {
    if (!kvs.CheckProtection(0)) return;
    const std::optional<RegistryPath> target = SplitRegistryPath(path);
    if (!target) {
        kvs.ReportError(msg::kKeyInvalid, kIconError, path);
        return;
    }
    if (!IsRegistryRoot(target->root)) {
        kvs.ReportError(msg::kKeyInvalid, kIconError, target->root);
        return;
    }
    const std::optional<RegistryValue> typed = ValueOfType(kvs, value, type, target->root);
    if (!typed) return;
    RegistryStore store(true);
    if (!store.SetValue(target->root, target->keyPath, target->name, *typed))
        kvs.ReportError(msg::kRegistryWriteFailed, kIconError, target->root);
}

// A settings file that was not changed: when the file itself failed, with the cause.
void ReportSettingsFileFailure(Kvs& kvs, int error) {
    QString text = msg::Text(msg::kSettingsFileWriteFailed);
    if (error != 0) text += u"\\n"_s + FileErrorText(error);
    kvs.ReportErrorText(text, msg::Number(msg::kSettingsFileWriteFailed), kIconError);
}

void WriteSettingsFileKey(Kvs& kvs, const QStringList& parts, const QString& value) {
    if (!kvs.CheckProtection(1)) return;
    if (parts.size() != 3 || kvs.SettingsFilePath.isEmpty()) {
        kvs.ReportError(msg::kSettingInfoMissing, kIconError);
        return;
    }
    int error = 0;
    if (!WriteIniValue(ScriptPath(kvs.SettingsFilePath), parts[1], parts[2], value, &error))
        ReportSettingsFileFailure(kvs, error);
}

void WriteApplicationSetting(Kvs& kvs, const QStringList& parts, const QString& value) {
    if (parts.size() < 2) {
        kvs.ReportError(msg::kMissingCommandArguments, kIconError);
        return;
    }
    const QString key = ApplicationSettingsKey(parts[0]);
    RegistryStore store(true);
    if (value.isEmpty())
        store.DeleteValue(kApplicationRoot, key, parts[1]);
    else
        store.SetValue(kApplicationRoot, key, parts[1], StringValue(value));
    if (store.Failed()) kvs.ReportError(msg::kRegistryWriteFailed, kIconError, parts[0]);
}

// Text after a prefix, else nothing.
std::optional<QString> After(const QString& text, QStringView prefix) {
    if (!text.startsWith(prefix)) return std::nullopt;
    return text.mid(prefix.size());
}

void DeleteRegistryKey(Kvs& kvs, const QString& rawPath, const QString& mode) {
    if (!kvs.CheckProtection(0)) return;
    const QString path = kvs.EvaluateValue(rawPath);
    const qsizetype slash = path.indexOf(u'\\');
    const QString root = slash < 0 ? path : path.left(slash);
    const QString subkey = slash < 0 ? QString() : path.mid(slash + 1);
    if (!IsRegistryRoot(root)) {
        kvs.ReportError(msg::kKeyInvalid, kIconError, root);
        return;
    }
    const bool whole = mode == u"完全";
    // A key directly under a root holds what everything else is kept under.
    if (whole && QStringView(subkey).split(u'\\', Qt::SkipEmptyParts).size() == 1) {
        kvs.ReportError(msg::kRegistryKeyAffectsSystem, kIconError, path);
        return;
    }
    RegistryStore store(true);
    if (store.DeleteKey(root, subkey, whole) != RegistryStore::DeleteResult::Deleted)
        kvs.ReportError(msg::kRegistryDeleteFailed, kIconError, path);
}

void DeleteSettingsFileEntry(Kvs& kvs, const QString& text) {
    if (!kvs.CheckProtection(1)) return;
    const QString file =
        kvs.SettingsFilePath.isEmpty() ? QString() : ScriptPath(kvs.SettingsFilePath);
    const qsizetype no = FindOutsideBrackets(text, u"の");
    int error = 0;
    const bool removed = no >= 0 ? RemoveIniKey(file, kvs.EvaluateValue(text.left(no)),
                                                kvs.EvaluateValue(text.mid(no + 1)), &error)
                                 : RemoveIniSection(file, kvs.EvaluateValue(text), &error);
    if (!removed) ReportSettingsFileFailure(kvs, error);
}

void DeleteFileType(Kvs& kvs, QString rawExtension) {
    if (!kvs.CheckProtection(2)) return;
    if (rawExtension.endsWith(u"の")) rawExtension.chop(1);
    const QString extension = kvs.EvaluateValue(rawExtension);
    RegistryStore store(false);
    const std::optional<RegistryValue> type =
        store.Value(kClassesRoot, u'.' + extension, QString());
    // The extension's own key stays.
    if (store.Failed())
        kvs.ReportError(msg::kRegistryReadFailed, kIconError, kClassesRoot.toString());
    else if (type && !type->text.isEmpty() &&
             store.DeleteKey(kClassesRoot, type->text, true) == RegistryStore::DeleteResult::Failed)
        kvs.ReportError(msg::kRegistryDeleteFailed, kIconError, type->text);
    if (IsSafeExtension(extension)) UnregisterDesktopFileType(extension);
}

} // namespace

// "設定": を value, に target, で type.
void CmdSetting(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"に", u"で"});
    const QStringList args = kvs.GetArguments(line, particles);
    const QString value = kvs.EvaluateValue(args[0]);
    const QString target = args[1];
    const QString type = args[2].isEmpty() ? QString() : kvs.EvaluateValue(args[2]);
    const QStringList parts = CutSettingTarget(target);
    if (parts[0] == u"レジストリ" && parts.size() > 1)
        WriteRegistryValue(kvs, parts.mid(1).join(u"の"), value, type);
    else if (parts[0] == u"設定ファイル")
        WriteSettingsFileKey(kvs, parts, value);
    else
        WriteApplicationSetting(kvs, parts, value);
}

// "関連づけ": を extension, に command, として description, で icon.
void CmdAssociate(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList particles = Particles({u"を", u"に", u"として", u"で"});
    const QStringList args = kvs.GetArguments(line, particles);
    if (!kvs.CheckProtection(0)) return;
    const QString extension = kvs.EvaluateValue(args[0]);
    const QString command = kvs.EvaluateValue(args[1]);
    const QString description = kvs.EvaluateValue(args[2]);
    QString icon = args[3].isEmpty() ? QString() : kvs.EvaluateValue(args[3]);
    if (icon.isEmpty()) icon = command;
    // The extension names files and a MIME type: anything but plain characters is refused
    // before anything is written.
    std::optional<RegistryStore> store;
    if (IsSafeExtension(extension)) store.emplace(true);
    QString type;
    if (store) {
        const std::optional<RegistryValue> known =
            store->Value(kClassesRoot, u'.' + extension, QString());
        type = known ? known->text : QString();
        if (type.isEmpty() && !store->Failed()) {
            type = extension.toUpper() + u"File"_s;
            store->SetValue(kClassesRoot, u'.' + extension, QString(), StringValue(type));
        }
    }
    const bool written =
        store && !store->Failed() &&
        store->SetValue(kClassesRoot, type, QString(), StringValue(description)) &&
        store->SetValue(kClassesRoot, type + u"\\shell\\open\\command"_s, QString(),
                        StringValue(command)) &&
        store->SetValue(kClassesRoot, type + u"\\DefaultIcon"_s, QString(), StringValue(icon)) &&
        RegisterDesktopFileType(extension, command, description.isEmpty() ? type : description,
                                icon);
    if (!written) kvs.ReportError(msg::kRegistryWriteFailed, kIconError, kClassesRoot.toString());
}

bool DeleteStoredItem(Kvs& kvs, const QString& object, const QString& mode) {
    if (const auto path = After(object, u"レジストリの")) {
        DeleteRegistryKey(kvs, *path, mode.isEmpty() ? QString() : kvs.EvaluateValue(mode));
        return true;
    }
    if (const auto text = After(object, u"設定ファイルの")) {
        DeleteSettingsFileEntry(kvs, *text);
        return true;
    }
    for (QStringView word : {u"関連付け", u"関連づけ"}) {
        if (object.endsWith(word)) {
            DeleteFileType(kvs, object.chopped(word.size()));
            return true;
        }
    }
    return false;
}

// The setting item "設定ファイル": the settings file from now on (it need not exist yet).
void SetSettingsFile(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    kvs.SettingsFilePath = kvs.EvaluateValue(line.Object);
}

} // namespace kvs
