// Text encodings shared by the whole interpreter: the system code page CP932 and the
// detection of a script file's encoding.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kvs {

// Lossless CP932 (the Windows-31J code page, never strict Shift_JIS: 0x5C stays "\").
// Bytes that CP932 leaves undefined decode to private-use code points U+F700 + byte and
// encode back to the same byte, so any byte string survives a decode/encode round trip.
QString DecodeCp932(QByteArrayView bytes);
// Characters that CP932 cannot hold become "?".
QByteArray EncodeCp932(QStringView text);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);

// A script file's bytes as text: UTF-8 with or without BOM when valid UTF-8, UTF-16 (LE or
// BE) when it starts with a BOM, CP932 otherwise. Line breaks are left unchanged.
QString DecodeScriptBytes(const QByteArray& bytes);

} // namespace kvs
