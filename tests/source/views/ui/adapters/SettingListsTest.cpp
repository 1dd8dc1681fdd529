/*
 * Drives the instrument's setting lists through the slots their menu keys call, then checks three
 * things: the operation behind the list took the choice, dataChanged named the cells to repaint,
 * and selectionChanged reported the key to light. Cells are compared as one described string
 * through expectCells, and repaints as readable text through ranges, where order and count matter
 * too. The lists belong to singleton operations, and several tests state power-on values first, so
 * they depend on each test starting from fresh settings. In lists with a cursor, onSelectMenu
 * places it and onSelect then acts on that row.
 */
#include "AdapterFixture.h"

#include "FormattedReading.h"
#include "MathOperation.h"
#include "adapters/AcSettingsAdapter.h"
#include "adapters/AciShuntSettingsAdapter.h"
#include "adapters/AcquisitionAdapter.h"
#include "adapters/CounterSettingsAdapter.h"
#include "adapters/DciShuntSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/LimitsAdapter.h"
#include "adapters/MathReferenceAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "adapters/OhmsSettingsAdapter.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "primary/AciOperation.h"
#include "primary/AciShuntOperation.h"
#include "primary/AcvOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/RfPowerOperation.h"
#include "setup/GlobalSetupOperation.h"

#include <QSignalSpy>

#include <functional>

using namespace Kestrune;

namespace Testing {

namespace {

// One expected cell, written as "text | flags | pen | key". Flags 161 are selectable (1), enabled
// (32) and never has children (128); 163 adds editable (2) and 0 is a cell that cannot be used. A
// key such as "1/3=6" ends with the position in the menu, here 6. The text is UTF-8 because of
// signs such as Ω.
struct CELL
{
    int row;
    int column;
    const char* expected;
};

// The cells' text, flags, pen, key index and arrow as described.
void expectCells(QAbstractItemModel const& model, std::initializer_list<CELL> cells, const char* state)
{
    // EXPECT and not ASSERT, so one wrong cell does not hide the others. The state text tells
    // apart several calls made within one test.
    for (CELL const& cell : cells)
        EXPECT_EQ(AdapterTest::describe(model, cell.row, cell.column), QString::fromUtf8(cell.expected))
            << state << ": row " << cell.row << ", column " << cell.column;
}

// The dataChanged ranges, as "row,column-row,column".
QStringList ranges(QSignalSpy const& spy)
{
    QStringList ranges;
    // The spy keeps emissions in order, so comparing the returned list also checks how many
    // repaints there were and in what sequence. One cell reads "5,0-5,0"; a whole two-column row
    // reads "5,0-5,1".
    for (QList<QVariant> const& arguments : spy) {
        auto from = arguments.at(0).value<QModelIndex>();
        auto to = arguments.at(1).value<QModelIndex>();
        ranges << QStringLiteral("%1,%2-%3,%4").arg(from.row()).arg(from.column()).arg(to.row()).arg(to.column());
    }
    return ranges;
}

} // namespace

class SettingListsTest : public AdapterTest
{
protected:
    // AcvOperation and AciOperation share one adapter class, so the two lists differ by the
    // operation asked. qobject_cast gives null if the operation hands out another type.
    AcSettingsAdapter* acv() { return qobject_cast<AcSettingsAdapter*>(AcvOperation::instance()->settingsAdapter()); }
    AcSettingsAdapter* aci() { return qobject_cast<AcSettingsAdapter*>(AciOperation::instance()->settingsAdapter()); }
    OhmsSettingsAdapter* ohms()
    {
        return qobject_cast<OhmsSettingsAdapter*>(OhmsOperation::instance()->settingsAdapter());
    }
    MathSetupAdapter* math() { return MathOperation::instance()->mathSetupModel(); }
    LimitsAdapter* limits() { return GlobalSetupOperation::instance()->limitsSetupModel(); }
};

TEST_F(SettingListsTest, AcListsShowTheSettingsAndGreyTheRowsThatDoNotApply)
{
    // Two value cells are grey at power-on: row 2 because the signal path is AC coupled, and row 5
    // because the secondary reading is Frequency and not Pk to Pk. Their labels stay black, as the
    // pen changes in the value column alone.
    expectCells(*acv(),
        {
            {0, 0, "Signal path coupling, impedance: | 0 | black | 0/3=3"},
            {0, 1, "AC, 1 MΩ | 161 | black | 0/3=3"},
            {1, 1, "Frequency | 161 | black | 0/1=1"},
            {2, 0, "Frequency path coupling: | 0 | black | 0/0=0"},
            {2, 1, "AC | 0 | grey | 0/0=0"},
            {3, 1, "OFF | 161 | black | 0/0=0"},
            {4, 1, "Auto | 161 | black | 0/0=0"},
            {5, 0, "Peak to peak method: | 0 | black | 0/0=0"},
            {5, 1, "Measured | 0 | grey | 0/0=0"},
        },
        "ACV at power-on");
    // The ACI list has no impedance to choose, so its first row names the coupling by itself.
    expectCells(*aci(), {{0, 0, "Signal path coupling: | 0 | black | 0/0=0"}, {0, 1, "AC | 161 | black | 0/0=0"}},
        "ACI at power-on");

    // These settings are changed behind the list's back, without its slots. The cells must still
    // show them, so the list has to read the operation and not a copy of its own.
    AcSettings* pSettings = acv()->settings();
    ASSERT_TRUE(isSuccess(pSettings->setSecondaryType(AcSettings::SECONDARY_NEGATIVE_PEAK)));
    ASSERT_TRUE(isSuccess(pSettings->setGateTime(AcSettings::GATE_1_S)));
    ASSERT_TRUE(isSuccess(pSettings->setFrequencyBandwidthLimit(AcSettings::BANDWIDTH_LIMIT_ON)));
    ASSERT_TRUE(isSuccess(AcvOperation::instance()->setImpedanceAndCoupling(OperationBase::DC_10_MEGAOHM)));
    // DC coupling makes row 2 usable, while row 5 stays grey because Negative Peak does not need
    // the method. Negative Peak is the last of seven menu entries, hence position 6.
    expectCells(*acv(),
        {
            {0, 1, "DC, 10 MΩ | 161 | black | 0/2=2"},
            {1, 1, "Negative Peak | 161 | black | 1/3=6"},
            {2, 1, "AC | 161 | black | 0/0=0"},
            {3, 1, "ON | 161 | black | 0/1=1"},
            {4, 1, "1 s | 161 | black | 0/4=4"},
            {5, 1, "Measured | 0 | grey | 0/0=0"},
        },
        "ACV changed elsewhere");
}

TEST_F(SettingListsTest, PeakToPeakThroughTheSlotEnablesTheMethodRow)
{
    AcSettingsAdapter* pAdapter = acv();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    pAdapter->onSecondaryReadingMenuItem(key(AcSettings::SECONDARY_PEAK_TO_PEAK));
    EXPECT_EQ(pAdapter->settings()->secondaryType(), AcSettings::SECONDARY_PEAK_TO_PEAK);
    // The choice repaints its own row first and then row 5, whose state depends on it. Without the
    // second part the method row would stay grey on the screen until something else redrew it.
    EXPECT_EQ(ranges(changed), QStringList({"1,0-1,1", "5,0-5,0", "5,0-5,1"}));
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.at(0).at(0).value<KeyIndexes>().value(), 3);
    expectCells(*pAdapter, {{1, 1, "Pk to Pk | 161 | black | 0/3=3"}, {5, 1, "Measured | 161 | black | 0/0=0"}},
        "Pk to Pk");

