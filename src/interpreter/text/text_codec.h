// Text encodings shared by the whole interpreter: the system code page CP932 and the
// detection of a script file's encoding.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace kvs {

// Lossless CP932 (the Windows-31J code page, never strict Shift_JIS: 0x5C stays "\").
// Bytes that CP932 leaves undefined decode to private-use code points U+F700 + byte and
// encode back to the same byte, so any byte string survives a decode/encode round trip.
QString DecodeCp932(QByteArrayView bytes);
// Characters that CP932 cannot hold become "?".
QByteArray EncodeCp932(QStringView text);
// Where the first character that CP932 cannot hold begins; -1 when it holds them all.
qsizetype FirstCharacterCp932Lacks(QStringView text);

// Single CP932 codes: a byte (<= 0xFF) or a lead and a trail byte as lead << 8 | trail.
// The character of a code: any single byte has one (a lead byte or an undefined byte its
// raw-byte character); a pair only when CP932 defines it.
std::optional<QChar> Cp932Character(quint16 code);
// The code of a character; nothing when CP932 cannot hold it.
std::optional<quint16> Cp932Code(QChar c);
// The same for encodings that carry JIS X 0208 (EUC-JP, ISO-2022-JP): a character that
// CP932 holds twice, in the IBM extension rows (lead 0xFA-0xFC) and in a lower row, gets the
// lower code, which those encodings can represent.
std::optional<quint16> Cp932JisCode(QChar c);

// The raw-byte character of a byte, which CP932 encodes back to that byte whatever it is,
// and the byte of a raw-byte character.
QChar RawByteCharacter(unsigned char byte);
std::optional<unsigned char> RawByteOf(QChar c);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);
// Whether the first bytes of a text file say UTF-8, as the script loader would tell: a
// byte-order mark, or bytes beyond ASCII that are valid UTF-8 (a character cut off at the
// end of the bytes given does not count against them). Plain ASCII says nothing.
bool StartsAsUtf8(QByteArrayView head);

// A script file's bytes as text: UTF-8 with or without BOM when valid UTF-8, UTF-16 (LE or
// BE) when it starts with a BOM, CP932 otherwise. Line breaks are left unchanged.
QString DecodeScriptBytes(const QByteArray& bytes);

} // namespace kvs
