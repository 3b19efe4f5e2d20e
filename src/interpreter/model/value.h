// The one value type of the language. Every value is a text; a whole number that arithmetic
// made (below 10^15 in size, so that its text reads back as the same number) is held as the
// number and its text written only when somebody reads it. Either way the value is the same
// text: holding the number only spares writing and reading it back.
#pragma once

#include "text/numerics.h"

#include <QString>

namespace kvs {

class Value {
public:
    Value() = default;
    Value(const QString& text) : text_(text) {}
    Value(QString&& text) noexcept : text_(std::move(text)) {}
    // A copy of a held number whose text is not written takes no text: the one the value
    // keeps then is an old buffer, kept for writing the next number into (see Write).
    Value(const Value& other)
        : text_(other.form_ != kNumber ? other.text_ : QString()), number_(other.number_),
          form_(other.form_) {}
    Value& operator=(const Value& other) {
        if (this != &other) {
            if (other.form_ != kNumber)
                text_ = other.text_;
            else if (!text_.isNull())
                text_ = QString();
            number_ = other.number_;
            form_ = other.form_;
        }
        return *this;
    }
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    // `held`: the number is known to be a whole number in range (see SetNumber).
    static Value FromNumber(double number, bool held = false) {
        Value v;
        v.SetNumber(number, held);
        return v;
    }

    // The value as text.
    const QString& Text() const {
        if (form_ == kNumber) Write();
        return text_;
    }
    // The text as a view, without making a text for a held number: its digits are written
    // into `digits`, which must outlive the view.
    QStringView View(char16_t (&digits)[20]) const;
    // The text, taken out of the value (which is left empty).
    QString TakeText() {
        Text();
        form_ = kText;
        return std::move(text_);
    }
    // The number a whole number was stored as, else none: the value may then be read as a
    // number without reading its text.
    num::MaybeNumber HeldNumber() const {
        return form_ != kText ? num::MaybeNumber(number_) : num::MaybeNumber();
    }

    void SetText(const QString& text) {
        text_ = text;
        form_ = kText;
    }
    void SetText(QString&& text) {
        text_ = std::move(text);
        form_ = kText;
    }
    // Stores a number: a whole number is held (see above), any other becomes its text now.
    // True when the number is held.
    // `held`: the caller knows the number to be a whole number in range, not negative zero.
    bool SetNumber(double number, bool held = false) {
        if (held || num::IsExactWhole(number)) {
            number_ = held ? number : number + 0.0; // no negative zero
            form_ = kNumber;
            return true;
        }
        SetOtherNumber(number);
        return false;
    }
    // Holds a number another value held (a whole number in range), as SetNumber would.
    void SetHeldNumber(double number) {
        number_ = number;
        form_ = kNumber;
    }
    // The text for a change in place (an append): the number, if one was held, is dropped.
    QString& TextForChange() {
        Text();
        form_ = kText;
        return text_;
    }
    // Makes the value empty, freeing what it held.
    void Clear() {
        if (!text_.isNull()) text_ = QString();
        form_ = kText;
    }

private:
    void Write() const;
    void SetOtherNumber(double number);

    // What the value is: a text, a held number whose text is not written, or a held number
    // whose text is written. One byte, so that a value copied right after it was made reads
    // it back as it was stored.
    enum Form : quint8 { kText, kNumber, kWrittenNumber };

    mutable QString text_;
    double number_ = 0;
    mutable Form form_ = kText;
};

} // namespace kvs
