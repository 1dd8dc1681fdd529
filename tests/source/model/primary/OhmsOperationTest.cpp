/*
 * Exercises the resistance operation, directly and through the function manager, and checks what
 * its mode, sensing, current drive and filter changes send towards the inguard. The fixture
 * funnels the signals of both objects into one list of strings, so a test can compare a complete
 * bracketed update in order, and takeEvents() empties that list between steps. Tests that expect
 * such signals call enableOhms() first, because a change made while resistance is inactive is
 * stored and sends nothing. Other tests cover what depends on the mode: range tables, scans,
 * zeroing, terminal lamps and the high-voltage warning.
 */
#include "source/model/FunctionManagerFixture.h"

#include "FormattedReading.h"
#include "HighSpeed.h"
#include "InputsOperation.h"
#include "UiManager.h"
#include "UiRangeHelpers.h"
#include "primary/OhmsOperation.h"
#include "adapters/OhmsSettingsAdapter.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/GlobalSetupOperation.h"

#include <QSignalSpy>

#include <functional>

using namespace Kestrune;

namespace {

// Pick-list entries of the resistance modes.
constexpr int TWO_WIRE_NORMAL = 0;
constexpr int FOUR_WIRE_NORMAL = 1;
constexpr int FOUR_WIRE_TRUE = 2;
constexpr int TWO_WIRE_HIGH_VOLTAGE = 3;
constexpr int FOUR_WIRE_HIGH_VOLTAGE = 4;

// The resistance operation with its settings towards the inguard recorded
// among the function manager's brackets.
class OhmsOperationTest : public Testing::FunctionManagerTest
{
protected:
    // The instance pointer is set before the base set-up runs, so it is already valid there. The
    // recorders are connected after it, so signals sent during the base set-up do not enter the
    // list.
    void SetUp() override
    {
        UiManager::m_pInstance = &m_uiManager;
        FunctionManagerTest::SetUp();
        QObject::connect(inputs(), &InputsOperation::inputsChanged, &m_uiManager, &UiManager::onInputsChanged);
        // The recorder captures the fixture and is copied into the slots below. They use
        // m_uiManager as context object, so the connections end with it.
        auto record = [this](QString const& event) { m_events.append(event); };
        QObject::connect(m_pManager, &FunctionManager::beginHardwareUpdate, &m_uiManager, [=] { record("begin"); });
        QObject::connect(m_pManager, &FunctionManager::endHardwareUpdate, &m_uiManager, [=] { record("end"); });
        // Enums are recorded as numbers, which is why the expected lists read "mode 1" or "sense
        // 2".
        QObject::connect(ohms(), &OhmsOperation::ohmsModeChanged, &m_uiManager,
            [=](OhmsSenseGroup::OHMS_MODE mode) { record(QStringLiteral("mode %1").arg(mode)); });
        QObject::connect(ohms(), &OhmsOperation::terminalSenseChanged, &m_uiManager,
            [=](OperationBase::TERMINAL_SENSING sensing) { record(QStringLiteral("sense %1").arg(sensing)); });
        QObject::connect(ohms(), &OhmsOperation::ohmsCurrentDriveChanged, &m_uiManager,
            [=](OhmsSenseGroup::OHMS_CURRENT_DRIVE drive) { record(QStringLiteral("drive %1").arg(drive)); });
        QObject::connect(ohms(), &OhmsOperation::ohmsFilterChanged, &m_uiManager,
            [=](OhmsOperation::OHMS_FILTER filter) { record(QStringLiteral("filter %1").arg(filter)); });
    }

    // The pointer is cleared last, so it stays valid during the base tear-down and does not
    // outlive the member it points at.
    void TearDown() override
    {
        FunctionManagerTest::TearDown();
        UiManager::m_pInstance = nullptr;
    }

    OhmsOperation* ohms() const { return OhmsOperation::instance(); }
    InputsOperation* inputs() const { return InputsOperation::instance(); }

