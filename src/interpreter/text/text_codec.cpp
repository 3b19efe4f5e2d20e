#include "text/text_codec.h"

#include <QStringDecoder>
#include <QtGlobal>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kvs {
namespace {

// A byte that cannot be read as (part of) a CP932 character is kept as U+F700 + byte. The
// range lies outside CP932's own user-defined area (0xF040-0xF9FC <-> U+E000-U+E757), and
// the tables below make sure no CP932 code decodes into it.
constexpr char16_t kRawByteBase = 0xF700;
constexpr char16_t kRawByteLast = 0xF7FF;

// Pair table cell values other than a character.
constexpr char16_t kNotAPair = 0x0000; // undefined pair: the lead byte alone is raw

// Encode table cell value for a character CP932 cannot hold. Every real value is either a
// single byte (<= 0xFF) or lead << 8 | trail with a trail of at most 0xFC.
constexpr quint16 kNoBytes = 0xFFFF;

constexpr bool IsLeadByte(unsigned b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
constexpr bool IsRawByteChar(char16_t c) {
    return c >= kRawByteBase && c <= kRawByteLast;
}
constexpr char16_t RawByteChar(unsigned b) {
    return char16_t(kRawByteBase + b);
}
constexpr qsizetype PairIndex(unsigned lead, unsigned trail) {
    return qsizetype(lead - 0x80) * 256 + qsizetype(trail);
}

struct Cp932Tables {
    // Every byte on its own: its character, or U+F700 + byte for lead bytes and bytes that
    // CP932 leaves undefined.
    std::array<char16_t, 256> single{};
    // Every byte pair with a first byte >= 0x80, indexed by PairIndex: its character,
    // or kNotAPair. Rows of bytes that are not lead bytes stay kNotAPair.
    std::array<char16_t, 128 * 256> pair{};
    // Every UTF-16 code unit: its bytes, or kNoBytes.
    std::array<quint16, 65536> encode{};
    // The IBM extension rows (lead 0xFA-0xFC), indexed by (lead - 0xFA) * 256 + trail: the
    // lower code of the same character, or 0 when it has none.
    std::array<quint16, 3 * 256> ibmLower{};
};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Windows-31J as ICU knows it, without one-way fallback mappings from Unicode, with both
// directions set to stop at the first code that has no mapping instead of substituting one.
ConverterPtr OpenCp932Converter() {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open("windows-31j", &status));
    if (U_FAILURE(status) || !conv) return nullptr;
    ucnv_setFallback(conv.get(), false);
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    if (U_FAILURE(status)) return nullptr;
    return conv;
}

// The one UTF-16 unit that ICU decodes the whole of BYTES to, if any.
std::optional<char16_t> IcuDecode(UConverter* conv, const char* bytes, int length) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(conv);
    std::array<UChar, 4> out{};
    UChar* target = out.data();
    const char* source = bytes;
    ucnv_toUnicode(conv, &target, out.data() + out.size(), &source, bytes + length, nullptr, true,
                   &status);
    if (U_FAILURE(status) || source != bytes + length || target != out.data() + 1) {
        return std::nullopt;
    }
    const char16_t c = out[0];
    if (QChar::isSurrogate(c)) return std::nullopt;
    return c;
}

// The CP932 bytes ICU encodes the code unit C to (single byte or lead << 8 | trail), if any.
// Without fallbacks enabled ICU still uses the few one-way mappings it keeps for
// private-use code points; the caller filters those out by decoding the bytes back.
std::optional<quint16> IcuEncode(UConverter* conv, char16_t c) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(conv);
    const UChar source[1] = {c};
    const UChar* from = source;
    std::array<char, 4> out{};
    char* target = out.data();
    ucnv_fromUnicode(conv, &target, out.data() + out.size(), &from, source + 1, nullptr, true,
                     &status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    // ICU silently drops default-ignorable code points (U+200B ...) it cannot map.
    switch (target - out.data()) {
    case 1:
        return quint16(bytes[0]);
    case 2:
        return quint16(bytes[0] << 8 | bytes[1]);
    default:
        return std::nullopt;
    }
}

