// Display, input and waiting: "表示", "待て", "休憩".
#include "commands/command_handlers.h"
#include "resources/resource_tables.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

#include <QElapsedTimer>

namespace kvs {
namespace {

// Each particle list is built once and then shared by every call.
const QStringList& ShowParticles() {
    static const QStringList list{QStringLiteral("を"), QStringLiteral("に"), QStringLiteral("で")};
    return list;
}
const QStringList& ToParticle() {
    static const QStringList list{QStringLiteral("と")};
    return list;
}
const QStringList& WoParticle() {
    static const QStringList list{QStringLiteral("を")};
    return list;
}

} // namespace

// The style of a message box: an expression over the names of the style table.
int MessageBoxStyle(Kvs& kvs, const QString& style) {
    // An empty style is 0. A result that is no int32 also gives 0.
    if (style.isEmpty()) return 0;
    const auto n =
        num::ToInt32(num::ToNumber(kvs.EvaluateWithTable(res::kMessageBoxStyles, style)));
    return n ? *n : 0;
}

void CmdShow(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    QStringList args = kvs.GetArguments(line, ShowParticles());
    QString target = args[0];
    const QString where = args[1];
    const QString style = args[2];
    // The と phrase is tried when there is no を phrase.
    if (target.isEmpty()) target = kvs.GetArguments(line, ToParticle())[0];
    if (target.isEmpty()) {
        kvs.ReportError(msg::kUnknownCommand, kIconInformation, line.Text);
        return;
    }
    // A window object takes the line first, then the task-tray balloon, then a message box.
    if (kvs.Windows().ShowWindow(target, where, style)) return;
    if (where == u"タスクトレイ") {
        kvs.Tray().ShowTrayBalloon(kvs.EvaluateValue(target), MessageBoxStyle(kvs, style));
        return;
    }
    const QString text = kvs.EvaluateValue(target);
    // Evaluating the text may stop the script, and then no box is shown.
    if (kvs.StopRequested) return;
    kvs.Desktop().MessageBox(text, MessageBoxStyle(kvs, style), kvs.ProgramTitle,
                             DesktopService::BoxKind::Message);
}

void CmdWait(LineRecord& line, RunContext& ctx) {
    Kvs& kvs = *ctx.Owner;
    const QString phrase = kvs.GetArguments(line, WoParticle())[0];
    if (phrase.isEmpty()) {
        kvs.ReportError(msg::kMissingCommandNumber, kIconInformation);
        return;
    }
    const double seconds = kvs.EvaluateNumber(phrase);
    const double total = seconds * 1000.0;
    // A zero, negative or NaN wait only processes events once.
    if (!(total > 0)) {
        kvs.ProcessEvents();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (!kvs.StopRequested) {
        const double left = total - double(clock.nsecsElapsed()) / 1e6;
        if (left <= 0) break;
        kvs.ProcessEvents();
        // Sleeps in slices of at most 10 ms, rounded up: 3.2 ms left sleeps int(4.199) = 4.
        kvs.Desktop().Sleep(int(qMin(10.0, left + 0.999)));
    }
}

void CmdYield(LineRecord&, RunContext& ctx) {
    ctx.Owner->ProcessEvents();
}

} // namespace kvs
