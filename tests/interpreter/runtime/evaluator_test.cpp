// The expression evaluator and the value store: arithmetic, concatenation, quoted text,
// name resolution, the arithmetic cache, arrays, tables, dictionaries and the scopes.
#include "core/interpreter.h"
#include "model/caches.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

struct TextCase {
    QString text;
    QString expected;
};

class Evaluator : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty run gives the interpreter its main program (and so a file scope).
        kvs.Run(QString(), 0, QString(), false);
        kvs.Error.Mode = kErrorIgnore;
    }

    QString Eval(const QString& text) { return kvs.EvaluateValue(text); }

    // The stored value of a variable; "<none>" when there is no such variable.
    QString Value(const QString& name) {
        const Variable* v = kvs.FindVariable(name);
        return v ? v->Text() : u"<none>"_s;
    }

    void ClearError() {
        kvs.Error = ErrorState();
        kvs.Error.Mode = kErrorIgnore;
    }

    void ExpectTable(std::initializer_list<TextCase> cases) {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            EXPECT_EQ(Eval(c.text), c.expected);
        }
    }

    Interpreter kvs;
};

// --- arithmetic ---------------------------------------------------------------------------

TEST_F(Evaluator, ArithmeticPrecedenceAndAssociativity) {
    ExpectTable({
        {u"1＋2×3"_s, u"7"_s},
        {u"（1＋2）×3"_s, u"9"_s},
        {u"2+3*4-5"_s, u"9"_s},
        {u"(2+3)*(4-1)"_s, u"15"_s},
        {u"2*3^2"_s, u"18"_s},
        // Every operator is left-associative, the power included.
        {u"2^3^2"_s, u"64"_s},
        {u"2＾3＾2"_s, u"64"_s},
        {u"10-4-3"_s, u"3"_s},
        {u"100/10/2"_s, u"5"_s},
        {u"12/3*2"_s, u"8"_s},
        {u"7%4*2"_s, u"6"_s},
        {u"2*7%4"_s, u"2"_s},
        {u"2-3+4"_s, u"3"_s},
        {u"1 + 2"_s, u"3"_s},
    });
}

TEST_F(Evaluator, UnaryMinusIsAMultiplicationByMinusOne) {
    ExpectTable({
        // The sign binds less tightly than the power.
        {u"-2＾2"_s, u"-4"_s},
        {u"－5＋2"_s, u"-3"_s},
        {u"（－3）×2"_s, u"-6"_s},
        {u"10-(-2)"_s, u"12"_s},
        {u"-(2+3)"_s, u"-5"_s},
    });
}

TEST_F(Evaluator, ModuloAndIntegerDivisionRoundHalfToEven) {
    ExpectTable({
        {u"7％3"_s, u"1"_s},
        {u"7￥2"_s, u"3"_s},
        {u"7%3"_s, u"1"_s},
        {u"7\\2"_s, u"3"_s},
        {u"2.5％1"_s, u"0"_s}, // 2 mod 1
        {u"3.5％3"_s, u"1"_s}, // 4 mod 3
        {u"2.5￥1"_s, u"2"_s},
        {u"3.5￥1"_s, u"4"_s},
        {u"7￥2.5"_s, u"3"_s}, // 7 \ 2
        {u"-7￥2"_s, u"-3"_s},
    });
}

TEST_F(Evaluator, AFailingStepKeepsTheLeftOperand) {
    ExpectTable({
        {u"10／0"_s, u"10"_s},
        {u"10％0"_s, u"10"_s},
        {u"10￥0"_s, u"10"_s},
        {u"5＋10／0"_s, u"15"_s},
        {u"0/0"_s, u"0"_s},
        // Overflow and results that are no number.
        {u"10000000000％3"_s, u"10000000000"_s},
        {u"10000000000￥3"_s, u"10000000000"_s},
        {u"10^400"_s, u"10"_s},
        {u"（－8）＾0.5"_s, u"-8"_s},
        {u"1e200*1e200+1"_s, u"1E+200"_s},
    });
}

TEST_F(Evaluator, FullWidthOperatorsAndDigits) {
    ExpectTable({
        {u"６÷２"_s, u"3"_s},
        {u"２＊３"_s, u"6"_s},
        {u"８／２"_s, u"4"_s},
        {u"２×（３－１）"_s, u"4"_s},
        {u"２＾１０"_s, u"1024"_s},
        {u"９÷３＋１"_s, u"4"_s},
    });
}

TEST_F(Evaluator, ResultsAreRoundedAndWrittenAsText) {
    ExpectTable({
        {u"0.1＋0.2"_s, u"0.3"_s},
        {u"1.5+1.5"_s, u"3"_s},
        {u"10/4"_s, u"2.5"_s},
        {u"1/3"_s, u"0.333333333333333"_s},
        {u"1-0.9"_s, u"0.1"_s},
    });
    EXPECT_DOUBLE_EQ(kvs.EvaluateArithmetic(u"1＋2×3"_s), 7.0);
    EXPECT_NEAR(kvs.EvaluateArithmetic(u"2^0.5"_s), std::sqrt(2.0), 1e-14);
}

