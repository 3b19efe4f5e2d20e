/*
 * Converts between text and the byte forms EUC-JP, ISO-2022-JP, UTF-8, little-endian UTF-16 and
 * CP932, and adds Base64, URL encoding, line-end normalising, charset sniffing of HTML and a keyed
 * scrambling. The JIS-family conversions go through CP932 codes: JisToSjis and SjisToJisCode move
 * between JIS X 0208 rows and two-byte CP932 codes, so only characters CP932 holds come through.
 * Bytes that form no character become raw-byte characters, and RawByteOf turns those back into
 * their byte when encoding. DetectEncoding scores a buffer, and DecodeBytesAs and EncodeTextAs
 * pick a converter by kind, falling back to CP932.
 */
#include "text/encodings.h"

#include "text/text_codec.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace kvs {
namespace {

// ESC, the byte that starts each ISO-2022-JP mode switch.
constexpr char kEscape = 27;

// A byte that stands for itself in the system code page: its character there (the
// raw-byte one when it is none).
QChar SystemByte(unsigned char b) {
    return *Cp932Character(b);
}

// A JIS X 0208 code (two bytes 0x21-0x7E) as a CP932 code.
quint16 JisToSjis(unsigned j1, unsigned j2) {
    // Two JIS rows share one lead byte. For example, 0x3021 gives lead ((0x30-0x21)>>1)+0x81 =
    // 0x88, and since the row is even, trail 0x21-0x21+0x9F = 0x9F, so the result is 0x889F.
    unsigned s1 = ((j1 - 0x21) >> 1) + 0x81;
    // Leads 0xA0-0xDF are the single-byte katakana range, so later rows jump 0x40 past it: row
    // 0x5F gives 0xA0, which becomes 0xE0.
    if (s1 > 0x9F) s1 += 0x40;
    unsigned s2;
    // An odd row is the first of its pair and takes trails 0x40-0x9E. An even row takes 0x9F-0xFC.
    if (j1 & 1) {
        s2 = j2 - 0x21 + 0x40;
        // 0x7F is never a trail byte, so every code from there up moves one higher: j2 0x60 gives
        // 0x7F, which becomes 0x80.
        if (s2 >= 0x7F) ++s2;
    } else {
        s2 = j2 - 0x21 + 0x9F;
    }
    return quint16(s1 << 8 | s2);
}

// A two-byte CP932 code as a JIS X 0208 code; nothing for rows JIS X 0208 does not have
// (the user-defined and IBM extension rows).
std::optional<quint16> SjisToJisCode(quint16 code) {
    unsigned s1 = code >> 8;
    const unsigned s2 = code & 0xFF;
    // Undoes the 0x40 jump over the katakana leads.
    if (s1 >= 0xE0) s1 -= 0x40;
    unsigned j1, j2;
    // Trails from 0x9F up belong to the even row of the pair. For example, 0x889F gives row
    // (0x88-0x81)*2+0x22 = 0x30 and cell 0x21.
    if (s2 >= 0x9F) {
        j1 = (s1 - 0x81) * 2 + 0x22;
        j2 = s2 - 0x9F + 0x21;
    } else {
        j1 = (s1 - 0x81) * 2 + 0x21;
        // Trails above 0x7F are one higher than their cell because 0x7F is skipped.
        j2 = s2 - 0x40 + 0x21 - (s2 >= 0x80 ? 1 : 0);
    }
    // Leads past the JIS rows land outside 0x21-0x7E. For example, 0xF040 gives s1 0xB0 and row
    // 0x7F, so it yields nothing.
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return std::nullopt;
    return quint16(j1 << 8 | j2);
}

bool IsJisByte(unsigned b) {
    return b >= 0x21 && b <= 0x7E;
}

// The character of a JIS X 0208 code, when CP932 has one.
std::optional<QChar> JisCharacter(unsigned j1, unsigned j2) {
    if (!IsJisByte(j1) || !IsJisByte(j2)) return std::nullopt;
    return Cp932Character(JisToSjis(j1, j2));
}

// How a character is written in the encodings of JIS X 0208: a byte (ASCII or a raw
// byte), half-width katakana, or a JIS X 0208 pair; "?" when it is none of these.
struct JisForm {
    enum Kind { Byte, Katakana, Pair } kind = Byte;
    quint16 value = '?'; // the byte, or the JIS code of a pair
};

// Raw-byte characters are checked first so they go out as the byte they came from. Two-byte codes
// with no JIS pair, and characters without a CP932 code, fall to the default "?" byte.
JisForm JisFormOf(QChar c) {
    if (const auto raw = RawByteOf(c)) return {JisForm::Byte, *raw};
    const std::optional<quint16> code = Cp932JisCode(c);
    if (!code) return {};
    if (*code >= 0xA1 && *code <= 0xDF) return {JisForm::Katakana, *code};
    if (*code <= 0xFF) return {JisForm::Byte, *code};
    if (const auto jis = SjisToJisCode(*code)) return {JisForm::Pair, *jis};
    return {};
}

// A line feed as a line break: CR LF, unless it follows its carriage return already.
void AppendLineFeed(QString& out) {
    // Keeps CR LF input from doubling. In "\r\n" the CR is appended as itself, so the LF adds
    // nothing before it, while a bare "\n" becomes "\r\n".
    if (!out.endsWith(u'\r')) out.append(u'\r');
    out.append(u'\n');
}

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

} // namespace

