// The interpreter with the language's own verbs, functions and settings: what a program or
// an embedding host creates.
#pragma once

#include "runtime/kvs.h"

namespace kvs {

class Interpreter : public Kvs {
public:
    // Builds the verb, function and setting tables (in this order), then loads the
    // services as any module is loaded (Kvs::Load): their BindHandlers attach the
    // handlers of the side that gives them to the rows.
    explicit Interpreter(const Services& services = {});
};

} // namespace kvs
