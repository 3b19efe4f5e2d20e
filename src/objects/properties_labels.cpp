// The properties of labels.
#include "objects/property_table.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

QLabel* Lbl(PropCtx& c) {
    return static_cast<QLabel*>(c.widget);
}
QString RdTransparent(PropCtx& c) {
    // A label counts as transparent when it does not fill its own background, so this read is the
    // inverse of autoFillBackground.
    return Flag(!c.widget->autoFillBackground());
}
void WrTransparent(PropCtx& c) {
    // Only the number 1 makes the label transparent; 0, 2 or any other number turns the background
    // fill back on.
    c.widget->setAutoFillBackground(Int(c.Number()) != 1);
}
const QStringList& Alignments() {
    static const QStringList w{u"左"_s, u"右"_s, u"中央"_s};
    return w;
}
QString RdAlign(PropCtx& c) {
    const Qt::Alignment a = Lbl(c)->alignment();
    // Right is tested before centre, and anything else reads as left (index 0); for example
    // AlignRight|AlignTop gives index 1, the word 右.
    return WordOf(Alignments(), (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0);
}
void WrAlign(PropCtx& c) {
    const int n = IndexOfWord(Alignments(), c);
    // The vertical part is always AlignTop, and any index other than 1 or 2 falls back to left.
    Lbl(c)->setAlignment((n == 1   ? Qt::AlignRight
                          : n == 2 ? Qt::AlignHCenter
                                   : Qt::AlignLeft) |
                         Qt::AlignTop);
}
QString RdAccessKey(PropCtx& c) {
    return Flag(c.object.accessKey);
}
void WrAccessKey(PropCtx& c) {
    // The access-key setting is only kept on the object; nothing on the widget changes here.
    c.object.accessKey = c.Truth();
}
QString RdWordWrap(PropCtx& c) {
    return Flag(Lbl(c)->wordWrap());
}
void WrWordWrap(PropCtx& c) {
    Lbl(c)->setWordWrap(c.Truth());
}
constexpr PropRow kLabelRows[] = {
    {u"透明化", RdTransparent, WrTransparent}, {u"自動調整", RdAutoSize, WrAutoSize},
    {u"表示位置", RdAlign, WrAlign},           {u"アクセスキー", RdAccessKey, WrAccessKey},
    {u"折り返し", RdWordWrap, WrWordWrap},
};

} // namespace

std::span<const PropRow> LabelProperties() {
    return kLabelRows;
}

} // namespace kvs::props
