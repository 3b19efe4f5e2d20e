// The interpreter with the language's own verbs, functions and settings: what a program or
// an embedding host creates.
#pragma once

#include "runtime/kvs.h"

namespace kvs {

class Interpreter : public Kvs {
public:
    // Builds the verb, function and setting tables (in this order), then lets the
    // services' BindHandlers attach the desktop side's handlers to them.
    explicit Interpreter(const Services& services = {});
};

} // namespace kvs