    pAdapter->onPeakToPeakMethodMenuItem(key(AcSettings::PEAK_TRIANGLE_WAVE));
    expectCells(*pAdapter, {{5, 1, "Triangle wave | 161 | black | 0/3=3"}}, "triangle");

    // Leaving Pk to Pk greys the method row but keeps the chosen triangle wave and its key 3, so
    // the choice is still there when Pk to Pk returns.
    pAdapter->onSecondaryReadingMenuItem(key(AcSettings::SECONDARY_PERIOD));
    expectCells(*pAdapter, {{5, 1, "Triangle wave | 0 | grey | 0/3=3"}}, "period");

    // A position beyond the seven-entry menu stands for no type at all.
    changed.clear();
    // Both spies are emptied, so the zero counts below speak for the two refused keys alone.
    selection.clear();
    // The menu's positions run from 0 to 6, so 7 is the first one past the end and -1 lies before
    // the start.
    pAdapter->onSecondaryReadingMenuItem(key(7));
    pAdapter->onSecondaryReadingMenuItem(key(-1));
    EXPECT_EQ(pAdapter->settings()->secondaryType(), AcSettings::SECONDARY_PERIOD);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(selection.count(), 0);

    // A type the menu does not list has no key: position -1.
    ASSERT_TRUE(isSuccess(pAdapter->settings()->setSecondaryType(AcSettings::SECONDARY_VOLTAGE)));
    // The list must answer -1 here and not fall back to position 0, which would light the key of
    // another type.
    EXPECT_EQ(pAdapter->data(pAdapter->index(1, 1), KeyIndexRole).value<KeyIndexes>().value(), -1);
}

