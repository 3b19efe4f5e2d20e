#include "text/numerics.h"

#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace kvs::num {
namespace {

// Full-width ASCII (U+FF01..U+FF5E) to ASCII; anything else unchanged.
constexpr char16_t NarrowChar(char16_t c) {
    return (c >= 0xFF01 && c <= 0xFF5E) ? char16_t(c - 0xFEE0) : c;
}
constexpr bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
constexpr bool IsSign(char16_t c) {
    return c == u'+' || c == u'-';
}
constexpr bool IsExponentMark(char16_t c) {
    return c == u'e' || c == u'E';
}

// Narrowed number text: short ones stay on the stack.
using NumberChars = QVarLengthArray<char, 64>;

// Checks TEXT against the numeric grammar. The characters of the number itself (sign,
// digits, point, exponent), narrowed to ASCII, go to SINK as they are read; PARENTHESISED
// tells whether the number was written in parentheses.
template <typename Sink> bool ScanNumeric(QStringView text, bool& parenthesised, Sink&& sink) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // U+0000 in the text is not part of any number, so it can stand for the end as well.
    const auto at = [&](qsizetype k) -> char16_t {
        return k < n ? NarrowChar(text[k].unicode()) : u'\0';
    };
    const auto skipBlanks = [&] {
        while (i < n && text[i].unicode() == u' ')
            ++i;
    };
    const auto readDigits = [&] {
        qsizetype count = 0;
        while (IsDigit(at(i))) {
            sink(char(at(i)));
            ++i;
            ++count;
        }
        return count;
    };

    skipBlanks();
    parenthesised = at(i) == u'(';
    if (parenthesised) {
        ++i;
        skipBlanks();
    } else if (IsSign(at(i))) {
        sink(char(at(i)));
        ++i;
    }
    qsizetype digits = readDigits();
    if (at(i) == u'.') {
        sink('.');
        ++i;
        digits += readDigits();
    }
    if (digits == 0) return false;
    if (IsExponentMark(at(i))) {
        sink('e');
        ++i;
        if (IsSign(at(i))) {
            sink(char(at(i)));
            ++i;
        }
        if (readDigits() == 0) return false;
    }
    if (parenthesised) {
        skipBlanks();
        if (at(i) != u')') return false;
        ++i;
    }
    skipBlanks();
    return i == n;
}

// std::from_chars reports overflow and underflow alike. Tells them apart by the decimal
// exponent of the first significant digit of the unsigned number text [first, last).
bool Overflows(const char* first, const char* last) {
    const char* p = first;
    qint64 integerDigits = 0;
    qint64 leadingExponent = 0;
    bool found = false;
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
        if (!found && *p != '0') {
            found = true;
            leadingExponent = -integerDigits;
        }
        ++integerDigits;
    }
    if (found) leadingExponent += integerDigits - 1;
    if (p != last && *p == '.') {
        ++p;
        for (qint64 position = 1; p != last && *p >= '0' && *p <= '9'; ++p, ++position) {
            if (!found && *p != '0') {
                found = true;
                leadingExponent = -position;
            }
        }
    }
    if (!found) return false;
    qint64 exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '+' || *p == '-')) ++p;
        // Anything beyond this is out of range either way; only the sign matters.
        constexpr qint64 kCap = qint64(1) << 40;
        for (; p != last && *p >= '0' && *p <= '9'; ++p) {
            if (exponent < kCap) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return leadingExponent + exponent > 0;
}

