/*
 * Checks how InputsOperation selects terminals, scan calculation, external guard and input delays
 * under the functions of a real manager. The results tell how far a request got: MR_PENDING when
 * it went out to the hardware, MR_OK when it was merely stored, MR_NO_CHANGE when the value was
 * already set, and an error when it was refused. The fixture writes the manager's begin and end
 * and the operation's own signals into one list, so tests can compare content and order together.
 * Deferral is the state to watch: while it is on, changes are stored until updateInGuardHardware()
 * sends them.
 */
#include "FunctionManagerFixture.h"
#include "InputsOperation.h"
#include "setup/RemotePorts.h"

#include <QStringList>

#include <cmath>
#include <limits>

using namespace Kestrune;
using Input = InputsOperation::INPUT_TYPE;

namespace {

// Starts with the inputs operation ready to send and its event list empty.
class InputsOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        // Must come first: the operation is fetched only after the base class has set up the
        // manager.
        FunctionManagerTest::SetUp();
        m_pInputs = InputsOperation::instance();
        ASSERT_NE(m_pInputs, nullptr);
        // The active function programs the inputs with its own hardware update.
        m_pInputs->updateInGuardHardware();

        // Connected last, so the hardware update above leaves no events in the list.
        recordSignals([this](QString const& event) { m_events << event; });
    }

    void recordSignals(std::function<void(QString const&)> const& record)
    {
        InputsOperation* p = m_pInputs;
        // Each lambda holds its own copy of the recorder, since the reference passed in need not
        // outlive this call. With no receiver object given, the connections last as long as their
        // sender.
        QObject::connect(m_pManager, &FunctionManager::beginHardwareUpdate, [record] { record("begin"); });
        QObject::connect(m_pManager, &FunctionManager::endHardwareUpdate, [record] { record("end"); });
        // A selection made by a setter is reported as "inputs", while a hardware refresh reports
        // the same value as "terminals".
        QObject::connect(p, &InputsOperation::inputsChanged, [record](int inputs) { record(QStringLiteral("inputs %1").arg(inputs)); });
        QObject::connect(p, &InputsOperation::terminalsChanged, [record](int terminals) { record(QStringLiteral("terminals %1").arg(terminals)); });
        QObject::connect(p, &InputsOperation::externalGuardingChanged, [record](int guard) { record(QStringLiteral("guard %1").arg(guard)); });
        QObject::connect(p, &InputsOperation::frontInputDelayChanged, [record](double delay) { record(QStringLiteral("front %1").arg(delay)); });
        QObject::connect(p, &InputsOperation::rearInputDelayChanged, [record](double delay) { record(QStringLiteral("rear %1").arg(delay)); });
    }

    QStringList takeEvents()
    {
        QStringList events;
        // The swap empties the member list, so each call returns what happened since the one
        // before.
        events.swap(m_events);
        return events;
    }

    InputsOperation* m_pInputs = nullptr;
    QStringList m_events;
};

TEST_F(InputsOperationTest, EachFunctionAcceptsItsTerminals)
{
    const unsigned all = 0xFF;
    // One bit stands for each terminals value from 0 to 7. Clearing bits 2, 3 and 4 gives 0xE3, so
    // for DCI value 2 is refused, as (0xE3 >> 2) & 1 is 0, and value 5 is accepted, as (0xE3 >> 5)
    // & 1 is 1.
    const unsigned noScans = all & ~0x1Cu;
    struct Case {
        std::function<MRESULT(FunctionManager*)> change;
        FunctionManager::FUNCTION function;
        unsigned accepted;
    };
    // DC volts stands last because the fixture starts in it. As the first entry it would return
    // MR_NO_CHANGE, with no change to confirm.
    const Case cases[] = {
        {&FunctionManager::setAcv, FunctionManager::FN_ACV, all},
        {&FunctionManager::setDci, FunctionManager::FN_DCI, noScans},
        {&FunctionManager::setPrt, FunctionManager::FN_PRT, noScans},
        {&FunctionManager::setCapacitance, FunctionManager::FN_CAPACITANCE, all},
        {&FunctionManager::setRfSensor, FunctionManager::FN_RF_POWER, 1u << InputsOperation::TERMINALS_EXTERNAL_PORT},
        {&FunctionManager::setDcv, FunctionManager::FN_DCV, all},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.function);
        changeAndConfirm([this, &c] { return c.change(m_pManager); }, c.function);
        for (int terminals = 0; terminals < 8; ++terminals) {
            const MRESULT expected = (c.accepted >> terminals) & 1u ? MR_OK : MR_NOT_SUPPORTED;
            EXPECT_EQ(m_pInputs->validateTerminalRequest(Input(terminals)), expected) << terminals;
        }
        // Values just outside the range are refused under every function listed, including those
        // that accept all eight terminals.
        EXPECT_EQ(m_pInputs->validateTerminalRequest(Input(8)), MR_NOT_SUPPORTED);
        EXPECT_EQ(m_pInputs->validateTerminalRequest(Input(-1)), MR_NOT_SUPPORTED);
    }
}

