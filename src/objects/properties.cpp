// Reading and writing properties of windows and controls: the references, the three forms
// of the value, and the rows that answer for each kind, as its row says.
#include "objects/kvs_window.h"
#include "objects/object_kinds.h"
#include "objects/object_layer.h"
#include "objects/property_table.h"
#include "runtime/kvs.h"
#include "text/brackets.h"
#include "text/list_values.h"
#include "text/numerics.h"

#include <QHash>
#include <QSystemTrayIcon>
#include <unordered_map>

namespace kvs {
namespace {

using props::CommonUse;
using props::PropCtx;
using props::PropRow;

// A table of rows keyed by every name form.
class PropTable {
public:
    // An empty table is used for kinds that have no rows of their own, so Find on it always gives
    // null.
    PropTable() = default;
    // Each row's names field holds one or more comma-separated names, and every one of them is
    // keyed to the same row. For example, "ＤＣハンドル,コンテキストハンドル" gives two keys for the handle row.
    // If a name repeats, insert keeps the later row.
    explicit PropTable(std::span<const PropRow> rows) {
        for (const PropRow& row : rows)
            for (const QString& name :
                 QString::fromRawData(reinterpret_cast<const QChar*>(row.names.data()),
                                      qsizetype(row.names.size()))
                     .split(u','))
                byName_.insert(name, &row);
    }
    // The lookup is exact and case-sensitive. It does no trimming, and an unknown name gives null.
    const PropRow* Find(const QString& name) const { return byName_.value(name, nullptr); }

private:
    // The map stores pointers into the row arrays, so those arrays must outlive the table. The
    // shown row arrays are constexpr arrays at namespace scope.
    QHash<QString, const PropRow*> byName_;
};

// A kind's own rows, keyed, made when the kind is first asked.
const PropTable& OwnRows(const ObjectKind& kind) {
    // Tables are cached by the kind's address and built once on first use. Two distinct kind
    // objects get separate tables even if they list the same rows.
    static std::unordered_map<const ObjectKind*, PropTable> tables;
    auto it = tables.find(&kind);
    // A kind without a properties function gets an empty table, so only the common rows can answer
    // for it.
    if (it == tables.end())
        it = tables.emplace(&kind, kind.properties ? PropTable(kind.properties()) : PropTable())
                 .first;
    // Returning a reference is sound because elements of an unordered_map keep their address when
    // later kinds are added and the map rehashes.
    return it->second;
}

// The common rows are keyed once, on the first call.
const PropTable& Common() {
    static const PropTable common(props::CommonProperties());
    return common;
}

// The row for a name, asked in the order of the object's kind.
const PropRow* FindRow(const ObjectKind& kind, const QString& name) {
    // When the kind has memberName, the name is first rewritten by it; otherwise the name is used
    // as given.
    const QString key = kind.memberName ? kind.memberName(name) : name;
    const PropRow* row = nullptr;
    // With CommonUse::First, a common row shadows a kind row of the same name. With After, the
    // kind's own rows win. With any other value, only the kind's own rows are searched.
    if (kind.common == CommonUse::First) row = Common().Find(key);
    if (!row) row = OwnRows(kind).Find(key);
    if (!row && kind.common == CommonUse::After) row = Common().Find(key);
    return row;
}

} // namespace

// It returns false for an unknown object, for an unknown name on a strict kind, or when a required
// widget is missing. On those paths, and when the row is write-only, value is left untouched, so
// callers clear it themselves. A lenient kind gives an empty value for names it does not know.
bool ObjectLayer::ReadProperty(quint64 id, const QString& name, QString& value,
                               bool& wrongDirection) {
    wrongDirection = false;
    ScriptObject* object = Find(id);
    if (!object) return false;
    const ObjectKind& kind = *object->kind;
    // The name is trimmed here. The write path relies on SplitReference having trimmed
    // request.Koumoku already.
    const PropRow* row = FindRow(kind, name.trimmed());
    if (!row) {
        if (!kind.lenient) return false;
        value.clear();
        return true;
    }
    // A row without a read function is write-only. The call still counts as handled, with
    // wrongDirection set.
    if (!row->read) {
        wrongDirection = true;
        return true;
    }
    // Reads pass a null request, so read functions must not touch c.request.
    PropCtx context{*this, kvs_, *object, object->Widget(), nullptr};
    // Kinds flagged as needing a widget fail when the object has none. Other kinds reach their
    // rows with a null widget.
    if (!context.widget && kind.widget) return false;
    value = row->read(context);
    return true;
}

// This mirrors ReadProperty. An unknown name is silently accepted only for lenient kinds, and a
// row without a write function is read-only.
bool ObjectLayer::WriteProperty(quint64 id, const PropertyRequest& request, bool& wrongDirection) {
    wrongDirection = false;
    ScriptObject* object = Find(id);
    if (!object) return false;
    const ObjectKind& kind = *object->kind;
    const PropRow* row = FindRow(kind, request.Koumoku);
    if (!row) return kind.lenient;
    if (!row->write) {
        wrongDirection = true;
        return true;
    }
    // The request is passed along so write functions can choose among SetPlain, SetNormal, SetNum
    // and the list pieces.
    PropCtx context{*this, kvs_, *object, object->Widget(), &request};
    if (!context.widget && kind.widget) return false;
    row->write(context);
    return true;
}

// An unlisted value is split by ListItems from its already evaluated text. A listed value is split
// from the raw written text, and each trimmed piece is then evaluated alone. For example, "10, a"
// gives "10" and the value of a.
QStringList ObjectLayer::ListValues(const PropertyRequest& request) {
    if (!request.Listed) return ListItems(request.SetNormal);
    // Pieces are evaluated as Kvs::SplitList does, without the blanks around them.
    QStringList pieces = SplitListRaw(request.SetNormal);
    // Without an interpreter, the pieces are returned raw and untrimmed.
    if (kvs_)
        for (QString& piece : pieces)
            piece = DecodeItem(kvs_->EvaluateValue(piece.trimmed()));
    return pieces;
}

// Each anchored control that sits directly in the container is placed from its anchor. The omitted
// bits are 1 for left, 2 for top, 4 for right and 8 for bottom, in WrAnchor's field order. Take
// W=400, a width of 100 and right=10 with left omitted: x=290. With left=10 and right=20 both
// given: x=10 and width=370.
void ObjectLayer::LayOutAnchors(KvsWindow* window, QWidget* container) {
    if (!window || !container) return;
    const int W = container->width(), H = container->height();
    // Moving an object runs its resize procedure, which may delete objects and anchors.
    std::vector<quint64> ids;
    for (const auto& [id, anchor] : window->CollObjAnchor)
        ids.push_back(id);
    for (const quint64 id : ids) {
        // Each id is looked up again, since an earlier move may already have removed its anchor.
        const auto it = window->CollObjAnchor.find(id);
        if (it == window->CollObjAnchor.end()) continue;
        ScriptObject* object = Find(id);
        QWidget* widget = object ? object->Widget() : nullptr;
        // Anchors whose object or widget is gone are dropped here.
        if (!widget) {
            window->CollObjAnchor.erase(it);
            continue;
        }
        // Controls placed in some other container are left for that container's own layout pass.
        if (widget->parentWidget() != container) continue;
        // The anchor is copied because the map may change while setGeometry runs.
        const Anchor a = it->second;
        int x = (a.omitted & 1) ? W - widget->width() - a.right : a.left;
        int y = (a.omitted & 2) ? H - widget->height() - a.bottom : a.top;
        int width = widget->width(), height = widget->height();
        // With the right side omitted, the width is kept. If left is omitted too, the control
        // keeps its current x.
        if (a.omitted & 4) {
            if (a.omitted & 1) x = widget->x();
        } else {
            width = W - x - a.right;
        }
        if (a.omitted & 8) {
            if (a.omitted & 2) y = widget->y();
        } else {
            height = H - y - a.bottom;
        }
        // Sizes are clamped at zero for containers smaller than the margins.
        widget->setGeometry(x, y, qMax(0, width), qMax(0, height));
    }
    // Docked controls follow their container too.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ScriptObject* o = Find(IdOfWidget(child)); o && o->dock) props::ApplyDock(*o, child);
}

// This fails unless "の" appears outside brackets and an object resolves. position marks where the
// object part ends; the character there is skipped, and the trimmed rest is the property name,
// which must not be empty.
bool ObjectLayer::SplitReference(const QString& text, quint64& id, QString& name) {
    if (FindOutsideBrackets(text, u"の") < 0) return false;
    qsizetype position = 0;
    id = ResolveObject(text, true, &position);
    if (!id || position < 0 || position >= text.size()) return false;
    name = text.mid(position + 1).trimmed();
    return !name.isEmpty();
}

// It gives false only when the text is not a property reference; a "の" at the very start also
// disqualifies it. Otherwise it gives true, even after reporting an error, with value empty in
// that case.
bool ObjectLayer::GetProperty(const QString& text, QString& value) {
    const qsizetype no = FindOutsideBrackets(text, u"の");
    if (no <= 0) return false;
    const QString head = text.left(no).trimmed();
    const QString name = text.mid(no + 1).trimmed();
    // The task tray pseudo-object has just two properties, the icon and the tip, both kept in the
    // layer's own fields.
    if (head == u"タスクトレイ") {
        if (name == u"アイコン")
            value = trayIconFile_;
        else if (name == u"説明")
            value = trayTip_;
        else
            return false;
        return true;
    }
    quint64 id = 0;
    QString property;
    if (!SplitReference(text, id, property)) return false;
    bool wrong = false;
    // A failed read is reported only while the current window is visible. It still counts as
    // handled and yields an empty value.
    if (!ReadProperty(id, property, value, wrong)) {
        KvsWindow* current = CurrentWindow();
        if (current && current->isVisible())
            ReportError(msg::kNoSuchSetting, kIconInformation, property);
        value.clear();
        return true;
    }
    // Reading a write-only row reports an error and yields an empty value.
    if (wrong) {
        ReportError(msg::kSettingWriteOnly, kIconInformation, property);
        value.clear();
    }
    return true;
}

// Like GetProperty, this gives false only when the target is not a property reference. Failures
// after that are reported and still give true.
bool ObjectLayer::SetProperty(const QString& target, const QString& valueText) {
    const qsizetype no = FindOutsideBrackets(target, u"の");
    if (no <= 0) return false;
    const QString head = target.left(no).trimmed();
    PropertyRequest request;
    request.SetPlain = valueText;
    // This fills the request's forms. SetPlain is the raw text, SetNormal is the evaluated value
    // or the list text, and SetNum is a single-precision number. It must run before any write
    // function reads the request.
    const auto prepare = [&] {
        // A comma list, or one enclosed in （）, is kept as written: ListValues evaluates
        // its pieces.
        const QString trimmed = valueText.trimmed();
        QString list = trimmed;
        // When there is no top-level separator, enclosing full-width parentheses are removed and
        // the text is checked again. For example, "（10,20）" becomes the list "10,20", while plain
        // "10,20" is kept as is.
        if (FindNextSeparator(list, 0, true) < 0) list = StripEnclosing(trimmed, u'（', u'）');
        if (FindNextSeparator(list, 0, true) >= 0) {
            request.SetNormal = list;
            // SetPlain is replaced only when parentheses were stripped; otherwise it keeps the
            // untrimmed original.
            if (list.size() != trimmed.size()) request.SetPlain = list;
            request.Listed = true;
            return;
        }
        // Without an interpreter, the raw text stands in as the value.
        request.SetNormal = kvs_ ? kvs_->EvaluateValue(valueText) : valueText;
        // Fully numeric text converts as a whole. Otherwise the number is the one leading the
        // NarrowName form of the text.
        const QString narrowed = NarrowName(request.SetNormal);
        request.SetNum = float(num::IsNumeric(request.SetNormal) ? num::ToNumber(request.SetNormal)
                                                                 : num::LeadingNumber(narrowed));
    };
    // For the tray, the name is taken after the "の", and the value is prepared without any object
    // lookup.
    if (head == u"タスクトレイ") {
        const QString name = target.mid(no + 1).trimmed();
        prepare();
        if (name == u"アイコン") {
            QStringList v = ListValues(request);
            // The icon is the first list item, or the whole value when the list is empty.
            // Backslashes become slashes only in the path handed to QIcon.
            trayIconFile_ = v.isEmpty() ? request.SetNormal : v[0].trimmed();
            if (tray_) tray_->setIcon(QIcon(QString(trayIconFile_).replace(u'\\', u'/')));
        } else if (name == u"説明") {
            // The tip is cut to its first 128 characters, and the cut text is also what reads
            // back.
            trayTip_ = request.SetNormal.left(128);
            if (tray_) tray_->setToolTip(trayTip_);
        } else {
            ReportError(msg::kNoSuchSetting, kIconInformation,
                        QStringLiteral("「タスクトレイ」に「") + name + u'」');
        }
        return true;
    }
    quint64 id = 0;
    QString property;
    if (!SplitReference(target, id, property)) return false;
    // Koumoku must be set before prepare so WriteProperty can find the row.
    request.Koumoku = property;
    prepare();
    bool wrong = false;
    // An unknown object, an unknown name on a strict kind and a missing widget are all reported as
    // no such setting, naming the object.
    if (!WriteProperty(id, request, wrong)) {
        ReportError(msg::kNoSuchSetting, kIconInformation,
                    u'「' + ObjectNameOf(id) + QStringLiteral("」に「") + property + u'」');
        return true;
    }
    // Writing a row that has no write function reports a read-only error.
    if (wrong) ReportError(msg::kSettingReadOnly, kIconInformation, property);
    return true;
}

} // namespace kvs
