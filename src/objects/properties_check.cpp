// The properties of check boxes and option buttons.
#include "objects/property_table.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

// Check boxes report three states: 1 for checked, 2 for partly checked and 0 for unchecked. Any
// other button reports 1 or 0 through Flag.
QString RdChecked(PropCtx& c) {
    if (auto* b = qobject_cast<QCheckBox*>(c.widget))
        return QString::number(int(b->checkState() == Qt::Checked            ? 1
                                   : b->checkState() == Qt::PartiallyChecked ? 2
                                                                             : 0));
    return Flag(static_cast<QAbstractButton*>(c.widget)->isChecked());
}
// On a check box, values other than 1 and 2 uncheck it. On an option button, any non-zero value,
// including 2, checks it.
void WrChecked(PropCtx& c) {
    const int n = Int(c.Number());
    if (auto* b = qobject_cast<QCheckBox*>(c.widget)) {
        b->setCheckState(n == 1 ? Qt::Checked : n == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    static_cast<QAbstractButton*>(c.widget)->setChecked(n != 0);
}
constexpr PropRow kCheckRows[] = {{u"チェック", RdChecked, WrChecked}};

} // namespace

std::span<const PropRow> CheckProperties() {
    return kCheckRows;
}

} // namespace kvs::props
