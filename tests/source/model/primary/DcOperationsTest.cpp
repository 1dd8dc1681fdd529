/*
 * Exercises the DC volts and DC current functions side by side, as they share the manager, the
 * input terminals and the inguard link. DC volts is active at the start, so its changes are sent
 * at once, while DC current only stores until it is selected. The fixture connects the inputs to a
 * UiManager, without which a change of terminals would not reach the active function. RangeState
 * gathers row, inguard index, automatic flag and digits so that a whole range setting is compared
 * in one step. The later tests push readings through the manager, which drops them until a
 * function change is confirmed.
 */
#include "source/model/FunctionManagerFixture.h"

#include "FormattedReading.h"
#include "InputsOperation.h"
#include "UiManager.h"
#include "UiRangeHelpers.h"
#include "primary/DciOperation.h"
#include "primary/DcvOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/RemotePorts.h"
#include "support/FunctionManagerSingletons.h"
#include "support/RemoteEmulation.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

// DC volts rows 14 (202 mV) to 18 (1050 V); DC current rows 10 (20.2 µA) to
// 17 (30.2 A) on the 6170A.
constexpr uint8_t DCV_20_V = 16;
// In the states checked below, a volts row is its inguard index plus 12 (rows 16 and 18 go with 4
// and 6), and a current row is its index plus 9 (rows 15 and 17 go with 6 and 8).
constexpr uint8_t DCV_1050_V = 18;
constexpr uint8_t DCI_2_A = 15;
constexpr uint8_t DCI_30_A = 17;

class DcOperationsTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        // The UI manager hands terminal changes to the active function.
        QObject::connect(inputs(), &InputsOperation::inputsChanged, &m_uiManager, &UiManager::onInputsChanged);
    }

    DcvOperation* dcv() const { return DcvOperation::instance(); }
    DciOperation* dci() const { return DciOperation::instance(); }
    InputsOperation* inputs() const { return InputsOperation::instance(); }

    // A fixture member exists before SetUp connects to it, and Qt drops the connection when it is
    // destroyed, so none is left pointing at a dead object.
    UiManager m_uiManager;
};

// Differs from the base fixture in the model alone, which limits DC current to the 2 A row on the
// front terminals too.
class DcOperationsOn6130A : public DcOperationsTest
{
protected:
    Capabilities::MODEL_NUMBER model() const override { return Capabilities::MODEL_6130A; }
};

struct RangeState
{
    uint8_t devorizeIndex;
    uint8_t inguardIndex;
    // When set, the inguard is sent range 0 in place of inguardIndex, which still names the row in
    // use.
    bool isInguardAutoRanging;
    uint8_t digits;

    bool operator==(RangeState const& other) const
    {
        return devorizeIndex == other.devorizeIndex && inguardIndex == other.inguardIndex
            && isInguardAutoRanging == other.isInguardAutoRanging && digits == other.digits;
    }
};

// GoogleTest uses this operator to print a failed comparison. It finds it through the namespace of
// RangeState, so the two must stay together. The uint8_t fields are cast to int because a stream
// would print them as characters.
std::ostream& operator<<(std::ostream& stream, RangeState const& state)
{
    return stream << "{row " << int(state.devorizeIndex) << ", inguard " << int(state.inguardIndex) << ", auto "
                  << state.isInguardAutoRanging << ", " << int(state.digits) << " digits}";
}

RangeState stateOf(DevorizeRanges const* pRanges)
{
    return {pRanges->devorizeIndex(), pRanges->inguardIndex(), pRanges->isInguardAutoRangingActive(),
        pRanges->resolutionAsDigits()};
}

} // namespace

