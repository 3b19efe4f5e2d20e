#include "services/single_copy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kvs {
namespace {

// A second copy finds the first one's lock, and takes it over once the first has ended.
// The first copy is a child process that holds the lock until it is killed.
TEST(SingleCopy, SecondCopySeesTheFirstUntilItEnds) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The lock names its process as the system does, so that it is not taken for stale.
    QCoreApplication::setApplicationName(
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName());

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ClaimCopyLock(QStringLiteral("program\nscript.kvs"));
        const char held = AnotherCopyRunning() ? 'n' : 'y';
        (void)!write(ready[1], &held, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    EXPECT_EQ(held, 'y');

    ClaimCopyLock(QStringLiteral("program\nscript.kvs"));
    EXPECT_TRUE(AnotherCopyRunning());
    EXPECT_TRUE(AnotherCopyRunning());

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_FALSE(AnotherCopyRunning());
    EXPECT_FALSE(AnotherCopyRunning());
}

} // namespace
} // namespace kvs
