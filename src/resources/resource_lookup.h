// The resource tables' lookups and the colour words.
#pragma once

#include <QString>

namespace kvs {

// The value of a key in a resource table; empty when the key or the table is missing.
// Keys match exactly; the first matching row wins.
QString LookupResource(int table, const QString& key);
// True when the table has the key.
bool HasResource(int table, const QString& key);
// The value read as a 32-bit number; -1 when the key is missing.
qint32 LookupResourceNumber(int table, const QString& key);

// A colour as the platform stores it: 0x00BBGGRR, or a system colour with the high bit.
QString ColourToText(qint64 colour);
// The 16 basic colours and the system colours by number (see ParseColour).
quint32 ColourFromNumber(qint64 n);

} // namespace kvs