TEST_F(SettingListsTest, SignalCouplingChoiceRepaintsTheFrequencyCouplingRowInBothColumns)
{
    for (AcSettingsAdapter* pAdapter : {acv(), aci()}) {
        // The spy is made anew for each list, so the ranges of ACV do not run into those of ACI.
        QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
        bool isAcv = pAdapter == acv();
        // ACV's first menu pairs the coupling with the impedance: DC, 1 MΩ.
        pAdapter->onSignalCouplingMenuItem(isAcv ? key(OperationBase::DC_1_MEGAOHM) : key(OperationBase::DC_COUPLING));
        EXPECT_FALSE(pAdapter->settings()->isSignalAcCoupled());
        // Row 0 is the choice itself. Row 2 follows because DC coupling of the signal path makes
        // the frequency coupling selectable, and both its label and its value have to be redrawn.
        EXPECT_EQ(ranges(changed), QStringList({"0,0-0,1", "2,0-2,0", "2,0-2,1"}));
        EXPECT_EQ(pAdapter->flags(pAdapter->index(2, 1)), SELECTABLE_ITEM_FLAGS);

        pAdapter->onFrequencyCouplingMenuItem(key(OperationBase::DC_COUPLING));
        pAdapter->onFrequencyBandwidthLimitMenuItem(key(AcSettings::BANDWIDTH_LIMIT_ON));
        pAdapter->onFrequencyResolutionMenuItem(key(AcSettings::GATE_10_MS));
        expectCells(*pAdapter,
            {{2, 1, "DC | 161 | black | 0/1=1"}, {3, 1, "ON | 161 | black | 0/1=1"},
                {4, 1, "10 ms | 161 | black | 0/2=2"}},
            isAcv ? "ACV" : "ACI");
    }
}

TEST_F(SettingListsTest, OhmsFilterRowIsDisabledInTrueOhmsWithoutChangingTheFilter)
{
    OhmsOperation* pOhms = OhmsOperation::instance();
    OhmsSettingsAdapter* pAdapter = ohms();
    EXPECT_EQ(pAdapter->screenEntryIndex(), 0);
    pAdapter->onFilterMenuItem(key(1));
    EXPECT_EQ(pOhms->filter(), OhmsOperation::FILTER_ON);
    // The aperture row has no menu key, shown by the dash, but an arrow: it leads to a list of its
    // own. The filter row answers to keys, with ON at position 1.
    expectCells(*pAdapter,
        {{0, 0, "Aperture/PLC: | 0 | black | - | arrow"}, {0, 1, "Auto | 161 | black | - | arrow"},
            {1, 1, "ON | 161 | black | 0/1=1"}},
        "filter on");

    // The terminals go to four-wire before the true ohms mode is set for that sense. The
    // assertions end the test if either is refused, as the checks below would then mean nothing.
    ASSERT_TRUE(isSuccess(pOhms->setTerminalSense(OperationBase::FOUR_WIRE)));
    ASSERT_TRUE(isSuccess(pOhms->setMode(OperationBase::FOUR_WIRE, OhmsSenseGroup::TRUE_OHMS)));
    ASSERT_TRUE(pOhms->isTrueOhms());
    // The cell is disabled and grey yet still reads ON with key 1, so the operator's filter choice
    // survives true ohms.
    expectCells(*pAdapter, {{1, 1, "ON | 0 | grey | 0/1=1"}}, "true ohms");
    EXPECT_EQ(pOhms->filter(), OhmsOperation::FILTER_ON);
}

TEST_F(SettingListsTest, SelectOnTheApertureRowOpensTheAperturePopup)
{
    OhmsSettingsAdapter* pAdapter = ohms();
    QSignalSpy aperture(pAdapter, &OhmsSettingsAdapter::ohmsAperture);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);

    // No row has been chosen yet, so select must do nothing, not even repaint.
    pAdapter->onSelect();
    EXPECT_EQ(changed.count(), 0);

    pAdapter->onSelectMenu(pAdapter->index(1, 1));
    pAdapter->onSelect();
    EXPECT_EQ(aperture.count(), 0);
    // Two ranges are expected on the filter row: the cell under the cursor, then the first column
    // of both rows. No popup is asked for, as that belongs to row 0.
    EXPECT_EQ(ranges(changed), QStringList({"1,1-1,1", "0,0-1,0"}));

    pAdapter->onSelectMenu(pAdapter->index(0, 1));
    pAdapter->onSelect();
    EXPECT_EQ(aperture.count(), 1);
}

