/*
 * Cuts script setting targets into parts, splits registry paths into root, key path and value
 * name, and builds the key that an application setting's section lives under.
 */
#include "store/setting_targets.h"

#include "text/brackets.h"

namespace kvs {

using namespace Qt::Literals::StringLiterals;

// Example: 設定ファイルの「a の b」の c gives 設定ファイル, a の b and c, because the middle の sits inside a
// balanced 「」 pair.
QStringList CutSettingTarget(const QString& target) {
    QStringList parts;
    qsizetype start = 0;
    for (;;) {
        // "の" is one character, so the next part starts one past it; a target without it gives one
        // part, and an empty target gives one empty part.
        const qsizetype no = FindOutsideBrackets(target, u"の", start);
        const QString part = target.mid(start, no < 0 ? -1 : no - start).trimmed();
        parts.append(StripEnclosing(part, u'「', u'」'));
        if (no < 0) break;
        start = no + 1;
    }
    return parts;
}

std::optional<RegistryPath> SplitRegistryPath(const QString& path) {
    const qsizetype first = path.indexOf(u'\\');
    if (first < 0) return std::nullopt;
    const qsizetype last = path.lastIndexOf(u'\\');
    // Example: HKEY_CURRENT_USER\Software\App\Size gives root HKEY_CURRENT_USER, key path
    // Software\App and name Size.
    return RegistryPath{path.left(first), path.mid(first + 1, last - first - 1),
                        path.mid(last + 1)};
}

QString ApplicationSettingsKey(QStringView section) {
    return u"AppSettings\\"_s + section.toString();
}

} // namespace kvs