TEST_F(DcOperationsTest, IdentityListsAndAccessors)
{
    EXPECT_EQ(dcv(), m_pManager->primaryOperation(FunctionManager::FN_DCV));
    EXPECT_EQ(dci(), m_pManager->primaryOperation(FunctionManager::FN_DCI));
    EXPECT_EQ(dcv()->remoteFunctionName(), "VOLT");
    EXPECT_EQ(dci()->remoteFunctionName(), "CURR");
    EXPECT_EQ(dcv()->resolutionLabelsList(), UiRangeHelpers::fullResolutionDigitsList());
    EXPECT_EQ(dci()->resolutionLabelsList(), UiRangeHelpers::normalResolutionDigitsList());
    EXPECT_EQ(dcv()->rangeLabelsList(), UiRangeHelpers::dcvRangeList());
    EXPECT_EQ(dci()->rangeLabelsList(), UiRangeHelpers::autoCurrentRangeList());
    // Only DC volts has impedance settings, so code that handles both functions must accept null
    // from impedanceSettings.
    ASSERT_NE(dcv()->impedanceSettings(), nullptr);
    EXPECT_EQ(dci()->impedanceSettings(), nullptr);
    EXPECT_EQ(dcv()->primaryReading()->ranges(), dcv()->rangingTables());
    EXPECT_EQ(dci()->primaryReading()->ranges(), dci()->rangingTables());
    // Power-on: the top rows, ranged manually, at seven digits.
    EXPECT_EQ(stateOf(dcv()->rangingTables()), (RangeState{DCV_1050_V, 6, false, 7}));
    EXPECT_EQ(stateOf(dci()->rangingTables()), (RangeState{DCI_30_A, 8, false, 7}));
}