TEST_F(SettingListsTest, DigitizeLowPassChoiceAboveTwoChangesNothing)
{
    DigitizeOperation* pDigitize = DigitizeOperation::instance();
    DigitizeAdapter* pAdapter = pDigitize->digitizeMeasureModel();
    // Asking twice must return the same adapter; a second object would not be the one the spies
    // below listen to.
    EXPECT_EQ(pDigitize->digitizeMeasureModel(), pAdapter);
    QSignalSpy filter(pDigitize, &DigitizeOperation::lowPassFilterChanged);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    // The valid choices are 0 to 2. Position 3 must stop before the operation is touched, so
    // neither the filter signal, nor a repaint, nor a lit key may follow.
    pAdapter->onLowPassFilterItem(key(3));
    EXPECT_EQ(filter.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(selection.count(), 0);

    pAdapter->onLowPassFilterItem(key(DigitizeOperation::FILTER_100_KHZ));
    EXPECT_EQ(pDigitize->lowPassFilter(), DigitizeOperation::FILTER_100_KHZ);
    EXPECT_EQ(ranges(changed), QStringList({"0,0-0,1"}));
    EXPECT_EQ(selection.count(), 1);
    // The aperture row has no menu, hence the dash, and its value is typed in, hence flags 163
    // beside the filter's 161.
    expectCells(*pAdapter,
        {{0, 1, "100 kHz | 161 | black | 0/1=1"}, {1, 0, "Aperture: | 0 | black | -"}, {1, 1, "0 ns | 163 | black | -"}},
        "100 kHz");
}

TEST_F(SettingListsTest, DbmReferencesOnlyUnderDcOrAcVolts)
{
    MathReferenceAdapter* pAdapter = MathOperation::instance()->mathReferenceModel();
    const CELL anyVoltage[] = {
        {0, 0, "% | 161 | black | -"},
        {1, 0, "dB, Ref 1mW into 50Ω | 161 | black | -"},
        {3, 0, "dB, Ref 1mW into 600Ω | 161 | black | -"},
        {4, 0, "dB, Ref unity | 161 | black | -"},
    };
    // expectCells takes an initializer list, which a named array cannot be passed as, so this
    // table is walked by hand.
    for (CELL const& cell : anyVoltage)
        EXPECT_EQ(describe(*pAdapter, cell.row, cell.column), QString::fromUtf8(cell.expected)) << "DCV";
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));

    changeAndConfirm([this] { return m_pManager->setDci(); },
        FunctionManager::FN_DCI);
    // A reference of 1 mW into a resistance stands for a voltage, so rows 1 to 3 lose their flags
    // and turn grey under a current function. Percent and unity need no resistance and stay
    // selectable.
    expectCells(*pAdapter,
        {{0, 0, "% | 161 | black | -"}, {1, 0, "dB, Ref 1mW into 50Ω | 0 | grey | -"},
            {2, 0, "dB, Ref 1mW into 75Ω | 0 | grey | -"}, {3, 0, "dB, Ref 1mW into 600Ω | 0 | grey | -"},
            {4, 0, "dB, Ref unity | 161 | black | -"}},
        "DCI");
}

TEST_F(SettingListsTest, ReferenceListAppliesTheRowUnderTheCursorOnSelect)
{
    MathReferenceAdapter* pAdapter = MathOperation::instance()->mathReferenceModel();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    // ItemSelectableRole marks the reference in force, not whether a row may be chosen. Row 4,
    // unity, has the mark at the start.
    EXPECT_TRUE(pAdapter->data(pAdapter->index(4, 0), ItemSelectableRole).toBool());

    pAdapter->onSelect();
    EXPECT_EQ(changed.count(), 0);

    pAdapter->onSelectMenu(pAdapter->index(0, 0));
    pAdapter->onSelect();
    EXPECT_EQ(MathOperation::instance()->mathReference(), MathOperation::PERCENT);
    // After the cell under the cursor the whole list is repainted, because the mark has to leave
    // row 4 as well as appear on row 0.
    EXPECT_EQ(ranges(changed), QStringList({"0,0-0,0", "0,0-4,0"}));
    EXPECT_TRUE(pAdapter->data(pAdapter->index(0, 0), ItemSelectableRole).toBool());
    EXPECT_FALSE(pAdapter->data(pAdapter->index(4, 0), ItemSelectableRole).toBool());
    // The maths list shows the new reference in its unit row. Its key stays at 1, which is OFF on
    // that row: choosing a reference does not switch the unit on.
    EXPECT_EQ(describe(*math(), MathSetupAdapter::ROW_UNIT, 2), QStringLiteral("% | 161 | black | 0/1=1 | arrow"));
}

