#include "interpreter/entry_table.h"

namespace kvs {

namespace {
// Whether a character outside ASCII may have a case: the scripts with letter case and the
// full-width Latin letters. Kana, kanji and punctuation never do.
inline bool MayHaveCase(char16_t u) {
    return u < 0x0590 || (u >= 0x10A0 && u < 0x1100) || (u >= 0x13A0 && u < 0x1400) ||
           (u >= 0x1C80 && u < 0x1CC0) || (u >= 0x1E00 && u < 0x2000) ||
           (u >= 0x2100 && u < 0x2200) || (u >= 0x24B0 && u < 0x2500) ||
           (u >= 0x2C00 && u < 0x2D30) || (u >= 0xA640 && u < 0xA800) ||
           (u >= 0xAB70 && u < 0xABC0) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xD800 && u < 0xDC00);
}
} // namespace

QString FoldKey(const QString& name) {
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z') return name.toCaseFolded();
        } else if (MayHaveCase(u) && (QChar::isSurrogate(u) || c.toCaseFolded() != c)) {
            return name.toCaseFolded();
        }
    }
    return name;
}

QStringList SplitParticleText(QStringView particles) {
    QStringList out;
    for (QStringView part : particles.split(u' ', Qt::SkipEmptyParts))
        for (QStringView p : part.split(u',', Qt::SkipEmptyParts)) out.append(p.toString());
    return out;
}

} // namespace kvs
