// The object verbs reach objects only through the object host: a fake host shows what the
// core asks of it, without a display.
#include "core/interpreter.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

class FakeHost : public ObjectHost {
public:
    QStringList calls;
    QHash<QString, QString> properties; // "object の property" -> value

    bool HasObjects() const override { return true; }
    bool GetProperty(const QString& text, QString& value) override {
        if (!properties.contains(text)) return false;
        value = properties.value(text);
        return true;
    }
    bool SetProperty(const QString& target, const QString& valueText) override {
        calls.append(u"set "_s + target + u" = "_s + valueText);
        return target.startsWith(u"ボタン");
    }
    bool CreateObject(const QString& kindText, const QString& alias, bool visible) override {
        calls.append(u"create "_s + kindText + u'|' + alias + u'|' + QString::number(visible));
        return true;
    }
    bool UseObject(const QString& kindText, const QString& alias) override {
        calls.append(u"use "_s + kindText + u'|' + alias);
        return true;
    }
    bool RemoveObject(const QString& text) override {
        calls.append(u"remove "_s + text);
        return text.startsWith(u"ボタン");
    }
    bool RemoveItem(const QString& objectText, const QString& item) override {
        calls.append(u"remove item "_s + objectText + u'|' + item);
        return true;
    }
    void HideObject(const QString& text) override { calls.append(u"hide "_s + text); }
    void BeginAbout(const QString& text) override { calls.append(u"about "_s + text); }
    void EndAbout() override { calls.append(u"end about"_s); }
    void AddTrayIcon() override { calls.append(u"tray on"_s); }
    void RemoveTrayIcon() override { calls.append(u"tray off"_s); }
    void SetPressedKey(const QString& key) override { calls.append(u"key "_s + key); }
    QString EventValue(EventField field) override {
        return field == EventField::MouseX ? u"12"_s : QString();
    }
};

class ObjectCommands : public ::testing::Test {
protected:
    FakeHost host;
    Interpreter kvs{Services{.Objects = &host}};

    void Run(const QString& script) {
        host.calls.clear();
        kvs.Run(script, 0, u"t.kvs"_s, false);
    }
    QString Value(const QString& name) {
        const Variable* v = kvs.FindVariable(name);
        return v ? v->Text() : u"<none>"_s;
    }
};

TEST_F(ObjectCommands, VerbsAskTheHost) {
    Run(u"ボタン1を作る\n"
        "ボタンを「決定」として作る\n"
        "テキスト2を使う\n"
        "ボタン1の色を赤に変える\n"
        "ボタン1について\n"
        "ついて終わり\n"
        "ボタン1を隠せ\n"
        "タスクトレイに追加\n"
        "タスクトレイを消す\n"
        "リスト1の1＋1を消す\n"
        "押したキーは、「Enter」\n"_s);
    // Each sentence makes exactly one host call, in script order: "ボタン1を作る" passes an empty alias
    // and visible 1, "テキスト2を使う" passes an empty alias, and "リスト1の1＋1を消す" hands RemoveItem the item
    // 2, evaluated from 1＋1.
    EXPECT_EQ(host.calls, (QStringList{
                              u"create ボタン1||1"_s,
                              u"create ボタン|決定|1"_s,
                              u"use テキスト2|"_s,
                              u"set ボタン1の色 = 赤"_s,
                              u"about ボタン1"_s,
                              u"end about"_s,
                              u"hide ボタン1"_s,
                              u"tray on"_s,
                              u"tray off"_s,
                              u"remove item リスト1|2"_s,
                              u"key Enter"_s,
                          }));
}

TEST_F(ObjectCommands, PropertiesAndVariablesShareTheSentenceForm) {
    // A property the host knows is set there; any other target is a variable.
    host.properties.insert(u"ボタン1の内容"_s, u"押す"_s);
    Run(u"ボタン1の内容は、「はい」\n"
        "私の値は、5\n"
        "A＝ボタン1の内容\n"
        "X＝マウスの横\n"_s);
    // The value reaches SetProperty as the raw text 「はい」, brackets included, not as an evaluated
    // string.
    EXPECT_EQ(host.calls.first(), u"set ボタン1の内容 = 「はい」"_s);
    // 私の値 does not start with ボタン, so the fake's SetProperty returns false and the sentence stores
    // a variable instead.
    EXPECT_EQ(Value(u"私の値"_s), u"5"_s);
    // The fake does not keep what SetProperty was given, so A reads "押す" from the properties map,
    // not the "はい" just set.
    EXPECT_EQ(Value(u"A"_s), u"押す"_s);
    EXPECT_EQ(Value(u"X"_s), u"12"_s);
}

TEST_F(ObjectCommands, RemovingFallsBackToTheVariable) {
    Run(u"Aは、「あいうえお」\nAを2だけ左から消す\n"
        "Bは、「あいうえお」\nBを2だけ右から消す\n"
        "Cは、「あいうえお」\nCを2だけ2から消す\n"
        "ボタン1を消す\n"_s);
    // あいうえお loses two characters from the left (うえお), from the right (あいう), or from position 2,
    // counting from 1, which removes い and う (あえお).
    EXPECT_EQ(Value(u"A"_s), u"うえお"_s);
    EXPECT_EQ(Value(u"B"_s), u"あいう"_s);
    EXPECT_EQ(Value(u"C"_s), u"あえお"_s);
    // ボタン1 starts with ボタン, so RemoveObject accepts it and the variable path is not taken.
    EXPECT_TRUE(host.calls.contains(u"remove ボタン1"_s));
}

} // namespace
