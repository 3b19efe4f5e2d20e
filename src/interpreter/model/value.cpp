#include "model/value.h"

#include "text/numerics.h"

#include <algorithm>

namespace kvs {

void Value::SetOtherNumber(double number) {
    text_ = num::NumberToText(number);
    held_ = false;
    written_ = true;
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