    // Confirms the change to resistance and then discards what it sent, so the caller's next
    // takeEvents() shows the caller's own steps.
    void enableOhms()
    {
        changeAndConfirm([this] { return m_pManager->setOhms(); }, FunctionManager::FN_OHMS);
        takeEvents();
    }

    // What went towards the inguard, ranges and brackets aside.
    QStringList takeEvents()
    {
        m_pInguard->takeEvents();
        QStringList events;
        // The swap hands the recorded events over and leaves the member empty, so two calls in a
        // row give the events once.
        events.swap(m_events);
        return events;
    }

    // Whether the high-speed gate sees its not-true-ohms condition met: with
    // every other condition met the mode follows it alone.
    static bool isNotTrueOhmsConditionMet()
    {
        // Raises the other flags and leaves HS_NOT_TRUE_OHMS as the operation set it, so the
        // returned state is that of this one flag. The raised flags are not restored here, so
        // later code in the same test still sees them.
        HighSpeed* pHighSpeed = HighSpeed::instance();
        for (std::size_t flag = 0; flag < HighSpeed::FLAG_COUNT; ++flag) {
            if (flag != HighSpeed::HS_NOT_TRUE_OHMS)
                pHighSpeed->set(HighSpeed::HIGHSPEED_FLAG(flag), true);
        }
        return pHighSpeed->isHighSpeedActivated();
    }

    UiManager m_uiManager;
    QStringList m_events;
};

} // namespace

TEST_F(OhmsOperationTest, PowerOnStateListsAndAdapter)
{
    EXPECT_EQ(ohms(), m_pManager->primaryOperation(FunctionManager::FN_OHMS));
    EXPECT_EQ(ohms()->terminalSense(), OperationBase::TWO_WIRE);
    EXPECT_TRUE(ohms()->isNormalOhms());
    EXPECT_EQ(ohms()->modeAsIndex(), TWO_WIRE_NORMAL);
    EXPECT_EQ(ohms()->filter(), OhmsOperation::FILTER_OFF);
    EXPECT_DOUBLE_EQ(ohms()->acquisitionSettings()->minimumApertureTime(), 0.0001);
    EXPECT_EQ(ohms()->rangeLabelsList(), UiRangeHelpers::normalOhmsRangeList());
    EXPECT_EQ(ohms()->resolutionLabelsList(), UiRangeHelpers::fullResolutionDigitsList());
    EXPECT_EQ(OhmsOperation::modeLabelsList().size(), 5);
    EXPECT_EQ(ohms()->remoteFunctionName(), "RES");

    // The cast has to succeed before the adapter is used, hence the assertion. The last check
    // shows that a second request returns the same object.
    auto* pAdapter = qobject_cast<OhmsSettingsAdapter*>(ohms()->settingsAdapter());
    ASSERT_NE(pAdapter, nullptr);
    EXPECT_EQ(pAdapter->screenEntryIndex(), 0);
    EXPECT_EQ(ohms()->settingsAdapter(), pAdapter);
}

