// The measurement functions' soft keys with the whole program, both
// simulators and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "support/ShuntSamples.h"
#include "UiRangeHelpers.h"
#include "guardcrossing/MessageTypes.h"
#include "language/Language.h"
#include "popups/AperturePopup.h"
#include "popups/PopupCatalog.h"
#include "primary/AcSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CapacitanceOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DcvOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ShuntOperation.h"
#include "setup/Capabilities.h"
#include "softkeys/FunctionMenus.h"
#include "softkeys/FunctionSettingsMenus.h"
#include "softkeys/ShuntMenus.h"
#include "setup/ShuntPropertyList.h"
#include "KeyIndexes.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeyShowApertureItem.h"
#include "softkeys/SoftkeyShowCatalogItem.h"
#include "softkeys/SoftkeyShowPicklistItem.h"
#include "rsnrpz_fake.h"
#include "widgets/SoftkeyButton.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QSet>
#include <QTest>

#include <functional>

using namespace Kestrune;

namespace {

using FN = FunctionManager;
using MENU = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

// Returns the translation as stored, so a '|' that marks a label's line break is still in it.
// Comparisons with a single button line therefore cut the result with section('|', 0, 0) first.
QString text(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

// A key's text as the fixture reads it: the two lines of a label joined by
// a line break, or the label over its value.
QString key(INTERNATIONAL_STRING label, QString const& value = QString())
{
    // With no value the label stands alone and gets no trailing break. For example
    // "Power|Uncertainty" gives "Power\nUncertainty", and the Average label with value "4" gives
    // the label, a break and "4".
    const QString shown = text(label).replace(QLatin1Char('|'), QLatin1Char('\n'));
    return value.isEmpty() ? shown : shown + QLatin1Char('\n') + value;
}

// Base of the panels below. It powers the instrument on for each test and offers short ways to the
// menu managers, the key texts and the log of inguard commands. Derived panels must call its SetUp
// and TearDown themselves, since they override both.
class FunctionMenusPanel : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        // Qt gives keyboard focus only to an active window, so the test does not start until the
        // screen has become one. A failed assertion here makes GoogleTest skip the test body,
        // while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    void TearDown() override
    {
        // The menu is closed through the screen's own softkey manager, so this has to come before
        // the base fixture is torn down.
        keys()->closeMenu();
        InstrumentFixture::TearDown();
    }

    MenuManager* menus() const { return screen()->menuManager(); }
    SoftkeyManager* keys() const { return screen()->softkeyManager(); }
    // The pointer is null for a function without a root menu, as for FN_ADJUST and FN_SELF_TEST.
    // Tests that dereference the result use functions that have one.
    MENU root(FN::FUNCTION fn) const { return menus()->primaryFunctionMenu(fn); }
    QString breadcrumb() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"))->text(); }
    QStringList line1() const
    {
        // Only the upper line of each button is read, so a value or the second half of a label
        // does not show up here. Use softkeyTexts() where both lines matter. A blank key gives an
        // empty string, which keeps the positions of the others.
        QStringList texts;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            texts << screen()->softkeyButton(i)->line1();
        return texts;
    }
    // Once the change before it has completed.
    bool choose(FN::FUNCTION fn)
    {
        // A change still in progress would hold the interface lock, so the new function is
        // requested only after the lock is released. Running out of time gives false, which
        // callers turn into a failed assertion.
        if (!waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }))
            return false;
        FunctionManager::instance()->activatePrimaryOperation(fn);
        // Keys that change settings are refused until the inguard has taken
        // the function: that can come after its menu is shown.
        return waitFor([&] {
            // Both conditions must hold at the same moment: the root menu shown is the very object
            // that root() returns, and the lock is free again. Waiting for the menu alone would
            // let the next key press come too early and be refused.
            return keys()->activeMenuPointer() == root(fn).data() && !FunctionManager::instance()->isFunctionInterfaceLocked();
        });
    }
    // The number covers all commands of this type logged so far, including those sent while a
    // function was being activated. Tests take a count before the key press and wait for a larger
    // one instead of expecting a fixed number.
    int count(unsigned short type) const { return int(inguardCommands().count(type)); }
};

} // namespace

TEST_F(FunctionMenusPanel, EachFunctionShowsItsRootKeysAndKeepsThem)
{
    DcvOperation* dcv = DcvOperation::instance();
    // The expected values come from the operation's present settings, not from fixed defaults. The
    // active range has to be turned into a position in the label list first, because
    // activeRanges() is not itself a list index.
    const QString dcvRange = text(dcv->rangeLabelsList().at(UiRangeHelpers::widgetListIndex(dcv->activeRanges())));
    const QString dcvResolution = text(dcv->resolutionLabelsList().at(dcv->resolutionAsIndex()));
    const QString dcvZin = text(InputImpedanceSettings::zInAsList().at(dcv->impedanceSettings()->zInAsIndex()));
    const QString setup = key(STR_SK_MEASURE_SETUP);
    const QString range = text(STR_SK_RANGE);
    const QString resolution = text(STR_SK_RESOLUTION);
    const QString none;
    // Each row lists the five upper lines from left to right, with an empty string for a blank
    // key. Only the part before a '|' belongs here: Measure Setup appears as "Measure". The
    // literals are the English texts, so they have to change together with the translations.
    const struct {
        FN::FUNCTION fn;
        QStringList labels; // line 1 of each key
    } cases[] = {
        {FN::FN_DCI, {range, resolution, none, none, text(STR_SK_MEASURE_SETUP).section('|', 0, 0)}},
        {FN::FN_ACV, {range, resolution, text(STR_SK_BAND), text(STR_SK_RMS_FILTER), "Measure"}},
        {FN::FN_ACI, {range, resolution, none, text(STR_SK_RMS_FILTER), "Measure"}},
        {FN::FN_OHMS, {range, resolution, text(STR_SK_MODE), text(STR_SK_LOW_I), "Measure"}},
        {FN::FN_DIGITIZE, {"V or I", range, "Coupling, Zin", none, "Measure"}},
        {FN::FN_CAPACITANCE, {range, resolution, "LoI", none, none}},
        {FN::FN_COUNTER, {range, "Gate", "Parameter", "Z in", "Measure"}},
        {FN::FN_RF_POWER, {"Reading", "Last", text(STR_SK_AVERAGE), "Units", none}},
        {FN::FN_PRT, {text(STR_SK_PROBE_RESISTANCE), resolution, "Probe", "Units", "Measure"}},
        {FN::FN_THERMOCOUPLE, {"Type", resolution, "2nd reading", "Units", "Measure"}},
        {FN::FN_DCI_SHUNT, {range, resolution, "2nd reading", "Select", "Measure"}},
        {FN::FN_ACI_SHUNT, {range, resolution, text(STR_SK_RMS_FILTER), "Select", "Measure"}},
    };

    menus()->showFunction(FN::FN_DCV);
    // DC voltage is compared with both lines of each key, so the values under Range, Resolution
    // and Z in are checked too. The rows of the table are compared by upper line only.
    EXPECT_EQ(softkeyTexts(), QStringList({key(STR_SK_RANGE, dcvRange), key(STR_SK_RESOLUTION, dcvResolution),
                                           key(STR_SK_Z_IN, dcvZin), none, setup}));
    for (auto const& row : cases) {
        SCOPED_TRACE(int(row.fn));
        menus()->showFunction(row.fn);
        EXPECT_EQ(line1(), row.labels);
        EXPECT_EQ(keys()->activeMenuPointer(), root(row.fn).data());
    }
    // This relies on the loop having ended with FN_ACI_SHUNT, whose menu is still on the keys. A
    // row added after it in the table would break the check.
    EXPECT_EQ(screen()->softkeyButton(3)->line2(), text(STR_SK_SHUNT_SELECT).section(QLatin1Char('|'), 1))
        << "the ACI shunt's Select Shunt over two lines";

    // These functions have no root menu, and asking to show one must leave the keys of the last
    // function untouched. The comparison is with what the loop above left on the screen.
    const QStringList before = line1();
    for (FN::FUNCTION fn : {FN::FN_ADJUST, FN::FN_SELF_TEST}) {
        EXPECT_FALSE(root(fn));
        menus()->showFunction(fn);
        EXPECT_EQ(line1(), before) << "opens nothing";
    }

    // Built once: the same menus and keys on every later call.
    for (int fn = 0; fn < FunctionMenus::ROOT_COUNT; ++fn) {
        // Holding the shared pointer keeps the first menu alive, so a menu built anew could not
        // reuse its address and pass the comparison below. The first key's item is compared as
        // well, because the same menu could otherwise have been refilled with new keys.
        const MENU first = root(FN::FUNCTION(fn));
        ASSERT_TRUE(first);
        ASSERT_EQ(first->size(), 5);
        menus()->showFunction(FN::FUNCTION(fn));
        EXPECT_EQ(root(FN::FUNCTION(fn)), first);
        EXPECT_EQ(root(FN::FUNCTION(fn))->at(0).item, first->at(0).item);
    }
}

