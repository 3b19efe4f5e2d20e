// The drawing surface of the current container (a window, frame or picture box): what
// the drawing, turtle and image verbs paint on. Coordinates are the container's pixels;
// colours are 0x00BBGGRR as the language stores them. Every default answers as a program
// without a display does: nothing to draw on.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace kvs {

class Canvas {
public:
    virtual ~Canvas() = default;

    // Whether there is a surface to draw on at all.
    virtual bool Available() const { return false; }
    // Makes the named object (a window, frame or picture box) the current container;
    // false when the text names no such object.
    virtual bool UseContainer(const QString& objectText) {
        (void)objectText;
        return false;
    }
    // The pen position of the current surface.
    virtual QPointF CurrentPoint() const { return {}; }
    virtual void MoveTo(QPointF point) { (void)point; }

    // The plain figures. `fill` absent: outline only.
    virtual void Line(QPointF from, QPointF to, quint32 colour, int width) {
        (void)from, (void)to, (void)colour, (void)width;
    }
    virtual void Rectangle(const QRectF& box, quint32 colour, int width,
                           std::optional<quint32> fill) {
        (void)box, (void)colour, (void)width, (void)fill;
    }
    virtual void Ellipse(const QRectF& box, quint32 colour, int width,
                         std::optional<quint32> fill) {
        (void)box, (void)colour, (void)width, (void)fill;
    }
    virtual void Point(QPointF at, quint32 colour) { (void)at, (void)colour; }
    // Fills the area of the colour found at `at` (a border colour given: up to that colour).
    virtual void FloodFill(QPointF at, quint32 colour, std::optional<quint32> border) {
        (void)at, (void)colour, (void)border;
    }
    // Writes text at the pen position with the surface's font; the pen moves below it.
    virtual void Text(const QString& text) { (void)text; }
    // Shows what was drawn (unless the drawing lock of the window is on).
    virtual void Refresh() {}
    // Draws an image file at a point; false when the file is no readable image.
    virtual bool DrawImage(const QString& path, QPointF at) {
        (void)path, (void)at;
        return false;
    }
};

} // namespace kvs