TEST_F(OhmsOperationTest, EachPickListEntrySelectsItsSensingAndMode)
{
    enableOhms();
    struct Case
    {
        int index;
        OperationBase::TERMINAL_SENSING sensing;
        OhmsSenseGroup::OHMS_MODE mode;
        // The remote name follows the sensing and not the mode: the two-wire rows expect RES and
        // the four-wire rows FRES, whether normal, true or high voltage.
        char const* remoteName;
    };
    // Two-wire normal is the power-on state, so it comes last: as the first row it would change
    // nothing and the check for one "begin" would fail. Each row must differ from the one before
    // it, and the checks after the loop rely on ending in two-wire normal.
    const Case cases[] = {
        {FOUR_WIRE_NORMAL, OperationBase::FOUR_WIRE, OhmsSenseGroup::NORMAL_OHMS, "FRES"},
        {FOUR_WIRE_TRUE, OperationBase::FOUR_WIRE, OhmsSenseGroup::TRUE_OHMS, "FRES"},
        {TWO_WIRE_HIGH_VOLTAGE, OperationBase::TWO_WIRE, OhmsSenseGroup::HIGH_VOLTAGE_OHMS, "RES"},
        {FOUR_WIRE_HIGH_VOLTAGE, OperationBase::FOUR_WIRE, OhmsSenseGroup::HIGH_VOLTAGE_OHMS, "FRES"},
        {TWO_WIRE_NORMAL, OperationBase::TWO_WIRE, OhmsSenseGroup::NORMAL_OHMS, "RES"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.index);
        ohms()->onOhmsModeSelected(c.index);
        EXPECT_EQ(ohms()->terminalSense(), c.sensing);
        EXPECT_EQ(ohms()->mode(), c.mode);
        EXPECT_EQ(ohms()->modeAsIndex(), c.index);
        EXPECT_EQ(ohms()->remoteFunctionName(), c.remoteName);
        const QStringList events = takeEvents();
        // Mode and sensing may both change in one selection, yet they must share one bracket. Two
        // brackets would give a count of 2.
        EXPECT_EQ(events.count("begin"), 1) << "one restart";
        EXPECT_TRUE(events.contains(QStringLiteral("mode %1").arg(c.mode)));
        EXPECT_TRUE(events.contains(QStringLiteral("sense %1").arg(c.sensing)));
    }
    // Entries without a mode are ignored, and choosing the present one again sends nothing.
    ohms()->onOhmsModeSelected(5);
    ohms()->onOhmsModeSelected(-1);
    ohms()->onOhmsModeSelected(TWO_WIRE_NORMAL);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(OhmsOperationTest, TrueOhmsSendsTheFilterOffButKeepsIt)
{
    enableOhms();
    // On is stored and sent here, in normal ohms, which gives the test a value that true ohms must
    // hold back and later give back.
    ASSERT_EQ(ohms()->setFilter(OhmsOperation::FILTER_ON), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "filter 1", "end"}));

    ohms()->onOhmsModeSelected(FOUR_WIRE_TRUE);
    // A mode change sends the whole set in a fixed order: mode, sensing, drive, filter. The filter
    // goes out as 0 while filter() still reports on, so the stored choice and the sent value
    // differ in true ohms.
    EXPECT_EQ(takeEvents(), QStringList({"begin", "mode 1", "sense 2", "drive 0", "filter 0", "end"}));
    EXPECT_EQ(ohms()->filter(), OhmsOperation::FILTER_ON);
    // A filter change in true ohms still sends off.
    ASSERT_EQ(ohms()->setFilter(OhmsOperation::FILTER_OFF), MR_PENDING);
    // Off and on are both real changes to the stored value, so each opens its own bracket, but
    // both send "filter 0". The stored value ends as on.
    ASSERT_EQ(ohms()->setFilter(OhmsOperation::FILTER_ON), MR_PENDING);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "filter 0", "end", "begin", "filter 0", "end"}));

    ohms()->onOhmsModeSelected(FOUR_WIRE_NORMAL);
    // Leaving true ohms sends the stored choice again, so the filter returns as 1 without another
    // call to setFilter().
    EXPECT_EQ(takeEvents(), QStringList({"begin", "mode 0", "sense 2", "drive 0", "filter 1", "end"}));
}