// Whole numbers below 10^15 are added, subtracted and multiplied without rounding: the
// results at and past the edges of that range, and a product that is negative zero, are
// the ones the general steps give.
TEST_F(Evaluator, WholeNumberResultsAtTheEdgesOfTheHeldRange) {
    kvs.AssignVariable(u"A"_s, u"999999999999999"_s);
    kvs.AssignVariable(u"Z"_s, u"0"_s);
    ExpectTable({
        {u"999999999999999＋1"_s, u"1E+15"_s},
        {u"－999999999999999－1"_s, u"-1E+15"_s},
        {u"99999999×99999999"_s, u"9.9999998E+15"_s},
        {u"31622776×31622777"_s, u"999999993568952"_s},
        {u"A×A"_s, u"9.99999999999998E+29"_s},
        {u"A＋A－A"_s, u"999999999999999"_s},
        {u"（0×（－5））－0"_s, u"0"_s},
        {u"Z×（－1）"_s, u"0"_s},
        {u"（Z×（－1））＾（－1）"_s, u"0"_s},
        {u"2×3.5"_s, u"7"_s},
        {u"7－2.5×2"_s, u"2"_s},
    });
    kvs.AssignVariable(u"P"_s, kvs.Evaluate(u"Z×（－1）"_s));
    EXPECT_EQ(Value(u"P"_s), u"0"_s);
}

TEST_F(Evaluator, OperandsThatAreNotNumbersCountAsZero) {
    kvs.AssignVariable(u"A"_s, u"abc"_s);
    ExpectTable({
        {u"A+1"_s, u"1"_s},
        {u"「x」＋1"_s, u"1"_s},
        {u"未知×3＋2"_s, u"2"_s},
    });
}

TEST_F(Evaluator, OperatorsThatDoNotMakeArithmetic) {
    ExpectTable({
        // Inside 「」 or as the last character.
        {u"「1+2」"_s, u"1+2"_s},
        {u"「a＋b」"_s, u"a＋b"_s},
        {u"abc-"_s, u"abc-"_s},
    });
}

// --- values that are not arithmetic -------------------------------------------------------

TEST_F(Evaluator, NumericTextsAreTheirOwnValue) {
    ExpectTable({
        {u"１２"_s, u"１２"_s},
        {u"-3"_s, u"-3"_s},
        {u"2.50"_s, u"2.50"_s},
        // One enclosing pair of parentheses is removed.
        {u"(5)"_s, u"5"_s},
        {u"（５）"_s, u"５"_s},
        {QString(), QString()},
        {u"   "_s, QString()},
    });
}

TEST_F(Evaluator, Concatenation) {
    kvs.AssignVariable(u"A"_s, u"y"_s);
    ExpectTable({
        {u"「a＆b」＆「c」"_s, u"a＆bc"_s},
        {u"「a」＆「b」＆「c」"_s, u"abc"_s},
        {u"「x」＆A＆「z」"_s, u"xyz"_s},
        {u"1＆2＆3"_s, u"123"_s},
        {u"（1＋2）＆3"_s, u"33"_s},
        {u" 「a」 ＆ 「b」 "_s, u"ab"_s},
        // "＆" inside （） does not split; the pair is then evaluated as a whole.
        {u"（「a」＆「b」）"_s, u"ab"_s},
        {u"未知＆「!」"_s, u"未知!"_s},
    });
}

TEST_F(Evaluator, QuotedTextAndInterpolation) {
    kvs.AssignVariable(u"A"_s, u"5"_s);
    kvs.AssignVariable(u"C"_s, u"［A］"_s);
    ExpectTable({
        {u"「こんにちは」"_s, u"こんにちは"_s},
        {u"「」"_s, QString()},
        {u"「答えは［A］です」"_s, u"答えは5です"_s},
        // A name that is nothing known, and a plain constant, disappear.
        {u"「答えは［B］です」"_s, u"答えはです"_s},
        {u"「［3］個」"_s, u"個"_s},
        {u"「［1＋2］個」"_s, u"3個"_s},
        {u"「［A×2］」"_s, u"10"_s},
        {u"「［A］と［A］」"_s, u"5と5"_s},
        // A replacement is not searched again.
        {u"「x［C］y」"_s, u"x［A］y"_s},
        // Without a closing bracket nothing is replaced.
        {u"「a［b」"_s, u"a［b"_s},
    });
}

TEST_F(Evaluator, NamesInSquareBracketsAndParentheses) {
    kvs.AssignVariable(u"A"_s, u"abc"_s);
    ExpectTable({
        {u"［A］"_s, u"abc"_s},
        {u"［なし］"_s, u"なし"_s},
        {u"（A）"_s, u"abc"_s},
        {u"(A)"_s, u"abc"_s},
        {u"（「q」）"_s, u"q"_s},
    });
}

TEST_F(Evaluator, AnswerWordsComeAfterVariables) {
    ExpectTable({
        {u"はい"_s, u"6"_s},
        {u"キャンセル"_s, u"2"_s},
        {u"オン"_s, u"1"_s},
    });
    kvs.AssignVariable(u"はい"_s, u"x"_s);
    EXPECT_EQ(Eval(u"はい"_s), u"x"_s);
}

