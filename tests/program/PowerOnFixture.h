// The program against the simulated inguard, as scripts/run starts it.
#pragma once

#include "support/Deadline.h"
#include "support/TemporaryRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace Testing {

inline void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(EVENT_DEADLINE_MS);
}

// The program against the simulated inguard, as scripts/run starts it: the
// guard-crossing port of the run root is the simulator's pty.
class PowerOn : public testing::Test
{
protected:
    void TearDown() override
    {
        if (instrument.state() != QProcess::NotRunning)
            stop(instrument);
        stop(simulator);
    }

    // Starts both and waits for the end of the power-on; the log so far.
    QByteArray powerOn()
    {
        const QString device = root.file(inguardLink);
        QDir().mkpath(QFileInfo(device).absolutePath());
        QFile::remove(device); // the link of an earlier simulator
        simulator.start(QStringLiteral(INGUARD_SIM_BINARY), QStringList{QStringLiteral("--link"), device} + simulatorOptions);
        EXPECT_TRUE(simulator.waitForStarted(EVENT_DEADLINE_MS));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(device).isSymLink(); }, EVENT_DEADLINE_MS));
        inguardStarted(device);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(displayEnvironment);
        environment.insert(programEnvironment);
        instrument.setProcessEnvironment(environment);
        instrument.start(QStringLiteral(KESTRUNE_BINARY), QStringList());
        EXPECT_TRUE(instrument.waitForStarted(EVENT_DEADLINE_MS));
        QByteArray log;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                log += instrument.readAllStandardError();
                return log.contains("Power-on complete") || instrument.state() == QProcess::NotRunning;
            },
            powerOnDeadlineMs))
            << "the power-on neither completed nor ended:\n"
            << log.toStdString();
        return log;
    }

    // Called once the simulated inguard's terminal is linked at `link`.
    virtual void inguardStarted(QString const& /*link*/) {}

    // Where the simulated inguard's terminal is linked below the root; the
    // program opens /dev/ttyS2.
    QString inguardLink = QStringLiteral("/dev/ttyS2");
    // The program's display where it is not the offscreen one.
    QProcessEnvironment displayEnvironment;
    // Further variables of the program's environment (its time-outs).
    QProcessEnvironment programEnvironment;
    // How long the power-on may take before the test fails.
    int powerOnDeadlineMs = EVENT_DEADLINE_MS;
    Testing::TemporaryRoot root;
    // Further options of the simulated inguard (its model, its readings).
    QStringList simulatorOptions;
    QProcess simulator;
    QProcess instrument;
};

} // namespace Testing
