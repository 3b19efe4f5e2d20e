// Ending a program and waiting for events: "終了", "待機".
#include "commands/command_handlers.h"
#include "interpreter/kvs.h"

namespace kvs {

void CmdEnd(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    static const QStringList kWo{QStringLiteral("を")};
    const QString what = kvs.GetArguments(line, kWo)[0];
    if (what.isEmpty()) {
        kvs.StopRequested = true;
        return;
    }
    // Ending the computer or another program needs the protection check; not available.
    kvs.ReportError(1, kIconInformation, line.Verb);
}

void CmdWaitForEvents(LineRecord&, RunContext& ctx) { ctx.Owner->WaitForEvents(); }

} // namespace kvs
