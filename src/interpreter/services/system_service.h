// The narrow interface to the system: powering off, other programs' windows. Every
// default answers as a system without a display (no windows), after passing the call on to
// the desktop module's system service where one stands behind (late_loadable.h): a run in a
// terminal loads the module for the first such call.
#pragma once

#include "services/late_loadable.h"

#include <QString>
#include <QStringList>

namespace kvs {

class SystemService : public LateLoadable<SystemService> {
public:
    // Asks the system to power off; false when the request could not be made.
    virtual bool PowerOff() {
        SystemService* late = Loaded(true);
        return late && late->PowerOff();
    }
    // Asks the top-level window with exactly that title to close; false when none has it.
    virtual bool CloseWindowTitled(const QString& title) {
        SystemService* late = Loaded(true);
        return late && late->CloseWindowTitled(title);
    }
    // The titles of the visible top-level windows that no other window owns, empty titles
    // left out.
    virtual QStringList WindowTitles() {
        SystemService* late = Loaded(true);
        return late ? late->WindowTitles() : QStringList();
    }
    // The title of the window that has the focus; empty when none.
    virtual QString ActiveWindowTitle() {
        SystemService* late = Loaded(true);
        return late ? late->ActiveWindowTitle() : QString();
    }
};

} // namespace kvs
