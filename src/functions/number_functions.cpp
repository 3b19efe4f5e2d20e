// The number functions: percent and currency forms, hexadecimal, cutting and rounding at a
// decimal place, trigonometry in degrees, roots, powers and logarithms, random numbers,
// bitwise logic on 32-bit whole numbers, the choice "判別" and colour texts.
//
// Results are numbers in their shortest decimal form. A result that is no number at all (a
// root of a negative number, the logarithm of 0) reports error 4, one too large to hold
// the overflow error, and neither ever becomes a text such as "inf" or "nan". Whole-number
// arguments out of their range are the overflow as well, never a silent 0.
#include "functions/function_handlers.h"
#include "text/numerics.h"
#include "text/text_width.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kvs {
namespace {

using namespace Qt::Literals::StringLiterals;

// Degrees to radians as the language has always turned them: 3.14159 / 180.
constexpr double kPi = 3.14159;
constexpr double kAngleFactor = 0.017453277777777776;

// ---- Arguments

// A real argument: the piece's value when it is numeric, else 0.
double RealSlot(const QString& piece) {
    return num::ParseNumber(piece).value_or(0);
}

// The whole argument text evaluated as one term, which must be numeric (error 8 if not).
std::optional<double> WholeNumber(Kvs& kvs, const QString& args) {
    const QString value = kvs.EvaluateValue(args);
    if (const auto n = num::ParseNumber(value)) return n;
    kvs.ReportError(msg::kNumberInvalid, kIconWarning, value);
    return std::nullopt;
}

// ---- Results

// A number as the result: no number at all is error 4, an infinite one the overflow.
void SetNumber(QString& result, Kvs& kvs, double value) {
    if (std::isnan(value)) {
        kvs.ReportError(msg::kFunctionNumberInvalid, kIconWarning);
        return;
    }
    if (std::isinf(value)) {
        kvs.OverflowRaised = true;
        return;
    }
    result = num::NumberToText(value);
}

// A function of the whole argument read as one number (a trailing "度" ignored).
template <double (*F)(double)>
void FnOfNumber(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    SetNumber(result, kvs, F(kvs.EvaluateNumber(args)));
}

double Sine(double degrees) {
    return std::sin(degrees * kAngleFactor);
}
double Cosine(double degrees) {
    return std::cos(degrees * kAngleFactor);
}
double Tangent(double degrees) {
    return std::tan(degrees * kAngleFactor);
}
double Radians(double degrees) {
    return degrees * kAngleFactor;
}
double ArcTangent(double v) {
    return std::atan(v);
}
double ArcSine(double v) {
    return std::asin(v);
}
double ArcCosine(double v) {
    return std::acos(v);
}
double Absolute(double v) {
    return std::abs(v);
}
double SquareRoot(double v) {
    return std::sqrt(v);
}
double Exponential(double v) {
    return std::exp(v);
}

// ---- Places

// A scaled value as written, below the size where every double is whole.
double Snapped(double x) {
    return std::abs(x) < 1e15 ? num::WrittenValue(x) : x;
}

// The value cut at `places` decimals: scaled by 10^places, cut, scaled back (negative
// places cut at tens, hundreds ...). The scaled value counts as it is written, so that
// 2.345 kept to two places is cut from 234.5, not from 234.49999999999997.
template <typename Cut> double AtPlaces(double value, qint32 places, Cut cut) {
    const double power = std::pow(10.0, std::abs(double(places)));
    if (places >= 0) {
        const double x = value * power;
        // Past 2^53 every double is whole: there is nothing left to cut.
        if (!std::isfinite(x) || std::abs(x) >= 0x1p53) return value;
        return cut(x) / power;
    }
    if (!std::isfinite(power)) return 0;
    return cut(value / power) * power;
}

double Truncated(double x) {
    return std::trunc(Snapped(x));
}
double HalfAwayFromZero(double x) {
    return std::copysign(std::trunc(Snapped(std::abs(x) + 0.5)), x);
}
// The program's own rule for raising: up only from a tenth of the last place on.
double RaisedFromATenth(double x) {
    return std::floor(Snapped(x + 0.9));
}

// "切り捨て" (value, places), "四捨五入" (value, place), "切り上げ" (value, places).
template <double (*Cut)(double), bool kPlaceOfDigit>
void FnAtPlaces(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto given = WholeSlot<qint32>(kvs, v.value(1));
    if (!given) return;
    // "四捨五入" names the place of the digit rounded: 1 and 0 both round to units.
    const qint32 places = kPlaceOfDigit && *given > 0 ? *given - 1 : *given;
    SetNumber(result, kvs, AtPlaces(RealSlot(v.value(0)), places, Cut));
}

// "小数切り捨て": the largest whole number not above the value.
void FnFloor(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    if (const auto n = WholeNumber(kvs, args)) SetNumber(result, kvs, std::floor(*n));
}

// ---- Forms

// Grouped by thousands with `decimals` places, rounded half away from zero.
QString Grouped(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double rounded = std::abs(scaled) < 0x1p53 ? HalfAwayFromZero(scaled) / scale : value;
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(rounded, 'f', decimals);
}

// "パーセント": "12.34%".
void FnPercent(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto n = WholeNumber(kvs, args);
    if (!n) return;
    if (!std::isfinite(*n * 100)) {
        kvs.OverflowRaised = true;
        return;
    }
    result = Grouped(*n * 100, 2) + u'%';
}

// "通貨形式": yen without decimals, "¥1,235", "-¥1,235".
void FnCurrency(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto n = WholeNumber(kvs, args);
    if (!n) return;
    const QString digits = Grouped(std::abs(*n), 0);
    result = (*n < 0 && digits != u"0" ? u"-¥"_s : u"¥"_s) + digits;
}

// "１０進数": hexadecimal digits ("&h" allowed in front) to their value; a character that
// is no digit counts 0.
void FnFromHex(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    QString text = ToHalfWidth(kvs.EvaluateValue(args));
    if (text.startsWith(u"&h", Qt::CaseInsensitive)) text.remove(0, 2);
    if (text.startsWith(u'-')) {
        kvs.ReportError(msg::kNumberInvalid, kIconWarning, text);
        return;
    }
    double value = 0;
    for (const QChar c : text) {
        const int digit = QStringView(&c, 1).toInt(nullptr, 16);
        value = value * 16 + digit;
    }
    SetNumber(result, kvs, value);
}

// "１６進数": the value cut to a 32-bit whole number in upper-case hexadecimal; a negative
// number in its 32-bit two's complement ("FFFFFFFF" for -1).
void FnToHex(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto n = num::ToInt32(std::trunc(kvs.EvaluateNumber(args)));
    if (!n) {
        kvs.OverflowRaised = true;
        return;
    }
    result = QString::number(quint32(*n), 16).toUpper();
}

// ---- Logarithms and random numbers

// "ログ" (value, [base]): both pieces evaluated here; no base is the natural logarithm.
void FnLog(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const double value = RealSlot(kvs.EvaluateValue(raw.value(0)));
    const bool hasBase = raw.size() > 1 && !TrimBlanks(raw[1]).isEmpty();
    const double base = hasBase ? RealSlot(kvs.EvaluateValue(raw[1])) : 0;
    if (value <= 0 || (hasBase && (base <= 0 || base == 1))) {
        kvs.ReportError(msg::kFunctionNumberInvalid, kIconWarning);
        return;
    }
    SetNumber(result, kvs, hasBase ? std::log(value) / std::log(base) : std::log(value));
}

// "乱数" (a, [b]): a whole number from a to b, or from 0 to a (either side of 0).
void FnRandom(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto a = WholeSlot<qint32>(kvs, v.value(0), msg::kNumberTooLarge);
    const auto b = WholeSlot<qint32>(kvs, v.value(1), msg::kNumberTooLarge);
    if (!a || !b) return;
    qint64 low = std::min(0, *a);
    qint64 high = std::max(0, *a);
    if (*b != 0) {
        if (*b < *a) {
            kvs.ReportError(msg::kNumberInvalid, kIconWarning, v.value(1));
            return;
        }
        low = *a;
        high = *b;
    }
    const double span = double(high - low + 1);
    const qint64 offset =
        std::min(qint64(std::floor(span * kvs.Random.generateDouble())), high - low);
    result = QString::number(low + offset);
}

// ---- Bits

template <qint32 (*Op)(qint32, qint32)>
void FnBits(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    const auto a = WholeSlot<qint32>(kvs, v.value(0));
    const auto b = WholeSlot<qint32>(kvs, v.value(1));
    if (a && b) result = QString::number(Op(*a, *b));
}

qint32 Or(qint32 a, qint32 b) {
    return a | b;
}
qint32 Implication(qint32 a, qint32 b) {
    return ~a | b;
}
qint32 Xor(qint32 a, qint32 b) {
    return a ^ b;
}
qint32 Equivalence(qint32 a, qint32 b) {
    return ~(a ^ b);
}
qint32 And(qint32 a, qint32 b) {
    return a & b;
}

// ---- Choice

// "判別" (condition, [if true], [if false]): 1 or 0 when neither value is given; else both
// values are evaluated, in order, before the condition.
void FnChoose(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    QString ifTrue = u"1"_s;
    QString ifFalse = u"0"_s;
    if (!TrimBlanks(raw.value(1)).isEmpty() || !TrimBlanks(raw.value(2)).isEmpty()) {
        ifTrue = kvs.EvaluateValue(raw.value(1));
        ifFalse = kvs.EvaluateValue(raw.value(2));
    }
    result = kvs.EvaluateCondition(raw.value(0), 0, false) ? ifTrue : ifFalse;
}

// ---- Colours

QString ColourText(int red, int green, int blue) {
    return u"&h"_s + QString::asprintf("%02X%02X%02X", red, green, blue);
}

// Three 16-bit colour parts; a negative one is reported.
std::optional<std::array<int, 3>> ColourParts(Kvs& kvs, const QString& args) {
    const QStringList v = kvs.SplitCallArguments(args, true);
    std::array<int, 3> parts{};
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto n = WholeSlot<qint16>(kvs, v.value(qsizetype(i)));
        if (!n) return std::nullopt;
        if (*n < 0) {
            kvs.ReportError(msg::kFunctionNumberInvalid, kIconWarning);
            return std::nullopt;
        }
        parts[i] = *n;
    }
    return parts;
}

