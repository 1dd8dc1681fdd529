#include "PowerOnFixture.h"

#include <csignal>

using Testing::PowerOn;
using Testing::stop;

namespace {

TEST_F(PowerOn, CompletesWithTheSimulatedInguard)
{
    const QByteArray log = powerOn();
    EXPECT_TRUE(log.contains("Power-on complete")) << log.toStdString();
    EXPECT_TRUE(log.contains("guard-crossing port ready")) << log.toStdString();
    EXPECT_EQ(instrument.state(), QProcess::Running);
}

// Ctrl-C and a stop request end the program through its normal shutdown:
// the I/O thread is joined before what it reads is deleted.
TEST_F(PowerOn, InterruptAndTerminateShutDownCleanly)
{
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        const QByteArray log = powerOn();
        ASSERT_TRUE(log.contains("Power-on complete")) << log.toStdString();
        ASSERT_EQ(::kill(pid_t(instrument.processId()), number), 0);
        ASSERT_TRUE(instrument.waitForFinished(30000));
        EXPECT_EQ(instrument.exitStatus(), QProcess::NormalExit) << instrument.readAllStandardError().toStdString();
        EXPECT_EQ(instrument.exitCode(), 0);
        stop(simulator);
    }
}

} // namespace