TEST_F(FunctionMenusPanel, DcvRangePickListReachesTheInguardAndMeasureSetupOpensTheAperture)
{
    ASSERT_TRUE(choose(FN::FN_DCV));
    DcvOperation* dcv = DcvOperation::instance();
    const QList<INTERNATIONAL_STRING> ranges = dcv->rangeLabelsList();
    // Taken before anything is changed, so that the end of the test can show that a range choice
    // and a visit to Measure Setup leave the other four keys as they were.
    const QStringList rootTexts = softkeyTexts();

    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([&] { return line1().at(0) == text(ranges.at(0)); })) << "the keys show the ranges";
    EXPECT_EQ(line1().at(1), text(ranges.at(1)));
    const int current = UiRangeHelpers::widgetListIndex(dcv->activeRanges());
    // The choice must differ from the present range, or there would be no change to observe. With
    // range 0 active the test takes index 2 and presses F3; with range 2 active it takes index 3
    // and presses F4. Both lie among the first four keys.
    const int chosen = current == 2 ? 3 : 2;
    const int rangeChanges = count(RANGE_CHANGE);
    ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(chosen + 1)));
    EXPECT_TRUE(waitFor([&] { return count(RANGE_CHANGE) > rangeChanges; })) << "the range change reaches the inguard";
    EXPECT_TRUE(waitFor([&] {
        return softkeyTexts().at(0) == key(STR_SK_RANGE, text(ranges.at(chosen)));
    })) << "back on the root, the key shows the new range";

    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    // The cast gives null if the fifth key is of another kind, so this also checks that DC voltage
    // opens the aperture popup directly and not a settings catalog as AC voltage does.
    auto* aperture = qobject_cast<SoftkeyShowApertureItem*>(root(FN::FN_DCV)->at(4).item.data());
    ASSERT_TRUE(aperture);
    ASSERT_TRUE(waitFor([&] { return aperture->popup()->isVisible(); }));
    EXPECT_EQ(breadcrumb(), text(STR_DCV) + ">" + text(STR_MEASURE_SETUP));

    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    // All parts are awaited together, because the popup closing and the root keys returning need
    // not happen in the same step.
    EXPECT_TRUE(waitFor([&] { return !aperture->popup()->isVisible() && keys()->activeMenuPointer() == root(FN::FN_DCV).data(); }));
    EXPECT_EQ(softkeyTexts().at(4), key(STR_SK_MEASURE_SETUP));
    // The first key is left out since the range chosen above has changed its value. The remaining
    // keys must match the snapshot, both lines included.
    EXPECT_EQ(softkeyTexts().mid(1), rootTexts.mid(1));
}

// Opens the settings catalog and moves down through it. The five keys always belong to the
// highlighted row, so each Down is followed by a wait for that row's key texts.
TEST_F(FunctionMenusPanel, AcvMeasureSetupKeysFollowTheRows)
{
    ASSERT_TRUE(choose(FN::FN_ACV));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    auto* setup = qobject_cast<SoftkeyShowCatalogItem*>(root(FN::FN_ACV)->at(4).item.data());
    ASSERT_TRUE(setup);
    ASSERT_TRUE(waitFor([&] { return setup->popup()->isVisible(); }));
    EXPECT_EQ(breadcrumb(), text(STR_ACV) + ">" + text(STR_MEASURE_SETUP));

    // The index into this table is the catalog row. Row 1 is only a placeholder, as its expected
    // keys are built further down from the operation's list. Row 5 is not reached with the Down
    // key here and is checked through its provider.
    const struct {
        QStringList keys;
    } rows[] = {
        {{text(STR_DC_AUTO).section('|', 0, 0), text(STR_DC_OHMS_1_MEGA).section('|', 0, 0),
          text(STR_DC_OHMS_10_MEGA).section('|', 0, 0), text(STR_AC_OHMS_1_MEGA).section('|', 0, 0),
          text(STR_AC_OHMS_10_MEGA).section('|', 0, 0)}},
        {{}}, // secondary readings, below
        {{"AC", "DC", "", "", ""}},
        {{"OFF", "ON", "", "", ""}},
        {{"Auto", "1 ms", "10 ms", "100 ms", "1 s"}},
        {{"Measured", "Sine", "Square", "Triangle", "Truncated"}},
    };
    EXPECT_TRUE(waitFor([&] { return line1() == rows[0].keys; })) << line1().join(',').toStdString();

    // A coupling key sends the coupling and moves the highlight.
    const int couplings = count(SIGNAL_COUPLING);
    AcSettings* settings = AcvOperation::instance()->acSettings();
    const bool wasAc = settings->isSignalAcCoupled();
    // The key is picked to flip the coupling whatever it was: from AC the test presses F1, from DC
    // it presses F4. Pressing the key of the present coupling would leave isSignalAcCoupled()
    // unchanged and the wait below would run out.
    const int chosen = wasAc ? 0 : 3; // DC, Auto or AC, 1 MOhm
    ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(chosen + 1)));
    EXPECT_TRUE(waitFor([&] { return count(SIGNAL_COUPLING) > couplings; }));
    EXPECT_TRUE(waitFor([&] { return settings->isSignalAcCoupled() != wasAc; }));
    EXPECT_TRUE(waitFor([&] { return screen()->softkeyButton(chosen)->isLabelHilighted(); }));

    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    const QList<INTERNATIONAL_STRING> types = settings->secondaryReadingAsList();
    // Seven readings do not fit on five keys, so the first page carries types 0 to 3 and leaves
    // the fifth key to More. A change in the number of types calls for a new look at this paging.
    ASSERT_EQ(types.size(), 7);
    QStringList firstPage;
    for (int i = 0; i < 4; ++i)
        firstPage << text(types.at(i)).section('|', 0, 0);
    firstPage << text(STR_SK_MORE).section('|', 0, 0);
    EXPECT_TRUE(waitFor([&] { return line1() == firstPage; })) << line1().join(',').toStdString();
    EXPECT_TRUE(firstPage.join(',').contains(QStringLiteral("Pk to Pk"))) << firstPage.join(',').toStdString();
    // The peak-to-peak row is listed only while that reading is chosen.
    for (int row = 2; row < 5; ++row) {
        // The first Down already moved the highlight from row 0 to row 1, so these three presses
        // land on rows 2, 3 and 4, in step with the loop variable.
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
        EXPECT_TRUE(waitFor([&] { return line1() == rows[row].keys; })) << row << ": " << line1().join(',').toStdString();
    }
    // Since the row is not in the list at this point, its menu is fetched from the provider by
    // number and the labels are read from the items instead of the buttons.
    const MENU peak = FunctionSettingsMenus::acvSettingsMenu(5);
    QStringList peakKeys;
    for (auto const& entry : *peak)
        peakKeys << text(entry.item->label()).section('|', 0, 0);
    EXPECT_EQ(peakKeys, rows[5].keys);
}