TEST_F(OhmsOperationTest, LowCurrentIsKeptPerMode)
{
    enableOhms();
    ohms()->onOhmsModeSelected(FOUR_WIRE_NORMAL);
    takeEvents();
    // The toggle flips the drive of the mode in force, four-wire normal, from 0 to 1. No mode or
    // sensing is sent with it.
    ohms()->onOhmsToggleCurrentDrive(KeyIndexes());
    EXPECT_EQ(takeEvents(), QStringList({"begin", "drive 1", "end"}));
    EXPECT_TRUE(ohms()->isLowCurrentDrive());

    ohms()->onOhmsModeSelected(FOUR_WIRE_TRUE);
    EXPECT_FALSE(ohms()->isLowCurrentDrive());
    // Low drive is now chosen separately in four-wire true. The choice made in four-wire normal
    // did not carry over, as the check above shows.
    ASSERT_EQ(ohms()->setCurrentDrive(OhmsSenseGroup::LOW_DRIVE), MR_PENDING);

    // True ohms while scanning keeps a choice of its own (a manual range lets the scan in).
    ohms()->onRangeSelected(2);
    // Scanning switches to another stored drive, still normal, and going back to the front
    // terminals brings the low drive of true ohms back.
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_PENDING);
    EXPECT_FALSE(ohms()->isLowCurrentDrive());
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_FRONT), MR_PENDING);
    EXPECT_TRUE(ohms()->isLowCurrentDrive());

    ohms()->onOhmsModeSelected(FOUR_WIRE_NORMAL);
    EXPECT_TRUE(ohms()->isLowCurrentDrive());
    // Asks for the two-wire drive while four-wire is in force. It was never toggled, so low drive
    // in one sensing must not leak into the other.
    EXPECT_FALSE(ohms()->currentDrive(OperationBase::TWO_WIRE) == OhmsSenseGroup::LOW_DRIVE);
}

TEST_F(OhmsOperationTest, HighVoltageDisablesLowCurrentAndRaisesTheWarning)
{
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    ASSERT_NE(pSetup, nullptr);
    // The spies are built before resistance is enabled, because the change of function itself is
    // expected to report the warning as off.
    QSignalSpy warning(pSetup, &GlobalSetupOperation::highVoltageWarning);
    QSignalSpy disabled(ohms(), &OhmsOperation::disableLoISoftkey);
    QList<INTERNATIONAL_STRING> caption;
    QObject::connect(ohms(), &OhmsOperation::ohmsCurrentDriveTextChanged, &m_uiManager,
        [&caption](INTERNATIONAL_STRING text) { caption.append(text); });
    enableOhms();
    ASSERT_FALSE(warning.isEmpty());
    EXPECT_FALSE(warning.last().at(0).toBool());

    ohms()->onOhmsModeSelected(TWO_WIRE_HIGH_VOLTAGE);
    EXPECT_TRUE(warning.last().at(0).toBool());
    ohms()->updateRangeLists(ohms()->rangingTables());
    // Captions sent up to here are dropped, so the emptiness check below judges the toggle alone.
    caption.clear();
    ohms()->onOhmsToggleCurrentDrive(KeyIndexes());
    ASSERT_FALSE(disabled.isEmpty());
    EXPECT_TRUE(disabled.last().at(0).toBool());
    EXPECT_TRUE(caption.isEmpty()) << "no caption while disabled";

    // Back in normal ohms the warning is withdrawn, and the same key works again: it reports the
    // softkey as enabled and sends the caption for on.
    ohms()->onOhmsModeSelected(TWO_WIRE_NORMAL);
    EXPECT_FALSE(warning.last().at(0).toBool());
    ohms()->onOhmsToggleCurrentDrive(KeyIndexes());
    EXPECT_FALSE(disabled.last().at(0).toBool());
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(caption.last(), STR_SK_ON);
}

TEST_F(OhmsOperationTest, SettersRefuseValuesWithoutAMeaningAndSendNothing)
{
    // Resistance is made active first. Otherwise an empty event list would prove nothing, since
    // inactive changes send nothing either.
    enableOhms();
    EXPECT_EQ(ohms()->setMode(OhmsSenseGroup::OHMS_MODE(3), true), MR_INV_PARAM);
    EXPECT_EQ(ohms()->setMode(OperationBase::FOUR_WIRE, OhmsSenseGroup::OHMS_MODE(3)), MR_INV_PARAM);
    EXPECT_EQ(ohms()->setCurrentDrive(OhmsSenseGroup::OHMS_CURRENT_DRIVE(2)), MR_INV_PARAM);
    EXPECT_EQ(ohms()->setFilter(OhmsOperation::OHMS_FILTER(2)), MR_INV_PARAM);
    EXPECT_TRUE(takeEvents().isEmpty());
    // The getters confirm that a refused value was not stored before the error was returned.
    EXPECT_TRUE(ohms()->isNormalOhms());
    EXPECT_EQ(ohms()->currentDrive(), OhmsSenseGroup::NORMAL_DRIVE);
    EXPECT_EQ(ohms()->filter(), OhmsOperation::FILTER_OFF);
}

