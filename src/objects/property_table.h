// The property tables of the object layer: one table of rows (names, read, write) per kind
// family, in a file of its own; a kind's row (object_kinds.h) says which rows answer for
// it. A new kind brings a file with its rows and its row among the kinds.
#pragma once

#include "objects/object_layer.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <cmath>
#include <span>
#include <string_view>

class QWidget;

namespace kvs::props {

// What a reader or writer works on.
struct PropCtx {
    ObjectLayer& layer;
    Kvs* kvs;
    ScriptObject& object;
    QWidget* widget;
    const PropertyRequest* request; // writes only
    QString Value() const { return request->SetNormal; }
    double Number() const { return request->SetNum; }
    bool Truth() const { return request->SetNum != 0; }
    bool Centre() const { return request->SetPlain.trimmed() == u"中央"; }
};

using Reader = QString (*)(PropCtx&);
using Writer = void (*)(PropCtx&);

struct PropRow {
    std::u16string_view names; // forms separated by ","
    Reader read;               // null: the property can only be written
    Writer write;              // null: the property can only be read
};

// ---- Kinds

// Whether and when a kind offers a name to the common properties (ObjectKind::common).
enum class CommonUse : quint8 {
    None,  // its own rows only
    First, // the common properties first, then its own (the standard controls)
    After, // its own first, then the common ones (windows)
};

// The rows of each kind family (one file each).
std::span<const PropRow> CommonProperties();
std::span<const PropRow> WindowProperties();
std::span<const PropRow> ButtonProperties();
std::span<const PropRow> TextBoxProperties();
std::span<const PropRow> PictureProperties();
std::span<const PropRow> ImageProperties();
std::span<const PropRow> ShapeProperties();
std::span<const PropRow> ListProperties();
std::span<const PropRow> ScrollBarProperties();
std::span<const PropRow> CheckProperties();
std::span<const PropRow> LabelProperties();
std::span<const PropRow> TimerProperties();
std::span<const PropRow> FolderListProperties();
std::span<const PropRow> DriveListProperties();
std::span<const PropRow> DriveInfoProperties();
// The member name that a Japanese name of drive information stands for.
QString DriveMemberName(const QString& name);

// ---- Values

inline QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
QString Num(double value);
inline int Int(double value) {
    return int(qBound(-2147483648.0, std::round(value), 2147483647.0));
}
// A word of a word list, or its index number.
QString WordOf(const QStringList& words, int index);
int IndexOfWord(const QStringList& words, const PropCtx& c);
const QStringList& LineStyles();
const QStringList& FillStyles();
const QStringList& Scales();

// Colours: the platform's 0x00BBGGRR, or a system colour with the high bit.
QColor ToQColor(qint64 value);
qint64 FromQColor(const QColor& c);
void SetRole(QWidget* w, QPalette::ColorRole role, const QColor& colour);

// The caption or text of the various kinds of widget.
QString CaptionOf(QWidget* w);
void SetCaption(QWidget* w, const QString& text);
QString TextOf(QWidget* w);

// Places a docked control along its side of its container.
void ApplyDock(ScriptObject& o, QWidget* w);

// ---- Readers and writers that several kinds share

QString RdAutoSize(PropCtx& c); // picture boxes, labels
void WrAutoSize(PropCtx& c);
QString RdDrawMode(PropCtx& c); // windows, picture boxes
void WrDrawMode(PropCtx& c);
QString RdDrawStyle(PropCtx& c);
void WrDrawStyle(PropCtx& c);
QString RdFillStyle(PropCtx& c);
void WrFillStyle(PropCtx& c);
QString RdScale(PropCtx& c);
void WrScale(PropCtx& c);
QString RdCount(PropCtx& c); // lists, folder and drive lists
QString RdIndex(PropCtx& c);
void WrIndex(PropCtx& c);

} // namespace kvs::props
