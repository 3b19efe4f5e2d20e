// The object layer on Qt's offscreen platform: properties of every standard kind, names
// and pronouns, and events reaching the script's procedures.
#include "core/interpreter.h"
#include "menus_dialogs/qt_desktop_service.h"
#include "objects/object_kinds.h"
#include "objects/object_layer.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Records message boxes; events run while the script waits.
class RecordingDesktop : public kvs::DesktopService {
public:
    // The text of each box in the order the script showed it. Run clears this list, so each check
    // sees only that run's boxes.
    QStringList messages;
    QList<int> pointers; // the program's pointer shape at each box; -1: none of its own
    // Shows nothing and answers OK at once, so a script waiting on a box carries on. It records
    // the text and whatever override cursor is in force at that moment, which is how
    // programPointer reads the pointer a script set in the middle of a run.
    int MessageBox(const QString& text, int, const QString&, BoxKind) override {
        messages.append(text);
        const QCursor* pointer = QApplication::overrideCursor();
        pointers.append(pointer ? int(pointer->shape()) : -1);
        return kvs::kAnswerOk;
    }
    // Gives no answer to every input box, as if each were cancelled.
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    // Lets queued Qt events such as timer ticks and clicks run whenever the interpreter yields
    // while waiting.
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    bool HasEventSources() override { return false; }
};

// Japanese text of every kind the controls show: kanji, kana of both widths, full-width
// letters and digits, and punctuation.
const QString kJapanese = u"表示漢字あいうアイウｱｲｳ１２３ＡＢＣ「」ー・。"_s;

// The characters of a text that the font in use lacks: the font Qt draws with, fallbacks
// included (QFontMetrics::inFontUcs4), and the font itself, its first family.
QString MissingGlyphs(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const QRawFont raw = QRawFont::fromFont(font);
    QString missing;
    // The check works in UCS-4, so a character outside the Basic Multilingual Plane is checked as
    // one code point, not as two halves of a surrogate pair. fromUcs4 with a length of 1 turns it
    // back into text for the report.
    for (const char32_t c : text.toUcs4())
        if (!metrics.inFontUcs4(c) || !raw.supportsCharacter(c))
            missing += QString::fromUcs4(&c, 1);
    return missing;
}

// The glyphs a widget and every widget within it lack for a text, with the family of each
// widget that lacks some.
QString MissingGlyphsIn(const QWidget* widget, const QString& text) {
    // The widget itself comes first, then every descendant, because findChildren searches
    // recursively by default.
    QList<const QWidget*> widgets{widget};
    for (const QWidget* child : widget->findChildren<QWidget*>())
        widgets.append(child);
    QString report;
    // Each line of the report names the widget's class and the family QFontInfo says was actually
    // matched, so a substituted font shows up by its real name.
    for (const QWidget* w : widgets)
        if (const QString missing = MissingGlyphs(w->font(), text); !missing.isEmpty())
            report += QString::fromLatin1(w->metaObject()->className()) + u" ("_s +
                      QFontInfo(w->font()).family() + u"): "_s + missing + u'\n';
    return report;
}

// The text a control shows, whichever kind it is.
QString ShownText(const QWidget* widget) {
    // Buttons come first, which covers push, check and option buttons. A widget of no listed kind
    // falls through to an empty join and gives an empty string.
    if (const auto* b = qobject_cast<const QAbstractButton*>(widget)) return b->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(widget)) return e->text();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(widget)) return e->toPlainText();
    if (const auto* l = qobject_cast<const QLabel*>(widget)) return l->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(widget)) return g->title();
    QStringList items;
    if (const auto* c = qobject_cast<const QComboBox*>(widget)) {
        // The current text comes first, so text typed into an editable combo is included even when
        // it is no item.
        items.append(c->currentText());
        for (int i = 0; i < c->count(); ++i)
            items.append(c->itemText(i));
    }
    if (const auto* l = qobject_cast<const QListWidget*>(widget))
        for (int i = 0; i < l->count(); ++i)
            items.append(l->item(i)->text());
    return items.join(u'\n');
}

// A kind this test adds by one row: a note, a label that reports clicks and double clicks,
// with a property of its own beside the common ones.
QString ReadMemo(kvs::props::PropCtx& c) {
    // The memo lives as a dynamic Qt property on the widget, so the kind needs no storage of its
    // own and a missing memo reads as an empty string.
    return c.widget->property("testMemo").toString();
}
void WriteMemo(kvs::props::PropCtx& c) {
    c.widget->setProperty("testMemo", c.Value());
}
// Holds the one row: the word scripts use for the property, with its reader and writer.
constexpr kvs::props::PropRow kMemoRows[] = {{u"メモ", ReadMemo, WriteMemo}};
// Returns a span over a static array, so the rows outlive every call.
std::span<const kvs::props::PropRow> MemoProperties() {
    return kMemoRows;
}
// The window is passed as the label's parent, so the window owns the label.
QObject* MakeNote(kvs::KvsWindow* window) {
    return new QLabel(u"付箋"_s, window);
}
// The size is what the test later reads back as 大きさ ("70,30"), and the event flags are what let
// the click and double-click procedures run.
constexpr kvs::ObjectKind kNoteKind{.word = u"付箋",
                                    .make = MakeNote,
                                    .size = {70, 30},
                                    .events = kvs::kClick | kvs::kDouble,
                                    .properties = MemoProperties,
                                    .common = kvs::props::CommonUse::First};

} // namespace

// QtTest runs every private slot as a test. init and cleanup run around each one, so every test
// gets a fresh desktop, object layer and interpreter.
class ObjectLayerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RecordingDesktop> desktop_;
    std::unique_ptr<kvs::ObjectLayer> layer_;
    std::unique_ptr<kvs::Kvs> kvs_;

    // Clearing messages first leaves only this run's boxes for the checks that follow; pointers
    // are not cleared and keep growing across runs.
    void Run(const QString& script) {
        desktop_->messages.clear();
        kvs_->Run(script, 0, QStringLiteral("test.kvs"), false);
    }
    // Gives an empty string when no box appeared, so a contains check then fails instead of
    // crashing.
    QString Last() const {
        return desktop_->messages.isEmpty() ? QString() : desktop_->messages.last();
    }
    // Find can return null for an unknown id, and WidgetOf then returns nullptr, which tests guard
    // with QVERIFY.
    QWidget* WidgetOf(const QString& name) {
        const quint64 id = layer_->ResolveObject(name, true);
        const kvs::ScriptObject* object = layer_->Find(id);
        return object ? object->Widget() : nullptr;
    }