QString EucToText(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    // Reading stops at the first NUL byte.
    while (i < n && p[i] != 0) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b == '\n')
                AppendLineFeed(out);
            else
                out.append(QChar(char16_t(b)));
            ++i;
            continue;
        }
        // At the end of the input the missing next byte reads as 0, which fails both tests below,
        // so a trailing lead byte is kept raw.
        const unsigned next = i + 1 < n ? p[i + 1] : 0;
        // SS2 (0x8E) followed by a katakana byte is the single-byte katakana of CP932.
        if (b == 0x8E && next >= 0xA1 && next <= 0xDF) {
            out.append(SystemByte(static_cast<unsigned char>(next)));
            i += 2;
            continue;
        }
        // Both bytes have their high bit cleared to give the JIS pair: 0xB0 0xA1 becomes 0x30
        // 0x21, which becomes CP932 0x889F.
        if (b >= 0xA1 && next >= 0xA1) {
            if (const auto c = JisCharacter(b - 0x80, next - 0x80)) {
                out.append(*c);
                i += 2;
                continue;
            }
        }
        // Not EUC-JP: the byte is kept as it is.
        out.append(RawByteCharacter(b));
        ++i;
    }
    return out;
}

QString JisToText(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    // The current ISO-2022-JP mode, set by escapes and kept until the next escape. It starts in
    // one-byte mode.
    enum { OneByte, TwoByte, Katakana } mode = OneByte;
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n && p[i] != 0) {
        const unsigned char b = p[i];
        // An ESC with fewer than two bytes after it is no escape and falls through as a plain
        // byte.
        if (b == kEscape && i + 2 < n) {
            const unsigned char first = p[i + 1];
            const unsigned char second = p[i + 2];
            if (first == '$') {
                mode = TwoByte;
                // "ESC $ ( x" names its set with one byte more.
                i += second == '(' ? 4 : 3;
            } else {
                // "ESC ( I" selects katakana. Any other "ESC ( x" or "ESC x y" returns to one-byte
                // mode.
                mode = first == '(' && second == 'I' ? Katakana : OneByte;
                i += 3;
            }
            continue;
        }
        // Bytes below 0x21, such as line breaks, stay single even in two-byte mode.
        if (mode == TwoByte && b >= 0x21 && i + 1 < n) {
            // A pair that is no character of CP932 is one unknown character.
            out.append(JisCharacter(b, p[i + 1]).value_or(QChar::ReplacementCharacter));
            i += 2;
            continue;
        }
        // Katakana mode writes the katakana with its high bit cleared: 0x31 stands for CP932 byte
        // 0xB1.
        if (mode == Katakana && b >= 0x21 && b <= 0x5F) {
            out.append(SystemByte(static_cast<unsigned char>(b + 0x80)));
        } else if (b == '\n') {
            AppendLineFeed(out);
        } else {
            out.append(SystemByte(b));
        }
        ++i;
    }
    return out;
}

