/*
 * Turns a registered particle text into the particle list that each entry of a registered row
 * carries.
 */
#include "model/entry_table.h"

namespace kvs {

QStringList SplitParticleText(QStringView particles) {
    QStringList out;
    // E.g. "を,で として" splits at the blank into "を,で" and "として", then gives "を", "で", "として".
    for (QStringView part : particles.split(u' ', Qt::SkipEmptyParts))
        for (QStringView p : part.split(u',', Qt::SkipEmptyParts))
            out.append(p.toString());
    return out;
}

} // namespace kvs
