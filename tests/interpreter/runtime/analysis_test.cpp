// Sentence analysis: line classification, particle splitting, argument ordering and the
// bracket utilities they rest on.
#include "commands/command_handlers.h"
#include "runtime/analysis.h"
#include "text/brackets.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

const QChar kMark = kvs::kSplitMark;

QString Q(const char16_t* s) {
    return QString::fromUtf16(s);
}

const SettingTable& Settings() {
    static const SettingTable table = [] {
        SettingTable t;
        RegisterSettings(t);
        return t;
    }();
    return table;
}

// --- ParseLine ----------------------------------------------------------------------------

struct LineCase {
    const char16_t* text;
    int kind;
    const char16_t* verb = nullptr;   // not checked when null
    const char16_t* object = nullptr; // not checked when null
};

TEST(ParseLine, ClassifiesEveryKindOfLine) {
    const LineCase cases[] = {
        // Procedure header: "手順は" and a full-width blank, nothing else.
        {u"手順は　ボタン1をクリック", kProcedureHeader},
        {u"手順は　挨拶", kProcedureHeader},
        // Procedure end: exactly "終わり".
        {u"終わり", kProcedureEnd},
        {u"終わりを表示", kCommandLine},
        {u"手順は　x。y", kProcedureHeader},
        // Label: ends with "：", before any other reading of the line.
        {u"開始：", kLabelLine},
        {u"Aは、1：", kLabelLine},
        // If lines: "もし" followed by a full-width blank, a blank or "、".
        {u"もし　Aが1なら", kIfLine, u"もし", u"Aが1なら"},
        {u"もし Aが1なら", kIfLine, u"もし", u"Aが1なら"},
        {u"もし、Aが1なら", kIfLine, u"もし", u"Aが1なら"},
        // Several statements: "。" outside brackets only.
        {u"Aは、1。Bは、2", kMultiStatement},
        {u"「はい。いいえ」を表示", kCommandLine, u"表示", u"「はい。いいえ」"},
        // Variable assignments with "は" and a separator, or with "＝" / "=".
        {u"Aは、10", kVariableAssignment, u"A", u"10"},
        {u"A は 10", kVariableAssignment, u"A", u"10"},
        {u"Aは　10", kVariableAssignment, u"A", u"10"},
        {u"A＝3＋4", kVariableAssignment, u"A", u"3＋4"},
        {u"A = 5", kVariableAssignment, u"A", u"5"},
        {u"A＝B＝C", kVariableAssignment, u"A", u"B＝C"},
        {u"名前は、「花子」", kVariableAssignment, u"名前", u"「花子」"},
        // Only the first "は" with a separator outside brackets is the mark.
        {u"Bは、「xは、y」", kVariableAssignment, u"B", u"「xは、y」"},
        {u"A（1）は、5", kVariableAssignment, u"A（1）", u"5"},
        // "は" without a separator is no mark.
        {u"Aは10", kCommandLine, u"Aは10"},
        // A "を" inside 「」 keeps an assignment an assignment ...
        {u"Aは、「bを」", kVariableAssignment, u"A", u"「bを」"},
        // ... but a "を" outside brackets makes the line a command.
        {u"Aは、Bを表示", kCommandLine, u"表示", u"Aは、B"},
        // Marks inside brackets do not count.
        {u"「xは、y」", kCommandLine, u"「xは、y」"},
        {u"関数（a=1）", kCommandLine, u"関数（a=1）"},
        // Property or element assignment: the target contains "の".
        {u"ボタン1の文字は、「a」", kPropertyAssignment, u"ボタン1の文字", u"「a」"},
        {u"Aは、BのC", kVariableAssignment, u"A", u"BのC"},
        // Commands.
        {u"終了", kCommandLine, u"終了", u""},
        {u"「こんにちは」を表示", kCommandLine, u"表示", u"「こんにちは」"},
        {u"表示　「a」", kCommandLine, u"表示", u"「a」"},
        {u"表示 5", kCommandLine, u"表示", u"5"},
        // The full-width blank is looked for first, even after a half-width one.
        {u"表示 a　b", kCommandLine, u"表示 a", u"b"},
        // "もし" written directly before its text is no if line.
        {u"もしAが1なら", kCommandLine},
        // A direction followed by a blank: the verb keeps the particle.
        {u"右へ　１０", kCommandLine, u"右へ", u"１０"},
        {u"右へ １０", kCommandLine, u"右へ", u"１０"},
        {u"右へ１０", kCommandLine, u"１０"},
        {u"AのBを表示", kCommandLine, u"表示", u"AのB"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const LineRecord r = ParseLine(Q(c.text), Settings());
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.Text, Q(c.text));
        if (c.verb) {
            EXPECT_EQ(r.Verb, Q(c.verb));
        }
        if (c.object) {
            EXPECT_EQ(r.Object, Q(c.object));
        }
    }
}