TEST_F(Evaluator, NothingKnownNamesEvaluateToThemselves) {
    ClearError();
    EXPECT_EQ(Eval(u"なにか"_s), u"なにか"_s);
    EXPECT_EQ(Eval(u"  なにか  "_s), u"なにか"_s);
    EXPECT_EQ(kvs.Error.Number, 0);
    EXPECT_TRUE(kvs.Error.Message.isEmpty());
}

TEST_F(Evaluator, NothingKnownCallsReportError6) {
    for (const QString& call : {u"なにか（1）"_s, u"未知(1,2)"_s}) {
        SCOPED_TRACE(call.toStdString());
        ClearError();
        EXPECT_EQ(Eval(call), call);
        EXPECT_EQ(kvs.Error.Number, 6);
        EXPECT_EQ(kvs.Error.Message,
                  u"「"_s + call + u"」という関数または配列は、見つかりません。"_s);
    }
}

TEST_F(Evaluator, InReportModeANothingKnownNameIsReported) {
    ClearError();
    kvs.Error.Mode = kErrorReport;
    EXPECT_EQ(Eval(u"なにか"_s), u"なにか"_s);
    EXPECT_EQ(kvs.Error.Number, 0);
    EXPECT_EQ(kvs.Error.Message, u"なにかは、変数ですが何も保存されていません"_s);
}

TEST_F(Evaluator, NameTableKeysActAsNamesAfterVariables) {
    // Table 201: message-box styles.
    EXPECT_EQ(kvs.EvaluateWithTable(201, u"警告"_s), u"48"_s);
    EXPECT_EQ(kvs.EvaluateWithTable(201, u"質問＋はいといいえ"_s), u"36"_s);
    EXPECT_EQ(kvs.ActiveNameTable, 0);
    EXPECT_EQ(Eval(u"警告"_s), u"警告"_s);
    kvs.AssignVariable(u"警告"_s, u"x"_s);
    EXPECT_EQ(kvs.EvaluateWithTable(201, u"警告"_s), u"x"_s);
}

TEST_F(Evaluator, SplitListEvaluatesThenDecodesItems) {
    kvs.AssignVariable(u"A"_s, u"x"_s);
    EXPECT_EQ(kvs.SplitList(u"A,「b{**}c」,1＋2"_s, true), (QStringList{u"x"_s, u"b,c"_s, u"3"_s}));
    EXPECT_EQ(kvs.SplitList(u"A、b{**}c"_s, false), (QStringList{u"A"_s, u"b,c"_s}));
}

// --- the arithmetic cache -----------------------------------------------------------------

TEST_F(Evaluator, CachedArithmeticReadsNamesAgain) {
    kvs.AssignVariable(u"A"_s, u"2"_s);
    EXPECT_EQ(Eval(u"A×3＋1"_s), u"7"_s);
    EXPECT_EQ(Eval(u"A×3＋1"_s), u"7"_s);
    kvs.AssignVariable(u"A"_s, u"5"_s);
    EXPECT_EQ(Eval(u"A×3＋1"_s), u"16"_s);

    // A name that did not exist when the text was first compiled.
    EXPECT_EQ(Eval(u"新しい＋1"_s), u"1"_s);
    kvs.AssignVariable(u"新しい"_s, u"4"_s);
    EXPECT_EQ(Eval(u"新しい＋1"_s), u"5"_s);

    // A dictionary entry and an array element as operands.
    kvs.AssignVariable(u"Dの「k」"_s, u"3"_s);
    EXPECT_EQ(Eval(u"Dの「k」×2"_s), u"6"_s);
    kvs.AssignVariable(u"Dの「k」"_s, u"4"_s);
    EXPECT_EQ(Eval(u"Dの「k」×2"_s), u"8"_s);

    kvs.AssignVariable(u"L"_s, u"1,2,3"_s);
    EXPECT_EQ(Eval(u"L（2）＋1"_s), u"3"_s);
    EXPECT_EQ(Eval(u"L(1+1)*2"_s), u"4"_s);
    kvs.AssignVariable(u"L（2）"_s, u"10"_s);
    EXPECT_EQ(Eval(u"L（2）＋1"_s), u"11"_s);
    EXPECT_EQ(Eval(u"L(1+1)*2"_s), u"20"_s);
}

TEST_F(Evaluator, CachedNumberOfAVariableFollowsAnAppendedItem) {
    kvs.AssignVariable(u"N"_s, u"1"_s);
    EXPECT_EQ(Eval(u"N＋1"_s), u"2"_s);
    // Writing item 2 turns the value into a list, which is no number any more.
    kvs.AssignVariable(u"N（2）"_s, u"5"_s);
    EXPECT_EQ(Value(u"N"_s), u"1,5"_s);
    EXPECT_EQ(Eval(u"N＋1"_s), u"1"_s);
    kvs.AssignVariable(u"N"_s, u"7"_s);
    EXPECT_EQ(Eval(u"N＋1"_s), u"8"_s);
}

// --- arrays and tables --------------------------------------------------------------------