TEST_F(DcOperationsTest, DcvReconfigureFollowsItsArguments)
{
    struct Case {
        char const* name;
        double range;
        double resolution;
        MRESULT result;
        RangeState after;
    };
    // Each case starts from the power-on state: 1050 V, manual, 7 digits.
    const Case cases[] = {
        {"both default", -1.0, -1.0, MR_OK, {DCV_1050_V, 6, true, 7}},
        // The row follows only when the inguard confirms the 20 V range.
        // Only the inguard index is stored; programming the active function
        // takes the row from it.
        {"range only", 10.0, -1.0, MR_NO_CHANGE, {DCV_20_V, 4, false, 7}},
        {"resolution only", -1.0, 1e-5, MR_OK, {DCV_1050_V, 6, true, 8}},
        {"both", 10.0, 0.0001, MR_PENDING, {DCV_20_V, 4, false, 5}},
        {"coarser than the default row", -1.0, 2000.0, MR_INV_PARAM, {DCV_1050_V, 6, false, 7}},
        {"too few digits", -1.0, 100.0, MR_RESOLUTION_TOO_SMALL, {DCV_1050_V, 6, false, 7}},
        {"too many digits", -1.0, 1e-9, MR_RESOLUTION_TOO_LARGE, {DCV_1050_V, 6, false, 7}},
        {"range below its resolution", 1.0, 10.0, MR_OUTSIDE_LIMITS, {DCV_1050_V, 6, false, 7}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset undoes the result of the previous case, and draining afterwards removes
        // whatever the reset itself sent, so the events below belong to reconfigure alone.
        dcv()->setPowerCycleDefaults(false);
        m_pInguard->takeEvents();
        EXPECT_EQ(dcv()->reconfigure(c.range, c.resolution), c.result);
        EXPECT_EQ(stateOf(dcv()->rangingTables()), c.after);
        // A refused request sends nothing; an accepted one resends the whole
        // configuration of the active function.
        const QStringList events = m_pInguard->takeEvents();
        // Refusals are the negative codes. MR_OK, MR_NO_CHANGE and MR_PENDING are not negative,
        // and in all three cases the configuration goes out.
        if (c.result < 0) {
            EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
        } else {
            // Automatic ranging goes out as range 0, a manual range as its inguard index. The
            // "both default" case therefore expects "range 0" and the "both" case "range 4".
            const int sent = c.after.isInguardAutoRanging ? 0 : c.after.inguardIndex;
            EXPECT_EQ(events, QStringList({"begin", QStringLiteral("range %1").arg(sent), "end"}));
        }
    }
}

TEST_F(DcOperationsTest, ReconfigureResetsImpedanceApertureAndTheOtherComponents)
{
    // Impedance, aperture and math are all moved off their defaults first, so that the reset by
    // reconfigure can be seen.
    InputImpedanceSettings* pImpedance = dcv()->impedanceSettings();
    ASSERT_EQ(pImpedance->setZin(InputImpedanceSettings::TEN_MEGAOHM, true), MR_PENDING);
    ASSERT_EQ(dcv()->acquisitionSettings()->setApertureTime(0.5), MR_PENDING);
    ASSERT_EQ(m_pManager->setMath(), MR_OK);

    EXPECT_EQ(dcv()->reconfigure(-1.0, -1.0), MR_OK);
    EXPECT_EQ(pImpedance->zIn(), InputImpedanceSettings::AUTO_IMPEDANCE);
    EXPECT_TRUE(dcv()->acquisitionSettings()->isAuto());
    // Math is a secondary operation held by the manager, not part of DC volts, yet a configure has
    // to switch it off as well.
    EXPECT_FALSE(m_pManager->secondaryOperation(FunctionManager::SUB_FN_MATH)->isEnabled());

    // A refused request leaves them as they are.
    ASSERT_EQ(pImpedance->setZin(InputImpedanceSettings::ONE_MEGAOHM, true), MR_PENDING);
    // 2000 V is coarser than the default row, so the request is refused. The arguments must be
    // checked before anything is reset, or the impedance would already be back to automatic here.
    EXPECT_EQ(dcv()->reconfigure(-1.0, 2000.0), MR_INV_PARAM);
    EXPECT_EQ(pImpedance->zIn(), InputImpedanceSettings::ONE_MEGAOHM);
}

TEST_F(DcOperationsTest, InactiveReconfigureOnlyStores)
{
    // DC volts is the active function, so this only stores a range: 1 A falls in the 2 A row, row
    // 15, which is inguard index 6. MR_NO_CHANGE means that nothing was sent.
    EXPECT_EQ(dci()->reconfigure(1.0, -1.0), MR_NO_CHANGE);
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
    EXPECT_EQ(dci()->rangingTables()->inguardIndex(), 6) << "the 2 A row";
}

TEST_F(DcOperationsTest, DciRangeWindowFollowsTheTerminals)
{
    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    DevorizeRanges* pRanges = dci()->rangingTables();
    ASSERT_EQ(pRanges->maximumDevorizeIndex(), DCI_30_A);
    QSignalSpy rear(dci(), &DciOperation::dciInputRangeChanged);
    QList<INTERNATIONAL_STRING> labels;
    QObject::connect(dci(), &PrimaryOperation::labelsListChanged,
        [&labels](QList<INTERNATIONAL_STRING> list, int) { labels = list; });
    // Drops the events of the function change, so that the list checked after the change of
    // terminals holds that change only.
    m_pInguard->takeEvents();

    // The 30 A row cannot stay when the rear terminals are chosen.
    ASSERT_EQ(inputs()->setRear(), MR_PENDING);
    EXPECT_EQ(pRanges->maximumDevorizeIndex(), DCI_2_A);
    // Lowering the maximum from row 17 to row 15 takes the chosen row down with it, and the new
    // range must go to the inguard as index 6. Otherwise the inguard would stay on a range the
    // rear terminals do not offer.
    EXPECT_EQ(pRanges->devorizeIndex(), DCI_2_A);
    EXPECT_EQ(pRanges->inguardIndex(), 6);
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "range 6", "end"}));
    // An assertion and not an expectation, because last() below needs at least one recorded
    // signal.
    ASSERT_FALSE(rear.isEmpty());
    EXPECT_TRUE(rear.last().at(0).toBool());
    EXPECT_EQ(labels, UiRangeHelpers::autoCurrentRearRangeList());
    EXPECT_EQ(dci()->terminalsToIlluminate(inputs()), FrontPanelManager::TI_INPUT_RESET_ALL);

    ASSERT_EQ(inputs()->setFront(), MR_PENDING);
    EXPECT_EQ(pRanges->maximumDevorizeIndex(), DCI_30_A);
    EXPECT_EQ(pRanges->devorizeIndex(), DCI_2_A) << "the front input keeps the chosen row";
    EXPECT_FALSE(rear.last().at(0).toBool());
    EXPECT_EQ(labels, UiRangeHelpers::autoCurrentRangeList());
}