TEST_F(FunctionMenusPanel, RearTerminalsInDcCurrentRePointTheRangeKeyAtMenusBuiltOnce)
{
    // DC current: rear terminals and back.
    ASSERT_TRUE(choose(FN::FN_DCI));
    // The root menu stays the same object throughout. A change of terminals replaces the subMenu
    // pointer inside its first entry, so each later look at dci->at(0) sees the present state.
    const MENU dci = root(FN::FN_DCI);
    const MENU front = dci->at(0).subMenu;
    ASSERT_TRUE(front);
    // The argument false asks for the front list and true, used further down, for the rear one.
    EXPECT_EQ(front->at(0).item->label(), DciOperation::instance()->rangeLabelsListFromInputSource(false).at(0));
    InputsOperation::instance()->setRear();
    ASSERT_TRUE(waitFor([&] { return dci->at(0).subMenu != front; }));
    const MENU rear = dci->at(0).subMenu;
    QList<INTERNATIONAL_STRING> rearLabels;
    // Only four keys are compared, because a list too long for one page gives its fifth key to
    // More, which is not a range label.
    for (int i = 0; i < 4; ++i)
        rearLabels << rear->at(i).item->label();
    EXPECT_EQ(rearLabels, DciOperation::instance()->rangeLabelsListFromInputSource(true).mid(0, 4));
    InputsOperation::instance()->setFront();
    // Pointers are compared, not labels. As front and rear are both held here, equality proves
    // that the menus built earlier were put back and not built again with the same content.
    ASSERT_TRUE(waitFor([&] { return dci->at(0).subMenu == front; })) << "the same front menu again";
    InputsOperation::instance()->setRear();
    ASSERT_TRUE(waitFor([&] { return dci->at(0).subMenu == rear; })) << "and the same rear menu";
    // A last switch back leaves the instrument on the front terminals, the state in which the test
    // began.
    InputsOperation::instance()->setFront();
    ASSERT_TRUE(waitFor([&] { return dci->at(0).subMenu == front; }));

}

TEST_F(FunctionMenusPanel, DigitizeFromVoltageToCurrentPromptsAndSwapsTwoKeys)
{
    ASSERT_TRUE(choose(FN::FN_DIGITIZE));
    const MENU digitize = root(FN::FN_DIGITIZE);
    // The test only makes sense from the voltage input, since F1 switches to the other kind. The
    // two submenus taken next are the voltage ones, to be compared with what replaces them.
    ASSERT_EQ(DigitizeOperation::instance()->inputRangingType(), DigitizeOperation::VOLTS_INPUT);
    const MENU voltageRanges = digitize->at(1).subMenu;
    const MENU voltageCoupling = digitize->at(2).subMenu;
    ASSERT_TRUE(voltageRanges && voltageCoupling);
    // Clearing the prompt first means that the text awaited below has to come from this key press
    // and not from choosing the function.
    PromptEvent::clearPrompt();
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    EXPECT_TRUE(waitFor([&] {
        return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text()
            == QStringLiteral("Press the TRIG key to start the acquisition.");
    }));
    ASSERT_TRUE(waitFor([&] { return DigitizeOperation::instance()->inputRangingType() == DigitizeOperation::AMPS_INPUT; }));
    // Like the range key in DC current, the keys for range and coupling are changed inside the
    // existing root menu. First the pointers must differ from the voltage menus, then the first
    // label of each must come from the current lists.
    EXPECT_NE(digitize->at(1).subMenu, voltageRanges);
    EXPECT_NE(digitize->at(2).subMenu, voltageCoupling);
    EXPECT_EQ(digitize->at(2).subMenu->at(0).item->label(), DigitizeOperation::currentZandCouplingAsList().at(0));
    EXPECT_EQ(digitize->at(1).subMenu->at(0).item->label(),
              DigitizeOperation::instance()->rangeLabelsListFromInputSource(DigitizeOperation::AMPS_INPUT, false).at(0));
}

