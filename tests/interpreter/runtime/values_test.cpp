// CSV tables, colours, the resource tables and the loader's preprocessing.
#include "core/interpreter.h"
#include "model/variables.h"
#include "resources/resource_lookup.h"
#include "runtime/loader.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

// --- CSV ----------------------------------------------------------------------------------

TEST(CsvToTable, RowsOfTrimmedEscapedFields) {
    // Fields are trimmed of blanks outside quotes and their quotes are removed. A comma inside
    // quotes becomes {**} and a 、 becomes {//}. Empty fields stay, and "" gives an empty field.
    // For example, `"p, q" ,r` keeps the blank inside the quotes but drops the one after them,
    // giving p{**} q,r.
    struct Case {
        QString csv;
        QString table;
    };
    const Case cases[] = {
        {u"a, b ,c\r\n\"x,y\",z"_s, u"a,b,c\r\nx{**}y,z"_s},
        {u"\"a,b,c\""_s, u"a{**}b{**}c"_s},
        {u"\"p, q\" ,r"_s, u"p{**} q,r"_s},
        {u"あ、い,う"_s, u"あ{//}い,う"_s},
        {u"1,,3"_s, u"1,,3"_s},
        {u"\"\",x"_s, u",x"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv.toStdString());
        EXPECT_EQ(CsvToTable(c.csv), c.table);
    }
}

// --- colours ------------------------------------------------------------------------------

constexpr quint32 Rgb(quint32 r, quint32 g, quint32 b) {
    // Packs red into the low byte, green into the next and blue into the third. Rgb(255, 128, 0)
    // is therefore 0x0080FF.
    return r | g << 8 | b << 16;
}

class Colours : public ::testing::Test {
protected:
    // Errors are ignored, so texts that evaluate to no colour, such as ほげ, still give a number to
    // compare.
    void SetUp() override { kvs.Error.Mode = kErrorIgnore; }
    Interpreter kvs;
};