// The value of a narrowed number text as ScanNumeric produces it; +-infinity when it
// overflows, +-0 or a subnormal when it underflows.
double ConvertNumber(const char* first, const char* last) {
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = Overflows(first, last) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

struct Scanned {
    bool numeric = false;
    double value = 0; // may be infinite
};

Scanned ScanAndConvert(QStringView text) {
    NumberChars chars;
    bool parenthesised = false;
    if (!ScanNumeric(text, parenthesised, [&chars](char c) { chars.append(c); })) return {};
    const double value = ConvertNumber(chars.cbegin(), chars.cend());
    return {true, parenthesised ? -value : value};
}

template <typename Int> std::optional<Int> ToInt(double v) {
    const double r = RoundHalfEven(v);
    // Both limits are powers of two and exactly representable.
    constexpr double kLow = double(std::numeric_limits<Int>::min());
    constexpr double kHigh = -kLow;
    if (!std::isfinite(r) || r < kLow || r >= kHigh) return std::nullopt;
    return static_cast<Int>(r);
}

// V with at most DIGITS significant digits: fixed notation when its decimal exponent, after
// rounding, lies in [-5, DIGITS), the exponent form otherwise.
QString FormatSignificant(double v, int digits) {
    if (!std::isfinite(v) || v == 0) return QStringLiteral("0");

    // Correctly rounded, and unlike printf never affected by the C locale.
    std::array<char, 64> sci{};
    const auto written = std::to_chars(sci.data(), sci.data() + sci.size(), v,
                                       std::chars_format::scientific, digits - 1);
    const char* p = sci.data();
    const char* const sciEnd = written.ptr;
    const bool negative = *p == '-';
    if (negative) ++p;

    std::array<char, 24> mantissa{};
    int count = 0;
    for (; p != sciEnd && *p != 'e'; ++p) {
        if (*p != '.') mantissa[count++] = *p;
    }
    while (count > 1 && mantissa[count - 1] == '0')
        --count;
    int exponent = 0;
    if (p != sciEnd) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, sciEnd, exponent);
    }

    std::array<char, 64> out{};
    int o = 0;
    if (negative) out[o++] = '-';
    if (exponent >= -5 && exponent < digits) {
        if (exponent < 0) {
            out[o++] = '0';
            out[o++] = '.';
            for (int k = -1; k > exponent; --k)
                out[o++] = '0';
            for (int k = 0; k < count; ++k)
                out[o++] = mantissa[k];
        } else {
            for (int k = 0; k <= exponent; ++k)
                out[o++] = k < count ? mantissa[k] : '0';
            if (count > exponent + 1) {
                out[o++] = '.';
                for (int k = exponent + 1; k < count; ++k)
                    out[o++] = mantissa[k];
            }
        }
    } else {
        out[o++] = mantissa[0];
        if (count > 1) {
            out[o++] = '.';
            for (int k = 1; k < count; ++k)
                out[o++] = mantissa[k];
        }
        out[o++] = 'E';
        out[o++] = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out[o++] = '0';
        o = int(std::to_chars(out.data() + o, out.data() + out.size(), magnitude).ptr - out.data());
    }
    return QString::fromLatin1(out.data(), o);
}

} // namespace

bool IsNumeric(QStringView text) {
    bool parenthesised = false;
    return ScanNumeric(text, parenthesised, [](char) {});
}

namespace {
// Whole numbers of plain ASCII digits (the common case), read directly.
MaybeNumber QuickWhole(QStringView text) {
    const qsizetype n = text.size();
    if (n == 0 || n > 15) return std::nullopt;
    qsizetype i = text[0] == u'-' ? 1 : 0;
    if (i == n) return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return text[0] == u'-' ? (value == 0 ? 0.0 : -double(value)) : double(value);
}
} // namespace

MaybeNumber ParseNumber(QStringView text) {
    if (const auto whole = QuickWhole(text)) return whole;
    const Scanned s = ScanAndConvert(text);
    if (!s.numeric || !std::isfinite(s.value)) return std::nullopt;
    return s.value;
}

