#include "core/interpreter.h"

#include "commands/command_handlers.h"
#include "functions/function_handlers.h"

namespace kvs {

Interpreter::Interpreter(const Services& services) : Kvs(services) {
    RegisterCommands(Commands);
    RegisterFunctions(Functions);
    RegisterSettings(Settings);
    if (services.BindHandlers) services.BindHandlers(*this);
}

} // namespace kvs
