// The properties of picture boxes, images and shapes (lines have none).
#include "objects/kvs_window.h"
#include "objects/property_table.h"
#include "resources/resource_lookup.h"
#include "runtime/kvs.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

QString RdBorder(PropCtx& c) {
    return QString::number(c.object.borderStyle);
}
void WrBorder(PropCtx& c) {
    c.object.borderStyle = Int(c.Number());
    // The border number is also copied into the kvsBorder widget property, and update() forces a
    // repaint so the new border is drawn.
    c.widget->setProperty("kvsBorder", c.object.borderStyle);
    c.widget->update();
}
QString RdAutoRedraw(PropCtx& c) {
    return Flag(c.object.autoRedraw);
}
void WrAutoRedraw(PropCtx& c) {
    // Auto-redraw is only stored on the object; this setter does not repaint.
    c.object.autoRedraw = c.Truth();
}
constexpr PropRow kPictureRows[] = {
    {u"自動調整", RdAutoSize, WrAutoSize},
    {u"枠", RdBorder, WrBorder},
    {u"再描画", RdAutoRedraw, WrAutoRedraw},
    {u"描画モード", RdDrawMode, WrDrawMode},
    {u"描画スタイル", RdDrawStyle, WrDrawStyle},
    {u"塗りつぶしスタイル", RdFillStyle, WrFillStyle},
    {u"座標", RdScale, WrScale},
};

// ---- Images
QString RdStretch(PropCtx& c) {
    return Flag(c.object.stretch);
}
void WrStretch(PropCtx& c) {
    c.object.stretch = c.Truth();
    // The widget is cast to QLabel without a check, and the stored flag is applied as scaled
    // contents.
    static_cast<QLabel*>(c.widget)->setScaledContents(c.object.stretch);
}
constexpr PropRow kImageRows[] = {{u"拡大縮小", RdStretch, WrStretch}};

// ---- Shapes
ShapeWidget* Shp(PropCtx& c) {
    return static_cast<ShapeWidget*>(c.widget);
}
const QStringList& Shapes() {
    static const QStringList w{u"長方形"_s, u"正方形"_s, u"楕円"_s, u"円"_s, u"丸めの長方形"_s};
    return w;
}
QString RdShape(PropCtx& c) {
    // The word list has five entries (indices 0 to 4), so the stored shapes 4 and 5 both read as
    // 丸めの長方形.
    return WordOf(Shapes(), Shp(c)->Shape == 5 ? 4 : Shp(c)->Shape);
}
void WrShape(PropCtx& c) {
    // The clamp allows 5, so a written index of 5 is stored even though no word has that index.
    Shp(c)->Shape = qBound(0, IndexOfWord(Shapes(), c), 5);
    Shp(c)->update();
}
QString RdLineWidth(PropCtx& c) {
    return QString::number(Shp(c)->LineWidth);
}
void WrLineWidth(PropCtx& c) {
    // Negative widths are stored as 0.
    Shp(c)->LineWidth = qMax(0, Int(c.Number()));
    Shp(c)->update();
}
QString RdLineColour(PropCtx& c) {
    return ColourToText(c.object.lineColour);
}
void WrLineColour(PropCtx& c) {
    // Without the runtime nothing changes. Otherwise the colour is parsed from the plain request
    // text, kept on the object, and converted to a QColor for the shape.
    if (!c.kvs) return;
    c.object.lineColour = c.kvs->ParseColour(c.request->SetPlain);
    Shp(c)->LineColour = ToQColor(c.object.lineColour);
    Shp(c)->update();
}
QString RdLineStyle(PropCtx& c) {
    return QString::number(Shp(c)->LineStyle);
}
void WrLineStyle(PropCtx& c) {
    // The line style number is stored without any range check.
    Shp(c)->LineStyle = Int(c.Number());
    Shp(c)->update();
}
constexpr PropRow kShapeRows[] = {
    {u"形", RdShape, WrShape},
    {u"線の太さ", RdLineWidth, WrLineWidth},
    {u"線の色", RdLineColour, WrLineColour},
    {u"線の種類", RdLineStyle, WrLineStyle},
};

} // namespace

std::span<const PropRow> PictureProperties() {
    return kPictureRows;
}

std::span<const PropRow> ImageProperties() {
    return kImageRows;
}

std::span<const PropRow> ShapeProperties() {
    return kShapeRows;
}

} // namespace kvs::props