TEST_F(FunctionMenusPanel, TheCounterRangeKeyFollowsTheInputPath)
{
    CounterOperation* counter = CounterOperation::instance();
    ASSERT_EQ(counter->counterInputPath(), CounterOperation::PATH_REAR_BNC);
    // The root menu is available before the counter is the active function, so its state for the
    // rear BNC can be checked first.
    const MENU menu = root(FN::FN_COUNTER);
    auto* range = qobject_cast<SoftkeyShowPicklistItem*>(menu->at(0).item.data());
    ASSERT_NE(range, nullptr);
    EXPECT_FALSE(menu->at(0).subMenu) << "the rear BNC has no ranges to choose";
    EXPECT_EQ(range->value(), STR_NULL) << "the list starts empty";

    ASSERT_TRUE(choose(FN::FN_COUNTER));
    // Any result from MR_OK upwards is accepted, not just MR_OK itself. The call's effect on the
    // menu is awaited below and not assumed on return.
    ASSERT_GE(counter->setCounterInputPath(CounterOperation::PATH_ACV_SIGNAL), MR_OK);
    const QList<INTERNATIONAL_STRING> voltage = CounterOperation::inputPathRangeList(CounterOperation::VOLTAGE_RANGES);
    // The shared pointer is converted to bool because the wait needs a plain yes or no; a null
    // submenu means that the key offers nothing to choose.
    ASSERT_TRUE(waitFor([&] { return bool(menu->at(0).subMenu); }));
    EXPECT_EQ(menu->at(0).subMenu->at(0).item->label(), voltage.at(0));
    EXPECT_TRUE(waitFor([&] { return voltage.contains(range->value()); })) << "filled by the list change";

    // The rear BNC's kind takes the menu away again.
    menus()->functionMenus()->onCounterMenuChanged(CounterOperation::REAR_BNC_RANGES);
    // The slot was called directly, so its effect is expected at once and needs no wait. The
    // counter's input path is still the ACV signal here; only the menu was told of another kind of
    // range list.
    EXPECT_FALSE(menu->at(0).subMenu);
}

// A choice on the counter's input-path row keeps the list open, as a choice
// on every other row does.
TEST_F(FunctionMenusPanel, TheCounterMeasureSetupStaysOpenForEachInputPath)
{
    ASSERT_TRUE(choose(FN::FN_COUNTER));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    auto* setup = qobject_cast<SoftkeyShowCatalogItem*>(root(FN::FN_COUNTER)->at(4).item.data());
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(waitFor([&] { return setup->popup()->isVisible(); }));
    // Three presses move the highlight from row 0 to row 3, the input path. The same number 3 is
    // passed to the settings provider at the end of the loop, so both must change if rows are
    // added above it.
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(waitFor([&] { return line1().at(1) == text(STR_SK_ACV_SIGNAL).section('|', 0, 0); }))
        << line1().join(',').toStdString();
    CounterOperation* counter = CounterOperation::instance();
    // Each path differs from the one before it in the list, so each step from one pass to the next
    // is a real change. The ACV signal is visited twice, the second time coming from the rear BNC.
    for (auto path : {CounterOperation::PATH_ACV_SIGNAL, CounterOperation::PATH_ACI_SIGNAL,
             CounterOperation::PATH_REAR_BNC, CounterOperation::PATH_ACV_SIGNAL}) {
        SCOPED_TRACE(int(path));
        ASSERT_TRUE(waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }));
        // The enumerators serve as key positions counted from 0, so a path with value 1 is chosen
        // with F2. Reordering the enumeration or the keys alone would make this press the wrong
        // key.
        ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(int(path) + 1)));
        ASSERT_TRUE(waitFor([&] { return counter->counterInputPath() == path; }));
        // The path can already read as changed while the change is still locked in. Waiting for
        // the lock and then running the pending events gives a late closing of the popup time to
        // happen, so that the checks below would notice it.
        ASSERT_TRUE(waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(setup->popup()->isVisible());
        EXPECT_EQ(keys()->activeMenuPointer(), FunctionSettingsMenus::frequencyCounterSettingsMenu(3).data());
    }
}

TEST_F(FunctionMenusPanel, TheOhmsApertureRowOpensTheAperturePopupAndBackReturns)
{
    ASSERT_TRUE(choose(FN::FN_OHMS));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    auto* setup = qobject_cast<SoftkeyShowCatalogItem*>(root(FN::FN_OHMS)->at(4).item.data());
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(waitFor([&] { return setup->popup()->isVisible(); }));
    const QString ohmsSetup = text(STR_OHMS) + ">" + text(STR_MEASURE_SETUP);
    EXPECT_EQ(breadcrumb(), ohmsSetup);

    // No Down is pressed first, so SELECT acts on the row that is highlighted when the catalog
    // opens. The breadcrumb then grows by one level instead of being replaced.
    ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
    EXPECT_TRUE(waitFor([&] { return breadcrumb() == ohmsSetup + ">" + text(STR_APERTURE); })) << breadcrumb().toStdString();
    auto apertureShown = [&] {
        // The screen may hold more than one aperture popup, and the ohms key leads to a catalog
        // and not to the popup itself. The test therefore looks through all of them for a visible
        // one.
        for (AperturePopup* popup : screen()->findChildren<AperturePopup*>()) {
            if (popup->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitFor(apertureShown));

    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    // The three conditions are tested together so that a moment with both popups open, or with
    // neither, does not count as having returned.
    EXPECT_TRUE(waitFor([&] { return breadcrumb() == ohmsSetup && setup->popup()->isVisible() && !apertureShown(); }))
        << breadcrumb().toStdString();
    // This compares by provider and not by one menu, so it holds for whichever row of the ohms
    // settings is highlighted.
    EXPECT_TRUE(keys()->isMenuEqual(&FunctionSettingsMenus::ohmsSettingsMenu)) << "the ohms settings keys again";
}

TEST_F(FunctionMenusPanel, AProviderAskedForARowItHasNotAnswersTheEmptyMenuAndPostsAnError)
{
    // The RF power root is a single menu, so row 0 is the only valid row and row 1 is the first
    // one outside.
    EXPECT_EQ(FunctionMenus::rfPowerFunctionMenuFactory(0), root(FN::FN_RF_POWER));
    const MENU empty = FunctionMenus::rfPowerFunctionMenuFactory(1);
    ASSERT_TRUE(empty);
    // The answer for a bad row is a real menu whose entries have no item. Callers can therefore
    // show it or walk through it without a null check on the menu, and the keys are simply blank.
    for (auto const& entry : *empty)
        EXPECT_FALSE(entry.item);
    // The error is posted and not shown within the call, so the box may not exist yet when the
    // provider returns. The null check has to come first in the condition.
    EXPECT_TRUE(waitFor([&] { return screen()->fatalErrorBox() != nullptr && screen()->fatalErrorBox()->isVisible(); }));
    EXPECT_TRUE(screen()->fatalErrorBox()->text().contains(QStringLiteral("row 1")) ||
                screen()->fatalErrorBox()->informativeText().contains(QStringLiteral("row 1")));
    // The ohms settings have rows 0 and 1, so 2 is out of range. Equality with the earlier answer
    // shows that both classes hand out one shared empty menu.
    EXPECT_EQ(FunctionSettingsMenus::ohmsSettingsMenu(2), empty) << "a settings list's row outside, alike";
}

TEST_F(FunctionMenusPanel, MoreListsThisModelsFunctionsAndPrtBecomesThePrimaryFunction)
{
    // The list is built for the model the first time it is shown.
    Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6130A);
    ASSERT_TRUE(pressKey(QStringLiteral("MORE")));
    // This model lists three functions, which fit on one page, so the last two keys are blank and
    // there is no More key among them.
    const QStringList entries{text(STR_SK_MORE_FREQUENCY_COUNTER).section('|', 0, 0), text(STR_SK_MORE_PRT).section('|', 0, 0),
                              text(STR_SK_MORE_THERMOCOUPLE).section('|', 0, 0), "", ""};
    ASSERT_TRUE(waitFor([&] { return line1() == entries; })) << line1().join(',').toStdString();
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    EXPECT_TRUE(waitFor([&] { return FunctionManager::instance()->activePrimaryFunction() == FN::FN_PRT; }));
    EXPECT_TRUE(waitFor([&] { return keys()->activeMenuPointer() == root(FN::FN_PRT).data(); }));
}

TEST_F(FunctionMenusPanel, MoreOnTheLargerModelPagesSevenFunctions)
{
    Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6170A);
    ASSERT_TRUE(pressKey(QStringLiteral("MORE")));
    // With seven functions the first page holds four and the fifth key turns the page. Waiting for
    // More on that key also makes sure that the list is shown before F5 is pressed; on another
    // menu F5 would do something else.
    ASSERT_TRUE(waitFor([&] { return line1().at(4) == text(STR_SK_MORE).section('|', 0, 0); }))
        << line1().join(',').toStdString();
    EXPECT_EQ(line1().at(0), text(STR_SK_MORE_CAPACITANCE).section('|', 0, 0));
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    // Only the presence of PRT is checked and not its position, so the order within the second
    // page is free.
    EXPECT_TRUE(waitFor([&] { return line1().contains(text(STR_SK_MORE_PRT).section('|', 0, 0)); }))
        << line1().join(',').toStdString();
}