private Q_SLOTS:
    // The desktop and the layer come first because the interpreter takes pointers to both. The
    // layer is only told of the interpreter after it exists.
    void init() {
        desktop_ = std::make_unique<RecordingDesktop>();
        layer_ = std::make_unique<kvs::ObjectLayer>();
        kvs_ = std::make_unique<kvs::Interpreter>(
            kvs::Services{.Desktop = desktop_.get(), .Objects = layer_.get()});
        layer_->SetInterpreter(kvs_.get());
    }
    // Teardown runs in reverse order: the interpreter goes first because it holds plain pointers
    // to the layer and the desktop.
    void cleanup() {
        kvs_.reset();
        layer_.reset();
        desktop_.reset();
    }

    // The written column is script source: 「」 quotes a text and an expression such as 10+5 is
    // evaluated, so it reads back as 15. Most rows read back what they wrote. A list written with
    // 、 reads back joined with commas, and the horizontal scroll bar's 数字 of 150 reads back as
    // 100. The rows of fixed-kind windows check that their inner size is still set by the script.
    void propertyReadsBackWhatWasWritten_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        const auto row = [](const char* o, const char* p, const char* w, const char* r) {
            QTest::addRow("%s %s", o, p) << QString::fromUtf8(o) << QString::fromUtf8(p)
                                         << QString::fromUtf8(w) << QString::fromUtf8(r);
        };
        row("ボタン1", "内容", "「はい」", "はい");
        row("ボタン1", "名前", "「押す」", "押す");
        row("ボタン1", "位置", "10,20", "10,20");
        row("ボタン1", "大きさ", "50,30", "50,30");
        row("ボタン1", "位置と大きさ", "1,2,3,4", "1,2,3,4");
        row("ボタン1", "幅", "10+5", "15");
        row("ボタン1", "エンター", "1", "1");
        row("ボタン1", "有効", "0", "0");
        row("ボタン1", "情報", "「メモ」", "メモ");
        row("ボタン1", "ヒント", "「説明」", "説明");
        row("ボタン1", "相対位置", "10,,10,", "10,,10,");
        row("ボタン1", "配置", "上側", "上側");
        row("ボタン1", "太字", "1", "1");
        row("ボタン1", "フォントサイズ", "14", "14");
        row("テキスト1", "内容", "「abc」", "abc");
        row("テキスト1", "制限文字数", "5", "5");
        row("テキスト1", "入力ロック", "1", "1");
        row("テキスト1", "隠し文字", "「*」", "*");
        row("テキスト1", "ＩＭＥの状態", "オフ", "オフ");
        row("文章テキスト1", "折り返し", "1", "1");
        row("ピクチャー1", "描画スタイル", "点線", "点線");
        row("ピクチャー1", "座標", "ミリメートル", "ミリメートル");
        row("ピクチャー1", "自動調整", "0", "0");
        row("リスト1", "一覧", "「りんご、みかん」", "りんご,みかん");
        row("選択リスト1", "一覧", "「x,y」", "x,y");
        row("入力選択リスト1", "内容", "「自由」", "自由");
        row("縦スクロールバー1", "最大値", "50", "50");
        row("横スクロールバー1", "数字", "150", "100");
        row("横スクロールバー1", "最大幅", "20", "20");
        row("チェック1", "チェック", "2", "2");
        row("オプション1", "チェック", "1", "1");
        row("イメージ1", "拡大縮小", "1", "1");
        row("タイマー1", "間隔", "100", "100");
        row("タイマー1", "有効", "0", "0");
        row("ラベル1", "表示位置", "右", "右");
        row("ラベル1", "折り返し", "1", "1");
        row("ラベル1", "透明化", "1", "1");
        row("フレーム1", "名前", "「枠」", "枠");
        row("形1", "形", "円", "円");
        row("形1", "線の太さ", "3", "3");
        row("ウィンドウ2", "中の大きさ", "320,240", "320,240");
        row("ウィンドウ2", "種類", "固定", "固定");
        row("ウィンドウ2", "初期状態", "中央", "中央");
        row("ウィンドウ2", "名前", "「題」", "題");
        row("ウィンドウ2", "描画スタイル", "破線", "破線");
        // Windows of a fixed kind are sized by the program all the same.
        row("固定ウィンドウ2", "中の大きさ", "320,240", "320,240");
        row("固定ウィンドウ2", "中の幅", "300", "300");
        row("固定ウィンドウ2", "中の高さ", "200", "200");
        row("固定ツールウィンドウ2", "中の大きさ", "320,240", "320,240");
        row("固定ツールウィンドウ2", "中の幅", "300", "300");
    }
    void propertyReadsBackWhatWasWritten() {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QString, written);
        QFETCH(QString, read);
        // Builds a three-line script that makes the object, writes the property, then shows it.
        // Exactly one message is expected, so any error box also fails the comparison.
        Run(object + QStringLiteral("を作る\n") + object + u'の' + property +
            QStringLiteral("は、") + written + u'\n' + object + u'の' + property +
            QStringLiteral("を表示\n"));
        QCOMPARE(desktop_->messages, QStringList{read});
    }

    // A list written out in the phrase gives its evaluated pieces; a value is read as a list
    // value, every separator alike and brackets protecting nothing.
    void listsWrittenToProperties_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::addRow("items written out")
            << u"リスト1を作る\nリスト1の一覧は、「りんご」、「みかん」"_s << u"リスト1の一覧"_s
            << u"りんご,みかん"_s;
        QTest::addRow("selection written out")
            << u"リスト1を作る\nリスト1の一覧は、「a,b,c」\nリスト1の選択一覧は、「b」,「x」"_s
            << u"リスト1の内容"_s << u"b"_s;
        QTest::addRow("pieces in brackets")
            << u"ボタン1を作る\nボタン1の位置は、（11+1）,（20+2）"_s << u"ボタン1の位置"_s
            << u"12,22"_s;
        // 「（a,b）,c」 gives 3 items: the brackets do not keep the comma inside them together.
        QTest::addRow("items holding brackets")
            << u"リスト1を作る\nリスト1の一覧は、「（a,b）,c」"_s << u"リスト1の個数"_s << u"3"_s;
        // 、 and , split the value alike. 30 and 40 become the position, and the third piece, 50,
        // goes unused.
        QTest::addRow("position of mixed separators")
            << u"ボタン1を作る\nPは、「30、40,50」\nボタン1の位置は、P"_s << u"ボタン1の位置"_s
            << u"30,40"_s;
    }
    void listsWrittenToProperties() {
        QFETCH(QString, script);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        Run(script + u'\n' + shown + u"を表示\n"_s);
        QCOMPARE(desktop_->messages, QStringList{expected});
    }

    // Texts of any line breaks go into a multi-line text box and read back unchanged;
    // positions count CR LF as two characters, a lone LF or CR as one.
    void multiLineTextKeepsLineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("startRead");
        QTest::addColumn<QString>("caret");
        // Positions count CR and LF separately. In "ab\r\ncd\r\nef", start 5 falls on d, and the 4
        // characters from there are d, CR, LF and e.
        QTest::addRow("CR LF") << QStringLiteral("ab\r\ncd\r\nef") << 5 << 4
                               << QStringLiteral("d\r\ne") << QStringLiteral("5")
                               << QStringLiteral("3,2");
        QTest::addRow("lone LF before CR LF")
            << QStringLiteral("ab\ncd\r\nef") << 4 << 3 << QStringLiteral("d\r\n")
            << QStringLiteral("4") << QStringLiteral("3,1");
        QTest::addRow("lone CR") << QStringLiteral("ab\rcd") << 3 << 2 << QStringLiteral("cd")
                                 << QStringLiteral("3") << QStringLiteral("2,3");
        QTest::addRow("empty lines")
            << QStringLiteral("\r\n\r\n") << 2 << 2 << QStringLiteral("\r\n") << QStringLiteral("2")
            << QStringLiteral("3,1");
        // A start of 3 falls between the CR and the LF; it is read back as 2, before the pair.
        QTest::addRow("start inside CR LF") << QStringLiteral("ab\r\ncd") << 3 << 0 << QString()
                                            << QStringLiteral("2") << QStringLiteral("1,3");
        // A start past the end of the 4-character text is read back as 4, the end.
        QTest::addRow("past the end") << QStringLiteral("a\r\nb") << 9 << 0 << QString()
                                      << QStringLiteral("4") << QStringLiteral("2,2");
    }
    void multiLineTextKeepsLineBreaks() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, selected);
        QFETCH(QString, startRead);
        QFETCH(QString, caret);
        Run(QStringLiteral("文章テキスト1を作る\n"));
        const quint64 id = layer_->ResolveObject(QStringLiteral("文章テキスト1"), true);
        bool wrong = false;
        // Fills every value field of the request from one string: text, plain and number. A write
        // counts as done only if WriteProperty succeeds and leaves wrong false. wrong is shared
        // with read and is never reset, so once it is set, every later write and read in this test
        // fails.
        const auto write = [&](const QString& name, const QString& value) {
            kvs::PropertyRequest request;
            request.Koumoku = name;
            request.SetPlain = request.SetNormal = value;
            request.SetNum = value.toFloat();
            return layer_->WriteProperty(id, request, wrong) && !wrong;
        };
        const auto read = [&](const QString& name) {
            QString value;
            // A failed read gives "?", which no expected value equals.
            return layer_->ReadProperty(id, name, value, wrong) && !wrong ? value : u"?"_s;
        };
        QVERIFY(write(u"内容"_s, text));
        QCOMPARE(read(u"内容"_s), text);
        // 文字数 counts the UTF-16 units of the text as written, CR LF being two.
        QCOMPARE(read(u"文字数"_s), QString::number(text.size()));
        QVERIFY(write(u"選択スタート"_s, QString::number(start)));
        QVERIFY(write(u"選択長さ"_s, QString::number(length)));
        QCOMPARE(read(u"選択"_s), selected);
        QCOMPARE(read(u"選択長さ"_s), QString::number(selected.size()));
        QCOMPARE(read(u"カーソル位置"_s), caret);
        // Collapsing the selection to zero length first makes 選択スタート report where the start was
        // clamped to, apart from any length.
        QVERIFY(write(u"選択長さ"_s, u"0"_s));
        QCOMPARE(read(u"選択スタート"_s), startRead);
    }

    // "コピー" and "削除" of a text box act on its selection; other controls are reported.
    void copyAndDeleteActOnATextBoxSelection() {
        Run(u"テキスト1を作る\nボタン1を作る\n"_s);
        auto* line = qobject_cast<QLineEdit*>(WidgetOf(u"テキスト1"_s));
        QVERIFY(line);
        line->setText(u"abcdef"_s);
        line->setSelection(2, 3);
        // RunComnd runs a single statement outside a script, so no procedure of the test script is
        // involved.
        kvs_->RunComnd(u"テキスト1をコピー"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"cde"_s);
        kvs_->RunComnd(u"テキスト1を削除"_s);
        QCOMPARE(line->text(), u"abf"_s);
        QVERIFY(desktop_->messages.isEmpty());
        kvs_->RunComnd(u"ボタン1をコピー"_s);
        // On a button, the command is answered with a box, and no clipboard text is taken.
        QVERIFY(Last().contains(u"選択できません"_s));
    }

    // A new control takes the content of its kind's element 0 like its other settings.
    void newControlTakesItsPrototypesContent_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::addRow("text box") << u"テキスト"_s << u"「既定」"_s << u"既定"_s;
        QTest::addRow("multi-line text box")
            << u"文章テキスト"_s << u"「一_\n二」"_s << u"一\r\n二"_s;
        QTest::addRow("editable drop-down") << u"入力選択リスト"_s << u"「自由」"_s << u"自由"_s;
    }
    void newControlTakesItsPrototypesContent() {
        QFETCH(QString, kind);
        QFETCH(QString, written);
        QFETCH(QString, read);
        // Writes the content of the kind's element 0, then makes element 2 and shows its content,
        // expecting only the prototype's text.
        Run(kind + u"0の内容は、"_s + written + u'\n' + kind + u"2を作る\n"_s + kind +
            u"2の内容を表示\n"_s);
        QCOMPARE(desktop_->messages, QStringList{read});
    }

    void propertyErrors() {
        // ハンドル can only be read, so writing it gives the 取得のみ可能 box.
        Run(QStringLiteral("ボタン1を作る\nボタン1のハンドルは、5\n"));
        QVERIFY(Last().contains(QStringLiteral("取得のみ可能")));
        // 階層 can only be written, so reading it gives 設定のみ可能 among the run's boxes.
        Run(QStringLiteral(
            "ボタン1を作る\nボタン1を表示\nウィンドウ０を表示\nボタン1の階層を表示\n"));
        QVERIFY(desktop_->messages.join(u'|').contains(QStringLiteral("設定のみ可能")));
        Run(QStringLiteral("ボタン1を作る\nボタン1のふがは、1\n"));
        QVERIFY(Last().contains(QStringLiteral("ふが")));
        QVERIFY(Last().contains(QStringLiteral("設定項目は、ありません")));
        // A text of 64 KB does not go into a text box.
        Run(QStringLiteral("Aは、「」\nIに1から65536まで繰り返す\n  Aは、A＆「x」\n繰り返し終わり\n"
                           "テキスト1を作る\nテキスト1の内容は、A\nテキスト1の文字数を表示\n"));
        QCOMPARE(desktop_->messages.size(), 2);
        QVERIFY(desktop_->messages[0].contains(QStringLiteral("64KB")));
        QCOMPARE(desktop_->messages[1], QStringLiteral("0"));
    }

    // Above one minute a timer's interval is reported, and still taken up to 65535.
    void timerInterval_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("read");
        QTest::addRow("one minute") << u"60000"_s << QString() << u"60000"_s;
        QTest::addRow("above one minute") << u"61000"_s << u"１分以下"_s << u"61000"_s;
        QTest::addRow("the longest") << u"65535"_s << u"１分以下"_s << u"65535"_s;
        // 70000 is above the 65535 cap: besides the box, the earlier interval of 100 is kept. A
        // negative value is refused the same way, with its own message.
        QTest::addRow("too long") << u"70000"_s << u"１分以下"_s << u"100"_s;
        QTest::addRow("negative") << u"-5"_s << u"間隔の値が正しくありません"_s << u"100"_s;
    }
    void timerInterval() {
        QFETCH(QString, written);
        QFETCH(QString, message);
        QFETCH(QString, read);
        Run(u"タイマー1を作る\nタイマー1の間隔は、100\nタイマー1の間隔は、"_s + written +
            u"\nタイマー1の間隔を表示\n"_s);
        // Expects one box when no message is expected, otherwise the message first and then the
        // value.
        QCOMPARE(desktop_->messages.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty()) QVERIFY(desktop_->messages.first().contains(message));
        QCOMPARE(desktop_->messages.last(), read);
    }

    void creationErrors() {
        // An unknown kind word is refused.
        Run(QStringLiteral("私の物1を作る\n"));
        QVERIFY(Last().contains(QStringLiteral("と言うオブジェクトはありません")));
        // A kind with no number and no alias is refused, and so is an alias with characters a name
        // may not hold.
        Run(QStringLiteral("ボタンを作る\n"));
        QVERIFY(Last().contains(QStringLiteral("オブジェクトの番号または別名")));
        Run(QStringLiteral("ボタンを「私のボタン」として作る\n"));
        QVERIFY(Last().contains(QStringLiteral("指定できない文字")));
        Run(QStringLiteral("リストビュー1を作る\n"));
        QVERIFY(Last().contains(QStringLiteral("と言うオブジェクトはありません")));
    }

    void namesAndPronouns() {
        // The full-width １ and the leading zero in ０１ name the same button as 1.
        Run(QStringLiteral("ボタン１を作る\nボタン1の内容は、「一」\nボタン０１の内容を表示\n"));
        QCOMPARE(Last(), QStringLiteral("一"));
        // Creating the same name again gives the same button.
        Run(QStringLiteral(
            "ボタン1を作る\nボタン1の内容は、「一」\nボタン1を作る\nそのオブジェクト数を表示\n"));
        QCOMPARE(Last(), QStringLiteral("1"));
        // The prototype's settings are the default of later buttons.
        Run(QStringLiteral("ボタン0の内容は、「既定」\nボタン2を作る\nボタン2の内容を表示\n"));
        QCOMPARE(Last(), QStringLiteral("既定"));
        // ボタン5 as the first button is element 1 of its kind, named ボタン5.
        Run(QStringLiteral(
            "ボタン5を作る\nそのオブジェクト名を表示\nそのオブジェクト番号を表示\n"));
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("ボタン5"), QStringLiteral("5")}));
        // An alias registers the object under it.
        Run(QStringLiteral("ボタンを「決定」として作る\n決定の内容を表示\n"));
        QCOMPARE(Last(), QStringLiteral("ボタン"));
        // "その" after a value went into the answer is no object, and says nothing.
        Run(QStringLiteral(
            "手順は　五\n5で抜ける\n終わり\nボタン3を作る\n五\nそのオブジェクト名を表示\n"));
        QCOMPARE(desktop_->messages.size(), 2);
        QVERIFY(desktop_->messages[0].contains(QStringLiteral("「その」")));
        // A window's control is found from another window, which becomes current.
        Run(QStringLiteral("ウィンドウ2を作る\nボタン1を作る\nボタン1の内容は、「二」\n"
                           "ウィンドウ3を作る\nウィンドウ2のボタン1の内容を表示\n"
                           "ボタン1の内容を表示\n"));
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("二"), QStringLiteral("二")}));
        // "この" outside "～について" and events.
        Run(QStringLiteral("この内容を表示\n"));
        QVERIFY(desktop_->messages.join(u'|').contains(QStringLiteral("「この」")));
        // Inside ボタン1について, この is ボタン1. The extra ついて終わり has no matching ついて and gives the 使われていません
        // box.
        Run(QStringLiteral(
            "ボタン1を作る\nボタン1の内容は、「一」\nボタン1について\nこの内容を表示\n"
            "ついて終わり\nついて終わり\n"));
        QCOMPARE(desktop_->messages.first(), QStringLiteral("一"));
        QVERIFY(Last().contains(QStringLiteral("使われていません")));
        // "使う" makes a hidden object that becomes "その".
        Run(QStringLiteral("テキスト7を使う\nその表示を表示\n"));
        QCOMPARE(Last(), QStringLiteral("0"));
        // 消す removes the object; the name no longer answers.
        Run(QStringLiteral("ボタン1を作る\nボタン1を消す\nもし　ボタン1がオブジェクトなら\n"
                           "「ある」を表示\n他なら\n「ない」を表示\nもし終わり\n"));
        QCOMPARE(Last(), QStringLiteral("ない"));
    }

    void clickRunsTheFirstCandidateProcedure() {
        // Two procedures match ボタン1, one written for the kind and one for the numbered button.
        // Only the numbered one runs for ボタン1, although it is written second; ボタン2 has only the
        // kind-wide one.
        Run(QStringLiteral("手順は　ボタンをクリック\n「全部」を表示\n終わり\n"
                           "手順は　ボタン1をクリック\n「一」を表示\n終わり\n"
                           "ボタン1を作る\nボタン2を作る\n"));
        desktop_->messages.clear();
        QTest::mouseClick(WidgetOf(QStringLiteral("ボタン1")), Qt::LeftButton);
        QTest::mouseClick(WidgetOf(QStringLiteral("ボタン2")), Qt::LeftButton);
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("一"), QStringLiteral("全部")}));
    }

    void aKindAddedByOneRowIsMadeReadAndReportsEvents() {
        // The kind must be added before the run, or 付箋1 is an unknown name.
        layer_->AddKind(kNoteKind);
        Run(u"手順は　付箋1をクリック\n「クリック［付箋1のメモ］」を表示\n終わり\n"
            "手順は　付箋をダブルクリック\n「ダブルクリック」を表示\n終わり\n"
            "付箋1を作る\n付箋1のメモは、「済み」\n"
            "付箋1の大きさを表示\n付箋1の内容を表示\n付箋1のメモを表示\n"_s);
        // 大きさ comes from the kind's size, 内容 from the label's text and メモ from the dynamic
        // property. A new note is also shown.
        QCOMPARE(desktop_->messages, (QStringList{u"70,30"_s, u"付箋"_s, u"済み"_s}));
        QWidget* note = WidgetOf(u"付箋1"_s);
        QVERIFY(qobject_cast<QLabel*>(note));
        QVERIFY(note->isVisible());
        desktop_->messages.clear();
        QTest::mouseClick(note, Qt::LeftButton);
        QTest::mouseDClick(note, Qt::LeftButton);
        // The click message embeds ［付箋1のメモ］, which is evaluated when the procedure runs and gives
        // 済み.
        QCOMPARE(desktop_->messages, (QStringList{u"クリック済み"_s, u"ダブルクリック"_s}));
        // Its prototype answers as any kind's, and a kind nobody added is still unknown.
        Run(u"付箋0のメモは、「元」\n付箋0のメモを表示\nふせん1を作る\n"_s);
        QCOMPARE(desktop_->messages.first(), u"元"_s);
        QVERIFY(Last().contains(u"ふせん1"_s));
    }

    void windowNameBeforeWindowKind() {
        // The procedure for ウィンドウ2 by name takes ウィンドウ2's button even though the kind-wide ウィンドウ
        // procedure comes first, while ウィンドウ3's button gets the kind-wide one.
        Run(QStringLiteral("手順は　ウィンドウのボタン1をクリック\n「種類」を表示\n終わり\n"
                           "手順は　ウィンドウ2のボタン1をクリック\n「名前」を表示\n終わり\n"
                           "ウィンドウ2を作る\nボタン1を作る\nウィンドウ3を作る\nボタン1を作る\n"));
        desktop_->messages.clear();
        QTest::mouseClick(WidgetOf(QStringLiteral("ウィンドウ2のボタン1")), Qt::LeftButton);
        QTest::mouseClick(WidgetOf(QStringLiteral("ウィンドウ3のボタン1")), Qt::LeftButton);
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("名前"), QStringLiteral("種類")}));
    }

    void keyProcedures() {
        Run(QStringLiteral("手順は　テキスト1にAを入力\n「A」を表示\n終わり\n"
                           "手順は　テキスト1に入力\n押したキーを表示\n終わり\n"
                           "テキスト1を作る\n"));
        desktop_->messages.clear();
        QWidget* text = WidgetOf(QStringLiteral("テキスト1"));
        // A matches the procedure written for A, and B the one for any key. Both characters still
        // reach the line edit, so running a procedure does not swallow the key.
        QTest::keyClicks(text, QStringLiteral("AB"));
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(static_cast<QLineEdit*>(text)->text(), QStringLiteral("AB"));
    }

    void keyDownProcedureChangesTheKey() {
        // The key-down procedure can rewrite 押したキー. X becomes Enter: returnPressed fires once and
        // no character is inserted. Y is not changed and arrives as typed, lowercase because no
        // Shift is held.
        Run(QStringLiteral("手順は　テキスト1でキーボードを押す\n"
                           "もし　押したキー＝「X」なら\n押したキーは、「Enter」\nもし終わり\n"
                           "終わり\nテキスト1を作る\n"));
        auto* text = static_cast<QLineEdit*>(WidgetOf(QStringLiteral("テキスト1")));
        QSignalSpy entered(text, &QLineEdit::returnPressed);
        QTest::keyClick(text, Qt::Key_X);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(text->text(), QString());
        QTest::keyClick(text, Qt::Key_Y);
        QCOMPARE(text->text(), QStringLiteral("y"));
    }

    void droppedFilesOnAWindow() {
        // A procedure name with nothing before に belongs to the main window. The drag must be
        // accepted at enter before the drop event is delivered, and the dropped paths are joined
        // with commas.
        Run(QStringLiteral("手順は　にドラッグ＆ドロップ\nドロップされたファイルを表示\n終わり\n"
                           "ボタン1を作る\n"));
        desktop_->messages.clear();
        QWidget* window = layer_->MainWindow();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/b")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/c"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        QCOMPARE(desktop_->messages, QStringList{QStringLiteral("/tmp/a,/tmp/b,/tmp/c")});
    }

    // The timer ticks every 5 ms, but each run waits 50 ms. A 最大 of 1 shows that no run started
    // inside another. After the fourth run the procedure sets the interval to 0, which stops
    // further runs, so 回数 stays at 4.
    void timerProcedureNeverNests() {
        // The procedure waits longer than the interval; its own ticks are skipped meanwhile.
        Run(QStringLiteral("深さは、0\n最大は、0\n回数は、0\n"
                           "手順は　タイマー1が時間になった\n"
                           "深さに1を足せ\n回数に1を足せ\n"
                           "もし　深さ＞最大なら\n最大は、深さ\nもし終わり\n"
                           "0.05を待て\n深さから1を引け\n"
                           "もし　回数が 4以上なら\nタイマー1の間隔は、0\nもし終わり\n"
                           "終わり\n"
                           "タイマー1を作る\nタイマー1の間隔は、5\n"
                           "1を待て\n最大を表示\n回数を表示\n"));
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    }

    void procedureDeletesItsOwnControlAndWindow() {
        Run(QStringLiteral("手順は　ボタン1をクリック\nボタン1を消す\n「消した」を表示\n終わり\n"
                           "手順は　ウィンドウ2のボタン1をクリック\nウィンドウ2を閉じる\n終わり\n"
                           "ボタン1を作る\nウィンドウ2を作る\nボタン1を作る\n"));
        desktop_->messages.clear();
        // QPointer becomes null when its widget is deleted, so these checks can see that deletion
        // took place.
        QPointer<QWidget> button = WidgetOf(QStringLiteral("ウィンドウ０のボタン1"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(desktop_->messages, QStringList{QStringLiteral("消した")});
        // The widget survives until Collect runs, even though the procedure that removed it has
        // returned; only then may the pointer be null.
        layer_->Collect();
        QVERIFY(button.isNull());
        QPointer<QWidget> inner = WidgetOf(QStringLiteral("ウィンドウ2のボタン1"));
        QVERIFY(inner);
        QTest::mouseClick(inner, Qt::LeftButton);
        layer_->Collect();
        QVERIFY(inner.isNull());
        // Closing a window also removes the window object, and its name then resolves to 0.
        QCOMPARE(layer_->ResolveObject(QStringLiteral("ウィンドウ2"), true), quint64(0));
    }

    // 閉じない in the close procedure refuses the close: QWidget::close returns false, and the window
    // stays visible.
    void closeCanBeRefusedOnce() {
        Run(QStringLiteral("手順は　ウィンドウ2を閉じる\n「閉じる」を表示\n閉じない\n終わり\n"
                           "ウィンドウ2を作る\n"));
        desktop_->messages.clear();
        QWidget* window = WidgetOf(QStringLiteral("ウィンドウ2"));
        QVERIFY(window->isVisible());
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(desktop_->messages, QStringList{QStringLiteral("閉じる")});
    }

    void trayIcon() {
        // A balloon is no message box; the tip is read back.
        Run(QStringLiteral("タスクトレイに追加\nタスクトレイの説明は、「ヒント」\n"
                           "タスクトレイの説明を表示\n「終わった」をタスクトレイに警告で表示\n"
                           "タスクトレイを消す\n"));
        // Only the tip that was read back reaches MessageBox; the 警告 balloon goes to the tray and
        // not to the desktop service.
        QCOMPARE(desktop_->messages, QStringList{QStringLiteral("ヒント")});
    }

    void embeddedWindow() {
        // An embedding program hands its window over: the script makes no windows of its
        // own, and a control is made when it is first named.
        Run(QStringLiteral("ボタン1を作る\n"));
        // SetObj hands the script the existing window. After that, ウィンドウ2を作る makes no window, and
        // ボタン3 is made when it is first written. ボタン1 shows its default text, ボタン.
        const quint64 window = layer_->MainWindow()->Id();
        kvs_->SetObj(window);
        Run(QStringLiteral("ウィンドウ2を作る\nボタン3の内容は、「三」\nボタン3の内容を表示\n"
                           "そのオブジェクト名を表示\nボタン1の内容を表示\n"));
        QCOMPARE(desktop_->messages, (QStringList{QStringLiteral("三"), QStringLiteral("ボタン3"),
                                                  QStringLiteral("ボタン")}));
        QCOMPARE(layer_->MainWindow()->Id(), window);
        // The button made on first naming belongs to the handed-over window.
        QCOMPARE(layer_->WindowOf(layer_->ResolveObject(QStringLiteral("ボタン3"), true)),
                 layer_->MainWindow());
    }

    void rightClickOnAnOptionButtonIsNoClick() {
        Run(QStringLiteral("手順は　オプション1をクリック\n「クリック」を表示\n終わり\n"
                           "手順は　オプション1を右クリック\n「右」を表示\n終わり\n"
                           "オプション1を作る\n"));
        desktop_->messages.clear();
        QWidget* option = WidgetOf(QStringLiteral("オプション1"));
        // A right click runs only the right-click procedure; the click procedure runs only on the
        // left click that follows.
        QTest::mouseClick(option, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(desktop_->messages, QStringList{QStringLiteral("右")});
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(desktop_->messages.last(), QStringLiteral("クリック"));
    }

    // Every kind of control shows Japanese text in a font that has its glyphs: the default
    // font, and the fonts scripts name, on a control, its window or the current container.
    void controlsShowJapanese_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("fontName"); // the font the control is to show; "": default
        const QString text = u"「"_s + kJapanese + u"」"_s;
        // Each row's script makes the control, applies the setting and assigns the Japanese text.
        // fontName is left empty for rows that use the default font.
        const auto row = [&](const char* name, const QString& control, const QString& setting,
                             const QString& fontName = QString()) {
            QTest::addRow("%s", name)
                << control + u"を作る\n"_s + control + setting + text << control << fontName;
        };
        row("button", u"ボタン1"_s, u"の内容は、"_s);
        row("text box", u"テキスト1"_s, u"の内容は、"_s);
        row("multi-line text box", u"文章テキスト1"_s, u"の内容は、"_s);
        row("label", u"ラベル1"_s, u"の内容は、"_s);
        row("list", u"リスト1"_s, u"の一覧は、"_s);
        row("drop-down list", u"選択リスト1"_s, u"の一覧は、"_s);
        row("combo box", u"入力選択リスト1"_s, u"の内容は、"_s);
        row("check box", u"チェック1"_s, u"の内容は、"_s);
        row("option button", u"オプション1"_s, u"の内容は、"_s);
        row("frame", u"フレーム1"_s, u"の名前は、"_s);
        row("named Gothic", u"ボタン1"_s, u"のフォント名は、「ＭＳ ゴシック」\nボタン1の内容は、"_s,
            u"ＭＳ ゴシック"_s);
        // "MS 明朝" in half-width letters resolves to the same family as the full-width ＭＳ 明朝, and
        // the English "MS PMincho" to ＭＳ Ｐ明朝.
        row("named Mincho in half-width letters", u"ラベル1"_s,
            u"のフォント名は、「MS 明朝」\nラベル1の内容は、"_s, u"ＭＳ 明朝"_s);
        row("named in English", u"テキスト1"_s,
            u"のフォント名は、「MS PMincho」\nテキスト1の内容は、"_s, u"ＭＳ Ｐ明朝"_s);
        // The control takes the window's font, the container's 書体 or the prototype's font, and
        // each row checks that it gets that family.
        QTest::addRow("window's font")
            << u"ウィンドウ2を作る\nウィンドウ2のフォント名は、「ＭＳ Ｐゴシック」\n"
               u"ボタン1を作る\nボタン1の内容は、"_s +
                   text
            << u"ウィンドウ2のボタン1"_s << u"ＭＳ Ｐゴシック"_s;
        QTest::addRow("container's typeface")
            << u"書体＝「メイリオ」\nチェック1を作る\nチェック1の内容は、"_s + text
            << u"チェック1"_s << u"メイリオ"_s;
        QTest::addRow("prototype's font")
            << u"ボタン0のフォント名は、「ＭＳ 明朝」\nボタン0の内容は、"_s + text +
                   u"\nボタン2を作る"_s
            << u"ボタン2"_s << u"ＭＳ 明朝"_s;
    }
    void controlsShowJapanese() {
        QFETCH(QString, script);
        QFETCH(QString, control);
        QFETCH(QString, fontName);
        Run(script + u'\n');
        // No box may appear, so an error in the setup script also fails the row.
        QCOMPARE(desktop_->messages, QStringList());
        const QWidget* widget = WidgetOf(control);
        QVERIFY(widget);
        // Only the first four characters are looked for, which works the same whether the widget
        // shows one text or items joined by newlines.
        QVERIFY2(ShownText(widget).contains(kJapanese.left(4)), qPrintable(ShownText(widget)));
        const QString missing = MissingGlyphsIn(widget, kJapanese);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        if (!fontName.isEmpty())
            QCOMPARE(QFontInfo(widget->font()).family(), QFontInfo(QFont(fontName)).family());
    }

    // A folder list shows the folders' names, Japanese ones too.
    void folderListShowsJapaneseNames() {
        // The temporary folder and the Japanese-named folder inside it are removed when dir goes
        // out of scope.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(kJapanese));
        Run(u"フォルダリスト1を作る\nフォルダリスト1のフォルダは、「"_s + dir.path() + u"」\n"_s);
        const QWidget* list = WidgetOf(u"フォルダリスト1"_s);
        QVERIFY(list);
        QVERIFY2(ShownText(list).contains(kJapanese), qPrintable(ShownText(list)));
        const QString missing = MissingGlyphsIn(list, kJapanese);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // Message boxes and input boxes show Japanese text in a font that has its glyphs.
    void boxesShowJapanese_data() {
        QTest::addColumn<bool>("input");
        QTest::newRow("message box") << false;
        QTest::newRow("input box") << true;
    }
    void boxesShowJapanese() {
        QFETCH(bool, input);
        kvs::QtDesktopService boxes;
        QString shown, missing;
        QTimer poll;
        // A real box blocks in its own event loop, so the check runs from a 10 ms timer inside
        // that loop. It records the label that holds the text, collects missing glyphs and rejects
        // the box, which lets the call below return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == kJapanese) shown = label->text();
            missing = MissingGlyphsIn(box, kJapanese);
            box->reject();
        });
        poll.start(10);
        if (input)
            boxes.InputBox(kJapanese, u"既定"_s, u"題名"_s);
        else
            boxes.MessageBox(kJapanese, 0, u"題名"_s, kvs::DesktopService::BoxKind::Message);
        QCOMPARE(shown, kJapanese);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // The font names scripts use, in each spelling, stand for an installed Japanese family
    // of the face the name says: Gothic or Mincho, fixed or proportional.
    void scriptFontNamesResolveToJapaneseFamilies_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mincho");
        QTest::addColumn<bool>("fixed");
        const auto row = [](const QString& name, bool mincho, bool fixed) {
            QTest::addRow("%s", qPrintable(name)) << name << mincho << fixed;
        };
        for (const QString& name : {u"ＭＳ ゴシック"_s, u"MS ゴシック"_s, u"ＭＳ　ゴシック"_s,
                                    u"MS Gothic"_s, u"ms gothic"_s, u"ＭＳ　Ｇｏｔｈｉｃ"_s})
            row(name, false, true);
        for (const QString& name :
             {u"ＭＳ Ｐゴシック"_s, u"MS Pゴシック"_s, u"MS PGothic"_s, u"ＭＳ ＵＩ Gothic"_s,
              u"MS UI Gothic"_s, u"ＭＳ　ＵＩ　Ｇｏｔｈｉｃ"_s, u"メイリオ"_s, u"Meiryo"_s,
              u"Ｍｅｉｒｙｏ"_s})
            row(name, false, false);
        for (const QString& name : {u"ＭＳ 明朝"_s, u"MS 明朝"_s, u"ＭＳ　明朝"_s, u"MS Mincho"_s,
                                    u"ＭＳ Ｍｉｎｃｈｏ"_s})
            row(name, true, true);
        for (const QString& name : {u"ＭＳ Ｐ明朝"_s, u"MS P明朝"_s, u"MS PMincho"_s})
            row(name, true, false);
    }
    void scriptFontNamesResolveToJapaneseFamilies() {
        QFETCH(QString, name);
        QFETCH(bool, mincho);
        QFETCH(bool, fixed);
        // Each name is given to QFont as written, so any mapping from a script's spelling to an
        // installed family has to happen in Qt's font substitution.
        const QFont font(name);
        const QString family = QFontInfo(font).family();
        QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese),
                 qPrintable(family));
        const QString missing = MissingGlyphs(font, kJapanese);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        // Kept static, so the patterns are compiled once for all data rows.
        static const QRegularExpression gothic(u"Gothic|ゴシック|Sans"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression minchoName(u"Mincho|明朝|Serif"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
        QVERIFY2((mincho ? minchoName : gothic).match(family).hasMatch(), qPrintable(family));
        // Fixed: every half-width character as wide, a full-width one twice that.
        const QFontMetrics metrics(font);
        // i and W differ in width in any proportional Latin font. A fixed face must make them
        // equal and make あ exactly twice as wide, for example 8, 8 and 16.
        const int narrow = metrics.horizontalAdvance(u'i'), wide = metrics.horizontalAdvance(u'W');
        if (fixed) {
            QCOMPARE(narrow, wide);
            QCOMPARE(metrics.horizontalAdvance(u'あ'), 2 * wide);
        } else {
            QVERIFY2(narrow < wide, qPrintable(family));
        }
    }

    // The default font of windows, controls and boxes has Japanese glyphs: the desktop's own
    // when it has them, else the proportional Japanese Gothic.
    void defaultFontHasJapaneseGlyphs() {
        // The application font is set at start-up by kvs::SetUpFonts in main.
        const QString missing = MissingGlyphs(QApplication::font(), kJapanese);
        QVERIFY2(missing.isEmpty(), qPrintable(QApplication::font().family() + u": "_s + missing));
        const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // The application font must be the proportional Japanese Gothic only when the desktop's
        // general font has no Japanese writing system.
        if (!QFontDatabase::writingSystems(QFontInfo(desktop).family())
                 .contains(QFontDatabase::Japanese))
            QCOMPARE(QFontInfo(QApplication::font()).family(),
                     kvs::JapaneseFamily(kvs::JapaneseFace::PGothic));
    }

    // "フォント一覧" lists the installed families, the Japanese ones among them, each a family
    // of its own: no generic name that stands for another.
    void fontListHoldsInstalledFamilies() {
        Run(u"フォント一覧を表示\n"_s);
        // The list comes back as one comma-joined text in the last box.
        const QStringList families = Last().split(u',');
        for (const QString& name :
             {u"ＭＳ ゴシック"_s, u"ＭＳ Ｐゴシック"_s, u"ＭＳ 明朝"_s, u"ＭＳ Ｐ明朝"_s})
            QVERIFY2(families.contains(QFontInfo(QFont(name)).family()), qPrintable(Last()));
        for (const QString& family : families)
            QCOMPARE(QFontInfo(QFont(family)).family(), family);
        QVERIFY(!families.contains(u"Sans Serif"_s));
    }

    // The setting "マウスカーソル" sets the pointer of every window: by number, by a name of
    // the pointer table (long names too, before any file of that name), and 0 restores it.
    void programPointer_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("shape"); // -1: no pointer over the program's own
        QTest::newRow("number") << u"11"_s << int(Qt::WaitCursor);
        QTest::newRow("name") << u"「砂時計」"_s << int(Qt::WaitCursor);
        QTest::newRow("long name") << u"「テキスト選択」"_s << int(Qt::IBeamCursor);
        QTest::newRow("full-width number") << u"「２」"_s << int(Qt::CrossCursor);
        QTest::newRow("standard") << u"0"_s << -1;
        QTest::newRow("short unknown text") << u"「あ」"_s << -1;
    }
    void programPointer() {
        QFETCH(QString, value);
        QFETCH(int, shape);
        // The script sets 砂時計, resets with 0, then sets the row's value. The empty box that
        // follows records the pointer in force. 0 and the unknown short name 「あ」 both leave no
        // override, hence -1.
        Run(u"マウスカーソル＝「砂時計」\nマウスカーソル＝0\nマウスカーソル＝"_s + value +
            u"\n「」を表示\n"_s);
        QCOMPARE(desktop_->pointers.last(), shape);
        // The end of the run gives the standard pointer back.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A cursor file becomes the pointer with its hot spot; a file that cannot be read
    // leaves the pointer as it was.
    void programPointerFromCursorFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"pointer.cur"_s);
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QImageWriter writer(path, "ico");
        QVERIFY(writer.write(image));
        // The device is closed so the ICO bytes are on disk before the file is reopened and
        // patched.
        writer.device()->close();
        // The same file as a cursor: type 2, hot spot (3, 4) in its first entry.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // In an ICO/CUR header, the word at byte 2 is the type (1 for an icon, 2 for a cursor).
        // The first directory entry starts at byte 6, and its words at 10 and 12 hold the hot
        // spot's x and y in a cursor file.
        qToLittleEndian<quint16>(2, bytes.data() + 2);
        qToLittleEndian<quint16>(3, bytes.data() + 10);
        qToLittleEndian<quint16>(4, bytes.data() + 12);
        file.seek(0);
        file.write(bytes);
        file.close();
        // The missing file leaves the wait pointer in place, so the first box records WaitCursor.
        // The real file then gives a bitmap pointer.
        Run(u"マウスカーソル＝11\nマウスカーソル＝「"_s + dir.filePath(u"missing.cur"_s) +
            u"」\n「」を表示\nマウスカーソル＝「"_s + path + u"」\n「」を表示\n"_s);
        QCOMPARE(desktop_->pointers, (QList<int>{Qt::WaitCursor, Qt::BitmapCursor}));
        Run(u"ボタン1を作る\nボタン1のマウスカーソルは、「"_s + path +
            u"」\nボタン1のマウスカーソルを表示\n"_s);
        // The control's pointer reads back as the path that was written.
        QCOMPARE(Last(), path);
        QWidget* button = WidgetOf(u"ボタン1"_s);
        QVERIFY(button);
        const QCursor pointer = button->cursor();
        QCOMPARE(pointer.shape(), Qt::BitmapCursor);
        QCOMPARE(pointer.hotSpot(), QPoint(3, 4));
    }

    // A real modal box spins its own event loop, and the script's events run in it: the
    // timer's procedure runs while the box is open, never inside itself; the window it
    // closes inside a tick goes cleanly with its timer; and once the box is closed the
    // statement after it runs once.
    void eventsRunDuringAModalBox() {
        // This test swaps in its own interpreter with the real box service. It shares the
        // fixture's layer, which is pointed back at kvs_ at the end, before the local interpreter
        // is destroyed.
        kvs::QtDesktopService boxes;
        auto kvs = std::make_unique<kvs::Interpreter>(
            kvs::Services{.Desktop = &boxes, .Objects = layer_.get()});
        layer_->SetInterpreter(kvs.get());
        QString ticksDuringBox;
        bool boxSeen = false;
        QTimer closer;
        closer.setInterval(10);
        int waited = 0;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxSeen = true;
            // Closed once the window went, or after a while if it never does.
            ticksDuringBox = kvs->EvaluateValue(u"回数"_s);
            // The box is closed once 回数 reaches 3, or after 200 polls (about 2 seconds at 10 ms)
            // if it never does. Then the QCOMPARE below reports the count that was read.
            if (ticksDuringBox != u"3"_s && ++waited < 200) return;
            closer.stop();
            box->done(QMessageBox::Ok);
        });
        closer.start();
        kvs->Run(u"回数は、0\n深さは、0\n最深は、0\n後は、0\n"
                 u"手順は　ウィンドウ2のタイマー1が時間になった\n"
                 u"  深さに1を足せ\n"
                 u"  もし　深さ＞最深なら　最深は、深さ\n"
                 u"  回数に1を足せ\n"
                 u"  もし　回数＝3なら\n"
                 u"    ウィンドウ2を閉じる\n"
                 u"  もし終わり\n"
                 u"  深さから1を引け\n"
                 u"終わり\n"
                 u"ウィンドウ2を作る\n"
                 u"タイマー1を作る\n"
                 u"タイマー1の間隔は、10\n"
                 u"「待っています」を表示\n"
                 u"後に1を足せ\n"_s,
                 0, u"modal.kvs"_s, true);
        QVERIFY(boxSeen);
        QCOMPARE(ticksDuringBox, u"3"_s);
        // A 最深 of 1 means no tick ran inside another. 後 at 1 means the statement after the box ran
        // exactly once. 回数 stays 3 because closing ウィンドウ2 took its timer with it.
        QCOMPARE(kvs->EvaluateValue(u"最深"_s), u"1"_s);
        QCOMPARE(kvs->EvaluateValue(u"後"_s), u"1"_s);
        QCOMPARE(kvs->EvaluateValue(u"回数"_s), u"3"_s);
        layer_->SetInterpreter(kvs_.get());
    }
};

int main(int argc, char** argv) {
    // The platform must be chosen before QApplication is built, because the platform plugin is
    // loaded when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program's desktop session does.
    kvs::SetUpFonts();
    ObjectLayerTest test;
    // qExec takes argc and argv, so QtTest options such as a single test function's name can be
    // given on the command line.
    return QTest::qExec(&test, argc, argv);
}

#include "object_layer_test.moc"