TEST_F(DcOperationsOn6130A, DciNeverOffersTheHighCurrentRows)
{
    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    // Rear comes first and front second, so that each step is a real change of terminals, as the
    // MR_PENDING assertion requires.
    for (auto terminals : {InputsOperation::TERMINALS_REAR, InputsOperation::TERMINALS_FRONT}) {
        SCOPED_TRACE(terminals);
        ASSERT_EQ(inputs()->setTerminals(terminals), MR_PENDING);
        EXPECT_EQ(dci()->rangingTables()->maximumDevorizeIndex(), DCI_2_A);
        EXPECT_EQ(dci()->rangingTables()->devorizeIndex(), DCI_2_A);
        EXPECT_EQ(dci()->rangeLabelsList(), UiRangeHelpers::autoCurrentRearRangeList());
    }
}

TEST_F(DcOperationsTest, The4470CommandSetDefaultsDciTo2AUntilAConfigure)
{
    Testing::RemoteEmulation emulation(RemotePorts::EMULATION_4470);
    m_pManager->performRemoteChange(true, false);

    dci()->setPowerCycleDefaults(false);
    // This default applies to the reset only. The configure below goes back to the 30 A row
    // although emulation and remote control are both still in force.
    EXPECT_EQ(dci()->rangingTables()->devorizeIndex(), DCI_2_A);
    // Under an emulation the aperture resets to the fast automatic mode.
    EXPECT_TRUE(dci()->acquisitionSettings()->isAutoFast());

    EXPECT_EQ(dci()->reconfigure(-1.0, -1.0), MR_OK);
    EXPECT_EQ(dci()->rangingTables()->devorizeIndex(), DCI_30_A);

    // Out of remote control the factory default stands.
    m_pManager->performRemoteChange(false, false);
    // The emulation object is still alive here, so it is leaving remote control alone that brings
    // back the 30 A row and the ordinary automatic aperture.
    dci()->setPowerCycleDefaults(false);
    EXPECT_EQ(dci()->rangingTables()->devorizeIndex(), DCI_30_A);
    EXPECT_TRUE(dci()->acquisitionSettings()->isAuto());
}

TEST_F(DcOperationsTest, DciReplacesAScanByTheFrontTerminals)
{
    // The scan is selected while DC volts is active, which accepts it. DC current does not keep
    // it, so the function change itself has to move the terminals to the front.
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_PENDING);
    changeAndConfirm([this] { return m_pManager->setDci(); }, FunctionManager::FN_DCI);
    EXPECT_EQ(inputs()->terminals(), InputsOperation::TERMINALS_FRONT);
    // If the terminal update is held back while the function changes, that must be over by the
    // time the change is confirmed.
    EXPECT_FALSE(inputs()->isHardwareUpdateDeferred());
}

TEST_F(DcOperationsTest, TerminalLamps)
{
    struct Case {
        InputsOperation::INPUT_TYPE terminals;
        uint8_t dcv;
        uint8_t dci;
    };
    constexpr uint8_t VOLTS = FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_INPUT_HI_TERMINAL;
    constexpr uint8_t AMPS = FrontPanelManager::TI_INPUT_LO_TERMINAL | FrontPanelManager::TI_CURRENT_HI_TERMINAL;
    const Case cases[] = {
        {InputsOperation::TERMINALS_FRONT, VOLTS, AMPS},
        {InputsOperation::TERMINALS_SCAN_DIVISION, VOLTS, AMPS},
        {InputsOperation::TERMINALS_REAR, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.terminals);
        // The front terminals may already be selected, in which case the call reports no change,
        // so any result that is not an error is accepted.
        ASSERT_GE(inputs()->setTerminals(c.terminals), 0);
        // Neither function is selected first: the lamps are worked out from the terminals passed
        // in, whether or not the function asked is the active one.
        EXPECT_EQ(dcv()->terminalsToIlluminate(inputs()), c.dcv);
        EXPECT_EQ(dci()->terminalsToIlluminate(inputs()), c.dci);
    }
}

