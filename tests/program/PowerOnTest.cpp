#include "support/TemporaryRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(10000);
}

} // namespace

// The program against the simulated inguard, as scripts/run starts it: the
// guard-crossing port of the run root is the simulator's pty.
TEST(PowerOn, CompletesWithTheSimulatedInguard)
{
    Testing::TemporaryRoot root;
    const QString device = root.file(QStringLiteral("/dev/ttyS2"));
    QDir().mkpath(QFileInfo(device).absolutePath());

    QProcess simulator;
    simulator.start(QStringLiteral(INGUARD_SIM_BINARY), {QStringLiteral("--link"), device});
    ASSERT_TRUE(simulator.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(device).isSymLink(); }, 10000));

    QProcess instrument;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    instrument.setProcessEnvironment(environment);
    instrument.start(QStringLiteral(KESTRUNE_BINARY), QStringList());
    ASSERT_TRUE(instrument.waitForStarted(10000));

    QByteArray log;
    const bool isComplete = QTest::qWaitFor(
        [&] {
            log += instrument.readAllStandardError();
            return log.contains("Power-on complete") || instrument.state() == QProcess::NotRunning;
        },
        30000);
    EXPECT_TRUE(isComplete && log.contains("Power-on complete")) << log.toStdString();
    EXPECT_TRUE(log.contains("guard-crossing port ready")) << log.toStdString();
    EXPECT_EQ(instrument.state(), QProcess::Running);

    stop(instrument);
    stop(simulator);
}