QString Utf8ToText(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    // Unlike the EUC and JIS readers, a NUL byte here does not end the text.
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(char16_t(b)));
            ++i;
            continue;
        }
        // The length of the sequence the byte starts and the bounds of its second byte
        // (the four-byte forms stay within U+10000-U+10FFFF).
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 would start overlong forms, so they get length 0 and are dropped.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            // 0xF0 with a second byte below 0x90 would be overlong, and 0xF4 above 0x8F would pass
            // U+10FFFF.
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        bool complete = length > 0 && i + length <= n && p[i + 1] >= low && p[i + 1] <= high;
        for (int k = 2; complete && k < length; ++k)
            complete = IsContinuation(p[i + k]);
        // An invalid or cut-off sequence loses only its lead byte, and its stray continuation
        // bytes are then each dropped the same way.
        if (!complete) {
            ++i;
            continue;
        }
        // The lead keeps 0x7F>>length of its bits: 0x1F, 0x0F or 0x07. For example, C3 A9 gives
        // 0x03, then (0x03<<6)|0x29 = 0xE9.
        char32_t cp = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            cp = cp << 6 | (p[i + k] & 0x3F);
        // For example, U+1F600 gives v = 0xF600, so 0xD800+0x3D = 0xD83D and 0xDC00+0x200 =
        // 0xDE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out.append(QChar(char16_t(0xD800 + (v >> 10))));
            out.append(QChar(char16_t(0xDC00 + (v & 0x3FF))));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += length;
    }
    return out;
}

QString Utf16ToText(QByteArrayView bytes) {
    // Low byte first. An odd last byte is ignored, and a leading FF FE stays in the text as
    // U+FEFF.
    const qsizetype units = bytes.size() / 2;
    QString out(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(char16_t(p[2 * i] | p[2 * i + 1] << 8));
    return out;
}

QByteArray SjisToEuc(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone surrogate is not caught here. It goes to JisFormOf like any other character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a character outside the BMP: no code page has it
            out.append('?');
            continue;
        }
        const JisForm form = JisFormOf(c);
        if (form.kind == JisForm::Pair) {
            // A JIS pair with both high bits set: 0x3021 becomes 0xB0 0xA1.
            out.append(char(form.value >> 8 | 0x80));
            out.append(char((form.value & 0xFF) | 0x80));
        } else {
            // Katakana gets the SS2 prefix. ASCII and raw bytes are written as they are.
            if (form.kind == JisForm::Katakana) out.append(char(0x8E));
            out.append(char(form.value));
        }
    }
    return out;
}

QByteArray SjisToJis(QStringView text) {
    static constexpr char kTwoByte[] = {kEscape, '$', 'B'};
    static constexpr char kOneByte[] = {kEscape, '(', 'B'};
    enum { Start, OneByte, TwoByte } mode = Start;
    QByteArray out;
    out.reserve(text.size() * 2 + 6);
    for (qsizetype i = 0; i < text.size() && text[i] != QChar(0); ++i) {
        // Defaults to the "?" byte, which is what a character outside the BMP gets.
        JisForm form;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // outside the BMP: "?"
        else
            form = JisFormOf(text[i]);
        if (form.kind == JisForm::Pair) {
            // Escapes are written only when the mode changes. Start matches neither mode, so
            // non-empty output always begins with an escape.
            if (mode != TwoByte) out.append(kTwoByte, 3);
            mode = TwoByte;
            out.append(char(form.value >> 8));
            out.append(char(form.value & 0xFF));
        } else {
            if (mode != OneByte) out.append(kOneByte, 3);
            mode = OneByte;
            // Katakana and raw bytes are written as their single byte under the one-byte escape.
            out.append(char(form.value));
        }
    }
    // Returns to one-byte mode so the text does not end in two-byte mode.
    if (mode == TwoByte) out.append(kOneByte, 3);
    return out;
}