TEST_F(SettingListsTest, MathPartsSwitchThroughTheirKeys)
{
    MathOperation* pMath = MathOperation::instance();
    MathSetupAdapter* pAdapter = math();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    // On these rows key 0 is ON and key 1 is OFF.
    pAdapter->onParameterCStatusChanged(key(0));
    EXPECT_TRUE(pMath->isParameterCActivated());
    // Switching one part also repaints row 5, the row of the Math switch itself.
    EXPECT_EQ(ranges(changed), QStringList({"0,0-0,2", "5,0-5,2"}));
    EXPECT_EQ(selection.count(), 1);
    pAdapter->onParameterZStatusChanged(key(0));
    pAdapter->onParameterMStatusChanged(key(0));
    pAdapter->onParameterUnitStatusChanged(key(0));
    pAdapter->onParameterStatusChanged(key(0));
    expectCells(*pAdapter,
        {{0, 1, "ON | 161 | black | 0/0=0"}, {1, 1, "ON | 161 | black | 0/0=0"}, {2, 1, "ON | 161 | black | 0/0=0"},
            {4, 1, "ON | 161 | black | 0/0=0 | arrow"}, {5, 1, "ON | 161 | black | 0/0=0"}},
        "all on");
    pAdapter->onParameterZStatusChanged(key(1));
    EXPECT_FALSE(pMath->isParameterZActivated());

    // Averaging: block, rolling, off; off keeps the type and its count.
    ASSERT_TRUE(isSuccess(pMath->setRollingAverageCount(32)));
    // The averaging menu has three keys: 0 for block, 1 for rolling and 2 for OFF. The choice
    // therefore sets the type and the activation together.
    pAdapter->onMathAverageStatusChanged(key(1));
    expectCells(*pAdapter, {{3, 1, "ON | 161 | black | 0/1=1"}, {3, 2, "32 (Rolling) | 163 | black | 0/1=1"}}, "rolling");
    pAdapter->onMathAverageStatusChanged(key(2));
    EXPECT_FALSE(pMath->isAveragingActivated());
    EXPECT_EQ(pMath->mathAverageType(), MathOperation::ROLLING);
    expectCells(*pAdapter, {{3, 1, "OFF | 161 | black | 0/2=2"}, {3, 2, "32 (Rolling) | 163 | black | 0/2=2"}}, "off");
    // Block and rolling keep separate counts: the 32 set for rolling does not carry over, and
    // block shows its own 16.
    pAdapter->onMathAverageStatusChanged(key(0));
    expectCells(*pAdapter, {{3, 2, "16 (Block) | 163 | black | 0/0=0"}}, "block");

    changed.clear();
    selection.clear();
    pAdapter->onMathAverageStatusChanged(key(3));
    // Block averaging was switched on just above, so a refused key 3 has to leave it on and not
    // read as OFF.
    EXPECT_TRUE(pMath->isAveragingActivated());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(SettingListsTest, ResetShowsTheDefaultFactorsAndSelectOnTheUnitOpensTheReferenceList)
{
    MathOperation* pMath = MathOperation::instance();
    MathSetupAdapter* pAdapter = math();
    // The values are moved away from their defaults first, so the reset has something to undo: a
    // factor of 3, the percent reference, and the parts and Math itself switched on.
    ASSERT_TRUE(isSuccess(pMath->setParameterCValue(3.0)));
    ASSERT_TRUE(isSuccess(pMath->setParameterCActivation(true)));
    ASSERT_TRUE(isSuccess(pMath->setMathReference(MathOperation::PERCENT)));
    ASSERT_TRUE(isSuccess(pMath->setUnitActivation(true)));
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    pMath->setActivation(true);
    pAdapter->onResetParameters(key(4));
    // The reset can touch every row, so one range covers the whole table, rows 0 to 5 and columns
    // 0 to 2.
    EXPECT_EQ(ranges(changed), QStringList({"0,0-5,2"}));
    // The reset key sits on the Math row's menu: its OFF key lights.
    ASSERT_EQ(selection.count(), 1);
    const KeyIndexes lit = selection.at(0).at(0).value<KeyIndexes>();
    EXPECT_EQ(lit.item(), 1);
    EXPECT_EQ(lit.value(), 1);
    // The factors return to 0 and 1, percent goes back to unity, and the switches checked here
    // read OFF with key 1.
    expectCells(*pAdapter,
        {{0, 1, "OFF | 161 | black | 0/1=1"}, {0, 2, "0.00000000 | 163 | black | 0/1=1"},
            {1, 2, "1.00000000 | 163 | black | 0/1=1"}, {2, 2, "1.00000000 | 163 | black | 0/1=1"},
            {4, 1, "OFF | 161 | black | 0/1=1 | arrow"}, {4, 2, "dB, Ref unity | 161 | black | 0/1=1 | arrow"},
            {5, 1, "OFF | 161 | black | 0/1=1"}},
        "reset");

    QSignalSpy reference(pAdapter, &MathSetupAdapter::mathReferenceOverlayRequested);
    pAdapter->onSelectMenu(pAdapter->index(MathSetupAdapter::ROW_M, 0));
    pAdapter->onSelect();
    // Select on a factor row must not open the reference list; the request belongs to the unit
    // row, whose number the signal carries.
    EXPECT_EQ(reference.count(), 0);
    pAdapter->onSelectMenu(pAdapter->index(MathSetupAdapter::ROW_UNIT, 0));
    pAdapter->onSelect();
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.at(0).at(0).toInt(), MathSetupAdapter::ROW_UNIT);
}

