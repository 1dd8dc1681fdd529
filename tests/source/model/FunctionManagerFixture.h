#pragma once

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "HighSpeed.h"
#include "RemoteManager.h"
#include "SecondaryOperation.h"
#include "primary/PrimaryOperation.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "support/QtPrinters.h"
#include "support/TemporaryRoot.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace Testing {

// Stands in for the I/O side: records what the function manager and its
// operations send towards the inguard, and plays the guard-crossing port's
// answers.
class RecordingInguard : public QObject
{
public:
    explicit RecordingInguard(Kestrune::FunctionManager* pManager);

    // Connects the signals of the operations that initialize() created.
    void attachOperations();

    // The port ended the function change's transaction in flight, or gave it up.
    void completeTransaction() { m_pManager->onIoTransactionComplete(true); }
    void failTransaction(short errorCode, QVector<quint16> const& carriedTypes)
    {
        m_pManager->onIoTransactionFailed(errorCode, carriedTypes, true);
    }

    QStringList takeEvents();
    int openTransactions() const { return m_openTransactions; }

private:
    void record(QString const& event) { m_events.append(event); }

    Kestrune::FunctionManager* m_pManager;
    QStringList m_events;
    int m_openTransactions = 0;
};

// A function manager with its collaborators, initialised as at power-on and
// then running DC volts with the lock released.
class FunctionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The model the instrument reports at power-on.
    virtual Kestrune::Capabilities::MODEL_NUMBER model() const { return Kestrune::Capabilities::MODEL_6170A; }

    // Lets queued signals run until the condition holds or 5 s pass.
    static bool waitFor(std::function<bool()> const& condition);

    // Runs the change to fn and then plays the inguard's confirmation.
    void changeAndConfirm(std::function<Kestrune::MRESULT()> const& change, Kestrune::FunctionManager::FUNCTION fn);

    // Writes the shared test password file and reads it again.
    void knowPasscodes();

    TemporaryRoot m_root;
    Kestrune::FunctionManager* m_pManager = nullptr;
    RecordingInguard* m_pInguard = nullptr;
};

} // namespace Testing
