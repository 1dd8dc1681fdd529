/*
 * Runs the built program as child processes to check its single-instance lock: of two started
 * together one exits, and a killed holder does not keep out the next. Each test makes its
 * TemporaryRoot first, because startInstrument copies the environment as it stands when a child is
 * started. The lock probe tells that some process holds the lock, not which one, so the second
 * test ends the first child before it probes again.
 */
#include "RunGuard.h"
#include "support/Deadline.h"
#include "support/TemporaryRoot.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts the real program in the test's root on the offscreen display.
std::unique_ptr<QProcess> startInstrument()
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(KESTRUNE_BINARY), QStringList());
    return process;
}

// True once some process holds the single-instance lock, within the deadline.
bool lockTakenWithin(int milliseconds)
{
    RunGuard probe(QStringLiteral("devorize"));
    QDeadlineTimer deadline(milliseconds);
    while (!probe.isAnotherRunning()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

void stop(QProcess& process)
{
    // The program gets no chance to clean up after a kill; the wait sees it gone before the lock
    // is probed again.
    process.kill();
    process.waitForFinished(Testing::EVENT_DEADLINE_MS);
}

} // namespace

TEST(Startup, SecondInstanceStartedTogetherExits)
{
    Testing::TemporaryRoot root;
    auto first = startInstrument();
    auto second = startInstrument();
    ASSERT_TRUE(first->waitForStarted(Testing::EVENT_DEADLINE_MS));
    ASSERT_TRUE(second->waitForStarted(Testing::EVENT_DEADLINE_MS));

    // Exactly one of the two gives up; the other keeps running.
    QDeadlineTimer deadline(30000);
    while (first->state() == QProcess::Running && second->state() == QProcess::Running && !deadline.hasExpired())
        QTest::qWait(10);
    // If both still run at the deadline, the second counts as the loser and the wait below
    // decides.
    QProcess* loser = first->state() == QProcess::Running ? second.get() : first.get();
    QProcess* winner = loser == first.get() ? second.get() : first.get();
    if (loser->state() != QProcess::NotRunning) {
        ASSERT_TRUE(loser->waitForFinished(Testing::EVENT_DEADLINE_MS));
    }
    EXPECT_EQ(loser->exitStatus(), QProcess::NormalExit);
    // An exit code keeps only its low eight bits, so -1 arrives as 255.
    EXPECT_EQ(loser->exitCode(), 255) << "main returned -1";
    EXPECT_TRUE(loser->readAllStandardError().contains("Already running, exiting"));
    EXPECT_EQ(winner->state(), QProcess::Running);
    stop(*winner);
}

TEST(Startup, KilledInstanceDoesNotBlockTheNext)
{
    Testing::TemporaryRoot root;
    auto crashed = startInstrument();
    ASSERT_TRUE(lockTakenWithin(30000));
    stop(*crashed);

    auto next = startInstrument();
    ASSERT_TRUE(next->waitForStarted(Testing::EVENT_DEADLINE_MS));
    ASSERT_TRUE(lockTakenWithin(30000));
    EXPECT_EQ(next->state(), QProcess::Running);
    stop(*next);
}