TEST_F(DcOperationsTest, ReadingsReachTheActiveFunctionOnlyWhenUnlocked)
{
    QSignalSpy dcvShown(dcv()->primaryReading(), &FormattedReading::formattedReadingChanged);
    QSignalSpy dciShown(dci()->primaryReading(), &FormattedReading::formattedReadingChanged);
    // The reading comes with the row it was taken on, and the row decides the decimals: at seven
    // digits, 1.2345678 on the 20 V row is shown as 1.234 568 with six, while 0.5 on the 2 A row
    // further down gets seven.
    m_pManager->onPrimaryReadingChanged(1.2345678, DCV_20_V);
    ASSERT_EQ(dcvShown.count(), 1);
    EXPECT_EQ(dcvShown.at(0).at(1).toString(), "1.234 568");
    EXPECT_EQ(dciShown.count(), 0);

    // The change has two stages: DC current first becomes the active function, and the lock ends
    // only when the inguard completes the transaction. Readings are dropped in both, so each stage
    // is tested with a reading of its own.
    ASSERT_EQ(m_pManager->setDci(), MR_PENDING);
    m_pManager->onPrimaryReadingChanged(1.0, DCV_20_V);
    EXPECT_EQ(dcvShown.count(), 1) << "dropped during the function change";
    ASSERT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_DCI; }));
    // Forgets signals emitted while the function was changing, so that the count below concerns
    // only the reading sent next.
    dciShown.clear();
    m_pManager->onPrimaryReadingChanged(0.5, DCI_2_A);
    EXPECT_EQ(dciShown.count(), 0) << "still locked until the inguard confirms";
    m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
    m_pManager->onPrimaryReadingChanged(0.5, DCI_2_A);
    ASSERT_EQ(dciShown.count(), 1);
    EXPECT_EQ(dciShown.at(0).at(1).toString(), "0.500 000 0");
}

TEST_F(DcOperationsTest, RatioScansShowReadingsWithoutAUnit)
{
    QSignalSpy shown(dcv()->primaryReading(), &FormattedReading::formattedReadingChanged);
    // takeLast removes the signal it reads, so a later call cannot pass on the unit of an earlier
    // reading. The unit is the third argument of the signal.
    auto unitShown = [&shown] { return shown.takeLast().at(2).value<NumericUnit>().type(); };
    m_pManager->onPrimaryReadingChanged(0.5, DCV_20_V);
    EXPECT_EQ(unitShown(), NumericUnit::VOLTS_DC);

    // Dividing one voltage by another, or taking a relative deviation, leaves a number without a
    // unit. The difference scan at the end subtracts voltages and so keeps volts.
    for (auto terminals : {InputsOperation::TERMINALS_SCAN_DIVISION, InputsOperation::TERMINALS_SCAN_DEVIATION}) {
        SCOPED_TRACE(terminals);
        ASSERT_EQ(inputs()->setTerminals(terminals), MR_PENDING);
        m_pManager->onPrimaryReadingChanged(0.5, DCV_20_V);
        EXPECT_EQ(unitShown(), NumericUnit::NONE);
    }
    ASSERT_EQ(inputs()->setTerminals(InputsOperation::TERMINALS_SCAN_DIFFERENCE), MR_PENDING);
    m_pManager->onPrimaryReadingChanged(0.5, DCV_20_V);
    EXPECT_EQ(unitShown(), NumericUnit::VOLTS_DC);
}
