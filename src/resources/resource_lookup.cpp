// The resource tables' lookups and the colour words.
#include "resources/resource_lookup.h"

#include "resources/resource_tables.h"
#include "text/names.h"
#include "text/numerics.h"

#include <unordered_map>

namespace kvs {
namespace {

// Tables are turned into hashes once; the first row of a key wins.
using Rows = std::unordered_map<QString, QString, NameHash>;

// Built once, on the first call, by a function-local static, which C++ initialises only once even
// when calls come from several threads. The cache maps each table number to a hash of its rows.
const Rows* ResourceTable(int table) {
    static const std::unordered_map<int, Rows> cache = [] {
        std::unordered_map<int, Rows> all;
        for (const res::ResourceTableData& t : res::AllTables()) {
            // Two tables with the same number would be merged into one hash here.
            Rows& rows = all[t.number];
            // emplace leaves an existing key alone, so when a key repeats, the first row with that
            // key wins.
            for (const res::ResourceRow& row : t.rows)
                rows.emplace(QString::fromUtf16(row.key.data(), qsizetype(row.key.size())),
                             QString::fromUtf16(row.value.data(), qsizetype(row.value.size())));
        }
        return all;
    }();
    const auto it = cache.find(table);
    // An unknown table number gives null, which every caller treats as a table with no keys.
    return it == cache.end() ? nullptr : &it->second;
}

} // namespace

QString LookupResource(int table, const QString& key) {
    const Rows* rows = ResourceTable(table);
    if (!rows) return QString();
    const auto it = rows->find(key);
    // A missing key and a key with an empty value both return an empty string; HasResource tells
    // the two apart.
    return it == rows->end() ? QString() : it->second;
}

bool HasResource(int table, const QString& key) {
    const Rows* rows = ResourceTable(table);
    return rows && rows->count(key) > 0;
}

qint32 LookupResourceNumber(int table, const QString& key) {
    if (!HasResource(table, key)) return -1;
    const auto n = num::ToInt32(num::ToNumber(LookupResource(table, key)));
    // A value that does not read as a number, or does not fit 32 bits, gives 0, which is distinct
    // from the -1 for a missing key.
    return n ? *n : 0;
}

QString ColourToText(qint64 colour) {
    const auto c32 = quint32(colour);
    // A negative 32-bit value (high bit set, a system colour) is written whole, e.g. 0x8000000F
    // becomes "&h8000000F".
    if (qint32(c32) < 0) return QStringLiteral("&h") + QString::number(c32, 16).toUpper();
    const auto hex2 = [](quint32 v) {
        return QString::number(v & 0xFF, 16).toUpper().rightJustified(2, u'0');
    };
    // Otherwise the bytes are written red, green, blue, lowest byte first, so 0x000000FF (red)
    // becomes "&hFF0000"; the top byte is dropped.
    return QStringLiteral("&h") + hex2(c32) + hex2(c32 >> 8) + hex2(c32 >> 16);
}

quint32 ColourFromNumber(qint64 n) {
    static constexpr quint32 kSystem[] = {
        0x8000000F, // 16 button face
        0x80000008, // 17 window text
        0x80000001, // 18 desktop
        0x80000018, // 19 tooltip background
        0x80000002, // 20 active title bar
        0x80000003, // 21 inactive title bar
        0x8000000D, // 22 highlight
    };
    static constexpr quint8 kBasic[16][3] = {
        {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},  {128, 0, 0}, {128, 0, 128},
        {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},    {0, 255, 0}, {0, 255, 255},
        {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};
    // For example, 9 is {0, 0, 255}, which packs to 0x00FF0000 (blue in the 0x00BBGGRR layout).
    if (n >= 0 && n <= 15) {
        const auto& c = kBasic[n];
        return quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16;
    }
    if (n >= 16 && n <= 22) return kSystem[n - 16];
    // A number outside 0 to 22 gives 0, the same value as black (0).
    return 0;
}

} // namespace kvs