TEST(ParseLine, SettingItemsGiveSettingAssignmentsWithTheirHandler) {
    const LineCase cases[] = {
        {u"色は、赤", kSettingAssignment, u"色", u"赤"},
        {u"いろは、赤", kSettingAssignment, u"いろ", u"赤"},
        {u"エラーは、無視", kSettingAssignment, u"エラー", u"無視"},
        {u"エラー＝無視", kSettingAssignment, u"エラー", u"無視"},
        {u"タイトル = 「窓」", kSettingAssignment, u"タイトル", u"「窓」"},
        // Keys compare without regard to letter case.
        {u"jpegプログレッシブは、1", kSettingAssignment, u"jpegプログレッシブ", u"1"},
        // A name that merely contains a setting word is a variable.
        {u"色々は、1", kVariableAssignment, u"色々", u"1"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const LineRecord r = ParseLine(Q(c.text), Settings());
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.Verb, Q(c.verb));
        EXPECT_EQ(r.Object, Q(c.object));
        if (c.kind == kSettingAssignment) {
            ASSERT_NE(r.Handler, nullptr);
            EXPECT_EQ(r.Handler, Settings().Find(r.Verb));
        } else {
            EXPECT_EQ(r.Handler, nullptr);
        }
    }
}

TEST(ParseLine, SettingHandlerIsTheRegisteredOne) {
    const LineRecord r = ParseLine(u"エラーは、無視"_s, Settings());
    ASSERT_NE(r.Handler, nullptr);
    EXPECT_EQ(r.Handler->Name, u"エラー"_s);
    EXPECT_NE(r.Handler->FuncPnt, nullptr);
}

TEST(ParseLine, ObjectAndTargetDoNotDependOnPhraseOrder) {
    const LineRecord a = ParseLine(u"Aに「x」を入れ"_s, Settings());
    const LineRecord b = ParseLine(u"「x」をAへ入れ"_s, Settings());
    for (const LineRecord* r : {&a, &b}) {
        EXPECT_EQ(r->Kind, kCommandLine);
        EXPECT_EQ(r->Object, u"「x」"_s);
        EXPECT_EQ(r->Target, u"A"_s);
        EXPECT_EQ(r->Verb, u"入れ"_s);
    }
}

TEST(ParseLine, EmptyTextIsAnEmptyCommandRecord) {
    const LineRecord r = ParseLine(QString(), Settings());
    EXPECT_EQ(r.Kind, kCommandLine);
    EXPECT_TRUE(r.Text.isEmpty());
    EXPECT_TRUE(r.Verb.isEmpty());
}

// --- SplitByParticles ---------------------------------------------------------------------

LineRecord LineOf(const QString& text) {
    LineRecord r;
    r.Text = text;
    r.WorkText = text;
    return r;
}

