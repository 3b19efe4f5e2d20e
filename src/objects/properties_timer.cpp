// The properties of timers (they have no common properties).
#include "objects/property_table.h"
#include "runtime/kvs.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

QTimer* TimerOf(PropCtx& c) {
    // The interval and the enabled flag are kept as the kvsInterval and kvsEnabled properties on
    // the timer. The enabled flag is therefore remembered even while the timer is stopped because
    // its interval is 0.
    return qobject_cast<QTimer*>(c.object.object);
}
QString RdInterval(PropCtx& c) {
    return QString::number(TimerOf(c)->property("kvsInterval").toInt());
}
void WrInterval(PropCtx& c) {
    const double n = c.Number();
    // The warnings come before the range check. For example, 61000 warns and is still applied,
    // while 70000 warns and is then rejected.
    if (n > 60000 && c.kvs) c.kvs->ReportError(msg::kTimerIntervalOverMinute, kIconWarning);
    if (n < 0 && c.kvs) c.kvs->ReportError(msg::kIntervalInvalid, kIconWarning);
    // The timer takes 0 to 65535 milliseconds.
    if (n < 0 || Int(n) > 65535) return;
    QTimer* t = TimerOf(c);
    const int ms = Int(n);
    t->setProperty("kvsInterval", ms);
    // A changed interval restarts the timer only when it is marked enabled.
    t->setInterval(ms);
    // A timer with interval 0 does not tick.
    if (ms == 0)
        t->stop();
    else if (t->property("kvsEnabled").toBool())
        t->start();
}
QString RdTimerEnabled(PropCtx& c) {
    // Reads the stored flag rather than whether the timer is currently running.
    return Flag(TimerOf(c)->property("kvsEnabled").toBool());
}
void WrTimerEnabled(PropCtx& c) {
    QTimer* t = TimerOf(c);
    // The flag is stored in every case. Enabling with an interval of 0 keeps the timer stopped,
    // and a later non-zero interval write then starts it.
    t->setProperty("kvsEnabled", c.Truth());
    if (c.Truth() && t->property("kvsInterval").toInt() > 0)
        t->start();
    else
        t->stop();
}
constexpr PropRow kTimerRows[] = {
    {u"時間,間隔", RdInterval, WrInterval},
    {u"有効", RdTimerEnabled, WrTimerEnabled},
};

} // namespace

std::span<const PropRow> TimerProperties() {
    return kTimerRows;
}

} // namespace kvs::props