TEST_F(OhmsOperationTest, InactiveChangesAreOnlyStored)
{
    // Resistance is not enabled in this test, so the setters answer MR_OK instead of MR_PENDING.
    // The low drive is stored for two-wire normal, the state in force at this point.
    EXPECT_EQ(ohms()->setCurrentDrive(OhmsSenseGroup::LOW_DRIVE), MR_OK);
    EXPECT_EQ(ohms()->setFilter(OhmsOperation::FILTER_ON), MR_OK);
    EXPECT_EQ(ohms()->setMode(OperationBase::FOUR_WIRE, OhmsSenseGroup::TRUE_OHMS), MR_OK);
    EXPECT_EQ(ohms()->setMode(OperationBase::FOUR_WIRE, OhmsSenseGroup::TRUE_OHMS), MR_NO_CHANGE);
    // The mode call above already moved the sensing to four-wire, so asking for it again is no
    // change.
    EXPECT_EQ(ohms()->setTerminalSense(OperationBase::FOUR_WIRE), MR_NO_CHANGE);
    EXPECT_TRUE(ohms()->isTrueOhms());
    EXPECT_TRUE(takeEvents().isEmpty());

    // The power-cycle defaults return to 2-wire normal, normal drives, filter off.
    ohms()->setPowerCycleDefaults(false);
    EXPECT_EQ(ohms()->terminalSense(), OperationBase::TWO_WIRE);
    EXPECT_TRUE(ohms()->isNormalOhms());
    // The four-wire group is checked as well as the active one, because true ohms was stored there
    // and would come back with the next change to four-wire.
    EXPECT_TRUE(ohms()->senseGroup(OperationBase::FOUR_WIRE)->isNormalOhmsMode());
    EXPECT_FALSE(ohms()->isLowCurrentDrive());
    EXPECT_EQ(ohms()->filter(), OhmsOperation::FILTER_OFF);
    EXPECT_TRUE(isNotTrueOhmsConditionMet()) << "the reset left true ohms";
}

TEST_F(OhmsOperationTest, TrueOhmsReadingsStayOnOneRange)
{
    enableOhms();
    ohms()->onOhmsModeSelected(FOUR_WIRE_TRUE);
    EXPECT_FALSE(isNotTrueOhmsConditionMet());
    DevorizeRanges* pRanges = ohms()->rangingTables();
    pRanges->setResolutionAsDigits(5);
    // The acknowledged range has index 3. It must reach the tables in use and also the separate
    // ones that true ohms uses while scanning, together with the resolution of 5 digits set just
    // before.
    ohms()->inguardRangeChangeAcknowledged({3, 0, 0, 0});

    OhmsSenseGroup* pFourWire = ohms()->senseGroup(OperationBase::FOUR_WIRE);
    DevorizeRanges* pScanRanges = pFourWire->reading(OhmsSenseGroup::TRUE_OHMS, true)->ranges();
    // If both pointers named the same tables, the comparisons below would hold without anything
    // having been carried over.
    ASSERT_NE(pScanRanges, pRanges);
    EXPECT_EQ(pScanRanges->inguardIndex(), 3);
    EXPECT_EQ(pScanRanges->resolutionAsDigits(), 5);

    // So a scan starts on the range in force.
    const uint8_t row = pRanges->devorizeIndex();
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_PENDING);
    ASSERT_EQ(ohms()->rangingTables(), pScanRanges);
    EXPECT_EQ(pScanRanges->devorizeIndex(), row);
}

