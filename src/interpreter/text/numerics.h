// The one numerics unit: what counts as a number in the language, how text turns into a
// number and back, and checked narrowing conversions.
#pragma once

#include <QString>
#include <QStringView>
#include <bit>
#include <limits>
#include <optional>

namespace kvs::num {

// A number, or none, in the eight bytes of one double. None is a NaN whose payload no
// arithmetic or reading makes (a NaN of that payload given to it becomes the plain NaN), so
// the value travels in one register: an optional<double> that crosses a call is built in
// memory piece by piece and read back whole, which costs the processor a stall each time.
// Used as optional<double> is (test, *, value_or, nullopt).
class MaybeNumber {
public:
    constexpr MaybeNumber() = default;
    constexpr MaybeNumber(std::nullopt_t) {}
    constexpr MaybeNumber(double value) : bits_(std::bit_cast<quint64>(value)) {
        if (bits_ == kNone) [[unlikely]]
            bits_ = std::bit_cast<quint64>(std::numeric_limits<double>::quiet_NaN());
    }
    constexpr bool has_value() const { return bits_ != kNone; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr double operator*() const { return std::bit_cast<double>(bits_); }
    constexpr double value_or(double other) const { return has_value() ? **this : other; }
    constexpr operator std::optional<double>() const {
        return has_value() ? std::optional<double>(**this) : std::nullopt;
    }

private:
    static constexpr quint64 kNone = 0x7ff4'4b56'4e4f'4e45; // a signalling NaN
    quint64 bits_ = kNone;
};

// A whole number, or none, as optional<qint64> is used. Its flag fills a word of its own, so
// that both halves are stored and read whole (optional's one-byte flag, read back as part of
// a word when the value is returned in registers, stalls the processor).
class MaybeWhole {
public:
    constexpr MaybeWhole() = default;
    constexpr MaybeWhole(std::nullopt_t) {}
    constexpr MaybeWhole(qint64 value) : value_(value), has_(1) {}
    constexpr bool has_value() const { return has_ != 0; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr qint64 operator*() const { return value_; }
    constexpr qint64 value_or(qint64 other) const { return has_value() ? value_ : other; }
    constexpr operator std::optional<qint64>() const {
        return has_value() ? std::optional<qint64>(value_) : std::nullopt;
    }

private:
    qint64 value_ = 0;
    quint64 has_ = 0;
};

// The numeric-text test. Accepts optional half-width blanks around the number, half- and
// full-width digits, a sign ("+" "-" "＋" "－"), one decimal point ("." or "．"), an
// exponent ("e"/"E", also full-width, with optional sign and digits), and a whole number
// written in parentheses "(...)" / "（...）" as a negative number. Empty text, a lone sign
// or point, and anything else are not numeric. Never allocates.
bool IsNumeric(QStringView text);

// Whether a number is whole and below 10^15 in size: such a number converts to qint64
// exactly and is written digit by digit, so its text reads back as the same number.
inline bool IsExactWhole(double v) {
    return v > -1e15 && v < 1e15 && v == double(static_cast<qint64>(v));
}

// The value of a numeric text (same grammar as IsNumeric); none when not numeric or not
// finite.
MaybeNumber ParseNumber(QStringView text);

// The leading number of a text after full-width digits, signs and points are narrowed:
// "30度" gives 30, "  -2.5kg" gives -2.5, "abc" gives 0, "1e3x" gives 1000. Never fails.
double LeadingNumber(QStringView text);

// A value read as a number the way handlers do: numeric text by its value, other text by
// its leading number.
double ToNumber(QStringView text);

// Rounds half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double v);

// The value as it is written (rounded to 15 significant digits), so that arithmetic that
// lands a hair off a decimal (2.345 * 100 gives 234.49999999999997) counts as that decimal
// (234.5) when a fraction is cut off or rounded. Zero and non-finite values are unchanged.
double WrittenValue(double v);

// Checked conversions, rounding half to even; nullopt when out of range or not finite.
std::optional<qint16> ToInt16(double v);
std::optional<qint32> ToInt32(double v);
MaybeWhole ToInt64(double v);

// Number to text with at most 15 significant digits. Fixed notation without trailing
// zeros for 1e-5 <= |v| < 1e15 (and 0); otherwise the exponent form "1.5E+20", "1E-07"
// (mantissa without trailing zeros, "E", sign, at least two exponent digits).
// Negative zero prints "0". Non-finite values must not reach here (callers treat them
// as errors); they print "0".
QString NumberToText(double v);
// Writes a whole number's digits (and sign) so that they end at end; returns their start.
// The buffer before end must hold 20 characters.
char16_t* WriteWholeNumber(qint64 n, char16_t* end);

// The same for single precision: at most 7 significant digits.
QString SingleToText(float v);

// Full-width digits, signs, point, letters and blanks to their half-width forms.
QString NarrowDigits(QStringView text);

} // namespace kvs::num