TEST_F(InputsOperationTest, RefusedTerminalsChangeNothing)
{
    changeAndConfirm([this] { return m_pManager->setRfSensor(); }, FunctionManager::FN_RF_POWER);
    // RF power selects the external port itself.
    EXPECT_EQ(m_pInputs->terminals(), InputsOperation::TERMINALS_EXTERNAL_PORT);
    // Drops what the function change itself caused, so that the empty list below speaks for the
    // two calls alone.
    takeEvents();
    EXPECT_EQ(m_pInputs->setTerminals(InputsOperation::TERMINALS_EXTERNAL_PORT), MR_NO_CHANGE);
    EXPECT_EQ(m_pInputs->setTerminals(InputsOperation::TERMINALS_FRONT), MR_NOT_SUPPORTED);
    EXPECT_EQ(m_pInputs->terminals(), InputsOperation::TERMINALS_EXTERNAL_PORT);
    EXPECT_EQ(takeEvents(), QStringList());

    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    EXPECT_EQ(m_pInputs->setTerminals(InputsOperation::TERMINALS_SCAN_DIVISION), MR_NOT_SUPPORTED);
    // The scan was refused before anything was stored. Had it gone through, the calculation would
    // have become the ratio, as it does in the next test.
    EXPECT_EQ(m_pInputs->scanCalculation(), InputsOperation::CALCULATION_DIFFERENCE);
}

TEST_F(InputsOperationTest, ScanSelectionAndCalculationFollowEachOther)
{
    // Choosing a scan sets the calculation that belongs to it, here division and ratio.
    EXPECT_EQ(m_pInputs->setTerminals(InputsOperation::TERMINALS_SCAN_DIVISION), MR_PENDING);
    EXPECT_EQ(m_pInputs->scanCalculation(), InputsOperation::CALCULATION_RATIO);
    EXPECT_TRUE(m_pInputs->isRatio());

    // A scan calculation picks the matching scan and asks for it.
    EXPECT_EQ(m_pInputs->setScanCalculation(InputsOperation::CALCULATION_DIFFERENCE), MR_PENDING);
    EXPECT_EQ(m_pInputs->terminals(), InputsOperation::TERMINALS_SCAN_DIFFERENCE);
    EXPECT_FALSE(m_pInputs->isRatio());
    // Division goes out as 3 and difference as 2. The change of calculation causes one request,
    // and terminal selections carry no begin or end of their own.
    EXPECT_EQ(takeEvents(), QStringList({"inputs 3", "inputs 2"}));

    // Outside a scan it is only stored.
    EXPECT_EQ(m_pInputs->setRear(), MR_PENDING);
    // The rear inputs are not a scan, so there is nothing to send and the result is MR_OK instead
    // of MR_PENDING.
    EXPECT_EQ(m_pInputs->setScanCalculation(InputsOperation::CALCULATION_DEVIATION), MR_OK);
    EXPECT_EQ(m_pInputs->terminals(), InputsOperation::TERMINALS_REAR);
    EXPECT_EQ(m_pInputs->scanCalculation(), InputsOperation::CALCULATION_DEVIATION);
    EXPECT_EQ(m_pInputs->setScanCalculation(InputsOperation::CALCULATION_DEVIATION), MR_NO_CHANGE);
    // Refused before it is stored, so the deviation chosen above survives.
    EXPECT_EQ(m_pInputs->setScanCalculation(InputsOperation::SCAN_CALCULATION(3)), MR_INV_PARAM);
    EXPECT_EQ(m_pInputs->scanCalculation(), InputsOperation::CALCULATION_DEVIATION);
    EXPECT_EQ(takeEvents(), QStringList({"inputs 1"}));
}

TEST_F(InputsOperationTest, ExtendedInputsReturnToTheSelectionBefore)
{
    ASSERT_EQ(m_pInputs->setRear(), MR_PENDING);
    // The rear selection is kept as the previous one while the extended input is in use, and
    // setTerminalsToLastSetting() goes back to it.
    ASSERT_EQ(m_pInputs->setTerminals(InputsOperation::TERMINALS_REAR_BNC), MR_PENDING);
    EXPECT_TRUE(m_pInputs->isExtended());
    EXPECT_TRUE(m_pInputs->isPrevRear());
    EXPECT_EQ(m_pInputs->setTerminalsToLastSetting(), MR_PENDING);
    EXPECT_EQ(m_pInputs->terminals(), InputsOperation::TERMINALS_REAR);

    ASSERT_EQ(m_pInputs->disableRouting(), MR_PENDING);
    EXPECT_TRUE(m_pInputs->isRoutingDisabled());
    // Disabling the routing overwrites the previous selection too, so the rear inputs are no
    // longer remembered.
    EXPECT_EQ(m_pInputs->previousTerminals(), InputsOperation::TERMINALS_ISOLATED);
}