// The character the tables decode the byte sequence V (single or pair, as stored in the
// encode table) to, if V decodes as one unit.
std::optional<char16_t> DecodeValue(const Cp932Tables& t, quint16 v) {
    if (v <= 0xFF) {
        if (IsLeadByte(v)) return std::nullopt;
        return t.single[v];
    }
    const unsigned lead = v >> 8;
    const unsigned trail = v & 0xFF;
    if (!IsLeadByte(lead) || !IsTrailByte(trail)) return std::nullopt;
    const char16_t c = t.pair[PairIndex(lead, trail)];
    if (c == kNotAPair) return std::nullopt;
    return c;
}

void BuildTables(Cp932Tables& t) {
    // ASCII is ASCII. 0x5C is the backslash and 0x7E the tilde, as in Windows; ICU's table
    // for this code page also rotates 0x1A, 0x1C and 0x7F among themselves (an IBM
    // control-code convention), which Windows does not do, so bytes below 0x80 are never
    // asked of ICU.
    for (unsigned b = 0; b < 0x80; ++b) {
        t.single[b] = char16_t(b);
        t.encode[b] = quint16(b);
    }
    for (unsigned b = 0x80; b < 0x100; ++b)
        t.single[b] = RawByteChar(b);
    t.pair.fill(kNotAPair);
    for (std::size_t u = 0x80; u < t.encode.size(); ++u)
        t.encode[u] = kNoBytes;
    for (unsigned b = 0; b < 0x100; ++b)
        t.encode[RawByteChar(b)] = quint16(b);

    const ConverterPtr conv = OpenCp932Converter();
    if (!conv) {
        // Without ICU's tables only ASCII is known; every other byte stays raw, which
        // still keeps byte strings intact.
        qWarning("CP932 converter unavailable; non-ASCII bytes are kept undecoded");
        return;
    }

    for (unsigned b = 0x80; b < 0x100; ++b) {
        if (IsLeadByte(b)) continue;
        const char byte = char(b);
        if (const auto c = IcuDecode(conv.get(), &byte, 1); c && !IsRawByteChar(*c)) {
            t.single[b] = *c;
        }
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(lead)) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(trail)) continue;
            const char bytes[2] = {char(lead), char(trail)};
            // A pair decoding into the raw-byte range (none does) would not come back as
            // its bytes: it stays undefined, like the single bytes above.
            if (const auto c = IcuDecode(conv.get(), bytes, 2);
                c && *c != kNotAPair && !IsRawByteChar(*c)) {
                t.pair[PairIndex(lead, trail)] = *c;
            }
        }
    }

    // Encoding keeps only what decodes back to the same character.
    for (std::size_t u = 0x80; u < t.encode.size(); ++u) {
        const auto c = char16_t(u);
        if (QChar::isSurrogate(c) || IsRawByteChar(c)) continue;
        const auto v = IcuEncode(conv.get(), c);
        if (!v) continue;
        if (const auto back = DecodeValue(t, *v); back && *back == c) t.encode[u] = *v;
    }
    // CP932 holds a few characters twice (NEC row 13, the NEC-selected IBM extensions in
    // rows 0xED/0xEE and the IBM extensions in rows 0xFA-0xFC). Such a code decodes to its
    // character like any other and encodes back to the code the character prefers.
    // For the IBM extension rows the first lower code of the same character is noted.
    std::unordered_map<char16_t, qsizetype> ibmCells;
    for (unsigned lead = 0xFA; lead <= 0xFC; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char16_t c = t.pair[PairIndex(lead, trail)];
            if (c != kNotAPair) ibmCells.emplace(c, qsizetype(lead - 0xFA) * 256 + trail);
        }
    }
    for (unsigned lead = 0x81; lead < 0xFA; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const auto cell = ibmCells.find(t.pair[PairIndex(lead, trail)]);
            if (cell == ibmCells.end() || t.ibmLower[size_t(cell->second)] != 0) continue;
            t.ibmLower[size_t(cell->second)] = quint16(lead << 8 | trail);
        }
    }
}

const Cp932Tables& Tables() {
    // Built on first use and never destroyed, so that codecs keep working in code that runs
    // during static destruction.
    static const Cp932Tables* const tables = [] {
        auto* t = new Cp932Tables;
        BuildTables(*t);
        return t;
    }();
    return *tables;
}