TEST(SplitByParticles, PiecesAlternatePhraseAndParticle) {
    LineRecord r = LineOf(u"「x」をAに入れ"_s);
    const QStringList pieces = SplitByParticles(r, {u"を"_s, u"に"_s});
    // "に" is one particle with "へ" and comes back as "へ".
    EXPECT_EQ(pieces, (QStringList{u"「x」"_s, u"を"_s, u"A"_s, u"へ"_s, u"入れ"_s}));
    EXPECT_EQ(r.Object, u"「x」"_s);
    EXPECT_EQ(r.Target, u"A"_s);
    EXPECT_EQ(r.Verb, u"入れ"_s);
    EXPECT_EQ(r.Arguments, (QStringList{u"「x」"_s, u"A"_s}));
    // The work text keeps the marks.
    EXPECT_EQ(r.WorkText, QString(u"「x」"_s + kMark + u"を"_s + kMark + u"A"_s + kMark + u"に"_s +
                                  kMark + u"入れ"_s));
}

// A handler may edit the work text in place (same buffer, same length): the next split
// must read the edited text, never the pieces remembered from before.
TEST(SplitByParticles, AWorkTextEditedInPlaceIsSplitAgain) {
    LineRecord r = LineOf(u"AをBに入れ"_s);
    const QStringList particles{u"を"_s, u"に"_s};
    SplitByParticles(r, particles);
    EXPECT_EQ(r.Object, u"A"_s);
    r.WorkText[0] = u'C';
    EXPECT_EQ(SplitByParticles(r, particles)[0], u"C"_s);
    EXPECT_EQ(r.Object, u"C"_s);
}

TEST(SplitByParticles, OnlyTheLastOccurrenceSplits) {
    LineRecord r = LineOf(u"AをBを表示"_s);
    const QStringList pieces = SplitByParticles(r, {u"を"_s});
    EXPECT_EQ(pieces, (QStringList{u"AをB"_s, u"を"_s, u"表示"_s}));
    EXPECT_EQ(r.Object, u"AをB"_s);
}

TEST(SplitByParticles, AnOccurrenceFollowedByCommaIsPreferredAndTheCommaDropped) {
    LineRecord r = LineOf(u"Aを、Bを表示"_s);
    const QStringList pieces = SplitByParticles(r, {u"を"_s});
    EXPECT_EQ(pieces, (QStringList{u"A"_s, u"を"_s, u"Bを表示"_s}));
    EXPECT_EQ(r.Object, u"A"_s);

    LineRecord t = LineOf(u"「a」を、Bへ、送れ"_s);
    const QStringList pieces2 = SplitByParticles(t, {u"を"_s, u"へ"_s});
    EXPECT_EQ(pieces2, (QStringList{u"「a」"_s, u"を"_s, u"B"_s, u"へ"_s, u"送れ"_s}));
}

