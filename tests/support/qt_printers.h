// Readable GoogleTest output for Qt texts: failures show the text itself (UTF-8, with
// control characters such as CR, LF and the split mark written as escapes) instead of
// the bytes of the object.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\r':
            *os << "\\r";
            break;
        case u'\n':
            *os << "\\n";
            break;
        case u'\t':
            *os << "\\t";
            break;
        case u'"':
            *os << "\\\"";
            break;
        case 0x0003:
            *os << "\\x03";
            break;
        default:
            *os << QString(c).toStdString();
        }
    }
    *os << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}