TEST_F(OhmsOperationTest, TrueOhmsRangingByItselfRefusesScans)
{
    enableOhms();
    ohms()->onOhmsModeSelected(FOUR_WIRE_TRUE);
    // Position 0 makes the range follow the input, as the assertion confirms; position 2, used
    // further down, is a manual range.
    ohms()->onRangeSelected(0);
    ASSERT_TRUE(ohms()->isInguardAutoRangingActive());
    EXPECT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIVISION), MR_NOT_SUPPORTED);
    // The rear terminals are still accepted in the same state, so the refusal concerns scans and
    // not terminal changes as such.
    EXPECT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_REAR), MR_PENDING);

    // Normal ohms ranging by itself, and true ohms on a manual range, accept them.
    ohms()->onOhmsModeSelected(FOUR_WIRE_NORMAL);
    ohms()->onRangeSelected(0);
    EXPECT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIVISION), MR_PENDING);
    // Leaves the scan before the mode changes, so the last call enters a scan anew instead of
    // finding one in force.
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_FRONT), MR_PENDING);
    ohms()->onOhmsModeSelected(FOUR_WIRE_TRUE);
    ohms()->onRangeSelected(2);
    EXPECT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIVISION), MR_PENDING);
}

TEST_F(OhmsOperationTest, FunctionManagerSelectionsSetModeAndSensing)
{
    struct Case
    {
        char const* name;
        // Holds a pointer to a member function; the manager is passed as its first argument when
        // the row is run.
        std::function<MRESULT(FunctionManager*)> select;
        OperationBase::TERMINAL_SENSING sensing;
        OhmsSenseGroup::OHMS_MODE mode;
    };
    // The loop does not reset mode or sensing between rows, so a row may start from what the
    // previous one left. Treat the order as part of the test when adding rows.
    const Case cases[] = {
        {"four-wire true", &FunctionManager::setFourWireTrueOhms, OperationBase::FOUR_WIRE, OhmsSenseGroup::TRUE_OHMS},
        {"normal", &FunctionManager::setNormalOhms, OperationBase::FOUR_WIRE, OhmsSenseGroup::NORMAL_OHMS},
        {"high voltage", &FunctionManager::setHiVOhms, OperationBase::FOUR_WIRE, OhmsSenseGroup::HIGH_VOLTAGE_OHMS},
        {"two-wire normal", &FunctionManager::setTwoWireNormalOhms, OperationBase::TWO_WIRE,
            OhmsSenseGroup::NORMAL_OHMS},
        {"four-wire normal", &FunctionManager::setFourWireNormalOhms, OperationBase::FOUR_WIRE,
            OhmsSenseGroup::NORMAL_OHMS},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // From another function: the change's result.
        changeAndConfirm([&] { return c.select(m_pManager); }, FunctionManager::FN_OHMS);
        EXPECT_EQ(ohms()->terminalSense(), c.sensing);
        EXPECT_EQ(ohms()->mode(), c.mode);
        // Moves to DC voltage so that the next row is again a change of function. With resistance
        // still active it would be a mode change, which is tested separately below.
        changeAndConfirm([this] { return m_pManager->setDcv(); }, FunctionManager::FN_DCV);
    }

    // On resistance itself a mode change waits for the inguard; the present one does not.
    changeAndConfirm([this] { return m_pManager->setFourWireNormalOhms(); }, FunctionManager::FN_OHMS);
    // The new mode is already reported while the result is still pending, so repeating the call
    // gives MR_NO_CHANGE rather than a second pending change.
    EXPECT_EQ(m_pManager->setFourWireTrueOhms(), MR_PENDING);
    EXPECT_TRUE(ohms()->isTrueOhms());
    EXPECT_EQ(m_pManager->setFourWireTrueOhms(), MR_NO_CHANGE);

    // High voltage differs from the present mode, so the call would otherwise be a real change.
    // The lock has to stop it before the mode is stored.
    m_pManager->lockFunctionChanges();
    EXPECT_EQ(m_pManager->setHiVOhms(), MR_OPERATION_BUSY);
    EXPECT_TRUE(ohms()->isTrueOhms()) << "nothing changes while locked";
}