TEST_F(Evaluator, ArrayItemsByIndex) {
    kvs.AssignVariable(u"A"_s, u"a,b"_s);
    kvs.AssignVariable(u"I"_s, u"2"_s);
    ExpectTable({
        {u"A（1）"_s, u"a"_s},
        {u"A（2）"_s, u"b"_s},
        {u"A(2)"_s, u"b"_s},
        {u"A（0）"_s, u"a,b"_s},
        {u"A（3）"_s, QString()},
        {u"A（I）"_s, u"b"_s},
        {u"A（I－1）"_s, u"a"_s},
    });
    // The other separators count as well.
    kvs.AssignVariable(u"B"_s, u"x、y，z"_s);
    EXPECT_EQ(Eval(u"B（2）"_s), u"y"_s);
    EXPECT_EQ(Eval(u"B（3）"_s), u"z"_s);
}

TEST_F(Evaluator, NegativeIndexReportsError37) {
    kvs.AssignVariable(u"A"_s, u"a,b"_s);
    ClearError();
    EXPECT_EQ(Eval(u"A（-1）"_s), QString());
    EXPECT_EQ(kvs.Error.Number, 37);
    EXPECT_EQ(kvs.Error.Message, u"配列の番号には、0より下を指定することはできません。"_s);

    ClearError();
    kvs.AssignVariable(u"A（-1）"_s, u"x"_s);
    EXPECT_EQ(kvs.Error.Number, 37);
    EXPECT_EQ(Value(u"A"_s), u"a,b"_s);
}

TEST_F(Evaluator, IndexTooLargeToConvertReportsError11) {
    kvs.AssignVariable(u"A"_s, u"a,b"_s);
    kvs.AssignVariable(u"T"_s, u"a,b\r\nc,d"_s);
    struct Case {
        QString text;
        int error;
    };
    const Case cases[] = {
        {u"A（1e300）"_s, 11},
        {u"A（10000000000000000000）"_s, 11},
        {u"T（1e300,1）"_s, 11},
        {u"T（1,1e300）"_s, 11},
        // A negative one is a negative index.
        {u"A（-1e300）"_s, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ClearError();
        EXPECT_EQ(Eval(c.text), QString());
        EXPECT_EQ(kvs.Error.Number, c.error);
        ClearError();
        kvs.AssignVariable(c.text, u"x"_s);
        EXPECT_EQ(kvs.Error.Number, c.error);
    }
    EXPECT_EQ(Value(u"A"_s), u"a,b"_s);
    EXPECT_EQ(Value(u"T"_s), u"a,b\r\nc,d"_s);
    ClearError();
    Eval(u"A（1e300）"_s);
    EXPECT_EQ(kvs.Error.Message, u"数値が大きすぎます"_s);
}

TEST_F(Evaluator, WritingItemsReplacesAndExtends) {
    struct Case {
        QString start; // empty: no variable before the write
        QString target;
        QString value;
        QString result;
    };
    const Case cases[] = {
        {u"a,b"_s, u"A（4）"_s, u"x"_s, u"a,b,,x"_s},
        {u"a,b"_s, u"A（3）"_s, u"x"_s, u"a,b,x"_s},
        {u"a,b"_s, u"A（1）"_s, u"z"_s, u"z,b"_s},
        {u"a,b"_s, u"A（2）"_s, u"z"_s, u"a,z"_s},
        {u"a,b"_s, u"A（0）"_s, u"p,q,r"_s, u"p,q,r"_s},
        {u"a,b,c"_s, u"A(2)"_s, QString(), u"a,,c"_s},
        {QString(), u"A（3）"_s, u"x"_s, u",,x"_s},
        // Writing an item turns the other separators into ",".
        {u"a、b、c"_s, u"A（2）"_s, u"z"_s, u"a,z,c"_s},
        {u"a，b"_s, u"A（3）"_s, u"z"_s, u"a,b,z"_s},
        // Items are stored in the escape form.
        {u"a,b"_s, u"A（2）"_s, u"x,y"_s, u"a,x{**}y"_s},
        {u"a,b"_s, u"A（4）"_s, u"{、}"_s, u"a,b,,{[}{//}{]}"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + u" / "_s + c.target + u" = "_s + c.value).toStdString());
        kvs.Run(QString(), 0, QString(), false);
        kvs.Error.Mode = kErrorIgnore;
        if (!c.start.isEmpty()) kvs.AssignVariable(u"A"_s, c.start);
        kvs.AssignVariable(c.target, c.value);
        EXPECT_EQ(Value(u"A"_s), c.result);
        EXPECT_EQ(kvs.Error.Number, 0);
    }
}

TEST_F(Evaluator, ItemsWithSeparatorsReadBackUnchanged) {
    const QString values[] = {u"x,y"_s,    u"p、q"_s, u"u，v"_s, u"{r}"_s,
                              u"s\r\nt"_s, u"{**}"_s, u"1,5"_s};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        kvs.AssignVariable(u"L"_s, u"a,b,c"_s);
        kvs.AssignVariable(u"L（2）"_s, v);
        EXPECT_EQ(Eval(u"L（2）"_s), v);
        EXPECT_EQ(Eval(u"L（3）"_s), u"c"_s);
        // The whole value shows the escape form: still three items.
        EXPECT_EQ(Value(u"L"_s).count(u','), 2);
        EXPECT_FALSE(Value(u"L"_s).contains(u'\n'));
    }
}

