/*
 * Sets up a function manager for tests, together with a recorder that writes the manager's signals
 * into a list of texts. Set-up takes the manager through power-on until DC volts is active, the
 * keys are unlocked and the list is empty. From there a test starts a change, waits while events
 * are processed, has the recorder complete the transaction and compares the recorded order.
 */
#include "FunctionManagerFixture.h"

#include "support/FunctionManagerSingletons.h"
#include "support/Passcodes.h"

using namespace Kestrune;

namespace Testing {

RecordingInguard::RecordingInguard(FunctionManager* pManager)
    : m_pManager(pManager)
{
    connect(pManager, &FunctionManager::beginHardwareUpdate, this, [this] {
        // Goes up on begin and down on end, so it is 0 when each begin has had its end.
        ++m_openTransactions;
        record(QStringLiteral("begin"));
    });
    connect(pManager, &FunctionManager::endHardwareUpdate, this, [this] {
        --m_openTransactions;
        record(QStringLiteral("end"));
    });
    connect(pManager, &FunctionManager::operationCompletePending, this,
        [this] { record(QStringLiteral("operation complete?")); });
    connect(pManager, &FunctionManager::triggerReading, this,
        [this](uint32_t count) { record(QStringLiteral("trigger reading %1").arg(count)); });
    connect(pManager, &FunctionManager::triggerAbort, this, [this] { record(QStringLiteral("trigger abort")); });
}

void RecordingInguard::attachOperations()
{
    // The function numbers run from 0 without gaps, so the loop counter can be cast to the enum.
    for (int fn = 0; fn < FunctionManager::PRIMARY_FUNCTION_COUNT; ++fn) {
        PrimaryOperation* pOperation = m_pManager->primaryOperation(FunctionManager::FUNCTION(fn));
        connect(pOperation, &PrimaryOperation::primaryInGuardFunctionChanged, this,
            [this](FunctionManager::FUNCTION function) { record(QStringLiteral("function %1").arg(function)); });
        connect(pOperation, &PrimaryOperation::inguardRangesChangeRequested, this,
            [this](uint8_t range) { record(QStringLiteral("range %1").arg(range)); });
    }
}

QStringList RecordingInguard::takeEvents()
{
    QStringList events;
    // The swap leaves the member list empty, so each call returns only what came since the one
    // before.
    events.swap(m_events);
    return events;
}

void FunctionManagerTest::SetUp()
{
    // The keys are locked from program start until the first transaction.
    FrontPanelManager::lockFrontPanelKeys();
    m_pManager = createFunctionManager(model());
    m_pInguard = new RecordingInguard(m_pManager);
    m_pInguard->attachOperations();

    // Power-on: the UI manager releases the lock and restores the last function.
    m_pManager->unlockFunctionChanges();
    ASSERT_EQ(m_pManager->gotoLastPrimaryFunction(), MR_OK);
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCV; }));
    // The transaction is completed only once the function is active; the keys are expected to
    // unlock after that.
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([] { return !FrontPanelManager::areFrontPanelKeysLocked(); }));
    // Drops the power-on events, so a test sees only its own.
    m_pInguard->takeEvents();
}

void FunctionManagerTest::TearDown()
{
    // The recorder goes first, as it holds a raw pointer to the manager.
    delete m_pInguard;
    deleteFunctionManager();
}

void FunctionManagerTest::knowPasscodes()
{
    m_root.write(AccessControl::PASSWORD_FILE, passwordFile());
    AccessControl::instance()->readPasswords(m_root.file(AccessControl::PASSWORD_FILE));
}

bool FunctionManagerTest::waitFor(std::function<bool()> const& condition)
{
    // Keeps the event loop running while it polls, and returns false after 5 seconds.
    return QTest::qWaitFor(condition, 5000);
}

// The change must answer MR_PENDING, so one that finishes at once or is refused fails here. A
// failed ASSERT leaves only this function; the calling test goes on.
void FunctionManagerTest::changeAndConfirm(std::function<MRESULT()> const& change, FunctionManager::FUNCTION fn)
{
    ASSERT_EQ(change(), MR_PENDING);
    ASSERT_TRUE(waitFor([this, fn] { return m_pManager->activePrimaryFunction() == fn; }));
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
}

} // namespace Testing