// A prefix beyond the double range gives +-infinity, which callers can tell from a value.
double LeadingNumber(QStringView text) {
    const qsizetype n = text.size();
    const auto at = [&](qsizetype k) -> char16_t {
        return k < n ? NarrowChar(text[k].unicode()) : u'\0';
    };
    NumberChars chars;
    qsizetype i = 0;
    while (at(i) == u' ' || at(i) == u'\u3000')
        ++i;
    if (IsSign(at(i))) chars.append(char(at(i++)));
    qsizetype digits = 0;
    for (; IsDigit(at(i)); ++i, ++digits)
        chars.append(char(at(i)));
    if (at(i) == u'.') {
        chars.append('.');
        for (++i; IsDigit(at(i)); ++i, ++digits)
            chars.append(char(at(i)));
    }
    if (digits == 0) return 0;
    if (IsExponentMark(at(i))) {
        qsizetype k = i + 1;
        if (IsSign(at(k))) ++k;
        if (IsDigit(at(k))) {
            chars.append('e');
            for (++i; i < k; ++i)
                chars.append(char(at(i)));
            for (; IsDigit(at(i)); ++i)
                chars.append(char(at(i)));
        }
    }
    return ConvertNumber(chars.cbegin(), chars.cend());
}

double ToNumber(QStringView text) {
    if (const auto whole = QuickWhole(text)) return *whole;
    const Scanned s = ScanAndConvert(text);
    return s.numeric ? s.value : LeadingNumber(text);
}

double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    // v - floor(v) is exact for every finite double, and so is floor(v) + 1 wherever the
    // fraction is not zero (|v| < 2^52).
    const double low = std::floor(v);
    const double fraction = v - low;
    double r = low;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2.0) != 0)) r = low + 1;
    return r == 0 ? std::copysign(0.0, v) : r;
}

double WrittenValue(double v) {
    if (!std::isfinite(v) || v == 0) return v;
    std::array<char, 64> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific, 14);
    double out = v;
    std::from_chars(text.data(), written.ptr, out);
    return out;
}

std::optional<qint16> ToInt16(double v) {
    return ToInt<qint16>(v);
}
std::optional<qint32> ToInt32(double v) {
    return ToInt<qint32>(v);
}
MaybeWhole ToInt64(double v) {
    if (IsExactWhole(v)) return static_cast<qint64>(v);
    if (const auto n = ToInt<qint64>(v)) return *n;
    return std::nullopt;
}

namespace {

// The two digits of each number below 100, as they are written.
constexpr auto kDigitPairs = [] {
    std::array<std::array<char16_t, 2>, 100> pairs{};
    for (int i = 0; i < 100; ++i)
        pairs[size_t(i)] = {char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
    return pairs;
}();

// Writes the digits of u before `p`, two at a time; the first digit written.
template <typename Unsigned> char16_t* WriteDigits(Unsigned u, char16_t* p) {
    while (u >= 100) {
        const auto pair = size_t(u % 100);
        u /= 100;
        p -= 2;
        std::memcpy(p, kDigitPairs[pair].data(), sizeof(char16_t) * 2);
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs[size_t(u)].data(), sizeof(char16_t) * 2);
    } else {
        *--p = char16_t(u'0' + u);
    }
    return p;
}

} // namespace

char16_t* WriteWholeNumber(qint64 n, char16_t* end) {
    const bool negative = n < 0;
    const quint64 u = negative ? quint64(0) - quint64(n) : quint64(n);
    // Numbers that fit 32 bits (the common case) take the cheaper division.
    char16_t* p = u <= 0xFFFFFFFFu ? WriteDigits(quint32(u), end) : WriteDigits(u, end);
    if (negative) *--p = u'-';
    return p;
}

QString NumberToText(double v) {
    // Whole numbers below 10^15 are written digit by digit: the common case, and exact.
    if (IsExactWhole(v)) {
        char16_t buffer[20];
        const char16_t* p = WriteWholeNumber(static_cast<qint64>(v), buffer + 20);
        return QString(reinterpret_cast<const QChar*>(p), buffer + 20 - p);
    }
    return FormatSignificant(v, 15);
}

QString SingleToText(float v) {
    // Widening is exact, so this rounds the float's own value.
    return FormatSignificant(double(v), 7);
}

QString NarrowDigits(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = QChar(u == u'\u3000' ? u' ' : NarrowChar(u));
    }
    return out;
}

} // namespace kvs::num
