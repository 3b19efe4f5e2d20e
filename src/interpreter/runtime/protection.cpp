#include "runtime/protection.h"

#include "runtime/kvs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kvs {
namespace {

int WeightedSum(const QString& digits) {
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return sum;
}

bool AllDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

QString MakeProtectionKey(const QString& groups) {
    // The closing digit is 0; the check digit makes the weighted sum a multiple of 10.
    const QString body = groups + u'0';
    const int sum = WeightedSum(u'0' + body);
    const int check = (10 - sum % 10) % 10;
    return QString::number(check) + body;
}

bool ProtectionKeyValid(const QString& key) {
    if (key.isEmpty()) return true;
    if (key.size() < 2 || !AllDigits(key)) return false;
    return WeightedSum(key) % 10 == 0;
}

QString ProtectionSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillmor/settings.ini");
}

QString ReadProtectionKey() {
    QSettings settings(ProtectionSettingsFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Secure/Key")).toString().trimmed();
}

bool WriteProtectionKey(const QString& key) {
    QDir().mkpath(QFileInfo(ProtectionSettingsFile()).absolutePath());
    QSettings settings(ProtectionSettingsFile(), QSettings::IniFormat);
    if (key.isEmpty())
        settings.remove(QStringLiteral("Secure/Key"));
    else
        settings.setValue(QStringLiteral("Secure/Key"), key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void Kvs::LoadProtection() {
    const QString key = ReadProtectionKey();
    for (bool& g : ProtectionGroups)
        g = false;
    for (qsizetype i = 1; i + 1 < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c >= u'0' && c <= u'9') ProtectionGroups[c - u'0'] = true;
    }
    if (!ProtectionKeyValid(key)) ReportError(msg::kProtectionSettingsBroken, kIconInformation);
}

bool Kvs::CheckProtection(int group) {
    if (group < 0 || group >= kProtectionGroups) return true;
    bool blocked = ProtectionGroups[group] || (group == 3 && ProtectionGroups[2]);
    QString statement = LastStatement.Text;
    statement.remove(kSplitMark);
    if (!blocked && ProtectionGroups[4]) {
        const QString question = msg::Filled(msg::kConfirmSystemCommand, {statement});
        // No is the default: a question left unanswered must not let the command run.
        const int answer =
            Desktop().MessageBox(question, kButtonsYesNo | kIconWarning | kDefaultButton2,
                                 ProgramTitle, DesktopService::BoxKind::Message);
        if (answer == kAnswerNo) blocked = true;
    }
    if (!blocked) return true;
    ReportError(msg::kProtected, kIconError, statement);
    return false;
}

} // namespace kvs
