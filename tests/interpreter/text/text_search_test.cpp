#include "text/text_kana.h"
#include "text/text_search.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace kvs;

// The comparison that ignores case, width and kana type: which texts are alike.
TEST(KanaFolding, TextsThatDifferOnlyInCaseWidthOrKanaTypeAreAlike) {
    struct Case {
        QString a, b;
        bool alike;
    };
    const Case cases[] = {
        {u"abc"_s, u"ＡＢＣ"_s, true},
        {u"が"_s, u"ｶﾞ"_s, true}, // half-width letter and voiced mark join
        {u"ぱ"_s, u"ﾊﾟ"_s, true},
        {u"ヴ"_s, u"ｳﾞ"_s, true},
        {u"a b"_s, u"a　b"_s, true}, // ideographic space
        {u"\\"_s, u"￥"_s, true},
        {u"か"_s, u"が"_s, false}, // voicing is no kana-type difference
        {u"ｶ"_s, u"ｶﾞ"_s, false},
        {u"ａ"_s, u"b"_s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareIgnoringCaseWidthKana(c.a, c.b) == 0, c.alike)
            << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_EQ(CompareIgnoringCaseWidthKana(c.b, c.a) == 0, c.alike);
    }
    // The order is that of the folded texts: "Ａ" sorts with "a", before "B".
    EXPECT_LT(CompareIgnoringCaseWidthKana(u"Ａ", u"b"), 0);
    EXPECT_GT(CompareIgnoringCaseWidthKana(u"カ", u"あ"), 0);
}

TEST(KanaFolding, KeepsTheOriginalPositionOfEveryFoldedUnit) {
    const FoldedText f = FoldForComparison(u"aｶﾞbﾊﾟ"_s);
    EXPECT_EQ(f.text, u"aがbぱ"_s);
    EXPECT_EQ(f.origin, (std::vector<qsizetype>{0, 1, 3, 4, 6}));
    // An original position inside a joined pair maps to the next folded unit.
    EXPECT_EQ(f.FoldedAt(2), 2);
    EXPECT_EQ(f.FoldedAt(6), 4);
    EXPECT_EQ(f.FoldedUpTo(2), 1);
    EXPECT_EQ(f.FoldedUpTo(6), 4);
}

TEST(TextSearching, FoldedMatchesAreGivenInOriginalPositionsAndLengths) {
    const QString text = u"xｶﾞｲﾄﾞyガイドz"_s;
    const TextSearch search(text, Comparison::IgnoreCaseWidthKana);
    const TextMatch first = search.IndexOf(u"がいど", 0);
    EXPECT_EQ(first.start, 1);
    EXPECT_EQ(first.length, 5);
    const TextMatch second = search.IndexOf(u"がいど", 2);
    EXPECT_EQ(second.start, 7);
    EXPECT_EQ(second.length, 3);
    // The last one that ends by position 6 is the half-width one.
    EXPECT_EQ(search.LastIndexOf(u"ガイド", 6).start, 1);
    EXPECT_FALSE(search.LastIndexOf(u"ガイド", 5).found());
    EXPECT_FALSE(TextSearch(text, Comparison::Exact).IndexOf(u"がいど", 0).found());
}

TEST(TextSearching, OccurrencesOverlapAndAreFoundOnce) {
    Occurrences found(u"aaaa"_s, u"aa"_s, Comparison::Exact);
    EXPECT_EQ(found.Nth(3).start, 2);
    EXPECT_EQ(found.Nth(1).start, 0);
    EXPECT_FALSE(found.Nth(4).found());
    EXPECT_FALSE(found.Nth(0).found());
    // An empty marker occurs at each character, not past the end.
    Occurrences empty(u"ab"_s, QString(), Comparison::Exact);
    EXPECT_EQ(empty.Nth(2).start, 1);
    EXPECT_FALSE(empty.Nth(3).found());
}

TEST(TextSearching, FindTextAgreesWithQtWhereverTheFirstCharacterRepeats) {
    // Short texts are found through their first character: candidates that fail, overlaps,
    // the very end and starts past it must give what Qt's own search gives.
    const QString hay = u"aaabaabcaab{x}あいあいう"_s;
    const QStringList wanted = {u"aab"_s,    u"ab"_s,   u"abc"_s, u"b"_s,
                                u"あいう"_s, u"いう"_s, u"zz"_s,  u"aaabaabcaab"_s,
                                QString(),   u"う"_s,   u"{x}"_s, u"bcaab"_s};
    for (const QString& w : wanted)
        for (qsizetype from = 0; from <= hay.size() + 1; ++from) {
            SCOPED_TRACE(w.toStdString() + " from " + std::to_string(from));
            EXPECT_EQ(FindText(hay, w, from), QStringView(hay).indexOf(w, from));
        }
}

TEST(TextSearching, FindTextAgreesWithQtAtEveryPlaceOfALongerText) {
    // Places are tested several at a time: a match at each place of a block, across the end
    // of a block, in the last characters and where only the first and last characters match.
    QString hay;
    for (int i = 0; i < 7; ++i)
        hay += u"xcatxcbtcxtcaat"_s.left(4 + i) + u"cat"_s;
    hay += u"caaaat"_s;
    const QStringList wanted = {u"cat"_s,   u"ca"_s, u"at"_s, u"caat"_s,
                                u"caaat"_s, u"tc"_s, u"xx"_s, u"tcaa"_s};
    for (const QString& w : wanted)
        for (qsizetype from = 0; from <= hay.size() + 1; ++from) {
            SCOPED_TRACE(w.toStdString() + " from " + std::to_string(from));
            EXPECT_EQ(FindText(hay, w, from), QStringView(hay).indexOf(w, from));
        }
}

TEST(TextReplacing, RefusesAResultLongerThanAllowed) {
    EXPECT_EQ(ReplaceAll(u"a-b-c"_s, u"-", u"--", 7), u"a--b--c"_s);
    EXPECT_EQ(ReplaceAll(u"a-b-c"_s, u"-", u"--", 6), std::nullopt);
    EXPECT_EQ(ReplaceAll(u"abab"_s, u"ab", u"", 0), QString());
}

} // namespace
