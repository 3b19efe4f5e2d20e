// The procedure table: script procedures found by name.
#include "interpreter/kvs.h"

namespace kvs {

bool Kvs::HasProcedure(const QString& name) const { return procedures_.Contains(name); }

bool Kvs::CallProcedure(const QString& name, const QString& argumentText) {
    // Procedure headers are not registered yet, so no name is a procedure.
    (void)name;
    (void)argumentText;
    return false;
}

} // namespace kvs
