// Byte lists: data given as a list of decimal numbers, one a byte ("72,105,0").
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kvs {

// The bytes of a byte list; empty for an empty (or blank) list, nothing when an item is no
// whole number from 0 to 255.
std::optional<QByteArray> ByteListBytes(const QString& list);

} // namespace kvs
