/*
 * Registers the language's own tables before Load, so that the services' handlers have rows to
 * bind to.
 */
#include "core/interpreter.h"

#include "commands/command_handlers.h"
#include "functions/function_handlers.h"

namespace kvs {

Interpreter::Interpreter(const Services& services) {
    RegisterCommands(Commands);
    RegisterFunctions(Functions);
    RegisterSettings(Settings);
    Load(services);
}

} // namespace kvs
