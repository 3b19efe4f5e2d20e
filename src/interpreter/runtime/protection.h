// The protection setting: which groups of system-affecting commands a user forbids.
//
// The setting is a text of decimal digits: a check digit, one digit per protected group,
// and a closing digit. The check digit is chosen so that the weighted sum of all digits,
// with weights 1, 3, 1, 3, ... from the first digit on, is a multiple of 10 (the rule of
// EAN codes). A single changed digit always breaks the rule, since the weights 1 and 3 are
// both prime to 10.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace kvs {

inline constexpr int kProtectionGroups = 10;

// The setting text for the given groups (digits 0-9, each at most once).
QString MakeProtectionKey(const QString& groups);
// True when the digits agree with their check digit (an empty text is valid: no groups).
bool ProtectionKeyValid(const QString& key);

// The setting lives in the registry store, as the value "Key" of this key of the program's
// own area (which scripts cannot reach by a registry path).
inline constexpr QStringView kProtectionKeyPath = u"Secure";
inline constexpr QStringView kProtectionValueName = u"Key";
// Writes the stored setting; an empty text removes it.
bool WriteProtectionKey(const QString& key);

// The setting in force for a run.
struct ProtectionSetting {
    std::array<bool, kProtectionGroups> groups{}; // the groups switched on
    bool damaged = false; // the text disagrees with its check digit, or cannot be read
    QString unreadable;   // why the stored setting cannot be read; then every group is on
};
// The groups a setting text names: each digit between the first and the last.
ProtectionSetting ProtectionOf(const QString& key);
// The stored setting: no group when there is none. A setting that cannot be read (a damaged
// or locked store, a value that is no text) counts as the strictest: every group is on.
ProtectionSetting ReadProtection();
// The setting as --protection-show tells it: "groups: " and the groups in force.
QString DescribeProtection(const ProtectionSetting& setting);

} // namespace kvs
