// Helpers shared by the command handler families.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

#include <cmath>

namespace kvs {

// Converts a list of UTF-16 literals into a QStringList, and provides helpers that read, add to
// and store a named variable as a number. Each helper first looks the name up with FindVariable
// and its cache. When no variable is found, reads fall back to the number of EvaluateValue's
// result, and writes go through AssignVariable with the number's text.
QStringList Particles(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* p : list)
        out.append(QString::fromUtf16(p));
    return out;
}

namespace {
// A variable's value as a number: numeric text by its value, else its leading number.
double NumberOf(const Variable& v) {
    const auto n = v.Number();
    return n ? *n : num::ToNumber(v.Text());
}
} // namespace

double VariableNumber(Kvs& kvs, const QString& name, VariableLookupCache& cache) {
    if (const Variable* v = kvs.FindVariable(name, cache)) return NumberOf(*v);
    return num::ToNumber(kvs.EvaluateValue(name));
}

double AddToNumberSlowly(Kvs& kvs, const QString& name, double delta, VariableLookupCache& cache) {
    Variable* v = kvs.FindVariable(name, cache);
    const double before = v ? NumberOf(*v) : num::ToNumber(kvs.EvaluateValue(name));
    const double after = before + delta;
    // A non-finite sum, such as infinity or NaN, is reported and nothing is stored, but the old
    // value is still returned.
    if (!std::isfinite(after))
        kvs.ReportError(msg::kTooManyDigits, kIconWarning);
    else if (v)
        v->SetNumber(after);
    else
        StoreNumber(kvs, name, after, cache);
    // Returns the value before the addition, not the sum.
    return before;
}

void StoreNumber(Kvs& kvs, const QString& name, double value, VariableLookupCache& cache) {
    // A found variable keeps the value as a number. Otherwise the value is assigned in the text
    // form given by NumberToText.
    if (Variable* v = kvs.FindVariable(name, cache))
        v->SetNumber(value);
    else
        kvs.AssignVariable(name, num::NumberToText(value));
}

} // namespace kvs