namespace {

// RF power over the sensor fake, plugged before power-on.
class RfPowerMenusPanel : public FunctionMenusPanel
{
protected:
    // The fake is reset before a sensor is plugged in, so nothing is carried over from an earlier
    // test. Both steps come before the base SetUp because that is where power comes on.
    void SetUp() override
    {
        rfsensor::fake::reset();
        rfsensor::fake::plug(rfsensor::fake::defaultSensor());
        FunctionMenusPanel::SetUp();
        // MR_PENDING means that the request was accepted but has not finished. The call to
        // choose() that follows waits for the interface lock before it activates RF power.
        ASSERT_EQ(FunctionManager::instance()->setRfSensor(), MR_PENDING);
        ASSERT_TRUE(choose(FN::FN_RF_POWER));
    }
};

} // namespace

TEST_F(RfPowerMenusPanel, TheAverageKeyListsTheCountsAndAChoiceReachesTheSensor)
{
    RfPowerOperation* rf = RfPowerOperation::instance();
    const QList<INTERNATIONAL_STRING> averages = RfPowerOperation::measurementAverageAsList();
    // The test starts from index 0, which the key shows as Auto. The counts begin at index 1, so
    // the list reads Auto, 1, 2, 4 on the first four keys, and F4 selects index 3, a count of 4.
    ASSERT_EQ(rf->measurementAverageAsIndex(), 0);
    EXPECT_EQ(softkeyTexts().at(2), key(STR_SK_AVERAGE, text(STR_SK_AUTO)));

    ASSERT_TRUE(pressKey(QStringLiteral("F3")));
    ASSERT_TRUE(waitFor([&] { return line1().at(0) == text(averages.at(0)); })) << line1().join(',').toStdString();
    EXPECT_EQ(line1().mid(1, 3), (QStringList{"1", "2", "4"}));
    ASSERT_TRUE(pressKey(QStringLiteral("F4")));
    EXPECT_TRUE(waitFor([&] { return rf->measurementAverageAsIndex() == 3; }));
    EXPECT_EQ(rfsensor::fake::state().averageCount, 4) << "the sensor averages four readings";
    EXPECT_TRUE(waitFor([&] { return softkeyTexts().at(2) == key(STR_SK_AVERAGE, QStringLiteral("4")); }))
        << "back on the root, the key shows the count: " << softkeyTexts().join(',').toStdString();

    // A count the sensor refuses leaves the key on the last one it took.
    rfsensor::fake::refuseAverageCount(true);
    // The choice before must have completed first, or this one could be turned away because of the
    // lock and the sensor's refusal would not be tested.
    ASSERT_TRUE(waitFor([] { return !FunctionManager::instance()->isFunctionInterfaceLocked(); }));
    // Index 5 differs from the present index 3, so an accepted choice would show up in all three
    // checks. The slot is called directly, and the checks follow without a wait.
    rf->onMeasurementAverageSelected(5);
    EXPECT_EQ(rfsensor::fake::state().averageCount, 4);
    EXPECT_EQ(softkeyTexts().at(2), key(STR_SK_AVERAGE, QStringLiteral("4")));
    EXPECT_EQ(rf->measurementAverageAsIndex(), 3) << "the operation keeps the count the sensor has";
}

namespace {

// The larger model with two stored shunts besides the basic one, saved to
// the temporary root's shunt file as the keys change them.
class ShuntMenusPanel : public FunctionMenusPanel
{
protected:
    void SetUp() override
    {
        FunctionMenusPanel::SetUp();
        // The model is set after power-on but before a test opens a menu, since the lists offered
        // depend on it.
        Capabilities::instance()->setModelNumberAsEnumeration(Capabilities::MODEL_6170A);
        ASSERT_EQ(shunts()->validateAndAddProperties(Testing::sampleShunt("B", 20.0)), MR_OK);
        ASSERT_EQ(shunts()->validateAndAddProperties(Testing::sampleShunt("A", 5.0)), MR_OK);
    }

    static ShuntPropertyList* shunts() { return ShuntPropertyList::m_pInstance; }
    static QList<INTERNATIONAL_STRING> labels(MENU const& menu)
    {
        QList<INTERNATIONAL_STRING> ids;
        // A blank key has no item to ask for a label, so it is entered as STR_NULL. That keeps one
        // entry per key, and at(4) is still the fifth key.
        for (auto const& entry : *menu)
            ids << (entry.item ? entry.item->label() : STR_NULL);
        return ids;
    }
    QStringList assets() const
    {
        QStringList list;
        // The shunts are read in their present order, so the result shows a new sort order as well
        // as an added or deleted shunt.
        for (int i = 0; i < shunts()->totalNumberOfShunts(); ++i)
            list << shunts()->properties(i).AssetNumber;
        return list;
    }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
};

} // namespace

