// Whether another copy of the program runs. Each copy holds a lock file in the user's
// runtime folder named after what it runs (the program file and its script), from its
// start to its end; a later copy finds the lock taken.
#pragma once

#include <QString>

namespace kvs {

// Takes the lock of `identity` for the rest of the process (once; later calls are ignored).
void ClaimCopyLock(const QString& identity);

// Whether another live process holds the lock this process asked for. A copy that started
// second takes the lock over once the first has ended. False when no lock was asked for or
// the runtime folder cannot hold one.
bool AnotherCopyRunning();

} // namespace kvs