TEST_F(InputsOperationTest, DelayLimitsAndSteps)
{
    using Setter = MRESULT (InputsOperation::*)(double);
    using Getter = double (InputsOperation::*)() const;
    struct Delay {
        Setter set;
        Getter get;
    };
    // The stored value is what the getter returns after the call. For a refused request that is
    // the value from before, so the order of the rows matters.
    struct Case {
        double seconds;
        MRESULT result;
        double stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits are 0 and 65000, both allowed. NaN compares false with either limit, so it must
    // be refused on purpose. Accepted values are cut, not rounded, to three significant digits:
    // 9.999 becomes 9.99 and 12.345 becomes 12.3. 0.1004 is cut to 0.1, which is already stored,
    // and so counts as no change.
    const Case cases[] = {
        {65000.5, MR_OUTSIDE_LIMITS, 0.1},
        {-0.001, MR_OUTSIDE_LIMITS, 0.1},
        {nan, MR_OUTSIDE_LIMITS, 0.1},
        {0.1004, MR_NO_CHANGE, 0.1},
        {1.234, MR_OK, 1.23},
        {0.12345, MR_OK, 0.123},
        {12.345, MR_OK, 12.3},
        {9.999, MR_OK, 9.99},
        {65000.0, MR_OK, 65000.0},
        {0.0, MR_OK, 0.0},
    };
    // Both delays run through the same rows. This works because the second still holds its own
    // default of 0.1 when its turn comes.
    for (Delay const& delay : {Delay{&InputsOperation::setFrontDelayPeriod, &InputsOperation::frontDelayPeriod},
             Delay{&InputsOperation::setRearDelay, &InputsOperation::rearDelay}}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.seconds);
            EXPECT_EQ((m_pInputs->*delay.set)(c.seconds), c.result);
            EXPECT_DOUBLE_EQ((m_pInputs->*delay.get)(), c.stored);
        }
    }
    // Both delays are automatic: the periods are only stored.
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(InputsOperationTest, ManualDelaysAreSentInATransaction)
{
    // Switching to manual sends the stored period, which is still the default of 0.1.
    EXPECT_EQ(m_pInputs->setFrontDelayState(InputsOperation::DELAY_MANUAL), MR_PENDING);
    EXPECT_EQ(m_pInputs->setFrontDelayState(InputsOperation::DELAY_MANUAL), MR_NO_CHANGE);
    // Under manual delay a new period goes out at once; under automatic it would just be stored.
    EXPECT_EQ(m_pInputs->setFrontDelayPeriod(2.5), MR_PENDING);
    EXPECT_EQ(m_pInputs->setFrontDelayState(InputsOperation::DELAY_AUTOMATIC), MR_PENDING);
    EXPECT_EQ(m_pInputs->setRearDelayState(InputsOperation::INPUT_DELAY(2)), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(m_pInputs->setRearDelayState(InputsOperation::DELAY_MANUAL), MR_PENDING);
    EXPECT_TRUE(m_pInputs->isFrontDelayAutomatic());
    EXPECT_FALSE(m_pInputs->isRearDelayAutomatic());
    // Automatic is sent as a delay of -1. There are four transactions for six calls: the repeated
    // and the refused request open none.
    EXPECT_EQ(takeEvents(), QStringList({"begin", "front 0.1", "end", "begin", "front 2.5", "end", "begin",
                                "front -1", "end", "begin", "rear 0.1", "end"}));
}

TEST_F(InputsOperationTest, ExternalGuarding)
{
    QStringList texts;
    QObject::connect(m_pInputs, &InputsOperation::externalGuardSettingChanged, [&texts](QString const& text) { texts << text; });
    EXPECT_EQ(m_pInputs->setExternalGuarding(InputsOperation::GUARD_ON), MR_PENDING);
    EXPECT_EQ(m_pInputs->setExternalGuarding(InputsOperation::GUARD_ON), MR_NO_CHANGE);
    // Only off and on exist on the wire.
    EXPECT_EQ(m_pInputs->setExternalGuarding(InputsOperation::GUARD(2)), MR_INV_PARAM);
    EXPECT_TRUE(m_pInputs->isExternalGuardingEnabled());
    // The key handler reverses the current state, so guarding goes from on to off here.
    m_pInputs->onToggleExternalGuard(KeyIndexes());
    EXPECT_FALSE(m_pInputs->isExternalGuardingEnabled());
    // The repeated and the refused setting leave no trace, neither in the transactions nor in the
    // texts.
    EXPECT_EQ(takeEvents(), QStringList({"begin", "guard 1", "end", "begin", "guard 0", "end"}));
    EXPECT_EQ(texts, QStringList({"ON", "OFF"}));
}

TEST_F(InputsOperationTest, DeferredChangesWaitForTheHardwareRefresh)
{
    m_pInputs->deferUpdates();
    // While updates are deferred, calls that would otherwise return MR_PENDING return MR_OK.
    EXPECT_EQ(m_pInputs->setRear(), MR_OK);
    EXPECT_EQ(m_pInputs->setExternalGuarding(InputsOperation::GUARD_ON), MR_OK);
    EXPECT_EQ(m_pInputs->setFrontDelayState(InputsOperation::DELAY_MANUAL), MR_OK);
    EXPECT_EQ(m_pInputs->setFrontDelayPeriod(3.0), MR_OK);
    EXPECT_TRUE(takeEvents().isEmpty());

    m_pInputs->updateInGuardHardware();
    EXPECT_FALSE(m_pInputs->isHardwareUpdateDeferred());
    // The refresh sends the whole state and not just what was changed: the rear delay goes out as
    // -1 although it was not touched. The signals have no begin or end around them.
    EXPECT_EQ(takeEvents(), QStringList({"guard 1", "terminals 1", "front 3", "rear -1"}));
    // The refresh has ended the deferral, so this change is sent directly again.
    EXPECT_EQ(m_pInputs->setFront(), MR_PENDING);
}

TEST_F(InputsOperationTest, PowerCycleDefaults)
{
    // Moves the settings away from their defaults first, so that the checks below cannot pass by
    // chance.
    ASSERT_EQ(m_pInputs->setTerminals(InputsOperation::TERMINALS_SCAN_DEVIATION), MR_PENDING);
    ASSERT_EQ(m_pInputs->setExternalGuarding(InputsOperation::GUARD_ON), MR_PENDING);
    ASSERT_EQ(m_pInputs->setRearDelayState(InputsOperation::DELAY_MANUAL), MR_PENDING);
    ASSERT_EQ(m_pInputs->setRearDelay(7.0), MR_PENDING);
    m_pInputs->setPowerCycleDefaults(false);
    EXPECT_EQ(m_pInputs->terminals(), InputsOperation::TERMINALS_FRONT);
    EXPECT_EQ(m_pInputs->previousTerminals(), InputsOperation::TERMINALS_FRONT);
    EXPECT_EQ(m_pInputs->scanCalculation(), InputsOperation::CALCULATION_DIFFERENCE);
    EXPECT_FALSE(m_pInputs->isExternalGuardingEnabled());
    EXPECT_TRUE(m_pInputs->isRearDelayAutomatic());
    EXPECT_DOUBLE_EQ(m_pInputs->rearDelay(), 0.1);
    // The defaults are stored and not sent. The operation stays deferred until the next hardware
    // refresh.
    EXPECT_TRUE(m_pInputs->isHardwareUpdateDeferred());

    // The 3458A emulation keeps the terminals over a reset.
    RemotePorts ports;
    RemotePorts::m_pInstance = &ports;
    ports.onEmulationChangeComplete(RemotePorts::EMULATION_3458);
    // MR_OK, because the defaults set above left the operation deferred.
    ASSERT_EQ(m_pInputs->setRear(), MR_OK);
    m_pInputs->setPowerCycleDefaults(false);
    // Cleared before the local ports object goes out of scope, so that the static pointer does not
    // outlive it.
    RemotePorts::m_pInstance = nullptr;
    EXPECT_TRUE(m_pInputs->isRear());
    EXPECT_TRUE(m_pInputs->isPrevRear());
}

TEST(InputsOperationLabels, OutOfRangeValues)
{
    EXPECT_EQ(InputsOperation::convertToStringEnum(InputsOperation::TERMINALS_EXTERNAL_PORT), STR_EXT_PORT);
    // Out-of-range values get a fixed answer per type: no text for terminals, off for the guard
    // and manual for the delay.
    EXPECT_EQ(InputsOperation::convertToStringEnum(Input(8)), STR_NULL);
    EXPECT_EQ(InputsOperation::guardAsStringIndex(InputsOperation::GUARD(2)), STR_SK_OFF);
    EXPECT_EQ(InputsOperation::convertToStringEnum(InputsOperation::INPUT_DELAY(3)), STR_SK_MANUAL);
    // The front inputs are not a scan, and deviation is what such values fall back to. The result
    // means something only when isScanRequest() is true for the same terminals.
    EXPECT_EQ(InputsOperation::scanCalculationFromTerminalSetting(InputsOperation::TERMINALS_FRONT),
        InputsOperation::CALCULATION_DEVIATION);
    EXPECT_FALSE(InputsOperation::isScanRequest(Input(9)));
}

} // namespace