TEST_F(ShuntMenusPanel, ThePropertiesMenusFollowTheHighlightedShuntAndThePointsMenuItsPoints)
{
    // The provider builds its answer from the highlighted shunt and not from the row passed in, so
    // the highlight has to be set before each call. Index 0 is the basic shunt.
    ASSERT_EQ(shunts()->setHighlightedShuntIndex(0), MR_OK);
    const QList<INTERNATIONAL_STRING> aciBasic = labels(ShuntMenus::aciEditShuntMenu(0));
    EXPECT_EQ(aciBasic, (QList<INTERNATIONAL_STRING>{STR_NULL, STR_NULL, STR_SK_SHUNT_EDIT_AC_DC_DIFFERENCES,
                                                    STR_SK_SAVE_AS_NEW, STR_NULL}))
        << "the basic shunt cannot be saved over";
    EXPECT_EQ(labels(ShuntMenus::dciEditShuntMenu(0)),
              (QList<INTERNATIONAL_STRING>{STR_NULL, STR_NULL, STR_NULL, STR_SK_SAVE_AS_NEW, STR_SK_SAVE_CHANGES}));
    ASSERT_EQ(shunts()->setHighlightedShuntIndex(1), MR_OK);
    EXPECT_EQ(labels(ShuntMenus::aciEditShuntMenu(0)).at(4), STR_SK_SAVE_CHANGES);
    EXPECT_EQ(ShuntMenus::aciEditShuntMenu(3), ShuntMenus::aciEditShuntMenu(0)) << "one menu for every row";

    // No points: Edit Point and Delete Point are blank until the first point.
    ASSERT_EQ(shunts()->selectedAcDcDifferenceCount(), 0);
    // This pointer is kept for the whole test. Keys appear and vanish inside the same menu when
    // points are inserted or deleted, so labels(points) gives new results without asking the
    // provider again.
    const MENU points = ShuntMenus::aciEditAcDcDifferencePointMenu(0);
    ASSERT_TRUE(points);
    EXPECT_EQ(labels(points), (QList<INTERNATIONAL_STRING>{STR_SK_PAGE_DOWN, STR_SK_PAGE_UP, STR_NULL,
                                                          STR_SK_SHUNT_INSERT_POINT, STR_NULL}));
    const auto blank = points->at(2).item;
    // Frequency and factor of the new point are set first, because the insert slot receives only
    // key indexes and takes the values from the list. The same three calls serve as the way to add
    // points in the deletion test.
    shunts()->setNewAcDcDifferenceFrequency(1000.0);
    shunts()->setNewAcDcDifferenceFactor(0.0001);
    shunts()->onInsertNewPoint(KeyIndexes());
    ASSERT_EQ(shunts()->selectedAcDcDifferenceCount(), 1);
    EXPECT_EQ(labels(points), (QList<INTERNATIONAL_STRING>{STR_SK_PAGE_DOWN, STR_SK_PAGE_UP, STR_SK_SHUNT_EDIT_POINT,
                                                          STR_SK_SHUNT_INSERT_POINT, STR_SK_DELETE_POINT}));
    ASSERT_EQ(shunts()->deleteAcDcDifferencesPoint(0), MR_OK);
    // The item is compared by identity with the one saved while there were no points, so the blank
    // key must have been put back and not replaced by a new one.
    EXPECT_EQ(points->at(2).item, blank) << "the same blank key back";
    EXPECT_EQ(ShuntMenus::aciEditAcDcDifferencePointMenu(0), points);
}

TEST_F(ShuntMenusPanel, SortByStepsThroughTheThreeOrdersAndARejectedDeleteKeepsTheCatalog)
{
    ASSERT_TRUE(choose(FN::FN_ACI_SHUNT));
    ASSERT_TRUE(pressKey(QStringLiteral("F4")));
    ASSERT_TRUE(waitFor([&] { return line1().at(2) == text(STR_SK_SORT_BY).section('|', 0, 0); }))
        << line1().join(',').toStdString();
    EXPECT_EQ(breadcrumb(), text(STR_SHUNT_SELECT));
    ASSERT_EQ(shunts()->shuntSortType(), ShuntPropertyList::SORT_ASSET_NUMBER);
    const QStringList byAsset = assets();
    // The order is cyclic: asset number, serial number, maximum current and back to asset number.
    // The list therefore leaves out the starting order at the front and has it at the end, where
    // the asset list can be compared with the first one.
    for (auto expected : {ShuntPropertyList::SORT_SERIAL_NUMBER, ShuntPropertyList::SORT_MAXIMUM_CURRENT,
                          ShuntPropertyList::SORT_ASSET_NUMBER}) {
        ASSERT_TRUE(pressKey(QStringLiteral("F3")));
        EXPECT_TRUE(waitFor([&] { return shunts()->shuntSortType() == expected; })) << int(expected);
        // The sort type changes in the shunt list, while the key's second line is what the user
        // sees, so both are awaited after each press.
        EXPECT_TRUE(waitFor([&] {
            return screen()->softkeyButton(2)->line2() == text(ShuntPropertyList::convertToStringEnum(expected));
        }));
    }
    EXPECT_EQ(assets(), byAsset) << "back in asset order";

    // Delete the highlighted shunt, then say No.
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    // Index 0 is the basic shunt, so the test moves to one of the stored shunts before it asks for
    // a deletion.
    ASSERT_TRUE(waitFor([&] { return shunts()->highlightedShuntIndex() == 1; }));
    const QStringList before = assets();
    ASSERT_TRUE(pressKey(QStringLiteral("F4")));
    ASSERT_TRUE(waitFor([&] { return prompt() == QStringLiteral("Delete the selected shunt?"); }))
        << prompt().toStdString();
    // Yes and No sit on F1 and F2. Until these keys are shown the same keys belong to the catalog,
    // so the test waits for the prompt before it answers.
    EXPECT_EQ(line1().mid(0, 2), (QStringList{text(STR_SK_YES), text(STR_SK_NO)}));
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    EXPECT_TRUE(waitFor([&] { return line1().at(2) == text(STR_SK_SORT_BY).section('|', 0, 0); }))
        << "back on the catalog's keys: " << softkeyTexts().join(',').replace('\n', '/').toStdString();
    EXPECT_TRUE(waitFor([&] { return prompt().isEmpty(); }));
    EXPECT_EQ(assets(), before);

    // And Yes deletes it.
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    // After No the catalog is back, and one Down is expected to give index 1 again. That makes
    // before.at(1) the shunt about to be deleted, as checked at the end.
    ASSERT_TRUE(waitFor([&] { return shunts()->highlightedShuntIndex() == 1; }));
    ASSERT_TRUE(pressKey(QStringLiteral("F4")));
    ASSERT_TRUE(waitFor([&] { return line1().at(0) == text(STR_SK_YES); }));
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    EXPECT_TRUE(waitFor([&] { return assets().size() == before.size() - 1; }));
    EXPECT_FALSE(assets().contains(before.at(1)));
}