TEST_F(OhmsOperationTest, ZeroingIsAllowedByFunctionAndInputs)
{
    EXPECT_TRUE(FunctionManager::isZeroingAllowed(FunctionManager::FN_OHMS));
    // The check takes a function as its argument, so the stored resistance mode decides the answer
    // although resistance was never switched on here.
    ohms()->setMode(OperationBase::TWO_WIRE, OhmsSenseGroup::TRUE_OHMS);
    ohms()->setTerminalSense(OperationBase::FOUR_WIRE);
    ohms()->setMode(OperationBase::FOUR_WIRE, OhmsSenseGroup::TRUE_OHMS);
    EXPECT_FALSE(FunctionManager::isZeroingAllowed(FunctionManager::FN_OHMS));

    for (auto fn : {FunctionManager::FN_COUNTER, FunctionManager::FN_PRT, FunctionManager::FN_ADJUST,
             FunctionManager::FN_SELF_TEST})
        EXPECT_FALSE(FunctionManager::isZeroingAllowed(fn)) << fn;
    EXPECT_TRUE(FunctionManager::isZeroingAllowed(FunctionManager::FN_DCV));

    // DC voltage was allowed just above, so the terminals alone turn the answer round. Scanning
    // and isolated terminals both forbid zeroing, while RF power stays allowed even with the
    // terminals isolated.
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_PENDING);
    EXPECT_FALSE(FunctionManager::isZeroingAllowed(FunctionManager::FN_DCV));
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_ISOLATED), MR_PENDING);
    EXPECT_FALSE(FunctionManager::isZeroingAllowed(FunctionManager::FN_DCV));
    EXPECT_TRUE(FunctionManager::isZeroingAllowed(FunctionManager::FN_RF_POWER));
}

TEST_F(OhmsOperationTest, TerminalLampsFollowTheSensing)
{
    // Whole masks are compared, so in two-wire sensing a lit sense lamp would fail the test as
    // surely as a dark input lamp.
    constexpr uint8_t INPUT = FrontPanelManager::TI_INPUT_HI_TERMINAL | FrontPanelManager::TI_INPUT_LO_TERMINAL;
    constexpr uint8_t SENSE = FrontPanelManager::TI_SENSE_HI_TERMINAL | FrontPanelManager::TI_SENSE_LO_TERMINAL;
    EXPECT_EQ(ohms()->terminalsToIlluminate(inputs()), INPUT);
    ohms()->setTerminalSense(OperationBase::FOUR_WIRE);
    EXPECT_EQ(ohms()->terminalsToIlluminate(inputs()), INPUT | SENSE);
    // The sensing is still four-wire here, so the rear selection takes precedence over it and no
    // lamp is asked for.
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_REAR), MR_PENDING);
    EXPECT_EQ(ohms()->terminalsToIlluminate(inputs()), FrontPanelManager::TI_INPUT_RESET_ALL);
}

TEST_F(OhmsOperationTest, ReconfigureReturnsToNormalOhmsWithTheFilterOff)
{
    enableOhms();
    // Mode, drive and filter are all moved away from their defaults, so that the reset has
    // something to undo.
    ohms()->onOhmsModeSelected(FOUR_WIRE_HIGH_VOLTAGE);
    ohms()->onOhmsToggleCurrentDrive(KeyIndexes());
    ASSERT_EQ(ohms()->setFilter(OhmsOperation::FILTER_ON), MR_PENDING);
    takeEvents();
    // Reconfiguring answers MR_OK and not MR_PENDING, even though it sends a full update. The
    // sensing is kept: four-wire stays in force while mode, drive and filter go back to 0 in one
    // bracket.
    EXPECT_EQ(ohms()->reconfigure(-1.0, -1.0), MR_OK);
    EXPECT_EQ(ohms()->terminalSense(), OperationBase::FOUR_WIRE);
    EXPECT_TRUE(ohms()->isNormalOhms());
    EXPECT_EQ(ohms()->filter(), OhmsOperation::FILTER_OFF);
    EXPECT_EQ(takeEvents(), QStringList({"begin", "mode 0", "sense 2", "drive 0", "filter 0", "end"}));
}
