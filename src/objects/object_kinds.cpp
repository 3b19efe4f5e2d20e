// The standard kinds of script objects: how each is made, which signals report its events,
// what a new control takes from its prototype, and the table of their rows.
#include "objects/object_kinds.h"

#include "objects/kvs_window.h"
#include "objects/object_layer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>

namespace kvs {
namespace {

using props::CommonUse;

// ---- Making

QObject* MakeButton(KvsWindow* window) {
    return new QPushButton(QStringLiteral("ボタン"), window);
}
QObject* MakeText(KvsWindow* window) {
    return new QLineEdit(window);
}
QObject* MakeMultiText(KvsWindow* window) {
    auto* edit = new QPlainTextEdit(window);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}
QObject* MakePicture(KvsWindow* window) {
    return new PictureBox(window);
}
QObject* MakeImage(KvsWindow* window) {
    return new QLabel(window);
}
QObject* MakeLabel(KvsWindow* window) {
    auto* label = new QLabel(QStringLiteral("ラベル"), window);
    label->setAutoFillBackground(false);
    label->setProperty("kvsAutoSize", true);
    return label;
}
QObject* MakeDropList(KvsWindow* window) {
    return new QComboBox(window);
}
QObject* MakeEditCombo(KvsWindow* window) {
    auto* combo = new QComboBox(window);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}
QScrollBar* MakeScrollBar(Qt::Orientation orientation, KvsWindow* window) {
    auto* bar = new QScrollBar(orientation, window);
    bar->setRange(0, 100);
    bar->setPageStep(10);
    return bar;
}
QObject* MakeVScroll(KvsWindow* window) {
    return MakeScrollBar(Qt::Vertical, window);
}
QObject* MakeHScroll(KvsWindow* window) {
    return MakeScrollBar(Qt::Horizontal, window);
}
QObject* MakeCheck(KvsWindow* window) {
    return new QCheckBox(QStringLiteral("チェック"), window);
}
QObject* MakeOption(KvsWindow* window) {
    return new QRadioButton(QStringLiteral("オプション"), window);
}
QObject* MakeList(KvsWindow* window) {
    return new QListWidget(window);
}
QObject* MakeFrame(KvsWindow* window) {
    return new QGroupBox(QStringLiteral("フレーム"), window);
}
QObject* MakeShape(KvsWindow* window) {
    return new ShapeWidget(window, false);
}
QObject* MakeLine(KvsWindow* window) {
    return new ShapeWidget(window, true);
}
QObject* MakeFolderList(KvsWindow* window) {
    auto* list = new QListWidget(window);
    FillFolderList(list, QDir::currentPath());
    return list;
}
QObject* MakeDriveList(KvsWindow* window) {
    auto* combo = new QComboBox(window);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) combo->addItem(volume.rootPath());
    return combo;
}
QObject* MakeTurtle(KvsWindow* window) {
    auto* label = new QLabel(window);
    label->setPixmap(TurtlePicture());
    return label;
}
QObject* MakeTimer(KvsWindow* window) {
    return new QTimer(window);
}

// ---- Signals

// Reports a signal of the object (or of a part of it) as an event.
template <typename Sender, typename... Args>
void On(ObjectLayer& layer, quint64 id, QObject* object, void (Sender::*signal)(Args...),
        const char16_t* phrase) {
    QObject::connect(static_cast<Sender*>(object), signal, &layer,
                     [&layer, id, phrase] { layer.RunEvent(id, QString::fromUtf16(phrase)); });
}

void ConnectButton(ObjectLayer& layer, quint64 id, QObject* object) {
    QObject::connect(static_cast<QPushButton*>(object), &QPushButton::clicked, &layer,
                     [&layer, id] {
                         layer.SetCurrentWindow(layer.WindowOf(id));
                         layer.RunEvent(id, QStringLiteral("をクリック"));
                     });
}
void ConnectText(ObjectLayer& layer, quint64 id, QObject* object) {
    On(layer, id, object, &QLineEdit::textChanged, u"が変化");
}
void ConnectMultiText(ObjectLayer& layer, quint64 id, QObject* object) {
    On(layer, id, object, &QPlainTextEdit::textChanged, u"が変化");
}
void ConnectDropList(ObjectLayer& layer, quint64 id, QObject* object) {
    On(layer, id, object, &QComboBox::activated, u"をクリック");
    On(layer, id, object, &QComboBox::currentIndexChanged, u"が変化");
}
void ConnectEditCombo(ObjectLayer& layer, quint64 id, QObject* object) {
    On(layer, id, object, &QComboBox::activated, u"をクリック");
    On(layer, id, object, &QComboBox::editTextChanged, u"が変化");
}
void ConnectScrollBar(ObjectLayer& layer, quint64 id, QObject* object) {
    auto* bar = static_cast<QScrollBar*>(object);
    QObject::connect(bar, &QScrollBar::valueChanged, &layer, [&layer, id, bar] {
        if (!bar->isSliderDown()) layer.RunEvent(id, QStringLiteral("をクリック"));
    });
    On(layer, id, object, &QScrollBar::sliderMoved, u"を移動");
}
void ConnectCheck(ObjectLayer& layer, quint64 id, QObject* object) {
    On(layer, id, object, &QCheckBox::clicked, u"をクリック");
}
void ConnectList(ObjectLayer& layer, quint64 id, QObject* object) {
    auto* list = static_cast<QListWidget*>(object);
    QObject::connect(list, &QListWidget::currentRowChanged, &layer, [&layer, id, list] {
        if (list->isEnabled()) layer.RunEvent(id, QStringLiteral("をクリック"));
    });
    On(layer, id, list->verticalScrollBar(), &QScrollBar::valueChanged, u"を移動");
}
void ConnectFolderList(ObjectLayer& layer, quint64 id, QObject* object) {
    auto* list = static_cast<QListWidget*>(object);
    QObject::connect(
        list, &QListWidget::itemActivated, &layer, [&layer, id, list](QListWidgetItem* item) {
            const QString path =
                QDir::cleanPath(list->property("kvsFolder").toString() + u'/' + item->text());
            FillFolderList(list, path);
            layer.RunEvent(id, QStringLiteral("をクリック"));
        });
    On(layer, id, list->verticalScrollBar(), &QScrollBar::valueChanged, u"を移動");
}
void ConnectDriveList(ObjectLayer& layer, quint64 id, QObject* object) {
    On(layer, id, object, &QComboBox::currentIndexChanged, u"をクリック");
}
// A timer is enabled until told otherwise, and runs once it has an interval.
void ConnectTimer(ObjectLayer& layer, quint64 id, QObject* object) {
    auto* timer = static_cast<QTimer*>(object);
    if (!timer->property("kvsEnabled").isValid()) timer->setProperty("kvsEnabled", true);
    QObject::connect(timer, &QTimer::timeout, &layer, [&layer, id] { layer.RunTimer(id); });
    if (timer->interval() > 0 && timer->property("kvsEnabled").toBool()) timer->start();
}

// ---- What a new control takes from its prototype

// The content, as scripts read it.
void CopyContent(ObjectLayer& layer, const ScriptObject& from, ScriptObject& to) {
    PropertyRequest request;
    request.Koumoku = QStringLiteral("内容");
    bool wrong = false;
    if (layer.ReadProperty(from.id, request.Koumoku, request.SetNormal, wrong) && !wrong) {
        request.SetPlain = request.SetNormal;
        layer.WriteProperty(to.id, request, wrong);
    }
}
template <typename Widget> const Widget* Source(const ScriptObject& from) {
    return qobject_cast<const Widget*>(from.object.data());
}
template <typename Widget> Widget* Target(ScriptObject& to) {
    return qobject_cast<Widget*>(to.object.data());
}
void CopyCaption(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    Target<QAbstractButton>(to)->setText(Source<QAbstractButton>(from)->text());
}
void CopyLabelText(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    Target<QLabel>(to)->setText(Source<QLabel>(from)->text());
}
void CopyTitle(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    Target<QGroupBox>(to)->setTitle(Source<QGroupBox>(from)->title());
}
void CopyScrollBar(ObjectLayer& layer, const ScriptObject& from, ScriptObject& to) {
    QScrollBar* bar = Target<QScrollBar>(to);
    const QScrollBar* p = Source<QScrollBar>(from);
    bar->setRange(p->minimum(), p->maximum());
    bar->setPageStep(p->pageStep());
    bar->setSingleStep(p->singleStep());
    CopyContent(layer, from, to);
}
// The items and the selection.
void CopyListItems(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    QListWidget* list = Target<QListWidget>(to);
    const QListWidget* p = Source<QListWidget>(from);
    list->clear();
    for (int i = 0; i < p->count(); ++i)
        list->addItem(p->item(i)->text());
    list->setCurrentRow(p->currentRow());
}
// The folder and the selection.
void CopyFolder(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    QListWidget* list = Target<QListWidget>(to);
    const QListWidget* p = Source<QListWidget>(from);
    FillFolderList(list, p->property("kvsFolder").toString());
    list->setCurrentRow(p->currentRow());
}
void CopyComboItems(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    QComboBox* combo = Target<QComboBox>(to);
    const QComboBox* p = Source<QComboBox>(from);
    combo->clear();
    for (int i = 0; i < p->count(); ++i)
        combo->addItem(p->itemText(i));
    combo->setCurrentIndex(p->currentIndex());
    if (combo->isEditable()) combo->setEditText(p->currentText());
}
void CopyTimer(ObjectLayer&, const ScriptObject& from, ScriptObject& to) {
    QTimer* timer = Target<QTimer>(to);
    const QTimer* p = Source<QTimer>(from);
    timer->setInterval(p->interval());
    timer->setProperty("kvsInterval", p->property("kvsInterval"));
    timer->setProperty("kvsEnabled", p->property("kvsEnabled"));
}

constexpr quint16 kTextEvents = kClick | kDouble | kFocus | kKeys | kMouse | kDrop;
constexpr quint16 kPictureEvents = kClick | kDouble | kMouse | kDrop;

// clang-format off
constexpr ObjectKind kKinds[] = {
    {.word = u"ボタン", .make = MakeButton, .size = {81, 25}, .events = kFocus | kMouse,
     .connect = ConnectButton, .copy = CopyCaption,
     .properties = props::ButtonProperties, .common = CommonUse::First},
    {.word = u"テキスト", .make = MakeText, .size = {97, 21}, .events = kTextEvents,
     .connect = ConnectText, .copy = CopyContent,
     .properties = props::TextBoxProperties, .common = CommonUse::First},
    {.word = u"文章テキスト", .make = MakeMultiText, .size = {161, 81}, .events = kTextEvents,
     .connect = ConnectMultiText, .copy = CopyContent,
     .properties = props::TextBoxProperties, .common = CommonUse::First},
    {.word = u"ピクチャー", .make = MakePicture, .size = {97, 97},
     .events = kPictureEvents | kResize, .traits = kContainer | kAutoSize | kWindowColours,
     .copy = CopyContent, .properties = props::PictureProperties, .common = CommonUse::First},
    {.word = u"イメージ", .make = MakeImage, .size = {65, 65}, .events = kPictureEvents,
     .properties = props::ImageProperties, .common = CommonUse::First},
    {.word = u"ラベル", .make = MakeLabel, .size = {65, 17}, .events = kClick | kDouble | kMouse,
     .traits = kAutoSize, .copy = CopyLabelText,
     .properties = props::LabelProperties, .common = CommonUse::First},
    {.word = u"選択リスト", .make = MakeDropList, .size = {97, 21}, .events = kDouble | kFocus,
     .connect = ConnectDropList, .copy = CopyComboItems,
     .properties = props::ListProperties, .common = CommonUse::First},
    {.word = u"入力選択リスト", .make = MakeEditCombo, .size = {97, 21},
     .events = kDouble | kFocus | kKeys, .connect = ConnectEditCombo, .copy = CopyComboItems,
     .properties = props::ListProperties, .common = CommonUse::First},
    {.word = u"縦スクロールバー", .make = MakeVScroll, .size = {17, 97}, .events = kFocus,
     .connect = ConnectScrollBar, .copy = CopyScrollBar,
     .properties = props::ScrollBarProperties, .common = CommonUse::First},
    {.word = u"横スクロールバー", .make = MakeHScroll, .size = {97, 17}, .events = kFocus,
     .connect = ConnectScrollBar, .copy = CopyScrollBar,
     .properties = props::ScrollBarProperties, .common = CommonUse::First},
    {.word = u"チェック", .make = MakeCheck, .size = {97, 17},
     .events = kFocus | kKeyDown | kKeyUp | kMouse, .connect = ConnectCheck, .copy = CopyCaption,
     .properties = props::CheckProperties, .common = CommonUse::First},
    {.word = u"オプション", .make = MakeOption, .size = {97, 17},
     .events = kClickOnUp | kDouble | kFocus | kKeyDown | kKeyUp | kMouse, .copy = CopyCaption,
     .properties = props::CheckProperties, .common = CommonUse::First},
    {.word = u"リスト", .make = MakeList, .size = {121, 97},
     .events = kDouble | kFocus | kKeys | kMouse | kDrop, .connect = ConnectList,
     .copy = CopyListItems, .properties = props::ListProperties, .common = CommonUse::First},
    {.word = u"フレーム", .make = MakeFrame, .size = {121, 97}, .events = kClick | kDouble | kMouse,
     .traits = kContainer, .copy = CopyTitle, .common = CommonUse::First, .lenient = true},
    {.word = u"形", .nameWord = u"シェイプ", .make = MakeShape, .size = {65, 65},
     .copy = CopyContent, .properties = props::ShapeProperties, .common = CommonUse::First},
    {.word = u"ライン", .make = MakeLine, .size = {65, 1}, .copy = CopyContent},
    {.word = u"フォルダリスト", .make = MakeFolderList, .size = {121, 97},
     .events = kFocus | kKeys | kMouse, .connect = ConnectFolderList, .copy = CopyFolder,
     .properties = props::FolderListProperties, .common = CommonUse::First},
    {.word = u"ドライブリスト", .make = MakeDriveList, .size = {97, 21}, .events = kFocus,
     .connect = ConnectDriveList, .copy = CopyContent,
     .properties = props::DriveListProperties, .common = CommonUse::First},
    {.word = u"カメ", .make = MakeTurtle, .size = {32, 32}, .events = kMouse | kWindowClicks},
    {.word = u"タイマー", .make = MakeTimer, .connect = ConnectTimer, .copy = CopyTimer,
     .properties = props::TimerProperties, .widget = false},
    // Kinds whose objects come later.
    {.word = u"リストビュー"}, {.word = u"ツールバー"}, {.word = u"プログレスバー"},
    {.word = u"ツリービュー"}, {.word = u"ステータスバー"}, {.word = u"タブ"},
    {.word = u"スライダ"}, {.word = u"拡張テキスト"}, {.word = u"ブラウザ"}, {.word = u"表"},
};
// clang-format on

constexpr size_t IndexOfKind(std::u16string_view word) {
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (kKinds[i].word == word) return i;
    return std::size(kKinds);
}

} // namespace

const ObjectKind kWindowKind{.properties = props::WindowProperties, .common = CommonUse::After};
const ObjectKind kDriveKind{.properties = props::DriveInfoProperties,
                            .widget = false,
                            .memberName = props::DriveMemberName};

std::span<const ObjectKind> StandardKinds() {
    return kKinds;
}

const ObjectKind& TurtleKind() {
    constexpr size_t turtle = IndexOfKind(u"カメ");
    static_assert(turtle < std::size(kKinds));
    return kKinds[turtle];
}

QString KindWord(const ObjectKind& kind) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(kind.word.data()),
                                qsizetype(kind.word.size()));
}

} // namespace kvs