TEST_F(SettingListsTest, LastReadingKeysTakeTheActiveFunctionsReading)
{
    MathOperation* pMath = MathOperation::instance();
    MathSetupAdapter* pAdapter = math();
    FormattedReading* pReading = m_pManager->activePrimaryOperation()->primaryReading();
    // Gives the active function a known reading without a measurement. The checks compare with
    // measurement() and not with the literal 1.5, so they hold whatever form the reading stores it
    // in.
    pReading->displayMeasurement(1.5, 0);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);

    // Key 2 follows ON (0) and OFF (1) in the same menu and copies the reading into the factor.
    pAdapter->onParameterCLastReading(key(2));
    EXPECT_DOUBLE_EQ(pMath->parameterCValue(), pReading->measurement());
    // Taking a reading repaints the same two rows as switching the part does.
    EXPECT_EQ(ranges(changed), QStringList({"0,0-0,2", "5,0-5,2"}));
    pAdapter->onParameterZLastReading(key(2));
    EXPECT_DOUBLE_EQ(pMath->parameterZValue(), pReading->measurement());
}

TEST_F(SettingListsTest, LimitKeysSwitchTheLimitAndRepaintItsState)
{
    LimitsAdapter* pAdapter = limits();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    pAdapter->onPrimaryUpperLimitsItemChanged(key(0));
    pAdapter->onPrimaryLowerLimitsItemChanged(key(0));
    EXPECT_TRUE(GlobalSetupOperation::instance()->isPrimaryUpperLimitEnabled());
    EXPECT_TRUE(GlobalSetupOperation::instance()->isPrimaryLowerLimitEnabled());
    // The range ends at column 1, the switch. The limit value in column 2 does not change with the
    // key and is not repainted.
    EXPECT_EQ(ranges(changed), QStringList({"0,0-0,1", "1,0-1,1"}));
    EXPECT_EQ(selection.count(), 2);
    // The switch answers to keys with flags 161, while the limit value beside it is typed in with
    // 163.
    expectCells(*pAdapter,
        {{0, 0, "Main High Limit:  | 161 | black | 0/0=0"}, {0, 1, "ON | 161 | black | 0/0=0"},
            {0, 2, "1.99999999e+15 | 163 | black | 0/0=0"}, {1, 1, "ON | 161 | black | 0/0=0"}},
        "limits on");
    pAdapter->onPrimaryUpperLimitsItemChanged(key(1));
    EXPECT_FALSE(GlobalSetupOperation::instance()->isPrimaryUpperLimitEnabled());
}

TEST_F(SettingListsTest, InvalidCellsAndParentsAnswerNothing)
{
    QList<QAbstractItemModel*> models = {acv(), ohms(), math(), limits(), MathOperation::instance()->mathReferenceModel(),
        DigitizeOperation::instance()->digitizeMeasureModel(),
        m_pManager->activePrimaryOperation()->acquisitionModel()};
    // The same calls are put to every list here, and the class name in the message tells which one
    // failed.
    for (QAbstractItemModel* pModel : models) {
        const char* name = pModel->metaObject()->className();
        // These are flat tables, so a valid cell has no rows beneath it. Qt asks this of any model
        // it treats as a tree.
        EXPECT_EQ(pModel->rowCount(pModel->index(0, 0)), 0) << name;
        EXPECT_EQ(pModel->flags(QModelIndex()), Qt::NoItemFlags) << name;
        EXPECT_FALSE(pModel->data(QModelIndex(), Qt::DisplayRole).isValid()) << name;
        EXPECT_FALSE(pModel->setData(QModelIndex(), 1.0, Qt::EditRole)) << name;
        // Cell 0,0 is valid but not editable in these lists, so the write is refused for a
        // different reason than the invalid index above.
        EXPECT_FALSE(pModel->setData(pModel->index(0, 0), 1.0, Qt::EditRole)) << name;
        EXPECT_FALSE(pModel->headerData(0, Qt::Horizontal).isValid()) << name;
    }
}

} // namespace Testing

namespace Testing {

TEST_F(SettingListsTest, ApertureListAppliesTheRememberedModeForTheResolutionInUse)
{
    OhmsOperation* pOhms = OhmsOperation::instance();
    AcquisitionSettings* pSettings = pOhms->acquisitionSettings();
    AcquisitionAdapter* pAdapter = pOhms->acquisitionModel();
    EXPECT_EQ(pOhms->acquisitionModel(), pAdapter);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);
    ASSERT_EQ(pSettings->apertureMode(), AcquisitionSettings::AUTO);

    // Nothing is remembered before the cursor first lands on a row.
    pAdapter->onSelect();
    EXPECT_EQ(changed.count(), 0);

    pAdapter->onSelectMenu(pAdapter->index(2, 0));
    pAdapter->onSelect();
    EXPECT_EQ(pSettings->apertureMode(), AcquisitionSettings::MANUAL);
    // The first range is the row under the cursor, the second the whole list, since the mark moves
    // from row 0 to row 2.
    EXPECT_EQ(ranges(changed), QStringList({"2,0-2,0", "0,0-2,0"}));
    EXPECT_TRUE(pAdapter->data(pAdapter->index(2, 0), ItemSelectableRole).toBool());
    EXPECT_FALSE(pAdapter->data(pAdapter->index(0, 0), ItemSelectableRole).toBool());

