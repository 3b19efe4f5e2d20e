// Byte strings in tests: made from numbers, and shown as hexadecimal in failure messages.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace kvs::test {

// "82 A0".
inline std::string Hex(QByteArrayView bytes) {
    std::string out;
    char buf[4];
    for (const char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(static_cast<unsigned char>(b)));
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

} // namespace kvs::test