TEST_F(ShuntMenusPanel, DeletePointAsksFirstThenNoKeepsThePointAndYesDeletesIt)
{
    ASSERT_TRUE(choose(FN::FN_ACI_SHUNT));
    ASSERT_TRUE(pressKey(QStringLiteral("F4")));
    ASSERT_TRUE(waitFor([&] { return line1().at(4) == text(STR_SK_SHUNT_MANAGE).section('|', 0, 0); }));
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(waitFor([&] { return shunts()->highlightedShuntIndex() == 1; }));
    // The points go to the highlighted shunt, so they are added only after the highlight has
    // reached index 1. Two are needed to tell a deletion of the highlighted point from a deletion
    // of the first.
    for (double frequency : {1000.0, 2000.0}) {
        shunts()->setNewAcDcDifferenceFrequency(frequency);
        shunts()->setNewAcDcDifferenceFactor(0.0001);
        shunts()->onInsertNewPoint(KeyIndexes());
    }
    ASSERT_EQ(shunts()->selectedAcDcDifferenceCount(), 2);
    // Manage, then the AC-DC differences, each once its keys show.
    const struct {
        // Each step names the key to press, then the position and label that prove that the next
        // menu is up. F5 must bring the AC-DC differences to position 2, and only then does F3
        // lead on to the points menu.
        char const* press;
        int nextKey;
        INTERNATIONAL_STRING nextLabel;
    } steps[] = {{"F5", 2, STR_SK_SHUNT_EDIT_AC_DC_DIFFERENCES}, {"F3", 4, STR_SK_DELETE_POINT}};
    for (auto const& step : steps) {
        ASSERT_TRUE(pressKey(QString::fromLatin1(step.press)));
        ASSERT_TRUE(waitFor([&] { return line1().at(step.nextKey) == text(step.nextLabel).section('|', 0, 0); }))
            << step.press << ": " << line1().join(',').toStdString();
    }
    const QStringList pointKeys = line1();
    // The grid opens with no point highlighted: Delete Point then has nothing to ask about.
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    ASSERT_TRUE(pressKey(QStringLiteral("Down")));
    // The first Down highlights the 1000 Hz point and the second the 2000 Hz one. The value is
    // stored as it was set, so an exact comparison of the doubles is enough.
    ASSERT_TRUE(waitFor([&] { return shunts()->acDcDifferenceFrequency() == 2000.0; }))
        << shunts()->acDcDifferenceFrequency();

    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    ASSERT_TRUE(waitFor([&] { return prompt() == text(STR_DELETE_RECORDS_CONFIRM); })) << prompt().toStdString();
    EXPECT_EQ(line1().mid(0, 2), (QStringList{text(STR_SK_YES), text(STR_SK_NO)}));
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    EXPECT_TRUE(waitFor([&] { return line1() == pointKeys; }))
        << "back on the points keys: " << line1().join(',').toStdString();
    EXPECT_TRUE(waitFor([&] { return prompt().isEmpty(); }));
    EXPECT_EQ(shunts()->selectedAcDcDifferenceCount(), 2) << "No keeps the point";

    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    ASSERT_TRUE(waitFor([&] { return line1().at(0) == text(STR_SK_YES); }));
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([&] { return shunts()->selectedAcDcDifferenceCount() == 1; })) << "Yes deletes it";
    // Point 0 is now the one at 1000 Hz. Had the deletion ignored the highlight and taken the
    // first point, 2000 Hz would be left here.
    EXPECT_EQ(shunts()->acDcDifference(0).Frequency, 1000.0) << "the highlighted point went";
    EXPECT_TRUE(waitFor([&] { return line1().at(4) == text(STR_SK_DELETE_POINT).section('|', 0, 0); }))
        << "back on the points keys: " << line1().join(',').toStdString();
}

namespace {

// A Qt message handler is a plain function without an object of its own, so the list it fills and
// the handler it replaces are kept in these two variables. A null list means that nothing is being
// recorded.
QStringList* s_unresolved = nullptr;
QtMessageHandler s_previousHandler = nullptr;

void recordUnresolved(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    // A matching message is kept for the test and not passed on, whatever its type. The match is
    // on the wording, so a change to the text of that message would leave the list empty and let
    // the test pass without checking anything.
    if (s_unresolved != nullptr && message.contains(QStringLiteral("does not resolve")))
        s_unresolved->append(message);
    else if (s_previousHandler != nullptr)
        s_previousHandler(type, context, message);
}

// Records every key whose method does not resolve on its receiver, from the
// first menu built at power-on.
class FunctionMenusWalk : public FunctionMenusPanel
{
protected:
    void SetUp() override
    {
        // The list has to be in place before the handler is installed, and the handler before
        // power-on, because menus are already built while the instrument starts.
        s_unresolved = &unresolved;
        s_previousHandler = qInstallMessageHandler(&recordUnresolved);
        FunctionMenusPanel::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down while the handler is still installed. Then the previous handler
        // returns, and only after that is the pointer cleared, as it points into this fixture,
        // which is about to be destroyed.
        FunctionMenusPanel::TearDown();
        qInstallMessageHandler(s_previousHandler);
        s_unresolved = nullptr;
    }

    // Shows the menu and every menu behind its keys.
    void walk(MENU const& menu, QSet<SoftkeyManager::SOFTKEY_MENU const*>& seen)
    {
        // Menus can be reached by several keys and may lead back to each other. Each is entered in
        // the set before its submenus are followed, so the recursion ends even in a circle; a key
        // without a submenu stops at the null check.
        if (!menu || seen.contains(menu.data()))
            return;
        seen.insert(menu.data());
        keys()->newMenu(menu);
        for (auto const& entry : *menu)
            walk(entry.subMenu, seen);
    }

    QStringList unresolved;
};

} // namespace

TEST_F(FunctionMenusWalk, EveryKeyOfTheFunctionAndShuntMenusReachesItsReceiver)
{
    using PROVIDER = SoftkeyManager::FOCUSABLE_MENU_PROVIDER;
    // The row count has to match the provider, since a row outside it is answered with the empty
    // menu and a posted error. Providers that give one menu for every row are entered with 1. A
    // new settings row has to be counted here to be walked.
    const struct {
        PROVIDER provider;
        int rows;
    } providers[] = {
        {&FunctionSettingsMenus::acvSettingsMenu, 6},      {&FunctionSettingsMenus::aciSettingsMenu, 6},
        {&FunctionSettingsMenus::aciShuntSettingsMenu, 7}, {&FunctionSettingsMenus::frequencyCounterSettingsMenu, 4},
        {&FunctionSettingsMenus::ohmsSettingsMenu, 2},     {&FunctionSettingsMenus::digitizeSettingsMenu, 2},
        {&FunctionSettingsMenus::dciShuntSettingsMenu, 2}, {&ShuntMenus::dciSelectShuntMenu, 1},
        {&ShuntMenus::aciSelectShuntMenu, 1},              {&ShuntMenus::dciEditShuntMenu, 1},
        {&ShuntMenus::aciEditShuntMenu, 1},                {&ShuntMenus::aciEditAcDcDifferencePointMenu, 1},
        {&ShuntMenus::aciShuntEditPointMenu, 1},           {&ShuntMenus::aciShuntSavePointMenu, 1},
        {&MenuManager::messageBoxDeleteRecordMenu, 1},
    };
    QSet<SoftkeyManager::SOFTKEY_MENU const*> seen;
    int keyCount = 0;
    // The set is shared by all the walks, so a menu found behind a root key is not shown again
    // when its provider is called later.
    for (int fn = 0; fn < FunctionMenus::ROOT_COUNT; ++fn)
        walk(root(FN::FUNCTION(fn)), seen);
    walk(menus()->functionMenus()->moreFunctionsMenu(), seen);
    for (auto const& row : providers) {
        for (int r = 0; r < row.rows; ++r)
            walk(row.provider(r), seen);
    }
    // The set holds bare pointers, so this loop depends on the menus outliving the walk, as menus
    // that are built once and kept do.
    for (SoftkeyManager::SOFTKEY_MENU const* menu : seen) {
        EXPECT_LE(menu->size(), 5);
        for (auto const& entry : *menu)
            keyCount += entry.item ? 1 : 0;
    }
    // The check on unresolved keys would also pass if hardly any menu had been visited. With five
    // keys at most in a menu, more than 150 keys means at least 31 menus.
    EXPECT_GT(keyCount, 150) << "the walk reached the menus behind the keys";
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(QLatin1Char('\n')).toStdString();
}

