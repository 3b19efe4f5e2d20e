// The text encodings scripts read and write besides the system code page (CP932): EUC-JP,
// ISO-2022-JP, UTF-8 and UTF-16, their detection, Base64, URL encoding and byte lists.
//
// Decoding never fails: a byte that is no character of the encoding becomes the raw-byte
// character of the CP932 codec (text_codec.h), which encodes back to the same byte, so
// that bytes an encoding cannot read survive a round trip through it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kvs {

// The encodings by the numbers scripts and files use.
enum EncodingKind : int {
    kEncodingSystem = 0, // CP932
    kEncodingEuc = 1,
    kEncodingJis = 2, // ISO-2022-JP
    kEncodingByteList = 3,
    kEncodingUtf8 = 4,
    kEncodingUtf16 = 5, // little-endian
    kEncodingDetect = 99,
};

// ---- Decoders
// EUC-JP up to the first 0 byte: JIS X 0208 pairs, half-width katakana after the single
// shift 0x8E; a bare line feed becomes CR LF.
QString EucToText(QByteArrayView bytes);
// ISO-2022-JP: "ESC $ ..." starts two-byte mode (JIS X 0208; a pair CP932 lacks is
// U+FFFD), "ESC ( I" half-width katakana, any other escape sequence one-byte mode, in
// which bytes stand for themselves in the system code page and a bare line feed becomes
// CR LF.
// A 0 byte where a character starts ends the text.
QString JisToText(QByteArrayView bytes);
// UTF-8, four-byte sequences included; a byte that starts no complete sequence is dropped.
QString Utf8ToText(QByteArrayView bytes);
// UTF-16 little-endian as it is (a byte-order mark stays); an odd last byte is dropped.
QString Utf16ToText(QByteArrayView bytes);

// ---- Encoders
// The text's characters as EUC-JP: JIS X 0208 pairs, 0x8E before half-width katakana;
// "?" for a character neither can hold.
QByteArray SjisToEuc(QStringView text);
// The text as ISO-2022-JP up to a character 0: "ESC $ B" before a run of two-byte
// characters, "ESC ( B" before a run of one-byte characters (also before the first) and at
// the end after two-byte characters.
QByteArray SjisToJis(QStringView text);
// UTF-8: a surrogate pair as one four-byte sequence, a lone surrogate as three bytes.
QByteArray TextToUtf8(QStringView text);
// UTF-16 little-endian without a byte-order mark.
QByteArray TextToUtf16(QStringView text);

// ---- Files' bytes
// The encoding the bytes look like (never kEncodingByteList; kEncodingSystem when nothing
// is decisive).
int DetectEncoding(QByteArrayView bytes);
// Bytes as text in the given encoding; kEncodingDetect detects first. Any other kind
// (byte lists are the list module's) reads the system code page.
QString DecodeBytesAs(QByteArrayView bytes, int kind);
// Text as bytes in the given encoding; any other kind writes the system code page.
QByteArray EncodeTextAs(QStringView text, int kind);

// ---- Base64, URLs
// Standard Base64 with "=" padding, in lines of 72 characters joined by CR LF.
QString EncodeBase64Lines(QByteArrayView bytes);
// Base64 up to the first "=", characters outside the alphabet skipped.
QByteArray DecodeBase64(QStringView text);
// URL form encoding: a blank becomes "+", "@", letters, digits, "*", "-", "." and "_" stay,
// any other byte is "%" and two upper-case hexadecimal digits, and so is the byte after a
// byte of 128 or more, whatever it is.
QString UrlEncode(QByteArrayView bytes);

// ---- Line ends and pages
// Every line break becomes CR LF: a bare carriage return (old Mac files) and a bare line
// feed (Linux files) alike; a CR LF pair stays as it is.
QString NormaliseLineEnds(QString text);
// The encoding a web page declares in its content-type meta tag: EUC-JP, ISO-2022-JP,
// UTF-8, else the system code page.
int DeclaredPageEncoding(QByteArrayView body);

// ---- Simple scrambling
// Every character's CP932 code c (a signed 16-bit number) becomes the character of code
// key - c + K; twice with the same key gives the text back. Codes that are no CP932
// character are carried by characters of their own.
QString ScrambleText(QStringView text, qint16 key);

} // namespace kvs
