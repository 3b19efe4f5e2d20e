/*
 * Builds, checks, stores and reads the protection key, a digit string that names which command
 * groups are blocked. A key is a check digit, one digit per group, and a closing 0, valid when its
 * weighted digit sum is a multiple of ten. ReadProtection turns the stored value into a setting,
 * LoadProtection copies it into the interpreter, and CheckProtection consults it before a
 * protected command runs.
 */
#include "runtime/protection.h"

#include "runtime/kvs.h"
#include "store/registry_store.h"

#include <algorithm>

namespace kvs {

using namespace Qt::Literals::StringLiterals;
namespace {

// Digits at even positions weigh 1 and those at odd positions weigh 3.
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
    // The leading 0 gives each body digit the weight it will have behind the check digit, which
    // weighs 1. For groups "13", "0130" sums to 6, the check is 4 and the key is "4130", whose sum
    // 4+3+3+0 is 10.
    const int sum = WeightedSum(u'0' + body);
    const int check = (10 - sum % 10) % 10;
    return QString::number(check) + body;
}

bool ProtectionKeyValid(const QString& key) {
    // An empty key counts as valid.
    if (key.isEmpty()) return true;
    if (key.size() < 2 || !AllDigits(key)) return false;
    return WeightedSum(key) % 10 == 0;
}

bool WriteProtectionKey(const QString& key) {
    RegistryStore store(true);
    if (key.isEmpty()) {
        // An empty key removes the stored value instead of writing an empty one.
        store.DeleteValue(kApplicationRoot, kProtectionKeyPath, kProtectionValueName.toString());
        return !store.Failed();
    }
    return store.SetValue(kApplicationRoot, kProtectionKeyPath, kProtectionValueName.toString(),
                          StringValue(key));
}

ProtectionSetting ProtectionOf(const QString& key) {
    ProtectionSetting setting;
    // The first and last characters, the check digit and the closing digit, are skipped, so "4130"
    // sets groups 1 and 3.
    for (qsizetype i = 1; i + 1 < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c >= u'0' && c <= u'9') setting.groups[c - u'0'] = true;
    }
    setting.damaged = !ProtectionKeyValid(key);
    return setting;
}

ProtectionSetting ReadProtection() {
    // Reading never makes the store: a user without one has no setting.
    RegistryStore store(false);
    const std::optional<RegistryValue> value =
        store.Value(kApplicationRoot, kProtectionKeyPath, kProtectionValueName.toString());
    QString unreadable;
    // A store that fails or a value that is not text makes every group blocked and the setting
    // damaged, with the reason kept for DescribeProtection.
    if (store.Failed())
        unreadable = RegistryStore::DefaultPath() + u": "_s + store.Failure();
    else if (!value)
        return ProtectionSetting();
    else if (value->type != RegistryType::String)
        unreadable = u"the stored setting is no text"_s;
    else
        return ProtectionOf(value->text.trimmed());
    ProtectionSetting strictest;
    strictest.groups.fill(true);
    strictest.damaged = true;
    strictest.unreadable = unreadable;
    return strictest;
}

QString DescribeProtection(const ProtectionSetting& setting) {
    if (!setting.unreadable.isEmpty())
        return u"groups: all (the setting cannot be read: "_s + setting.unreadable + u')';
    QString groups;
    for (int group = 0; group < kProtectionGroups; ++group)
        if (setting.groups[group]) groups += QChar(u'0' + group);
    return u"groups: "_s + (groups.isEmpty() ? u"none"_s : groups) +
           (setting.damaged ? u" (damaged)"_s : QString());
}

void Kvs::LoadProtection() {
    const ProtectionSetting setting = ReadProtection();
    // The equal sizes let the copy fill the interpreter's array exactly.
    static_assert(sizeof(ProtectionGroups) == sizeof(setting.groups));
    std::copy(setting.groups.begin(), setting.groups.end(), ProtectionGroups);
    if (setting.damaged) ReportError(msg::kProtectionSettingsBroken, kIconInformation);
}

bool Kvs::CheckProtection(int group) {
    // A group number outside the known groups is never blocked.
    if (group < 0 || group >= kProtectionGroups) return true;
    // Blocking group 2 also blocks group 3.
    bool blocked = ProtectionGroups[group] || (group == 3 && ProtectionGroups[2]);
    QString statement = RunningStatement();
    statement.remove(kSplitMark);
    // With group 4 set, any check that is not already blocked asks the user first, and answering
    // No blocks the command.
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