    // Auto fast takes the time of the resolution in use, after a change of it.
    int lastResolution = pOhms->resolutionLabelsList().size() - 1;
    // With a single resolution the change below would change nothing, so the test stops here if
    // the list is too short.
    ASSERT_GT(lastResolution, 0);
    pOhms->onResolutionMenuItemSelected(lastResolution);
    uint8_t resolution = pOhms->resolutionAsIndex();
    // The last resolution's time must differ from that of index 0; otherwise the check below would
    // pass even if the list used a fixed or outdated resolution.
    ASSERT_NE(pSettings->autoFastApertureTime(resolution), pSettings->autoFastApertureTime(0));
    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    pAdapter->onSelect();
    EXPECT_EQ(pSettings->apertureMode(), AcquisitionSettings::AUTO_FAST);
    EXPECT_DOUBLE_EQ(pSettings->apertureTime(), pSettings->autoFastApertureTime(resolution));

    // Selecting the mode in force changes nothing but still repaints.
    changed.clear();
    // The cursor is still on row 1 from the step before, so select applies Auto Fast a second
    // time.
    pAdapter->onSelect();
    EXPECT_EQ(ranges(changed), QStringList({"0,0-2,0"}));
    // This spy has not been cleared, so zero holds for the whole test: the aperture list lights no
    // menu key.
    EXPECT_EQ(selection.count(), 0);

    pAdapter->onTrackFocus(1);
    EXPECT_EQ(pAdapter->focusIndex(), 1);
    EXPECT_EQ(pAdapter->columnCount(), 1);
    EXPECT_EQ(pAdapter->data(pAdapter->index(1, 0)).toString(), QStringLiteral("Auto Fast"));
}

} // namespace Testing

namespace Testing {

TEST_F(SettingListsTest, ShuntListsMapTheirMenusAndSwitchTheCorrections)
{
    auto* pAciShunt = AciShuntOperation::instance()->settingsAdapter();
    AcSettings* pSettings = pAciShunt->settings();
    // Row 6, the corrections, comes after the rows for the AC settings; the peak to peak method is
    // still row 5.
    ASSERT_EQ(pAciShunt->rowCount(), 7);
    expectCells(*pAciShunt,
        {{0, 0, "Signal path coupling: | 0 | black | 0/0=0"}, {1, 1, "Shunt Voltage | 161 | black | 0/0=0"},
            {6, 0, "Shunt Corrections: | 0 | black | 0/0=0"}, {6, 1, "ON | 161 | black | 0/0=0"}},
        "ACI shunt at power-on");

    // The menu lists the shunt voltage first and OFF last.
    pAciShunt->onSecondaryReadingMenuItem(key(8));
    EXPECT_EQ(pSettings->secondaryType(), AcSettings::SECONDARY_OFF);
    expectCells(*pAciShunt, {{1, 1, "OFF | 161 | black | 2/3=8"}}, "OFF");
    // The same type has another position than in the ACV menu: Pk to Pk is 3 there and 4 here,
    // since this menu puts other entries ahead of it. A position must therefore go through the
    // list's own table and not be taken as the type.
    pAciShunt->onSecondaryReadingMenuItem(key(3));
    EXPECT_EQ(pSettings->secondaryType(), AcSettings::SECONDARY_POWER_UNCERTAINTY);
    pAciShunt->onSecondaryReadingMenuItem(key(4));
    EXPECT_EQ(pSettings->secondaryType(), AcSettings::SECONDARY_PEAK_TO_PEAK);
    expectCells(*pAciShunt, {{1, 1, "Pk to Pk | 161 | black | 1/0=4"}, {5, 1, "Measured | 161 | black | 0/0=0"}},
        "Pk to Pk");
    pAciShunt->onSecondaryReadingMenuItem(key(0));
    EXPECT_EQ(pSettings->secondaryType(), AcSettings::SECONDARY_VOLTAGE);

    // The spy starts here, so the repaints of the secondary readings above are not counted with
    // the corrections row.
    QSignalSpy changed(pAciShunt, &QAbstractItemModel::dataChanged);
    pAciShunt->onShuntCorrectionMenuItem(key(1));
    EXPECT_EQ(AciShuntOperation::instance()->corrections(), ShuntOperation::CORRECTIONS_OFF);
    EXPECT_EQ(ranges(changed), QStringList({"6,0-6,1"}));
    expectCells(*pAciShunt, {{6, 1, "OFF | 161 | black | 0/1=1"}}, "corrections off");

    DciShuntSettingsAdapter* pDciShunt = DciShuntOperation::instance()->dciShuntSettings();
    // The DCI shunt list has the aperture row in place of the AC settings, with an arrow to a list
    // of its own, and the corrections in row 1.
    expectCells(*pDciShunt,
        {{0, 0, "Aperture/PLC: | 0 | black | - | arrow"}, {0, 1, "Auto | 161 | black | - | arrow"},
            {1, 0, "Shunt Corrections: | 0 | black | 0/0=0"}, {1, 1, "ON | 161 | black | 0/0=0"}},
        "DCI shunt");
    pDciShunt->onShuntCorrectionMenuItem(key(1));
    EXPECT_EQ(DciShuntOperation::instance()->corrections(), ShuntOperation::CORRECTIONS_OFF);

    QSignalSpy aperture(pDciShunt, &DciShuntSettingsAdapter::setDciShuntAperture);
    pDciShunt->onSelectMenu(pDciShunt->index(1, 1));
    pDciShunt->onSelect();
    // Select on the corrections row must not open the aperture list; row 0 does so below.
    EXPECT_EQ(aperture.count(), 0);
    pDciShunt->onSelectMenu(pDciShunt->index(0, 1));
    pDciShunt->onSelect();
    EXPECT_EQ(aperture.count(), 1);
}

} // namespace Testing

