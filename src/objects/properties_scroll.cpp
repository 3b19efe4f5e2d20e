// The properties of scroll bars.
#include "objects/property_table.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

QScrollBar* Bar(PropCtx& c) {
    return static_cast<QScrollBar*>(c.widget);
}
bool Checked16(PropCtx& c, int& out) {
    // The value must fit num::ToInt16. If it does not, an error is reported when a runtime exists
    // and false is returned, so the caller leaves the scroll bar as it is and out is not written.
    const auto n = num::ToInt16(c.Number());
    if (!n) {
        if (c.kvs) c.kvs->ReportError(msg::kNumberTooLarge, kIconError);
        return false;
    }
    out = *n;
    return true;
}
QString RdLarge(PropCtx& c) {
    return QString::number(Bar(c)->pageStep());
}
void WrLarge(PropCtx& c) {
    // n is read only after Checked16 has succeeded and filled it.
    int n;
    if (Checked16(c, n)) Bar(c)->setPageStep(n);
}
QString RdSmall(PropCtx& c) {
    return QString::number(Bar(c)->singleStep());
}
void WrSmall(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setSingleStep(n);
}
QString RdMax(PropCtx& c) {
    return QString::number(Bar(c)->maximum());
}
void WrMax(PropCtx& c) {
    int n;
    // QAbstractSlider moves the other bound, and the value, when a new maximum or minimum crosses
    // them.
    if (Checked16(c, n)) Bar(c)->setMaximum(n);
}
QString RdMin(PropCtx& c) {
    return QString::number(Bar(c)->minimum());
}
void WrMin(PropCtx& c) {
    int n;
    if (Checked16(c, n)) Bar(c)->setMinimum(n);
}
QString RdValue(PropCtx& c) {
    return QString::number(Bar(c)->value());
}
void WrValue(PropCtx& c) {
    int n;
    // Values above the maximum are capped here; QAbstractSlider also keeps the value inside
    // minimum..maximum.
    if (Checked16(c, n)) Bar(c)->setValue(qMin(n, Bar(c)->maximum()));
}
constexpr PropRow kScrollRows[] = {
    {u"最大幅", RdLarge, WrLarge},    {u"最小幅", RdSmall, WrSmall},
    {u"最大値,最高値", RdMax, WrMax}, {u"最小値,最低値", RdMin, WrMin},
    {u"数字", RdValue, WrValue},
};

} // namespace

std::span<const PropRow> ScrollBarProperties() {
    return kScrollRows;
}

} // namespace kvs::props