// The DC shunt's second reading applies a choice confirmed with SELECT, as
// every other setting pick list does.
TEST_F(ShuntMenusPanel, SelectInTheDcShuntSecondReadingListAppliesTheChoice)
{
    ASSERT_TRUE(choose(FN::FN_DCI_SHUNT));
    DciShuntOperation* dciShunt = DciShuntOperation::instance();
    const int before = dciShunt->secondReadingAsIndex();
    const int count = DciShuntOperation::secondaryReadingLabelsList().size();
    ASSERT_GE(count, 2);
    auto* item = qobject_cast<SoftkeyShowPicklistItem*>(root(FN::FN_DCI_SHUNT)->at(2).item.data());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(pressKey(QStringLiteral("F3")));
    ASSERT_TRUE(waitFor([&] { return item->popup()->isVisible(); }));
    // The next entry is taken, or the previous one if the last is active. With three entries, 0
    // leads to 1 and 2 leads back to 1. The check for at least two entries keeps the result within
    // the list.
    const int chosen = before + 1 < count ? before + 1 : before - 1;
    QListView* list = item->popup()->listView();
    // The highlight is set in the list view and no key is pressed for it, so only SELECT can apply
    // the choice. The check that follows makes sure that the popup reports the same row.
    list->setCurrentIndex(list->model()->index(chosen, 0));
    ASSERT_EQ(item->popup()->selectedRow(), chosen);
    ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
    EXPECT_TRUE(waitFor([&] { return dciShunt->secondReadingAsIndex() == chosen; }));
    // Besides the operation, the key's own item must have taken the new index, and the popup must
    // have closed.
    EXPECT_TRUE(waitFor([&] { return !item->popup()->isVisible() && item->currentIndex() == chosen; }));
}

// A label's line break ("Power|Uncertainty") is a blank in the pick list.
TEST_F(ShuntMenusPanel, TheDcShuntSecondReadingListShowsNoLabelBreaks)
{
    ASSERT_TRUE(choose(FN::FN_DCI_SHUNT));
    auto* item = qobject_cast<SoftkeyShowPicklistItem*>(root(FN::FN_DCI_SHUNT)->at(2).item.data());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(pressKey(QStringLiteral("F3")));
    ASSERT_TRUE(waitFor([&] { return item->popup()->isVisible(); }));
    QAbstractItemModel* model = item->popup()->listView()->model();
    QStringList shown;
    // The texts are read from the view's model with the default display role, so they are the
    // strings given to the list for display and not the translated labels behind them.
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data().toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Power Uncertainty"))) << shown.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("|")).isEmpty()) << shown.join(QLatin1Char(',')).toStdString();
}

// Both shunt lists' corrections rows: the first key switches corrections on,
// the second off.
TEST_F(ShuntMenusPanel, TheCorrectionsRowsFirstKeySwitchesCorrectionsOn)
{
    // The corrections row is the last in each list: 6 of the seven ACI shunt rows and 1 of the two
    // DCI shunt rows. The numbers must follow if a row is added.
    const struct {
        FN::FUNCTION fn;
        SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider;
        int row;
    } lists[] = {{FN::FN_ACI_SHUNT, &FunctionSettingsMenus::aciShuntSettingsMenu, 6},
                 {FN::FN_DCI_SHUNT, &FunctionSettingsMenus::dciShuntSettingsMenu, 1}};
    for (auto const& list : lists) {
        SCOPED_TRACE(int(list.fn));
        ASSERT_TRUE(choose(list.fn));
        auto* shunt = qobject_cast<ShuntOperation*>(FunctionManager::instance()->primaryOperation(list.fn));
        const MENU menu = list.provider(list.row);
        EXPECT_EQ(labels(menu), (QList<INTERNATIONAL_STRING>{STR_SK_ON, STR_SK_OFF, STR_NULL, STR_NULL, STR_NULL}));
        keys()->newMenu(menu);
        // Off comes first, so that switching on is a real change whether or not corrections were
        // active at the start. The positions count from 0: 1 is the second key, 0 the first.
        keys()->onItemAction(1);
        EXPECT_TRUE(waitFor([&] { return !shunt->isCorrecting(); }));
        keys()->onItemAction(0);
        EXPECT_TRUE(waitFor([&] { return shunt->isCorrecting(); }));
    }
}

// The operations' disable signals reach their keys through the edit manager.
TEST_F(FunctionMenusPanel, DisabledByTheModelTheLoIAndCounterKeysAreGreyed)
{
    // Each row gives the function whose root menu holds the key, the key's position from 0, and
    // the signal to send. The lambdas emit the signal on the operation's behalf, so the model
    // itself does not have to reach the state that disables the key.
    const struct {
        FN::FUNCTION fn;
        int key;
        std::function<void(bool)> disable;
    } cases[] = {
        {FN::FN_OHMS, 3, [](bool is) { emit OhmsOperation::instance()->disableLoISoftkey(is); }},
        {FN::FN_CAPACITANCE, 2, [](bool is) { emit CapacitanceOperation::instance()->disableLoISoftkey(is); }},
        {FN::FN_COUNTER, 0, [](bool is) { emit CounterOperation::instance()->disableRangeSoftkey(is); }},
        {FN::FN_COUNTER, 3, [](bool is) { emit CounterOperation::instance()->disableZinSoftkey(is); }},
    };
    for (auto const& row : cases) {
        // The counter appears twice, so the key's position is added to the trace: function times
        // ten plus key tells its two rows apart.
        SCOPED_TRACE(int(row.fn) * 10 + row.key);
        // The menu is only shown and the function is not activated, so the keys must respond to
        // the signal even when their operation is not the active one. The button is checked right
        // after each signal, with no wait.
        menus()->showFunction(row.fn);
        row.disable(true);
        EXPECT_TRUE(screen()->softkeyButton(row.key)->isButtonDisabled());
        row.disable(false);
        EXPECT_FALSE(screen()->softkeyButton(row.key)->isButtonDisabled());
    }
}
