// Sorting keys in the orders of the sorting verb, as one table of cases, and the readings
// the reading order takes from the morphological analyser.
#include "text/list_sorting.h"
#include "text/text_reading.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QHash>

#include <string>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

struct Case {
    SortOrder order;
    QStringList keys;
    QStringList expected;
    double random = 0; // what the random generator gives every time
};

// clang-format off
const Case kCases[] = {
    // Text: letter case and width ignored, equal keys in their order, empty first.
    {SortOrder::Text, {u"b"_s, u"A"_s, u"c"_s, u"a"_s, u"ｂ"_s}, {u"A"_s, u"a"_s, u"b"_s, u"ｂ"_s, u"c"_s}},
    {SortOrder::Text, {u"b"_s, QString(), u"a"_s}, {QString(), u"a"_s, u"b"_s}},
    {SortOrder::Text, {u"イ"_s, u"あ"_s, u"う"_s}, {u"あ"_s, u"イ"_s, u"う"_s}},
    {SortOrder::Text, {}, {}},
    // Numbers: keys that are no number come last in their order, both ways.
    {SortOrder::NumberAscending, {u"10"_s, u"x"_s, u"2"_s, QString(), u"1"_s, u"１.５"_s},
     {u"1"_s, u"１.５"_s, u"2"_s, u"10"_s, u"x"_s, QString()}},
    {SortOrder::NumberDescending, {u"3"_s, u"a"_s, u"10"_s, u"3.0"_s, u"-1"_s},
     {u"10"_s, u"3"_s, u"3.0"_s, u"-1"_s, u"a"_s}},
    // Dates with and without a time, a time alone before every date.
    {SortOrder::Date, {u"2024/1/5"_s, u"2023/12/31"_s, u"x"_s, u"2024年1月4日"_s, u"12:00"_s,
                       u"2024-01-05 08:00:30"_s, u"２０２０/２/２９"_s, u"2021/2/29"_s},
     {u"12:00"_s, u"２０２０/２/２９"_s, u"2023/12/31"_s, u"2024年1月4日"_s, u"2024/1/5"_s,
      u"2024-01-05 08:00:30"_s, u"x"_s, u"2021/2/29"_s}},
    // Reverse: the order as it is, backwards.
    {SortOrder::Reverse, {u"3"_s, u"1"_s, u"2"_s}, {u"2"_s, u"1"_s, u"3"_s}},
    {SortOrder::Reverse, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"d"_s, u"c"_s, u"b"_s, u"a"_s}},
    // Random: from the last position down, swapped with the position n × random rounds
    // to (halves to even).
    {SortOrder::Random, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"b"_s, u"c"_s, u"d"_s, u"a"_s}, 0.0},
    {SortOrder::Random, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"d"_s, u"a"_s, u"b"_s, u"c"_s}, 0.5},
    {SortOrder::Random, {u"a"_s}, {u"a"_s}, 0.5},
    // Readings (here from a table) compare as text.
    {SortOrder::Reading, {u"東"_s, u"西"_s, u"あ"_s, u"北"_s}, {u"あ"_s, u"北"_s, u"西"_s, u"東"_s}},
};
// clang-format on

TEST(ListSorting, TableOfCases) {
    const QHash<QString, QString> readings = {
        {u"東"_s, u"ヒガシ"_s}, {u"西"_s, u"ニシ"_s}, {u"あ"_s, u"ア"_s}, {u"北"_s, u"キタ"_s}};
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        SortSupport support;
        support.random = [&c] { return c.random; };
        support.reading = [&](const QString& key) { return readings.value(key); };
        QStringList sorted;
        for (qsizetype p : SortedPositions(c.keys, c.order, support))
            sorted.append(c.keys[p]);
        EXPECT_EQ(sorted, c.expected);
    }
}

TEST(ListSorting, OrderNames) {
    EXPECT_EQ(SortOrderFromText(u"ランダム"), SortOrder::Random);
    EXPECT_EQ(SortOrderFromText(u"適当"), SortOrder::Random);
    EXPECT_EQ(SortOrderFromText(u"日付順"), SortOrder::Date);
    EXPECT_EQ(SortOrderFromText(u"小さい順"), SortOrder::NumberAscending);
    EXPECT_EQ(SortOrderFromText(u"大きい順"), SortOrder::NumberDescending);
    EXPECT_EQ(SortOrderFromText(u"逆"), SortOrder::Reverse);
    EXPECT_EQ(SortOrderFromText(u"降順"), SortOrder::Reverse);
    EXPECT_EQ(SortOrderFromText(u"漢字順"), SortOrder::Reading);
    EXPECT_EQ(SortOrderFromText(u""), SortOrder::Text);
    EXPECT_EQ(SortOrderFromText(u"昇順"), SortOrder::Text);
}

TEST(Readings, TheReadingOfEachWordInHiragana) {
    ASSERT_TRUE(ReadingsAvailable());
    EXPECT_EQ(ReadingOf(u"東京"), u"とうきょう"_s);
    EXPECT_EQ(ReadingOf(u"大阪に行く"), u"おおさかにいく"_s);
    // Words the dictionary does not read stay as written.
    EXPECT_EQ(ReadingOf(u"Qt6"), u"Qt6"_s);
    EXPECT_EQ(ReadingOf(QStringView()), QString());
}

} // namespace
