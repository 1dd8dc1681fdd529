#pragma once

#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "HighSpeed.h"
#include "InguardSimulator.h"
#include "IoManager.h"
#include "PseudoTerminal.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSetupOperation.h"
#include "support/RecordingRemoteConditions.h"
#include "support/RecordingScreen.h"
#include "support/QtPrinters.h"
#include "support/TemporaryRoot.h"

#include <QObject>
#include <QVector>

#include <gtest/gtest.h>

#include <functional>

namespace Testing {

// The bytes of one command as the instrument builds it.
QByteArray commandBytes(unsigned short type, double value = 0.0);

// An I/O manager on its own thread whose guard-crossing port is a pty of a
// temporary root, played by the simulated inguard. Signals of the manager are
// counted on the test thread.
class IoManagerTest : public ::testing::Test
{
protected:
    // Commands the port writes when it opens, before start-up proper.
    static constexpr int RESYNCHRONISING_COMMANDS = 2;

    void SetUp() override;
    void TearDown() override;

    static bool waitFor(std::function<bool()> const& condition);

    // Starts the thread and waits until the manager asks the UI to continue.
    void startThread();
    // The whole power-on: thread, model reply and the model areas.
    void startUp();
    // Runs `call` on the manager's thread and waits until it has run.
    void onIoThread(std::function<void()> const& call);
    // Waits until no command list is being built, waits or is in flight, so
    // the inguard's readings count again.
    bool waitUntilReadingsCount();
    // Makes the simulated inguard answer the next temperature query with `bytes`.
    void inguardSays(QByteArray const& bytes);
    // The commands the inguard received after the port's resynchronising list.
    QVector<Kestrune::InGuardMessage> received() const;

    TemporaryRoot root;
    RecordingScreen screen;
    RecordingRemoteConditions conditions;
    Kestrune::simulation::PseudoTerminal terminal;
    Kestrune::simulation::InguardSimulator simulator{terminal.master()};
    Kestrune::Capabilities* capabilities = nullptr;
    Kestrune::IoManager* io = nullptr;
    QObject receiver;

    int continued = 0;
    int completed = 0;
    int readingsCompleted = 0;
    QVector<double> primaryReadings;
    QVector<uint16_t> triggerStates;
    QVector<bool> referenceClockWarnings;
};

// The I/O manager with the model whose settings it relays: the function
// manager's operations, the front panel's unlock step and the trigger output
// live on the test thread.
class IoManagerRelays : public IoManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Kestrune::TriggerSetupOperation* triggerSetup() const;
    // The power-on's last step: DC volts enabled and its list confirmed.
    void restoreLastFunction();
    // Passes once the inguard's latest commands are one list of `commands`;
    // otherwise shows what it got.
    ::testing::AssertionResult lastListIs(QVector<QByteArray> const& commands);
    // Passes once the lists sent since `before` (a count of received
    // commands) are `expected`, in any order; otherwise shows what was sent.
    ::testing::AssertionResult listsSince(int before, QVector<QVector<QByteArray>> expected);
    // Passes once `expected` is among the lists sent since `before`.
    ::testing::AssertionResult listSentSince(int before, QVector<QByteArray> const& expected);

    Kestrune::AccessControl accessControl;
    Kestrune::HighSpeed highSpeed;
    Kestrune::FrontPanelEvents keyFilter;
    Kestrune::FrontPanelManager frontPanel;
    Kestrune::FunctionManager functions;
    Kestrune::TriggerOutput triggerOutput;
};

// The relays with the power-on's last step done: DC volts runs unlocked, and
// whatever the simulated inguard streams stops with the test.
class RunningRelays : public IoManagerRelays
{
protected:
    void SetUp() override;
    void TearDown() override;

    void waitUntilUnlocked();
};

} // namespace Testing