// "ＲＧＢ" (red, green, blue): parts above 255 count as 255.
void FnRgb(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    if (const auto p = ColourParts(kvs, args))
        result = ColourText(std::min((*p)[0], 255), std::min((*p)[1], 255), std::min((*p)[2], 255));
}

// Hue, lightness and saturation on the scale 0-240 to red, green and blue.
constexpr int kHlsMax = 240;
int HueToLevel(int low, int high, int hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return low + ((high - low) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return high;
    if (hue < kHlsMax * 2 / 3)
        return low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return low;
}

// "ＨＬＳ" (hue, lightness, saturation), each 0-240 (larger parts count as 240).
void FnHls(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const auto p = ColourParts(kvs, args);
    if (!p) return;
    const int hue = std::min((*p)[0], kHlsMax);
    const int lum = std::min((*p)[1], kHlsMax);
    const int sat = std::min((*p)[2], kHlsMax);
    if (sat == 0) {
        const int grey = lum * 255 / kHlsMax;
        result = ColourText(grey, grey, grey);
        return;
    }
    const int high = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                        : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    const int low = 2 * lum - high;
    const auto level = [&](int h) {
        return std::clamp((HueToLevel(low, high, h) * 255 + kHlsMax / 2) / kHlsMax, 0, 255);
    };
    result = ColourText(level(hue + kHlsMax / 3), level(hue), level(hue - kHlsMax / 3));
}

void FnPi(QString& result, const QString&, Kvs&, const EntryData&) {
    result = num::NumberToText(kPi);
}

// clang-format off
constexpr FunctionRow kNumberRows[] = {
    {u"パーセント", 1, u"", FnPercent},
    {u"通貨形式", 1, u"", FnCurrency},
    {u"判別", 3, u"について,と,で", FnChoose},
    {u"ＲＧＢ", 3, u"", FnRgb},
    {u"ＨＬＳ", 3, u"", FnHls},
    {u"１０進数,１０進", 1, u"", FnFromHex},
    {u"１６進数,１６進", 1, u"", FnToHex},
    {u"切り捨て", 1, u"から,位", FnAtPlaces<Truncated, false>},
    {u"小数切り捨て", 1, u"", FnFloor},
    {u"サイン,ＳＩＮ", 1, u"度", FnOfNumber<Sine>},
    {u"コサイン,ＣＯＳ", 1, u"度", FnOfNumber<Cosine>},
    {u"タンジェント,ＴＡＮ", 1, u"度", FnOfNumber<Tangent>},
    {u"四捨五入", 1, u"から,位", FnAtPlaces<HalfAwayFromZero, true>},
    {u"絶対値", 1, u"", FnOfNumber<Absolute>},
    {u"平方根,平方", 1, u"", FnOfNumber<SquareRoot>},
    {u"べき乗,ＥＸＰ", 1, u"", FnOfNumber<Exponential>},
    {u"乱数", 1, u"まで", FnRandom},
    {u"ログ,ＬＯＧ", 1, u"", FnLog},
    {u"論理和,ＯＲ", 2, u"", FnBits<Or>},
    {u"論理包含", 2, u"", FnBits<Implication>},
    {u"排他的論理和,ＸＯＲ", 2, u"", FnBits<Xor>},
    {u"論理等価", 2, u"", FnBits<Equivalence>},
    {u"論理積", 2, u"", FnBits<And>},
    {u"アークタンジェント", 1, u"", FnOfNumber<ArcTangent>},
    {u"ラジアン", 1, u"度", FnOfNumber<Radians>},
    {u"円周率", 0, u"", FnPi},
    {u"アークサイン", 1, u"", FnOfNumber<ArcSine>},
    {u"アークコサイン", 1, u"", FnOfNumber<ArcCosine>},
    {u"切り上げ", 1, u"", FnAtPlaces<RaisedFromATenth, false>},
};
// clang-format on

} // namespace

void RegisterNumberFunctions(FunctionTable& table) {
    RegisterRows(table, kNumberRows);
}

} // namespace kvs