TEST_F(Evaluator, TwoIndexTables) {
    kvs.AssignVariable(u"T"_s, u"a,b\r\nc,d"_s);
    ExpectTable({
        {u"T（1,1）"_s, u"a"_s},
        {u"T（1,2）"_s, u"b"_s},
        {u"T（2,1）"_s, u"c"_s},
        {u"T（2,2）"_s, u"d"_s},
        {u"T(2,2)"_s, u"d"_s},
        {u"T（3,1）"_s, QString()},
        {u"T（2,3）"_s, QString()},
        {u"T（2,0）"_s, u"c,d"_s},
        {u"T（0,1）"_s, QString()},
    });

    ClearError();
    EXPECT_EQ(Eval(u"T（-1,1）"_s), QString());
    EXPECT_EQ(kvs.Error.Number, 37);

    ClearError();
    kvs.AssignVariable(u"T（3,2）"_s, u"x"_s);
    EXPECT_EQ(Value(u"T"_s), u"a,b\r\nc,d\r\n,x"_s);
    kvs.AssignVariable(u"T（1,1）"_s, u"y,z"_s);
    EXPECT_EQ(Value(u"T"_s), u"y{**}z,b\r\nc,d\r\n,x"_s);
    EXPECT_EQ(Eval(u"T（1,1）"_s), u"y,z"_s);
    kvs.AssignVariable(u"T（2,0）"_s, u"p,q,r"_s);
    EXPECT_EQ(Value(u"T"_s), u"y{**}z,b\r\np,q,r\r\n,x"_s);
    EXPECT_EQ(kvs.Error.Number, 0);

    kvs.AssignVariable(u"U（2,2）"_s, u"q"_s);
    EXPECT_EQ(Value(u"U"_s), u"\r\n,q"_s);
}

// --- dictionaries -------------------------------------------------------------------------

TEST_F(Evaluator, DictionariesByNoNamesAndByKeys) {
    kvs.AssignVariable(u"設定の「幅」"_s, u"10"_s);
    kvs.AssignVariable(u"設定の「高さ」"_s, u"20"_s);
    EXPECT_EQ(Value(u"設定"_s), u"幅=10\r\n高さ=20"_s);
    EXPECT_EQ(Eval(u"設定の「幅」"_s), u"10"_s);
    EXPECT_EQ(Eval(u"設定（「高さ」）"_s), u"20"_s);
    EXPECT_EQ(Eval(u"設定の「奥行」"_s), QString());

    // The key after "の" is evaluated.
    kvs.AssignVariable(u"K"_s, u"高さ"_s);
    EXPECT_EQ(Eval(u"設定のK"_s), u"20"_s);
    EXPECT_EQ(Eval(u"設定（K）"_s), u"20"_s);

    // A write through a key replaces the entry in place.
    kvs.AssignVariable(u"設定（「幅」）"_s, u"11"_s);
    EXPECT_EQ(Value(u"設定"_s), u"幅=11\r\n高さ=20"_s);
    kvs.AssignVariable(u"設定のK"_s, u"21"_s);
    EXPECT_EQ(Value(u"設定"_s), u"幅=11\r\n高さ=21"_s);
}

// Statements that work on the dictionary D, and what D and reads of it give after them.
struct DictionaryCase {
    QString start;
    std::vector<QString> statements;
    QString value;
    std::vector<TextCase> reads;
};