QString DecodeUtf(QByteArrayView bytes, QStringConverter::Encoding encoding) {
    // Stateless: a truncated sequence at the end becomes U+FFFD instead of vanishing.
    // ConvertInitialBom: the caller has removed the BOM; a second one is content.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QString DecodeCp932(QByteArrayView bytes) {
    const Cp932Tables& t = Tables();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    QChar* const begin = out.data();
    QChar* o = begin;
    qsizetype i = 0;
    while (i < n) {
        const unsigned b = p[i];
        if (b >= 0x80 && i + 1 < n) {
            const unsigned next = p[i + 1];
            const char16_t c = t.pair[PairIndex(b, next)];
            if (c != kNotAPair) {
                *o++ = QChar(c);
                i += 2;
                continue;
            }
        }
        *o++ = QChar(t.single[b]);
        ++i;
    }
    out.resize(o - begin);
    return out;
}

QByteArray EncodeCp932(QStringView text) {
    const Cp932Tables& t = Tables();
    const qsizetype n = text.size();
    QByteArray out(n * 2, Qt::Uninitialized);
    char* const begin = out.data();
    char* o = begin;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            // One character outside the BMP: CP932 has none of those.
            ++i;
            *o++ = '?';
            continue;
        }
        const quint16 v = t.encode[c];
        if (v == kNoBytes) {
            *o++ = '?';
        } else if (v > 0xFF) {
            *o++ = char(v >> 8);
            *o++ = char(v & 0xFF);
        } else {
            *o++ = char(v);
        }
    }
    out.resize(o - begin);
    return out;
}

qsizetype FirstCharacterCp932Lacks(QStringView text) {
    const Cp932Tables& t = Tables();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (t.encode[text[i].unicode()] == kNoBytes || text[i].isSurrogate()) return i;
    return -1;
}

std::optional<QChar> Cp932Character(quint16 code) {
    const Cp932Tables& t = Tables();
    if (code <= 0xFF) return QChar(t.single[code]);
    const unsigned lead = code >> 8;
    const char16_t c = lead >= 0x80 ? t.pair[PairIndex(lead, code & 0xFF)] : kNotAPair;
    if (c == kNotAPair) return std::nullopt;
    return QChar(c);
}

std::optional<quint16> Cp932Code(QChar c) {
    const quint16 v = Tables().encode[c.unicode()];
    if (v == kNoBytes) return std::nullopt;
    return v;
}

std::optional<quint16> Cp932JisCode(QChar c) {
    const Cp932Tables& t = Tables();
    const quint16 v = t.encode[c.unicode()];
    if (v == kNoBytes) return std::nullopt;
    if (v >= 0xFA00) {
        if (const quint16 lower = t.ibmLower[size_t((v >> 8) - 0xFA) * 256 + (v & 0xFF)])
            return lower;
    }
    return v;
}

QChar RawByteCharacter(unsigned char byte) {
    return QChar(RawByteChar(byte));
}

std::optional<unsigned char> RawByteOf(QChar c) {
    if (!IsRawByteChar(c.unicode())) return std::nullopt;
    return static_cast<unsigned char>(c.unicode() - kRawByteBase);
}

bool IsValidUtf8(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        // U8_NEXT yields a negative value for ill-formed sequences: overlong forms,
        // surrogates, code points above U+10FFFF and truncated sequences.
        U8_NEXT(s, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

bool StartsAsUtf8(QByteArrayView head) {
    if (head.startsWith(QByteArrayView("\xEF\xBB\xBF"))) return true;
    if (std::all_of(head.begin(), head.end(), [](char b) { return uint8_t(b) < 0x80; }))
        return false;
    // A lead byte among the last three whose sequence runs past the end is cut off.
    for (qsizetype back = 1; back <= 3 && back <= head.size(); ++back) {
        const auto b = uint8_t(head[head.size() - back]);
        if (b < 0x80) break;
        if (b >= 0xC0) {
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (length > back) head.chop(back);
            break;
        }
    }
    return IsValidUtf8(head);
}

QString DecodeScriptBytes(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    if (view.startsWith(QByteArrayView("\xEF\xBB\xBF"))) {
        return DecodeUtf(view.sliced(3), QStringConverter::Utf8);
    }
    if (view.startsWith(QByteArrayView("\xFF\xFE"))) {
        return DecodeUtf(view.sliced(2), QStringConverter::Utf16LE);
    }
    if (view.startsWith(QByteArrayView("\xFE\xFF"))) {
        return DecodeUtf(view.sliced(2), QStringConverter::Utf16BE);
    }
    if (IsValidUtf8(view)) return DecodeUtf(view, QStringConverter::Utf8);
    return DecodeCp932(view);
}

} // namespace kvs
