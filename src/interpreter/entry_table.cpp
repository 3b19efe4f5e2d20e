/*
 * Builds the case-insensitive key that the name tables store and search with, and splits a
 * registered particle text into single particles.
 */
#include "interpreter/entry_table.h"

namespace kvs {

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
        for (QStringView p : part.split(u',', Qt::SkipEmptyParts))
            out.append(p.toString());
    return out;
}

} // namespace kvs
