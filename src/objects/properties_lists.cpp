// The properties of list boxes and both combo boxes.
#include "objects/property_table.h"
#include "text/list_values.h"

#include <QComboBox>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

QListWidget* ListBox(PropCtx& c) {
    // qobject_cast returns null for any other widget type, so each accessor below tries the list
    // box and then the combo box, and falls back to a default when the widget is neither.
    return qobject_cast<QListWidget*>(c.widget);
}
QComboBox* Combo(PropCtx& c) {
    return qobject_cast<QComboBox*>(c.widget);
}

} // namespace

QString RdCount(PropCtx& c) {
    if (QListWidget* l = ListBox(c)) return QString::number(l->count());
    if (QComboBox* b = Combo(c)) return QString::number(b->count());
    return QStringLiteral("0");
}
QString RdIndex(PropCtx& c) {
    if (QListWidget* l = ListBox(c)) return QString::number(l->currentRow());
    if (QComboBox* b = Combo(c)) return QString::number(b->currentIndex());
    // -1 is the read for "nothing current", the same value Qt reports when no row or item is
    // current.
    return QStringLiteral("-1");
}
void WrIndex(PropCtx& c) {
    // An index at or past the end clears the current item; with 3 items, writing 3 sends -1.
    const int at = Int(c.Number());
    if (QListWidget* l = ListBox(c))
        l->setCurrentRow(at < l->count() ? at : -1);
    else if (QComboBox* b = Combo(c))
        b->setCurrentIndex(at < b->count() ? at : -1);
}

namespace {

QString RdSorted(PropCtx& c) {
    // Only list boxes can report sorting; combo boxes always read 0.
    if (QListWidget* l = ListBox(c)) return Flag(l->isSortingEnabled());
    return QStringLiteral("0");
}
// The sorting and multiple-selection rows take writes but ignore them.
void WrNothing(PropCtx&) {}
QString RdMulti(PropCtx& c) {
    if (QListWidget* l = ListBox(c))
        return Flag(l->selectionMode() == QAbstractItemView::MultiSelection ||
                    l->selectionMode() == QAbstractItemView::ExtendedSelection);
    return QStringLiteral("0");
}
QStringList Items(PropCtx& c) {
    QStringList items;
    if (QListWidget* l = ListBox(c))
        for (int i = 0; i < l->count(); ++i)
            items.append(l->item(i)->text());
    // A widget is at most one of the two types, so at most one of these loops adds items.
    if (QComboBox* b = Combo(c))
        for (int i = 0; i < b->count(); ++i)
            items.append(b->itemText(i));
    return items;
}
QString RdItems(PropCtx& c) {
    // A comma list: items holding separators or braces are escaped.
    QStringList items = Items(c);
    for (QString& item : items)
        item = EscapeListItem(item);
    return items.join(u',');
}
void WrItems(PropCtx& c) {
    // The items of a list, or one item a line of a text of lines (its separators made ",").
    QStringList items;
    // Listed requests and values without CRLF go through the layer's list parsing; otherwise each
    // line becomes one item, so for example "a\r\nb" gives the items a and b.
    if (c.request->Listed || !c.Value().contains(u"\r\n")) {
        items = c.layer.ListValues(*c.request);
    } else {
        for (const QString& line : NormaliseSeparators(c.Value()).split(u"\r\n"_s))
            items.append(UnescapeListItem(line));
    }
    // The widget stays disabled while it is cleared and refilled, and it always ends up enabled,
    // whatever its state was before the write.
    c.widget->setEnabled(false);
    if (QListWidget* l = ListBox(c)) {
        l->clear();
        l->addItems(items);
        // After a refill the first item becomes current; an empty list leaves nothing current.
        if (l->count()) l->setCurrentRow(0);
    } else if (QComboBox* b = Combo(c)) {
        b->clear();
        b->addItems(items);
        if (b->count()) b->setCurrentIndex(0);
    }
    c.widget->setEnabled(true);
}
void WrSelection(PropCtx& c) {
    // Each value is matched exactly and missing values are skipped. In a list box every match is
    // added to the selection and the last match found becomes current. In a combo box the last
    // value found wins.
    for (const QString& item : c.layer.ListValues(*c.request)) {
        if (QListWidget* l = ListBox(c)) {
            const auto found = l->findItems(item, Qt::MatchExactly);
            if (!found.isEmpty()) {
                l->setCurrentItem(found.first());
                found.first()->setSelected(true);
            }
        } else if (QComboBox* b = Combo(c)) {
            const int at = b->findText(item);
            if (at >= 0) b->setCurrentIndex(at);
        }
    }
}
QString RdEmpty(PropCtx&) {
    // The selection list always reads as an empty string; it only takes writes.
    return QString();
}
constexpr PropRow kListRows[] = {
    {u"数,個数", RdCount, nullptr},   {u"番号", RdIndex, WrIndex},
    {u"ソート", RdSorted, WrNothing}, {u"複数選択", RdMulti, WrNothing},
    {u"一覧", RdItems, WrItems},      {u"選択一覧", RdEmpty, WrSelection},
};

} // namespace

std::span<const PropRow> ListProperties() {
    return kListRows;
}

} // namespace kvs::props