namespace Testing {

TEST_F(SettingListsTest, CounterListChoosesCouplingBandwidthAndInputPath)
{
    CounterOperation* pCounter = CounterOperation::instance();
    auto* pAdapter = qobject_cast<CounterSettingsAdapter*>(pCounter->settingsAdapter());
    // The cast gives null if the counter hands out another adapter type, and the lines below would
    // then call through it.
    ASSERT_NE(pAdapter, nullptr);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    pAdapter->onFrequencyCouplingMenuItem(key(OperationBase::DC_COUPLING));
    pAdapter->onCounterBandwidthLimitMenuItem(key(CounterOperation::BANDWIDTH_LIMIT_ON));
    pAdapter->onCounterInputPathMenuItem(key(CounterOperation::PATH_ACI_SIGNAL));
    EXPECT_EQ(pCounter->coupling(), OperationBase::DC_COUPLING);
    EXPECT_EQ(pCounter->counterBandwidthLimit(), CounterOperation::BANDWIDTH_LIMIT_ON);
    EXPECT_EQ(pCounter->counterInputPath(), CounterOperation::PATH_ACI_SIGNAL);
    // Three choices give four ranges. The extra one is row 2, the threshold, repainted last
    // although its own setting was not touched.
    EXPECT_EQ(ranges(changed), QStringList({"0,0-0,1", "1,0-1,1", "3,0-3,1", "2,0-2,1"}));
    EXPECT_EQ(selection.count(), 3);
    // ON is position 0 in this bandwidth menu, while it is 1 in the AC lists, so the keys of the
    // two cannot be exchanged.
    expectCells(*pAdapter,
        {{0, 0, "Coupling: | 161 | black | 0/1=1"}, {0, 1, "DC | 161 | black | 0/1=1"},
            {1, 1, "ON | 161 | black | 0/0=0"}, {2, 0, "Threshold: | 161 | black | -"},
            {2, 1, "0 % | 163 | black | -"}, {3, 1, "ACI Signal | 161 | black | 0/2=2"}},
        "counter");

    changed.clear();
    // The input paths end at position 2, so 3 is refused and ACI Signal stays in force without a
    // repaint.
    pAdapter->onCounterInputPathMenuItem(key(3));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(pCounter->counterInputPath(), CounterOperation::PATH_ACI_SIGNAL);
}

} // namespace Testing

namespace Testing {

TEST_F(SettingListsTest, RfStripIsLightOnDarkAndFollowsTheReferenceChanges)
{
    RfPowerOperation* pRf = RfPowerOperation::instance();
    RfPowerSettingsAdapter* pAdapter = pRf->settingsAdapter();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Frequency: | 0 | white | -"));
    // The expected text comes from the operation's own formatter, so the check does not depend on
    // the default level.
    EXPECT_EQ(describe(*pAdapter, 1, 1), pRf->referenceLevelAsFormattedString() + QStringLiteral(" | 163 | white | -"));

    // A comma is taken as the decimal sign, so "5,5" is stored as 5.5. The refused "abc" below
    // leaves that value and its text as they are.
    EXPECT_TRUE(pAdapter->setData(pAdapter->index(1, 1), QStringLiteral("5,5"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(pRf->referenceLevel(), 5.5);
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(1, 1), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(pRf->referenceLevel(), 5.5);
    EXPECT_EQ(pAdapter->data(pAdapter->index(1, 1)).toString(), pRf->referenceLevelAsFormattedString());
    // The text parses as a number, yet the frequency row refuses it, so a readable number alone is
    // not enough.
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(0, 1), QStringLiteral("2e11"), Qt::EditRole));

    changed.clear();
    // The signals are sent by hand with no value changed, which shows that the list repaints on
    // the operation's signals and not just after its own edits. Level belongs to row 1 and
    // frequency to row 0.
    emit pRf->referenceLevelChanged();
    emit pRf->referenceFrequencyChanged();
    EXPECT_EQ(ranges(changed), QStringList({"1,0-1,1", "0,0-0,1"}));
}

} // namespace Testing