QByteArray TextToUtf8(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(char16_t(u), text[i + 1].unicode());
            ++i;
        }
        // A lone surrogate stays below 0x10000 and is written as a three-byte sequence.
        if (u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xC0 | u >> 6));
            out.append(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.append(char(0xE0 | u >> 12));
            out.append(char(0x80 | (u >> 6 & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            out.append(char(0xF0 | u >> 18));
            out.append(char(0x80 | (u >> 12 & 0x3F)));
            out.append(char(0x80 | (u >> 6 & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

QByteArray TextToUtf16(QStringView text) {
    // Little-endian and without a byte-order mark, matching Utf16ToText.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        out[2 * i] = char(u & 0xFF);
        out[2 * i + 1] = char(u >> 8);
    }
    return out;
}

int DetectEncoding(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // With an empty buffer, last is -1 and the loop never runs. All scores stay 0, so the result
    // is kEncodingSystem.
    const qsizetype last = bytes.size() - 1;
    int u = 0, e = 0, s = 0, j = 0;
    // Each byte but the last; the byte after it is there to look at.
    for (qsizetype i = 0; i < last; ++i) {
        const unsigned c = p[i];
        const unsigned d = p[i + 1];
        // ESC followed by '$', '&' or '(' decides ISO-2022-JP at once.
        if (c == 27 && (d == 36 || d == 38 || d == 40)) return kEncodingJis;
        if (c >= 192 && c <= 253) {
            // The number of continuation bytes the lead calls for: 192-223 call for 1, 224-239 for
            // 2, 240-247 for 3, 248-251 for 4, and 252-253 for 5.
            const int n = c >= 252 ? 5 : c >= 248 ? 4 : c >= 240 ? 3 : c >= 224 ? 2 : 1;
            // A sequence too close to the end of the buffer is not scored.
            if (i + n < last - 1) {
                bool continued = true;
                for (int k = 1; k <= n && continued; ++k)
                    continued = IsContinuation(p[i + k]);
                if (continued) ++u, --e, --s, --j;
            }
        }
        // SS2 or SS3 followed by a katakana byte points to EUC-JP. These two bytes are kept out of
        // the CP932 lead range test below.
        if (c == 142 || c == 143) {
            if (d > 252 && d < 255) return kEncodingEuc;
            if (d > 160 && d < 224) ++e, --u, --s, --j;
        } else if (c >= 128 && c <= 160) {
            --e, ++s, --j;
        }
        // These bytes decide EUC-JP as soon as they are seen.
        if (c == 253 || c == 254) return kEncodingEuc;
        if (c == 161) ++e, --u, --s, --j;
        if (c == 255 && d == 254) return kEncodingUtf16;
    }
    // j is only ever lowered, so JIS wins only when s ends below it. UTF-8 must beat every other
    // score, and EUC-JP must beat both s and j.
    const int m = std::max(s, j);
    if (std::max(e, m) < u) return kEncodingUtf8;
    if (m < e) return kEncodingEuc;
    if (s < j) return kEncodingJis;
    return kEncodingSystem;
}

QString DecodeBytesAs(QByteArrayView bytes, int kind) {
    // Detection happens only when decoding. Any kind not listed here decodes as CP932.
    if (kind == kEncodingDetect) kind = DetectEncoding(bytes);
    switch (kind) {
    case kEncodingEuc:
        return EucToText(bytes);
    case kEncodingJis:
        return JisToText(bytes);
    case kEncodingUtf8:
        return Utf8ToText(bytes);
    case kEncodingUtf16:
        return Utf16ToText(bytes);
    default:
        return DecodeCp932(bytes);
    }
}

QByteArray EncodeTextAs(QStringView text, int kind) {
    switch (kind) {
    case kEncodingEuc:
        return SjisToEuc(text);
    case kEncodingJis:
        return SjisToJis(text);
    case kEncodingUtf8:
        return TextToUtf8(text);
    case kEncodingUtf16:
        return TextToUtf16(text);
    default:
        return EncodeCp932(text);
    }
}

QString EncodeBase64Lines(QByteArrayView bytes) {
    constexpr qsizetype kLine = 72;
    const QByteArray encoded = bytes.toByteArray().toBase64();
    QString out;
    // 72-character lines joined by CR LF, with no break at the end. For example, 100 bytes give
    // 136 characters, split into 72 and 64.
    out.reserve(encoded.size() + encoded.size() / kLine * 2);
    for (qsizetype i = 0; i < encoded.size(); i += kLine) {
        if (i) out.append(u"\r\n");
        out.append(QLatin1StringView(encoded.sliced(i, std::min(kLine, encoded.size() - i))));
    }
    return out;
}

QByteArray DecodeBase64(QStringView text) {
    QByteArray alphabet;
    alphabet.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The first '=' ends the input, so padding and anything after it are dropped. Any other
        // character outside the alphabet, such as a line break, is skipped.
        if (u == u'=') break;
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'+' || u == u'/') {
            alphabet.append(char(u));
        }
    }
    return QByteArray::fromBase64(alphabet);
}

QString UrlEncode(QByteArrayView bytes) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    // After a byte of 128 or more, the next byte, the second byte of a CP932 pair, is written in
    // hex even when plain. For example, 0x88 'A' gives "%88%41".
    bool forced = false; // the byte after one of 128 or more is always written in hex
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // 64 is '@', so it passes as plain along with A-Z.
        const bool plain = (b >= 64 && b <= 90) || (b >= 'a' && b <= 'z') ||
                           (b >= '0' && b <= '9') || b == '*' || b == '-' || b == '.' || b == '_';
        if (!forced && b == ' ') {
            out.append(u'+');
        } else if (!forced && plain) {
            out.append(QChar(char16_t(b)));
        } else {
            out.append(u'%');
            out.append(QChar(kHex[b >> 4]));
            out.append(QChar(kHex[b & 0xF]));
        }
        // Only one byte is ever forced: a forced byte of 128 or more does not force the next.
        forced = !forced && b >= 128;
    }
    return out;
}

QString NormaliseLineEnds(QString text) {
    const qsizetype n = text.size();
    const QChar* const c = text.constData();
    // A CR with no LF after it, or an LF with no CR before it. Both tests read the input, not the
    // output.
    const auto bare = [&](qsizetype i) {
        return (c[i] == u'\r' && (i + 1 == n || c[i + 1] != u'\n')) ||
               (c[i] == u'\n' && (i == 0 || c[i - 1] != u'\r'));
    };
    qsizetype first = 0;
    while (first < n && !bare(first))
        ++first;
    // When nothing needs changing, the input is returned without building a copy.
    if (first == n) return text;
    QString out;
    out.reserve(n + n / 8);
    out.append(QStringView(text).first(first));
    for (qsizetype i = first; i < n; ++i) {
        // For example, "\r\r\n" becomes "\r\n\r\n": only the first CR is bare.
        if (bare(i)) {
            out.append(u"\r\n");
        } else {
            out.append(c[i]);
        }
    }
    return out;
}

int DeclaredPageEncoding(QByteArrayView body) {
    QString page = DecodeCp932(body).toLower();
    // Narrows page to the text between start and end. If start is absent the page is unchanged,
    // and if end is absent the rest of the page is kept.
    auto cutAfter = [&page](QStringView start, QChar end) {
        const qsizetype at = page.indexOf(start);
        if (at < 0) return;
        const qsizetype from = at + start.size();
        const qsizetype to = page.indexOf(end, from);
        page = page.mid(from, to < 0 ? -1 : to - from);
    };
    // For example, content="text/html; charset=euc-jp"> is cut to "text/html; charset=euc-jp".
    cutAfter(u"<meta http-equiv=\"content-type\" content=", u'>');
    // The value may stand in quotes of its own: <meta charset="...">.
    const qsizetype charset = page.indexOf(u"charset=");
    // In <meta charset="utf-8"> the quote after "charset=" is removed, so the next cut stops at
    // the closing quote and leaves "utf-8".
    if (charset >= 0 && page.mid(charset + 8, 1) == u"\"") page.remove(charset + 8, 1);
    cutAfter(u"charset=", u'"');
    // When no "charset=" exists, the names are searched for in the whole remaining text, in this
    // order.
    if (page.contains(u"euc-jp")) return kEncodingEuc;
    if (page.contains(u"iso-2022-jp")) return kEncodingJis;
    if (page.contains(u"utf-8")) return kEncodingUtf8;
    return kEncodingSystem;
}

namespace {

// The constant of the scrambling.
constexpr int kScrambleConstant = 0x1234;
// Codes without a CP932 character of their own are carried by the characters of plane 15.
constexpr char32_t kCarrierBase = 0xF0000;

// A two-byte code is carried when it is no character, or not the code its character
// encodes to (CP932 holds some characters twice).
bool IsCarriedCode(quint16 code) {
    // Single bytes are never carried.
    if (code <= 0xFF) return false;
    const std::optional<QChar> c = Cp932Character(code);
    // The code is carried when its character's own code is not this one, so the carrier is the
    // only form that gives this code back.
    return !c || Cp932Code(*c) != code;
}

} // namespace

QString ScrambleText(QStringView text, qint16 key) {
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character with no CP932 code, or one outside the BMP that is not a carrier, counts as
        // "?".
        quint16 code = '?';
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
            if (u >= kCarrierBase && u <= kCarrierBase + 0xFFFF &&
                IsCarriedCode(quint16(u - kCarrierBase))) {
                code = quint16(u - kCarrierBase);
            }
        } else if (const auto c = Cp932Code(text[i])) {
            code = *c;
        }
        // The result is key - code + 0x1234 modulo 65536, so applying it again with the same key
        // gives the code back. For example, key 0 and 0x41 give 0x11F3, and 0 - 0x11F3 + 0x1234 =
        // 0x41.
        const auto result = quint16(key - qint16(code) + kScrambleConstant);
        // A carried result is written as U+F0000 plus the result, which the branch above reads
        // back as that code.
        if (IsCarriedCode(result)) {
            const char32_t u = kCarrierBase + result;
            out.append(QChar(QChar::highSurrogate(u)));
            out.append(QChar(QChar::lowSurrogate(u)));
        } else {
            // A result that is not carried is a single byte or a code with its own character. The
            // dereference relies on Cp932Character having a character for each.
            out.append(*Cp932Character(result));
        }
    }
    return out;
}

} // namespace kvs