// clang-format off
const DictionaryCase kDictionaryCases[] = {
    // Replaced in the middle (longer, then shorter), the lines after it moved.
    {u"a=1\r\nb=2\r\nc=3"_s,
     {u"D（「b」）＝「a longer value」"_s, u"Dの「C」＝4"_s, u"D（「b」）＝「」"_s},
     u"a=1\r\nb=\r\nC=4"_s,
     {{u"D（「c」）"_s, u"4"_s}, {u"Dの「B」"_s, QString()}, {u"D（「a」）"_s, u"1"_s},
      {u"D（「d」）"_s, QString()}, {u"辞書（D、「c」）"_s, u"4"_s}}},
    // Keys that differ in case only are one key; full-width and half-width forms are not.
    {QString(),
     {u"Dの「Key」＝1"_s, u"D（「KEY」）＝2"_s, u"Dの「Ａ」＝3"_s, u"Dの「ａ」＝4"_s,
      u"Dの「A」＝5"_s, u"Dの「ｶ」＝6"_s, u"Dの「カ」＝7"_s},
     u"KEY=2\r\nａ=4\r\nA=5\r\nｶ=6\r\nカ=7"_s,
     {{u"Dの「key」"_s, u"2"_s}, {u"D（「Ａ」）"_s, u"4"_s}, {u"Dの「a」"_s, u"5"_s},
      {u"Dの「ｶ」"_s, u"6"_s}}},
    // Values in the escape form.
    {QString(),
     {u"D（「k」）＝「x{y}」＆改行＆「z」"_s, u"Dの「n」＝1"_s, u"D（「k」）＝「{」"_s},
     u"k={[}\r\nn=1"_s,
     {{u"D（「k」）"_s, u"{"_s}, {u"Dの「n」"_s, u"1"_s}}},
    {u"k=x{[}y{]}{*n}z"_s, {}, u"k=x{[}y{]}{*n}z"_s, {{u"Dの「K」"_s, u"x{y}\r\nz"_s}}},
    // A key that begins another is a key of its own.
    {u"ab=1"_s,
     {u"D（「a」）＝2"_s, u"D（「abc」）＝3"_s, u"D（「AB」）＝4"_s},
     u"AB=4\r\na=2\r\nabc=3"_s,
     {{u"D（「a」）"_s, u"2"_s}, {u"D（「ab」）"_s, u"4"_s}, {u"D（「abc」）"_s, u"3"_s},
      {u"D（「b」）"_s, QString()}}},
    // The value changed otherwise between writes of entries.
    {u"a=1"_s,
     {u"D（「b」）＝2"_s, u"D＝「z=0」＆改行＆D"_s, u"D（「a」）＝3"_s, u"D＝D＆改行＆「c=4」"_s,
      u"Dの「c」＝5"_s, u"D（「b」）＝6"_s},
     u"z=0\r\na=3\r\nb=6\r\nc=5"_s,
     {{u"D（「z」）"_s, u"0"_s}, {u"Dの「b」"_s, u"6"_s}, {u"D（「c」）"_s, u"5"_s}}},
    // A key holding "=", and lines without one; the first line of a key is its entry.
    {u"noeq\r\nk=1\r\nK=dup"_s,
     {u"D（「k=v」）＝2"_s, u"D（「K」）＝3"_s, u"D（「k=V」）＝4"_s},
     u"noeq\r\nK=3\r\nK=dup\r\nk=V=4"_s,
     {{u"D（「k」）"_s, u"3"_s}, {u"D（「k=v」）"_s, u"4"_s}, {u"D（「noeq」）"_s, QString()}}},
    // The commands for dictionaries and structures.
    {u"a=1"_s,
     {u"「v」をDの「b」に辞書保存"_s, u"「w」をDの「A」に辞書保存"_s},
     u"A=w\r\nb=v"_s,
     {{u"Dの「B」"_s, u"v"_s}}},
    {QString(),
     {u"Dを「x=long,y=int」で辞書初期化"_s, u"Dの「y」＝7"_s, u"D（「z」）＝8"_s},
     u"x=0\r\ny=7\r\n__Keys=x,y\r\n__Size=4,2\r\n__Type=,\r\n__Total=6\r\nz=8"_s,
     {{u"Dの「__Total」"_s, u"6"_s}, {u"D（「Y」）"_s, u"7"_s}}},
};
// clang-format on

TEST_F(Evaluator, DictionariesGiveTheSameThroughTheirIndexAsLineByLine) {
    for (const bool indexed : {false, true}) {
        for (const DictionaryCase& c : kDictionaryCases) {
            SCOPED_TRACE((indexed ? "indexed, from " : "line by line, from ") +
                         ::testing::PrintToString(c.start));
            kvs.AssignVariable(u"D"_s, c.start);
            Variable& d = *kvs.FindVariable(u"D"_s);
            // Line by line: every key is the first looked up in a version of the value.
            // Indexed: the index built at first is kept up by what the statements do.
            const auto prepare = [&] {
                if (!indexed) d.Set(QString(d.Text()));
            };
            if (indexed) {
                d.FindEntry(u"-"_s);
                d.FindEntry(u"-"_s);
                ASSERT_TRUE(d.HasDictionaryIndex());
            }
            for (const QString& statement : c.statements) {
                SCOPED_TRACE(statement.toStdString());
                prepare();
                kvs.RunComnd(statement);
                EXPECT_EQ(kvs.Error.Number, 0);
            }
            EXPECT_EQ(Value(u"D"_s), c.value);
            for (const TextCase& read : c.reads) {
                SCOPED_TRACE(read.text.toStdString());
                prepare();
                EXPECT_EQ(Eval(read.text), read.expected);
            }
        }
    }
}

TEST_F(Evaluator, ADictionaryIndexIsKeptByEntryWritesAndBuiltAgainAfterOtherChanges) {
    kvs.AssignVariable(u"D"_s, u"a=1\r\nb=2"_s);
    const Variable& d = *kvs.FindVariable(u"D"_s);
    // Built when a key is looked up the second time in a version (in a build with tiny
    // caches, the first).
    EXPECT_EQ(Eval(u"D（「a」）"_s), u"1"_s);
    EXPECT_EQ(d.HasDictionaryIndex(), kDictionaryIndexAfter == 1);
    EXPECT_EQ(Eval(u"Dの「b」"_s), u"2"_s);
    EXPECT_TRUE(d.HasDictionaryIndex());
    // Entry writes, replacing and appending, keep it.
    for (const QString& statement : {u"D（「a」）＝「one」"_s, u"Dの「c」＝3"_s}) {
        kvs.RunComnd(statement);
        EXPECT_TRUE(d.HasDictionaryIndex()) << statement.toStdString();
    }
    // Any other change leaves it behind.
    kvs.RunComnd(u"D＝D＆改行＆「d=4」"_s);
    EXPECT_FALSE(d.HasDictionaryIndex());
    EXPECT_EQ(Eval(u"D（「d」）"_s), u"4"_s);
    EXPECT_EQ(Eval(u"D（「c」）"_s), u"3"_s);
    EXPECT_TRUE(d.HasDictionaryIndex());
}

