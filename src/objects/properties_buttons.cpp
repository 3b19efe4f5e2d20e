// The properties of buttons.
#include "objects/property_table.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

// The "エンター" row maps to the push button's default flag. The static_cast assumes this kind's
// widget is a QPushButton.
QString RdDefault(PropCtx& c) {
    return Flag(static_cast<QPushButton*>(c.widget)->isDefault());
}
void WrDefault(PropCtx& c) {
    static_cast<QPushButton*>(c.widget)->setDefault(c.Truth());
}
// The "キャンセル" row only stores a dynamic widget property, kvsCancel, which also reads back from
// there.
QString RdCancel(PropCtx& c) {
    return Flag(c.widget->property("kvsCancel").toBool());
}
void WrCancel(PropCtx& c) {
    c.widget->setProperty("kvsCancel", c.Truth());
}
constexpr PropRow kButtonRows[] = {
    {u"エンター", RdDefault, WrDefault},
    {u"キャンセル", RdCancel, WrCancel},
};

} // namespace

std::span<const PropRow> ButtonProperties() {
    return kButtonRows;
}

} // namespace kvs::props
