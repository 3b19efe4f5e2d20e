#include "model/value.h"

#include "text/numerics.h"

#include <algorithm>

namespace kvs {

bool Value::SetNumber(double number) {
    // Whole numbers below 10^15 are written exactly, so their text reads back as the number.
    if (number > -1e15 && number < 1e15 && double(qint64(number)) == number) {
        number_ = number + 0.0; // no negative zero
        held_ = true;
        written_ = false;
        return true;
    }
    text_ = num::NumberToText(number);
    held_ = false;
    written_ = true;
    return false;
}

void Value::Write() const {
    // Written into the value's own buffer, which a counter reuses every time.
    char16_t buffer[20];
    char16_t* const end = buffer + 20;
    const char16_t* p = num::WriteWholeNumber(static_cast<qint64>(number_), end);
    text_.resize(end - p);
    std::copy(p, static_cast<const char16_t*>(end), reinterpret_cast<char16_t*>(text_.data()));
    written_ = true;
}

} // namespace kvs
