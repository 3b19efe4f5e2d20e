/*
 * Turns a byte list into bytes, and rejects the whole list on one bad item.
 */
#include "text/byte_lists.h"

#include "text/list_values.h"
#include "text/numerics.h"

namespace kvs {

std::optional<QByteArray> ByteListBytes(const QString& list) {
    QByteArray bytes;
    if (list.trimmed().isEmpty()) return bytes;
    for (const QString& item : ListItems(list)) {
        const auto value = num::ParseNumber(item);
        const num::MaybeWhole n = value ? num::ToInt64(*value) : std::nullopt;
        // An item passes only when it parses, converts to a whole number equal to its value, and
        // lies from 0 to 255; 1.5 or 256 rejects the list.
        if (!n || *n < 0 || *n > 255 || double(*n) != *value) return std::nullopt;
        bytes.append(char(quint8(*n)));
    }
    return bytes;
}

} // namespace kvs
