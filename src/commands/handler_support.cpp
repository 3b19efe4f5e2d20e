// Helpers shared by the command handler families.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

namespace kvs {

QStringList Particles(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* p : list)
        out.append(QString::fromUtf16(p));
    return out;
}

double VariableNumber(Kvs& kvs, const QString& name, VariableLookupCache& cache) {
    if (const Variable* v = kvs.FindVariable(name, cache)) {
        if (const auto n = v->Number()) return *n;
        return num::ToNumber(v->Text());
    }
    return num::ToNumber(kvs.EvaluateValue(name));
}

double AddToNumber(Kvs& kvs, const QString& name, double delta, VariableLookupCache& cache) {
    if (Variable* v = kvs.FindVariable(name, cache)) {
        const auto n = v->Number();
        const double before = n ? *n : num::ToNumber(v->Text());
        v->SetNumber(before + delta);
        return before;
    }
    const double before = VariableNumber(kvs, name, cache);
    StoreNumber(kvs, name, before + delta, cache);
    return before;
}

void StoreNumber(Kvs& kvs, const QString& name, double value, VariableLookupCache& cache) {
    if (Variable* v = kvs.FindVariable(name, cache))
        v->SetNumber(value);
    else
        kvs.AssignVariable(name, num::NumberToText(value));
}

} // namespace kvs