TEST_F(Evaluator, DictionaryKeysIgnoreLetterCase) {
    kvs.AssignVariable(u"Dの「Key」"_s, u"1"_s);
    kvs.AssignVariable(u"Dの「KEY」"_s, u"2"_s);
    EXPECT_FALSE(Value(u"D"_s).contains(u"\r\n"_s));
    EXPECT_EQ(Eval(u"Dの「key」"_s), u"2"_s);
    EXPECT_EQ(Eval(u"D（「kEy」）"_s), u"2"_s);
}

TEST_F(Evaluator, DictionaryValuesUseTheirEscapeForm) {
    const QString value = u"a{b}\r\nc,d"_s;
    kvs.AssignVariable(u"Dの「k」"_s, value);
    EXPECT_EQ(Value(u"D"_s), u"k=a{[}b{]}{*n}c,d"_s);
    EXPECT_EQ(Eval(u"Dの「k」"_s), value);
}

TEST_F(Evaluator, NoNameWhosePrefixIsNoVariableIsAnOrdinaryName) {
    kvs.AssignVariable(u"犬の名前"_s, u"ポチ"_s);
    EXPECT_EQ(Value(u"犬の名前"_s), u"ポチ"_s);
    EXPECT_EQ(kvs.FindVariable(u"犬"_s), nullptr);
    EXPECT_EQ(Eval(u"犬の名前"_s), u"ポチ"_s);

    // With the prefix a variable, the same form writes a dictionary entry.
    kvs.AssignVariable(u"猫"_s, QString());
    kvs.AssignVariable(u"猫の名前"_s, u"タマ"_s);
    EXPECT_EQ(Value(u"猫"_s), u"名前=タマ"_s);
    EXPECT_EQ(kvs.FindVariable(u"猫の名前"_s), nullptr);
}

TEST_F(Evaluator, EmptyDictionaryKeyIsRefused) {
    kvs.AssignVariable(u"D"_s, u"a=1"_s);
    for (const QString& target : {u"Dの「」"_s, u"D（「」）"_s}) {
        SCOPED_TRACE(target.toStdString());
        ClearError();
        kvs.AssignVariable(target, u"x"_s);
        EXPECT_EQ(kvs.Error.Number, 999);
        EXPECT_EQ(Value(u"D"_s), u"a=1"_s);
    }
}

TEST_F(Evaluator, NewDictionaryFromABracketedKey) {
    kvs.AssignVariable(u"K"_s, u"key"_s);
    kvs.AssignVariable(u"Eの［K］"_s, u"v"_s);
    EXPECT_EQ(Value(u"E"_s), u"key=v"_s);
    EXPECT_EQ(Eval(u"Eの「key」"_s), u"v"_s);
}

TEST_F(Evaluator, MissingClosingBracketOnWriteIsReportedAndTheIndexStillUsed) {
    ClearError();
    kvs.AssignVariable(u"A（2"_s, u"x"_s);
    EXPECT_EQ(kvs.Error.Number, 23);
    EXPECT_EQ(Value(u"A"_s), u",x"_s);
}

TEST_F(Evaluator, VariableNamesIgnoreLetterCase) {
    kvs.AssignVariable(u"Abc"_s, u"1"_s);
    EXPECT_EQ(Eval(u"aBC"_s), u"1"_s);
    kvs.AssignVariable(u"ABC"_s, u"2"_s);
    EXPECT_EQ(kvs.FindVariable(u"abc"_s), kvs.FindVariable(u"Abc"_s));
    EXPECT_EQ(Value(u"abc"_s), u"2"_s);
}

// --- scopes -------------------------------------------------------------------------------

TEST_F(Evaluator, FileAndProcedureVariablesShadowGlobals) {
    kvs.AssignVariable(u"G"_s, u"g"_s);
    ASSERT_NE(kvs.Globals()->Find(u"G"_s), nullptr);

    // A file variable: writes go to it, reads find it first.
    kvs.CurrentFileVariables().Create(u"G"_s);
    EXPECT_EQ(Eval(u"G"_s), QString());
    kvs.AssignVariable(u"G"_s, u"f"_s);
    EXPECT_EQ(Eval(u"G"_s), u"f"_s);
    EXPECT_EQ(kvs.Globals()->Find(u"G"_s)->Text(), u"g"_s);

    // A procedure variable comes before both.
    VariableTable local(kvs.Scopes);
    local.Create(u"G"_s);
    kvs.ProcedureVariables = &local;
    kvs.AssignVariable(u"G"_s, u"p"_s);
    EXPECT_EQ(Eval(u"G"_s), u"p"_s);
    EXPECT_EQ(kvs.CurrentFileVariables().Find(u"G"_s)->Text(), u"f"_s);
    // A name declared nowhere still becomes global.
    kvs.AssignVariable(u"H"_s, u"h"_s);
    EXPECT_EQ(local.Find(u"H"_s), nullptr);
    EXPECT_NE(kvs.Globals()->Find(u"H"_s), nullptr);
    kvs.ProcedureVariables = nullptr;

    EXPECT_EQ(Eval(u"G"_s), u"f"_s);
    EXPECT_EQ(Eval(u"G＆H"_s), u"fh"_s);
}

