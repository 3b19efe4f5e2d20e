#include "objects/pointers.h"
#include "resources/resource_lookup.h"
#include "resources/resource_tables.h"
#include "text/file_io.h"
#include "text/file_paths.h"
#include "text/numerics.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>
#include <cmath>
#include <iterator>

namespace kvs {
namespace {

// The hot spot of a cursor file: its first image's entry holds it where an icon file holds
// planes and bit count. An icon file, or anything else, points with its top-left corner.
QPoint HotSpotOf(const QByteArray& head) {
    if (head.size() < 22) return {};
    const auto word = [&](int at) { return qFromLittleEndian<quint16>(head.constData() + at); };
    if (word(0) != 0 || word(2) != 2 || word(4) == 0) return {};
    return {word(10), word(12)};
}

bool LoadCursorFile(const QString& text, QCursor& custom) {
    const QString path = NativePath(text);
    if (path.isEmpty()) return false;
    // Read as a regular file only: a FIFO or a device would never end.
    int error = 0;
    std::optional<QByteArray> bytes = ReadRegularFile(path, &error);
    if (!bytes) return false;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    const QImage image = reader.read();
    if (image.isNull()) return false;
    const QPoint hot = HotSpotOf(*bytes);
    const bool inside = image.rect().contains(hot);
    custom = QCursor(QPixmap::fromImage(image), inside ? hot.x() : -1, inside ? hot.y() : -1);
    return true;
}

} // namespace

int PointerFromText(const QString& text, QCursor& custom) {
    const double number = std::round(num::ToNumber(text));
    if (number != 0) return std::isfinite(number) && std::abs(number) < 1e9 ? int(number) : 0;
    // The names of the table come before files, so that a long pointer name is never
    // taken for a file of that name.
    const qint32 named = LookupResourceNumber(res::kMousePointers, text.trimmed());
    if (named >= 0) return named;
    if (text.size() > 3) return LoadCursorFile(text, custom) ? kCustomPointer : -1;
    return 0;
}

Qt::CursorShape CursorShapeOf(int pointer) {
    static const Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor,       Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,       Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,   Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor,   Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor,
        Qt::PointingHandCursor};
    return pointer >= 0 && pointer < int(std::size(kShapes)) ? kShapes[pointer] : Qt::ArrowCursor;
}

} // namespace kvs
