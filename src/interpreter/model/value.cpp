#include "model/value.h"

#include "text/numerics.h"

#include <algorithm>

namespace kvs {

void Value::SetOtherNumber(double number) {
    text_ = num::NumberToText(number);
    form_ = kText;
}

void Value::Write() const {
    char16_t digits[20];
    const QStringView text = View(digits);
    // Written into the value's own buffer when it has one to itself (a counter reuses it
    // every time); a buffer shared with another value is left to it.
    if (text_.isDetached() && text_.capacity() >= text.size()) {
        text_.resize(text.size());
        std::copy(text.begin(), text.end(), text_.data());
    } else {
        text_ = text.toString();
    }
    form_ = kWrittenNumber;
}

QStringView Value::View(char16_t (&digits)[20]) const {
    if (form_ != kNumber) return text_;
    char16_t* const end = digits + 20;
    return QStringView(num::WriteWholeNumber(static_cast<qint64>(number_), end), end);
}

} // namespace kvs