TEST_F(Evaluator, ARunStartsWithNoVariables) {
    kvs.AssignVariable(u"Z"_s, u"1"_s);
    kvs.CurrentFileVariables().Create(u"F"_s);
    kvs.Run(QString(), 0, QString(), false);
    EXPECT_EQ(kvs.FindVariable(u"Z"_s), nullptr);
    EXPECT_EQ(kvs.FindVariable(u"F"_s), nullptr);
}

// --- through scripts ----------------------------------------------------------------------

TEST_F(Evaluator, ScriptAssignmentsAndPut) {
    kvs.Run(u"Aは、3\r\nBは、A×2＋1\r\n「［B］個」をCに入れ\r\nLは、「a,b」\r\nL（4）は、「x」"_s,
            0, QString(), false);
    EXPECT_EQ(Value(u"B"_s), u"7"_s);
    EXPECT_EQ(Value(u"C"_s), u"7個"_s);
    EXPECT_EQ(Value(u"L"_s), u"a,b,,x"_s);
}

TEST_F(Evaluator, LocalDeclarationOutsideProceduresMakesFileVariables) {
    kvs.Run(u"ここだけの変数は、X\r\nXは、5\r\nYは、6"_s, 0, QString(), false);
    ASSERT_NE(kvs.CurrentFileVariables().Find(u"X"_s), nullptr);
    EXPECT_EQ(kvs.CurrentFileVariables().Find(u"X"_s)->Text(), u"5"_s);
    EXPECT_EQ(kvs.Globals()->Find(u"X"_s), nullptr);
    ASSERT_NE(kvs.Globals()->Find(u"Y"_s), nullptr);
    EXPECT_EQ(kvs.Globals()->Find(u"Y"_s)->Text(), u"6"_s);
}

TEST_F(Evaluator, DeclaringANameTwiceReportsError299) {
    kvs.Run(u"エラーは、無視\r\nここだけの変数は、X、X"_s, 0, QString(), false);
    EXPECT_EQ(kvs.Error.Number, 299);
    EXPECT_EQ(kvs.Error.Message, u"Xは、すでに利用されています。"_s);
    EXPECT_EQ(kvs.Error.Line, 2);
}

void AnswerOne(QString& result, const QString&, Kvs&, const EntryData&) {
    result = u"一"_s;
}
void AnswerTwo(QString& result, const QString&, Kvs&, const EntryData&) {
    result = u"二"_s;
}

TEST_F(Evaluator, ATermCallsTheFunctionTheTableHoldsNow) {
    kvs.Functions.RegisterEntry(&AnswerOne, u"答え", 0, u"");
    EXPECT_EQ(Eval(u"答え"_s), u"一"_s);
    // A handler bound in place, then the table emptied and filled anew: the term that
    // remembered the entry calls what the table holds now.
    kvs.Functions.Bind(u"答え"_s, &AnswerTwo);
    EXPECT_EQ(Eval(u"答え"_s), u"二"_s);
    kvs.Functions.Clear();
    kvs.Functions.RegisterEntry(&AnswerOne, u"答え", 0, u"");
    EXPECT_EQ(Eval(u"答え"_s), u"一"_s);
    kvs.Functions.Clear();
    EXPECT_EQ(Eval(u"答え"_s), u"答え"_s); // no such function: the name as written
}

} // namespace

// --- analyses dropped while evaluations run -----------------------------------------------

// A function that evaluates many texts never seen before, as a script that builds its
// expressions does; its caller's analysis must survive the caches dropping entries.
void EvaluateManyTexts(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const double added = args.toDouble();
    int wrong = 0;
    for (int i = 0; i < 30000; ++i)
        wrong += kvs.EvaluateArithmetic(QString::number(i) + u"＋"_s + args) != i + added;
    for (int i = 0; i < 60000; ++i)
        wrong += kvs.EvaluateValue(QString::number(i) + u"×1＋"_s + args).toDouble() != i + added;
    result = QString::number(wrong);
}

TEST_F(Evaluator, AnalysesDroppedDuringAnEvaluationStayValidForIt) {
    kvs.Functions.RegisterEntry(&EvaluateManyTexts, u"大量評価", 0, u"");
    // The outer expressions are being evaluated while the function fills the caches (the
    // two calls drop more analyses than the cache holds).
    EXPECT_EQ(Eval(u"大量評価（1）＋（2＋大量評価（3））×2"_s), u"4"_s);
    EXPECT_EQ(Eval(u"「［大量評価（1）］と［1＋1］」"_s), u"0と2"_s);
}