TEST(SplitByParticles, ParticlesInsideBracketsAreNoSplitPoints) {
    struct Case {
        QString text;
        QString object;
        QString verb;
    };
    const Case cases[] = {
        {u"「AをB」を表示"_s, u"「AをB」"_s, u"表示"_s},
        {u"「Aを」表示"_s, QString(), u"「Aを」表示"_s},
        {u"左（Aを）を表示"_s, u"左（Aを）"_s, u"表示"_s},
        {u"「［Aを］」を表示"_s, u"「［Aを］」"_s, u"表示"_s},
        // An unbalanced bracket kind protects nothing.
        {u"「Aを表示"_s, u"「A"_s, u"表示"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        LineRecord r = LineOf(c.text);
        SplitByParticles(r, {u"を"_s});
        EXPECT_EQ(r.Object, c.object);
        EXPECT_EQ(r.Verb, c.verb);
    }
}

TEST(SplitByParticles, ArgumentsFollowTheRequestedParticleOrder) {
    LineRecord r = LineOf(u"AからBを Cで 送れ"_s);
    SplitByParticles(r, {u"で"_s, u"から"_s, u"を"_s, u"として"_s});
    // Trimmed phrases, one per requested particle; a particle not in the sentence is empty.
    EXPECT_EQ(r.Arguments, (QStringList{u"C"_s, u"A"_s, u"B"_s, QString()}));
    EXPECT_EQ(r.Verb, u" 送れ"_s); // the verb is the last phrase as it stands
}

TEST(SplitByParticles, NiComesBackAsHe) {
    LineRecord r = LineOf(u"Aに入れ"_s);
    const QStringList pieces = SplitByParticles(r, {u"に"_s});
    EXPECT_EQ(pieces, (QStringList{u"A"_s, u"へ"_s, u"入れ"_s}));
    EXPECT_EQ(r.Arguments, QStringList{u"A"_s});
    EXPECT_EQ(r.Target, u"A"_s);
}

TEST(SplitByParticles, AVerbEndingInHeKeepsItWhateverTheParticlesAskedFor) {
    // A handler or a procedure splitting the line again gets the verb and the object the
    // analysis gave, not the object as the verb.
    for (const QString& text : {u"右へ　90"_s, u"右へ 90"_s}) {
        SCOPED_TRACE(text.toStdString());
        LineRecord r = ParseLine(text, Settings());
        for (const QStringList& particles : {QStringList{u"へ"_s}, QStringList{u"を"_s, u"に"_s}}) {
            SplitByParticles(r, particles);
            EXPECT_EQ(r.Verb, u"右へ"_s);
            EXPECT_EQ(r.Object, u"90"_s);
            EXPECT_EQ(r.Target, QString());
        }
    }
}

TEST(SplitByParticles, AHandlerAskingForNiFindsTheHePhraseOfAnAnalysedLine) {
    // The analyser marks "を", "へ" and "に" of every command; a handler that then asks
    // for "に" gets the phrase before "へ" as well.
    for (const QString& text : {u"「x」をAへ入れ"_s, u"Aに「x」を入れ"_s}) {
        SCOPED_TRACE(text.toStdString());
        LineRecord r = ParseLine(text, Settings());
        SplitByParticles(r, {u"を"_s, u"に"_s});
        EXPECT_EQ(r.Arguments, (QStringList{u"「x」"_s, u"A"_s}));
    }
}

TEST(SplitByParticles, ParticleAtTheFirstCharacter) {
    LineRecord r = LineOf(u"を表示"_s);
    const QStringList pieces = SplitByParticles(r, {u"を"_s});
    EXPECT_EQ(pieces, (QStringList{QString(), u"を"_s, u"表示"_s}));
    EXPECT_EQ(r.Object, QString());
    EXPECT_EQ(r.Verb, u"表示"_s);
}

TEST(SplitByParticles, ALaterSplitWithMoreParticlesKeepsTheEarlierMarks) {
    LineRecord r = LineOf(u"AをBで表示"_s);
    SplitByParticles(r, {u"を"_s});
    EXPECT_EQ(r.Arguments, QStringList{u"A"_s});
    const QStringList pieces = SplitByParticles(r, {u"で"_s, u"を"_s});
    EXPECT_EQ(pieces, (QStringList{u"A"_s, u"を"_s, u"B"_s, u"で"_s, u"表示"_s}));
    EXPECT_EQ(r.Arguments, (QStringList{u"B"_s, u"A"_s}));
    // Splitting again with the same list marks nothing new.
    const QString work = r.WorkText;
    SplitByParticles(r, {u"で"_s, u"を"_s});
    EXPECT_EQ(r.WorkText, work);
    EXPECT_EQ(r.WorkText.count(kMark), 4);
}

TEST(SplitByParticles, MultiCharacterParticles) {
    LineRecord r = LineOf(u"AをBとして使う"_s);
    SplitByParticles(r, {u"として"_s});
    EXPECT_EQ(r.Arguments, QStringList{u"AをB"_s});
    LineRecord s = LineOf(u"AをBとして使う"_s);
    SplitByParticles(s, {u"を"_s, u"として"_s});
    EXPECT_EQ(s.Arguments, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(s.Verb, u"使う"_s);
}

TEST(SplitByParticles, ReadMarkedArgumentsRereadsWithoutMarking) {
    LineRecord r = LineOf(u"「x」をAに入れ"_s);
    SplitByParticles(r, {u"を"_s, u"に"_s});
    const QString work = r.WorkText;
    const QStringList pieces = ReadMarkedArguments(r, {u"に"_s, u"を"_s});
    EXPECT_EQ(r.Arguments, (QStringList{u"A"_s, u"「x」"_s}));
    EXPECT_EQ(r.WorkText, work);
    EXPECT_EQ(pieces.size(), 5);
}

// --- OrderArgumentsByParticles ------------------------------------------------------------

TEST(OrderArgumentsByParticles, ParticleOrderAndPositionOrder) {
    struct Case {
        QString text;
        QStringList particles;
        int count;
        QStringList expected;
    };
    const QStringList left{u"を"_s, u"文字だけ"_s};
    const QStringList space{u"回"_s};
    const Case cases[] = {
        // Both particles found: particle order.
        {u"「abcdef」を3文字だけ"_s, left, 2, {u"「abcdef」"_s, u"3"_s}},
        // The result follows the list, not the text; "、" after a particle is dropped.
        {u"3文字だけ、「abcdef」を"_s, left, 2, {u"「abcdef」"_s, u"3"_s}},
        {u"「abcdef」を、 3 文字だけ"_s, left, 2, {u"「abcdef」"_s, u"3"_s}},
        // No particle: position order with every kind of comma.
        {u"「abcdef」,3"_s, left, 2, {u"「abcdef」"_s, u"3"_s}},
        {u"「abcdef」、3"_s, left, 2, {u"「abcdef」"_s, u"3"_s}},
        {u"「abcdef」，3"_s, left, 2, {u"「abcdef」"_s, u"3"_s}},
        // Position order keeps the pieces untrimmed; brackets protect their commas.
        {u"「a,b」, （1,2）"_s, left, 2, {u"「a,b」"_s, u" （1,2）"_s}},
        // One particle counts two marks: that reaches a count of 1.
        {u"5回"_s, space, 1, {u"5"_s}},
        {u"5"_s, space, 1, {u"5"_s}},
        // A particle inside 「」 is not one.
        {u"「5回」"_s, space, 1, {u"「5回」"_s}},
        // One of two particles found reaches a count of 2 as well: particle order, the
        // missing one empty.
        {u"「abc」を3"_s, left, 2, {u"「abc」"_s, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(OrderArgumentsByParticles(c.text, c.particles, c.count), c.expected);
    }
}

TEST(OrderArgumentsByParticles, AnOccurrenceAlreadyTakenIsSkipped) {
    // "だけ" inside the marked "文字だけ" is taken; the search goes on further back.
    EXPECT_EQ(OrderArgumentsByParticles(u"AだけB文字だけ"_s, {u"文字だけ"_s, u"だけ"_s}, 2),
              (QStringList{u"B"_s, u"A"_s}));
}

TEST(OrderArgumentsByParticles, TargetParticle) {
    EXPECT_EQ(OrderArgumentsByParticles(u"「x」をAに"_s, {u"を"_s, u"に"_s}, 2),
              (QStringList{u"「x」"_s, u"A"_s}));
}

// --- bracket utilities --------------------------------------------------------------------

TEST(IsInsideBrackets, CountsUpToAndIncludingThePosition) {
    struct Case {
        QString text;
        qsizetype position;
        bool inside;
    };
    const Case cases[] = {
        {u"「a」b"_s, 0, true}, // the opener itself
        {u"「a」b"_s, 1, true},
        {u"「a」b"_s, 2, false}, // the closer balances the count
        {u"「a」b"_s, 3, false},
        {u"x（a「b」c）"_s, 3, true}, // inside （） though outside 「」
        {u"x（a「b」c）"_s, 0, false},
        // A pair whose opener and closer counts differ over the whole text protects nothing.
        {u"「a"_s, 1, false},
        {u"「a「b」"_s, 1, false},
        {u"「a」」"_s, 1, false},
        // ... while another, balanced pair still does.
        {u"「（a）"_s, 2, true},
        // Positions outside the text are never inside.
        {u"「a」"_s, -1, false},
        {u"「a」"_s, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.position));
        EXPECT_EQ(IsInsideBrackets(c.text, c.position, kStandardBrackets), c.inside);
    }
}

TEST(IsInsideBrackets, OnlyTheGivenPairsCount) {
    EXPECT_FALSE(IsInsideBrackets(u"(a)"_s, 1, kStandardBrackets));
    EXPECT_TRUE(IsInsideBrackets(u"(a)"_s, 1, kAssignmentBrackets));
    static constexpr BracketSet kQuotes{u"「", u"」"};
    EXPECT_FALSE(IsInsideBrackets(u"（a）"_s, 1, kQuotes));
}

TEST(FindOutsideBrackets, FirstOccurrenceOutside) {
    struct Case {
        QString text;
        QString what;
        qsizetype start;
        qsizetype expected;
    };
    const Case cases[] = {
        {u"「a」a"_s, u"a"_s, 0, 3},
        {u"「a」"_s, u"a"_s, 0, -1},
        {u"a「a」a"_s, u"a"_s, 1, 4},
        {u"a「a」a"_s, u"a"_s, 0, 0},
        {u"（「x」）x"_s, u"x"_s, 0, 5},
        {u"［/*］/*"_s, u"/*"_s, 0, 4},
        // An unbalanced pair protects nothing.
        {u"「a"_s, u"a"_s, 0, 1},
        // Half-width parentheses are not in the standard set.
        {u"(a)"_s, u"a"_s, 0, 1},
        {u"abc"_s, u"x"_s, 0, -1},
        {u"abc"_s, QString(), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.what.toStdString());
        EXPECT_EQ(FindOutsideBrackets(c.text, c.what, c.start), c.expected);
    }
    EXPECT_EQ(FindOutsideBrackets(u"(a)a"_s, u"a"_s, 0, kAssignmentBrackets), 3);
}

TEST(FindLastOutsideBrackets, LastOccurrenceOutsideSearchingBackwards) {
    struct Case {
        QString text;
        QString what;
        qsizetype start;
        qsizetype expected;
    };
    const Case cases[] = {
        {u"a「a」"_s, u"a"_s, -1, 0},       {u"a「a」a"_s, u"a"_s, -1, 4},
        {u"a「a」a"_s, u"a"_s, 3, 0},       {u"「a」"_s, u"a"_s, -1, -1},
        {u"をxを「を」"_s, u"を"_s, -1, 2}, {u"をxを「を」"_s, u"を"_s, 1, 0},
        {u"「aを"_s, u"を"_s, -1, 2},       {u"abab"_s, u"ab"_s, -1, 2},
        {u"abc"_s, u"x"_s, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.what.toStdString() + " from " +
                     std::to_string(c.start));
        EXPECT_EQ(FindLastOutsideBrackets(c.text, c.what, c.start), c.expected);
    }
}

TEST(BracketHelpers, CountOccurrencesAndStripEnclosing) {
    EXPECT_EQ(CountOccurrences(u"aaa"_s, u"aa"_s), 2);
    EXPECT_EQ(CountOccurrences(u"a\r\nb\r\n"_s, u"\r\n"_s), 2);
    EXPECT_EQ(CountOccurrences(u"abc"_s, QString()), 0);
    EXPECT_EQ(StripEnclosing(u"「abc」"_s, u'「', u'」'), u"abc"_s);
    EXPECT_EQ(StripEnclosing(u"「abc"_s, u'「', u'」'), u"「abc"_s);
    EXPECT_EQ(StripEnclosing(u"「」"_s, u'「', u'」'), QString());
    EXPECT_EQ(StripEnclosing(u"」"_s, u'」', u'」'), u"」"_s);
}

} // namespace