TEST_F(Colours, WordsNumbersAndHexForms) {
    struct Case {
        QString text;
        quint32 colour;
    };
    // Colour words match with or without 色, in kana and inside 「」. "&h" text is written red first,
    // so &hFF8000 is Rgb(255, 128, 0), the same bytes reversed. Ten characters give the number
    // unchanged. "#" gives its decimal value unchanged. Plain 0 to 15 pick the basic colours, and
    // other plain numbers outside 16 to 22 give 0.
    const Case cases[] = {
        {u"赤"_s, Rgb(255, 0, 0)},
        {u"赤色"_s, Rgb(255, 0, 0)},
        {u"あか"_s, Rgb(255, 0, 0)},
        {u"あかいろ"_s, Rgb(255, 0, 0)},
        {u"「青」"_s, Rgb(0, 0, 255)},
        {u"紺"_s, Rgb(0, 0, 128)},
        {u"ネズミ"_s, Rgb(192, 192, 192)},
        {u"白"_s, Rgb(255, 255, 255)},
        // RGB words of the table.
        {u"オレンジ"_s, Rgb(255, 128, 0)},
        {u"オレンジ色"_s, Rgb(255, 128, 0)},
        {u"ライム"_s, Rgb(0xd7, 0xff, 0x44)},
        {u"ミントブルー"_s, Rgb(0x22, 0xe4, 0xfa)}, // its row ends in a blank
        // "さくら" has two rows; the first (13) wins.
        {u"さくら"_s, Rgb(255, 0, 255)},
        // "&h" forms: RGB, any letter case.
        {u"&hFF8000"_s, Rgb(255, 128, 0)},
        {u"&Hff8000"_s, Rgb(255, 128, 0)},
        {u"&h0000FF"_s, Rgb(0, 0, 255)},
        // Ten characters: the number itself.
        {u"&h8000000F"_s, 0x8000000Fu},
        // "#": the platform value.
        {u"#255"_s, 255u},
        {u"#16777215"_s, 0xFFFFFFu},
        // Plain numbers: the 16 basic colours; others give 0.
        {u"0"_s, Rgb(0, 0, 0)},
        {u"1"_s, Rgb(0, 0, 128)},
        {u"6"_s, Rgb(128, 128, 0)},
        {u"7"_s, Rgb(192, 192, 192)},
        {u"12"_s, Rgb(255, 0, 0)},
        {u"15"_s, Rgb(255, 255, 255)},
        {u"255"_s, 0u},
        {u"23"_s, 0u},
        {u"-1"_s, 0u},
        {u"ほげ"_s, 0u},
        {u"ほげ色"_s, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(kvs.ParseColour(c.text), c.colour);
    }
}

TEST_F(Colours, SystemColours) {
    quint32 previous = 0;
    // Each of 16 to 22 gives a value with the top bit set that differs from the one before it.
    for (int n = 16; n <= 22; ++n) {
        SCOPED_TRACE(n);
        const quint32 c = kvs.ParseColour(QString::number(n));
        EXPECT_NE(c & 0x80000000u, 0u);
        EXPECT_NE(c, previous);
        previous = c;
    }
    // The words 標準 and 選択の色 give the same values as the numbers 16 and 22.
    EXPECT_EQ(kvs.ParseColour(u"標準"_s), kvs.ParseColour(u"16"_s));
    EXPECT_EQ(kvs.ParseColour(u"選択の色"_s), kvs.ParseColour(u"22"_s));
}

TEST_F(Colours, TheTextIsEvaluatedFirst) {
    kvs.Run(QString(), 0, QString(), false);
    kvs.AssignVariable(u"C"_s, u"赤"_s);
    EXPECT_EQ(kvs.ParseColour(u"C"_s), Rgb(255, 0, 0));
    kvs.AssignVariable(u"N"_s, u"10"_s);
    // N＋2 evaluates to 12, which is the basic-colour number for red.
    EXPECT_EQ(kvs.ParseColour(u"N＋2"_s), Rgb(255, 0, 0));
    // Evaluation ignores the active name table (file attributes: "フォルダ" is 6).
    kvs.ActiveNameTable = 204;
    // If the table were used, 6 would give the basic colour Rgb(128, 128, 0). Because it is not,
    // フォルダ is no colour and gives 0.
    EXPECT_EQ(kvs.ParseColour(u"フォルダ"_s), 0u);
    kvs.ActiveNameTable = 0;
}

TEST_F(Colours, ColourToTextWritesRedGreenBlue) {
    // Writes "&h" and then red, green and blue as two upper-case hex digits each. Rgb(0x0C, 0x0B,
    // 0x0A) is 0x0A0B0C, so it becomes &h0C0B0A.
    EXPECT_EQ(ColourToText(Rgb(255, 128, 0)), u"&hFF8000"_s);
    EXPECT_EQ(ColourToText(0), u"&h000000"_s);
    EXPECT_EQ(ColourToText(Rgb(0, 0, 255)), u"&h0000FF"_s);
    EXPECT_EQ(ColourToText(Rgb(0x0C, 0x0B, 0x0A)), u"&h0C0B0A"_s);
    // A system colour (negative as a 32-bit number) is written as its number.
    EXPECT_EQ(ColourToText(qint64(qint32(0x8000000F))), u"&h8000000F"_s);
    // Each RGB colour here survives a round trip through ColourToText and ParseColour.
    for (quint32 c : {Rgb(1, 2, 3), Rgb(255, 255, 255), Rgb(0x12, 0xAB, 0x00), 0u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(kvs.ParseColour(ColourToText(c)), c);
    }
}

// --- resource tables ----------------------------------------------------------------------

TEST(Resources, LookupByExactKeyFirstRowWins) {
    struct Case {
        int table;
        QString key;
        QString value;
        qint32 number;
    };
    // A number of -2 marks rows whose value is not checked as a number. The row "2097152 " shows
    // that a trailing blank in the value still reads as 2097152.
    const Case cases[] = {
        {206, u"さくら"_s, u"13"_s, 13},
        {206, u"赤"_s, u"12"_s, 12},
        {206, u"オレンジ"_s, u"&hFF8000"_s, -2},
        {205, u"はい"_s, u"6"_s, 6},
        {205, u"OK"_s, u"1"_s, 1},
        {201, u"ＯＫとキャンセル"_s, u"1"_s, 1},
        {210, u"読み取り専用無効"_s, u"-32768"_s, -32768},
        {210, u"長いファイル名"_s, u"2097152 "_s, 2097152},
        {104, u"シ"_s, u"11"_s, 11},
        {106, u"37"_s, u"配列の番号には、0より下を指定することはできません。"_s, -2},
        {106, u"6"_s, u"「%1」という関数または配列は、見つかりません。"_s, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + " " + c.key.toStdString());
        EXPECT_EQ(LookupResource(c.table, c.key), c.value);
        if (c.number != -2) {
            EXPECT_EQ(LookupResourceNumber(c.table, c.key), c.number);
        }
    }
}

TEST(Resources, MissingKeysAndTables) {
    // A missing key, or a missing table, gives an empty text and the number -1.
    EXPECT_EQ(LookupResource(206, u"なし"_s), QString());
    EXPECT_EQ(LookupResourceNumber(206, u"なし"_s), -1);
    // Keys are case-sensitive.
    EXPECT_EQ(LookupResource(205, u"ok"_s), QString());
    EXPECT_EQ(LookupResourceNumber(205, u"ok"_s), -1);
    // A key must match whole.
    EXPECT_EQ(LookupResource(206, u"赤い"_s), QString());
    EXPECT_EQ(LookupResource(999, u"a"_s), QString());
    EXPECT_EQ(LookupResourceNumber(999, u"a"_s), -1);
    EXPECT_EQ(LookupResource(106, u"13"_s), QString());
}

TEST(Messages, EveryIdHasATextAndTableMessagesANumberOfTheTable) {
    // Every message id has a non-empty text. Ids before kOutOfMemory also have their number as a
    // key of table 106.
    for (int i = 0; i < int(msg::kCount); ++i) {
        const auto id = msg::Id(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(msg::Text(id).isEmpty());
        if (id < msg::kOutOfMemory) {
            EXPECT_TRUE(HasResource(106, QString::number(msg::Number(id))));
        }
    }
}

TEST(Messages, FilledReplacesEachPlaceholderOnce) {
    // An insert's own "%1" stays as it is.
    EXPECT_EQ(msg::Filled(msg::kNameHasForbiddenCharacters, {u"手順名", u"a%1b"}),
              u"手順名には、指定できない文字が含まれています。\\na%1b"_s);
    EXPECT_EQ(msg::Filled(msg::kAlreadyDeclared, {}), u"%1は、すでに利用されています。"_s);
}

// --- loading a program --------------------------------------------------------------------

class Loader : public ::testing::Test {
protected:
    void SetUp() override { kvs.Error.Mode = kErrorIgnore; }

    // Keeps the records so tests can check Kind, Object and Verb, and returns only the line texts.
    QStringList Load(const QString& text) {
        records = LoadProgramText(text, kvs);
        QStringList out;
        for (const LineRecord& r : records)
            out.append(r.Text);
        return out;
    }

    Interpreter kvs;
    std::vector<LineRecord> records;
};

TEST_F(Loader, OneRecordPerPhysicalLine) {
    EXPECT_EQ(Load(u"a\r\nb"_s), (QStringList{u"a"_s, u"b"_s}));
    // A trailing line break gives a final empty record, and an empty program gives one empty
    // record.
    EXPECT_EQ(Load(u"a\r\n"_s), (QStringList{u"a"_s, QString()}));
    EXPECT_EQ(Load(QString()), QStringList{QString()});
    Load(u"開始：\r\n手順は　x\r\n終わり\r\nAは、1"_s);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Kind, kLabelLine);
    EXPECT_EQ(records[1].Kind, kProcedureHeader);
    EXPECT_EQ(records[2].Kind, kProcedureEnd);
    EXPECT_EQ(records[3].Kind, kVariableAssignment);
}

TEST_F(Loader, LoneLineFeedsBreakLinesButLoneCarriageReturnsDoNot) {
    EXPECT_EQ(Load(u"a\nb\nc"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(Load(u"a\r\nb\nc\r\n"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, QString()}));
    // The lone carriage return stays inside the line's text.
    EXPECT_EQ(Load(u"a\rb"_s), QStringList{u"a\rb"_s});
}

TEST_F(Loader, BlockCommentsKeepTheLineNumbering) {
    // Each line a block comment covers becomes an empty record, so "b" stays fifth and later lines
    // keep their file line numbers.
    EXPECT_EQ(Load(u"a\r\n/*x\r\ny\r\nz*/\r\nb"_s),
              (QStringList{u"a"_s, QString(), QString(), QString(), u"b"_s}));
    EXPECT_EQ(Load(u"a/*c*/b"_s), QStringList{u"ab"_s});
    EXPECT_EQ(Load(u"a/*1*/b/*2\r\n*/c"_s), (QStringList{u"ab"_s, u"c"_s}));
    // Comment marks inside brackets are text, for the start and for the end.
    EXPECT_EQ(Load(u"「/*」を表示"_s), QStringList{u"「/*」を表示"_s});
    EXPECT_EQ(Load(u"/* 「*/」 */b"_s), QStringList{u"b"_s});
    EXPECT_EQ(kvs.Error.Number, 0);
    EXPECT_TRUE(kvs.Error.Message.isEmpty());
}

TEST_F(Loader, BlockCommentWithoutEndGivesAnEmptyProgram) {
    // A comment that is never closed discards all records. It sets error 999 with the line where
    // the comment opens, here 2.
    Load(u"a\r\nb /* c\r\nd"_s);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(kvs.Error.Number, 999);
    EXPECT_EQ(kvs.Error.Message, u"コメントの終了記号「*/」がありません。"_s);
    EXPECT_EQ(kvs.Error.Line, 2);
}

TEST_F(Loader, ErrorsAfterABlockCommentReportTheFileLineNumber) {
    kvs.Run(u"エラーは、無視\r\n/*\r\n\r\n*/\r\nほげほげ"_s, 0, QString(), false);
    EXPECT_EQ(kvs.Error.Number, 1);
    EXPECT_EQ(kvs.Error.Line, 5);
}

TEST_F(Loader, LineComments) {
    struct Case {
        QString line;
        QString text;
    };
    // The markers are "//", "'", "’" and "ーー". The text from the marker on is cut, and the
    // half-width blank left before it is trimmed.
    const Case cases[] = {
        {u"表示 // c"_s, u"表示"_s},
        {u"「a」を表示//c"_s, u"「a」を表示"_s},
        {u"Aは、1 'c"_s, u"Aは、1"_s},
        {u"Aは、1’c"_s, u"Aは、1"_s},
        {u"Aは、1ーーc"_s, u"Aは、1"_s},
        {u"// all"_s, QString()},
        // Inside full-width brackets the markers are text.
        {u"「a//b」を表示"_s, u"「a//b」を表示"_s},
        {u"「it's」を表示"_s, u"「it's」を表示"_s},
        {u"［//］を表示"_s, u"［//］を表示"_s},
        {u"左（「a」、'x'）"_s, u"左（「a」、'x'）"_s},
        {u"「a//b」//c"_s, u"「a//b」"_s},
        // Only the closer of the same kind leaves a bracket.
        {u"「（」//c"_s, u"「（」"_s},
        // Single characters of the two-character markers are text.
        {u"ラーメンを表示"_s, u"ラーメンを表示"_s},
        {u"Aは、6/2"_s, u"Aは、6/2"_s},
        // Tabs are removed before anything else.
        {u"a /\t/ b"_s, u"a"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(Load(c.line), QStringList{c.text});
    }
}

TEST_F(Loader, CommaContinuationJoinsIntoTheFirstLine) {
    // A line ending in 、 takes in the next line. The line that was taken becomes an empty record,
    // so the record count still equals the line count. The joined text is parsed as one command.
    EXPECT_EQ(Load(u"「a」を、\r\n表示"_s), (QStringList{u"「a」を、表示"_s, QString()}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Kind, kCommandLine);
    EXPECT_EQ(records[0].Object, u"「a」"_s);
    EXPECT_EQ(records[0].Verb, u"表示"_s);

    // A continuation can chain: here B and C are both taken into the line that starts with A.
    EXPECT_EQ(Load(u"x\r\nA、\r\nB、\r\nC\r\ny"_s),
              (QStringList{u"x"_s, u"A、B、C"_s, QString(), QString(), u"y"_s}));
    // The comment is cut before the line end is looked at.
    EXPECT_EQ(Load(u"A、//note\r\nB"_s), (QStringList{u"A、B"_s, QString()}));
}

TEST_F(Loader, UnderscoreContinuationKeepsALineBreak) {
    // The underscore is removed and the CRLF is kept inside the joined text, here inside the
    // quoted value.
    EXPECT_EQ(Load(u"Aは、「x_\r\ny」"_s), (QStringList{u"Aは、「x\r\ny」"_s, QString()}));
    EXPECT_EQ(records[0].Kind, kVariableAssignment);
    EXPECT_EQ(records[0].Object, u"「x\r\ny」"_s);
    EXPECT_EQ(Load(u"a_\r\nb、\r\nc"_s), (QStringList{u"a\r\nb、c"_s, QString(), QString()}));
}

TEST_F(Loader, AGroupStillPendingAtTheEndIsDropped) {
    // A continuation still open at the end of the text leaves its lines as empty records.
    EXPECT_EQ(Load(u"A、"_s), QStringList{QString()});
    EXPECT_EQ(Load(u"x\r\nA、\r\nB_"_s), (QStringList{u"x"_s, QString(), QString()}));
}

TEST_F(Loader, TabsAreRemovedEvenInsideQuotes) {
    EXPECT_EQ(Load(u"「a\tb」を表示"_s), QStringList{u"「ab」を表示"_s});
    EXPECT_EQ(Load(u"\t\t表示"_s), QStringList{u"表示"_s});
}

TEST_F(Loader, OnlyHalfWidthBlanksAreTrimmed) {
    // Full-width blanks at either end are kept; only half-width blanks are trimmed.
    EXPECT_EQ(Load(u"  表示  "_s), QStringList{u"表示"_s});
    EXPECT_EQ(Load(u"　　表示"_s), QStringList{u"　　表示"_s});
    EXPECT_EQ(Load(u" 　表示　 "_s), QStringList{u"　表示　"_s});
}

TEST_F(Loader, ParenthesisBalance) {
    struct Case {
        QString line;
        QString message; // empty: balanced
    };
    // The message gives the missing kind of bracket and how many are missing. For "a））", two
    // openers are missing.
    const Case cases[] = {
        {u"（（a）"_s, u"）が1ヶ所不足しています"_s},
        {u"a））"_s, u"（が2ヶ所不足しています"_s},
        {u"((a"_s, u"）が2ヶ所不足しています"_s},
        // A half-width bracket inside 「」 does not count.
        {u"（「)」）"_s, QString()},
        // Half- and full-width brackets count together.
        {u"(a）"_s, QString()},
        // A lone 「 protects nothing.
        {u"「（a"_s, u"）が1ヶ所不足しています"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Error is reset for each case, so one case's message cannot carry over into the next.
        kvs.Error = ErrorState();
        kvs.Error.Mode = kErrorIgnore;
        Load(u"x\r\n"_s + c.line);
        EXPECT_EQ(kvs.Error.Message, c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(kvs.Error.Number, 0);
            EXPECT_EQ(kvs.Error.Line, 2);
        }
    }
}

TEST_F(Loader, AfterAParenthesisReportLinesAreTakenAsTheyAre) {
    EXPECT_EQ(Load(u"x //c\r\n（（a）\r\nb //c\r\nd、\r\ne"_s),
              (QStringList{u"x"_s, u"（（a）"_s, u"b //c"_s, u"d、"_s, u"e"_s}));
    EXPECT_EQ(kvs.Error.Line, 2);
}

TEST_F(Loader, JoinedStatementsAreNotCheckedForParentheses) {
    // The joined "（a、b" is not checked for balance, so no message is set.
    EXPECT_EQ(Load(u"（a、\r\nb"_s), (QStringList{u"（a、b"_s, QString()}));
    EXPECT_TRUE(kvs.Error.Message.isEmpty());
}

} // namespace

TEST(NameTables, NamesMatchWithoutRegardToLetterCaseOnly) {
    // Small tables are searched in order, larger ones through a map: both must agree.
    for (const int fillers : {0, 20}) {
        kvs::VariableScopes scopes;
        kvs::VariableTable table(scopes);
        for (int i = 0; i < fillers; ++i)
            table.Create(u"埋め"_s + QString::number(i));
        // Each name differs from its lookups below only by letter case: ASCII, full-width,
        // accented, and U+10400 against its lower-case U+10428 from beyond 16 bits.
        table.Create(u"Abc"_s).Set(u"1"_s);
        table.Create(u"Ａ"_s).Set(u"2"_s);
        table.Create(u"Été"_s).Set(u"3"_s);
        table.Create(u"答"_s).Set(u"4"_s);
        table.Create(u"\U00010400"_s).Set(u"5"_s); // a letter beyond 16 bits
        const auto value = [&](const QString& name) {
            // Find returns null for a name that is not in the table.
            const kvs::Variable* v = table.Find(name);
            return v ? v->Text() : u"<none>"_s;
        };
        SCOPED_TRACE(fillers);
        EXPECT_EQ(value(u"aBC"_s), u"1"_s);
        EXPECT_EQ(value(u"ａ"_s), u"2"_s);
        EXPECT_EQ(value(u"éTÉ"_s), u"3"_s);
        EXPECT_EQ(value(u"答"_s), u"4"_s);
        EXPECT_EQ(value(u"\U00010428"_s), u"5"_s);
        EXPECT_EQ(value(u"Ab@"_s), u"<none>"_s);
        EXPECT_EQ(value(u"A"_s), u"<none>"_s);
        EXPECT_EQ(value(u"問"_s), u"<none>"_s);
    }
}

TEST(NameTables, NamesEqualWithoutRegardToCaseHashAlike) {
    // Every character against its other cases, wherever Qt's comparison without regard to
    // case finds them equal.
    size_t pairs = 0;
    // Visits every code point except surrogates. Any case form that Qt's case-insensitive
    // comparison calls equal must hash alike and compare equal under FoldedHash and FoldedEqual.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (QChar::isSurrogate(c)) continue;
        const QString name = QString::fromUcs4(&c, 1);
        for (const char32_t other : {QChar::toUpper(c), QChar::toLower(c), QChar::toTitleCase(c),
                                     QChar::toCaseFolded(c)}) {
            const QString same = QString::fromUcs4(&other, 1);
            if (other == c || name.compare(same, Qt::CaseInsensitive) != 0) continue;
            ++pairs;
            ASSERT_EQ(kvs::FoldedHash()(name), kvs::FoldedHash()(same)) << std::hex << quint32(c);
            ASSERT_TRUE(kvs::FoldedEqual()(name, same)) << std::hex << quint32(c);
        }
    }
    // The count of more than 2000 pairs shows that the loop really found case pairs to check.
    EXPECT_GT(pairs, 2000u);
}
