// The trigger, inputs, zero, analyze and math menus over the whole program,
// opened from the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "AnalyzeOperation.h"
#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "guardcrossing/MessageTypes.h"
#include "popups/PopupGridEditableCatalog.h"
#include "popups/PopupMathFormula.h"
#include "primary/CounterOperation.h"
#include "rsnrpz_fake.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/TriggerSetupOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeyShowRadiolistItem.h"
#include "support/Passcodes.h"
#include "widgets/SoftkeyButton.h"

#include <QTest>

using namespace Kestrune;
using namespace Testing;
namespace fake = rfsensor::fake;

namespace {

// Five entries, one for each of F1 to F5. keysShow compares whole lists, so a row of dark keys has
// to be spelled out as five empty captions; an empty list would not match.
const QStringList BLANK_KEYS{QString(), QString(), QString(), QString(), QString()};

// Drives the running instrument through key presses and reads the result back from the soft key
// captions and the operation singletons. Effects may arrive after a press returns, so the tests
// wait for a caption or a value before the next press that depends on it. Keys are pressed as F1
// to F5 but indexed 0 to 4 in the caption list and in isHighlighted.
class MeasurementMenusPanel : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        // The fake sensor is reset and plugged in before the base SetUp and powerOn, so it is
        // already present when the instrument starts. The RF power row of the inputs and zero test
        // enters a function that works with this sensor.
        fake::reset();
        fake::plug(fake::defaultSensor());
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        // A fatal failure in SetUp keeps googletest from running the test body, so no keys are
        // pressed at a window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    static FunctionManager* functions() { return FunctionManager::instance(); }
    static MenuManager* menus() { return MenuManager::instance(); }
    SoftkeyManager* keys() const { return screen()->softkeyManager(); }

    // Waits until the soft keys show these texts.
    bool keysShow(QStringList const& texts)
    {
        // The match is exact in text, order and number of keys, and is retried until it holds or
        // waitFor gives up.
        const bool shown = waitFor([&] { return softkeyTexts() == texts; });
        // On a timeout the captions really shown are recorded, with line breaks turned into bars
        // so that a report stays on one line: "Reset to\nDefaults" prints as "Reset to|Defaults".
        // The result is also returned, so the caller decides with ASSERT or EXPECT whether the
        // test goes on.
        if (!shown)
            ADD_FAILURE() << softkeyTexts().join(QLatin1String(" / ")).replace(QLatin1Char('\n'), QLatin1Char('|')).toStdString();
        return shown;
    }

    bool press(char const* key) { return pressKey(QString::fromLatin1(key)); }

    // Enters a function and waits until it can be left again.
    static bool enter(MRESULT (FunctionManager::*set)(), FunctionManager::FUNCTION fn)
    {
        (functions()->*set)();
        // Both conditions are needed: the function may be active while its interface is still
        // locked, and the next change has to wait for the unlock. The setter's own result is
        // dropped, so a refused change shows up here as a timeout.
        return waitFor([fn] {
            return functions()->activePrimaryFunction() == fn && !functions()->isFunctionInterfaceLocked();
        });
    }

    // Counts the words equal to GUARD_SELECT in a recorded command stream. The count covers
    // whatever was recorded earlier too, so callers compare it with a count taken beforehand.
    static int guardCommands(QVector<unsigned short> const& commands)
    {
        return int(std::count(commands.begin(), commands.end(), (unsigned short)(GUARD_SELECT)));
    }

    bool isHighlighted(int key) const { return screen()->softkeyButton(key)->isLabelHilighted(); }
    // Shared body of the two initiate mode tests. It returns void because the ASSERT macros leave
    // a function with a plain return; such a failure ends this helper but not its caller, so
    // callers should do nothing after it that relies on its success.
    void checkInitiateMode(bool isLockedOut);
};

} // namespace

TEST_F(MeasurementMenusPanel, TriggerSetupShowsTheSummaryKeysAndTheEventListsTheirs)
{
    TriggerSettings* layer = TriggerSetupOperation::instance()->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
    // The default is read rather than written down as a number, so the later comparison holds
    // whatever the power-on count is. With a default of 1, for instance, the count goes to 5 and
    // must come back to 1.
    const unsigned defaultCount = layer->measurementCount();
    layer->setMeasurementCount(defaultCount + 4);
    // The new count has to arrive before Reset to Defaults is pressed. Otherwise the wait after F1
    // could be met by the old default, and the reset would not have been tested.
    ASSERT_TRUE(waitFor([&] { return layer->measurementCount() == defaultCount + 4; }));
    ASSERT_TRUE(press("TRIG SETUP"));
    ASSERT_TRUE(keysShow({QStringLiteral("Reset to\nDefaults"), QString(), QString(), QString(),
                          QStringLiteral("Extended\nSettings")}));
    // Reset to Defaults restores the trigger and stays on the summary.
    ASSERT_TRUE(press("F1"));
    EXPECT_TRUE(waitFor([&] { return layer->measurementCount() == defaultCount; }));
    // The fifth caption belongs to the summary, so finding it right after the reset shows that the
    // menu was not left.
    EXPECT_EQ(softkeyTexts().at(4), QStringLiteral("Extended\nSettings"));

    // Row 0 of the summary is the trigger event: its list needs no keys.
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(keysShow(BLANK_KEYS));
    ASSERT_TRUE(press("BACK"));
    ASSERT_TRUE(keysShow({QStringLiteral("Reset to\nDefaults"), QString(), QString(), QString(),
                          QStringLiteral("Extended\nSettings")}));

    // From the extended table the same list offers counts, delay and holdoff.
    ASSERT_TRUE(press("F5"));
    // The extended table starts on its initiate mode row, which has no soft keys of its own.
    ASSERT_TRUE(keysShow(BLANK_KEYS));
    // Rows: initiate mode, header, arm 2, arm 1, trigger event.
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(press("Down"));
    // Three presses reach the fifth row because the focus passes over the header: 0, 2, 3, 4. A
    // row added to the table above the trigger event changes the number of presses needed.
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(keysShow({QStringLiteral("Counts &\nTimer"), QStringLiteral("Delay"), QStringLiteral("Holdoff"),
                          QString(), QString()}));
}

// The initiate-mode list of the extended table, and Edit Epoch on its
// epoch row.
void MeasurementMenusPanel::checkInitiateMode(bool isLockedOut)
{
    // Digitize is what brings the lockout about. Without it the check runs in whatever function
    // the instrument powers up in.
    if (isLockedOut) {
        ASSERT_TRUE(enter(&FunctionManager::setDigitize, FunctionManager::FN_DIGITIZE));
    }
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    // Confirms the precondition in both variants, so a change in the power-on function or in the
    // lockout rule fails here and not later at a puzzling caption.
    ASSERT_EQ(trigger->isDigitizeTriggerContinuousInitiationLockoutActive(), isLockedOut);
    // Starting from continuous matters twice: the list opens on its first row, and the later wait
    // for epoch initiation can only be met by a real change.
    ASSERT_EQ(trigger->initiateMode(), TriggerSetupOperation::INITIATE_CONTINUOUS);
    ASSERT_TRUE(press("TRIG SETUP"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(4) == QStringLiteral("Extended\nSettings"); }));
    ASSERT_TRUE(press("F5"));
    ASSERT_TRUE(keysShow(BLANK_KEYS));
    // Row 0 of the extended table opens the initiate mode on its current row.
    ASSERT_TRUE(press("SELECT"));
    // On the continuous row the lockout removes ON and OFF and leaves five blank keys. Those look
    // the same as the table before SELECT, so in the locked variant it is the Edit Epoch caption
    // after the next Down that shows the list has opened.
    const QStringList continuous = isLockedOut
                                       ? BLANK_KEYS
                                       : QStringList{QStringLiteral("ON"), QStringLiteral("OFF"), QString(), QString(),
                                                     QString()};
    ASSERT_TRUE(keysShow(continuous));
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(keysShow({QString(), QString(), QStringLiteral("Edit\nEpoch"), QString(), QString()}));

    // Edit Epoch sets epoch initiation through the relay and opens the epoch
    // summary with its start and stop rows.
    ASSERT_TRUE(press("F3"));
    // The mode and the captions are awaited separately, because the press has two effects: it
    // changes the trigger setting and it opens another menu.
    ASSERT_TRUE(waitFor([&] { return trigger->initiateMode() == TriggerSetupOperation::INITIATE_EPOCH; }));
    ASSERT_TRUE(keysShow({QStringLiteral("Current\nDate/Time"), QString(), QStringLiteral("Edit\nStart"), QString(),
                          QString()}));
    // The third key follows the focused row, from Edit Start on the first row to Edit Stop on the
    // second, while the first key stays the same.
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(keysShow({QStringLiteral("Current\nDate/Time"), QString(), QStringLiteral("Edit\nStop"), QString(),
                          QString()}));
}

TEST_F(MeasurementMenusPanel, TheInitiateModeOffersContinuousAndEditEpoch)
{
    checkInitiateMode(false);
}

TEST_F(MeasurementMenusPanel, WithContinuousInitiationLockedOutOnlyEditEpochIsOffered)
{
    checkInitiateMode(true);
}

TEST_F(MeasurementMenusPanel, InputsAndZeroOfferWhatTheActiveFunctionHas)
{
    // The guard caption carries its state. Nothing in this test switches the guard, so OFF is
    // expected under each function.
    const QString guard = QStringLiteral("Ext. Guard\nOFF");
    const QStringList normalInputs{QStringLiteral("Terminals"), QStringLiteral("Front Delay"),
                                   QStringLiteral("Rear Delay"), guard, QStringLiteral("Output\nSignal")};
    const QStringList noTerminals{QString(), QStringLiteral("Front Delay"), QStringLiteral("Rear Delay"), guard,
                                  QStringLiteral("Output\nSignal")};
    const QStringList zero{QStringLiteral("Zero\nRange"), QStringLiteral("Zero\nFunction"),
                           QStringLiteral("Clear\nRange"), QStringLiteral("Clear\nFunction"),
                           QStringLiteral("Abort\nZero")};
    const QStringList noRangeZero{QString(), QStringLiteral("Zero\nFunction"), QString(),
                                  QStringLiteral("Clear\nFunction"), QStringLiteral("Abort\nZero")};
    const QStringList functionOnlyZero{QString(), QStringLiteral("Zero\nFunction"), QString(), QString(), QString()};
    // One row per function, with the captions expected under INPUTS and ZERO. The counter appears
    // twice because its input path, and not just the function, decides whether Terminals is
    // offered.
    const struct {
        char const* name;
        MRESULT (FunctionManager::*set)();
        FunctionManager::FUNCTION fn;
        // A negative value means that the function has no counter path to set. It is an int and
        // not the enum so that -1 can stand beside the path constants.
        int counterPath;
        QStringList inputs;
        QStringList zero;
    } cases[] = {
        {"DCV", &FunctionManager::setDcv, FunctionManager::FN_DCV, -1, normalInputs, zero},
        {"counter rear BNC", &FunctionManager::setFrequencyCounter, FunctionManager::FN_COUNTER,
         CounterOperation::PATH_REAR_BNC, noTerminals, zero},
        {"counter ACV signal", &FunctionManager::setFrequencyCounter, FunctionManager::FN_COUNTER,
         CounterOperation::PATH_ACV_SIGNAL, normalInputs, zero},
        {"thermocouple", &FunctionManager::setThermocouple, FunctionManager::FN_THERMOCOUPLE, -1, normalInputs,
         noRangeZero},
        {"capacitance", &FunctionManager::setCapacitance, FunctionManager::FN_CAPACITANCE, -1, normalInputs,
         noRangeZero},
        {"RF power", &FunctionManager::setRfSensor, FunctionManager::FN_RF_POWER, -1, noTerminals, functionOnlyZero},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // ASSERT ends the whole loop, since later steps make no sense if a function was not
        // entered. The caption checks use EXPECT, so one wrong menu does not hide the results of
        // the remaining rows.
        ASSERT_TRUE(enter(row.set, row.fn));
        if (row.counterPath >= 0) {
            CounterOperation::instance()->setCounterInputPath(CounterOperation::FC_INPUT_PATH(row.counterPath));
            // The inputs menu depends on the path, so INPUTS must not be pressed until the new
            // path has taken effect.
            ASSERT_TRUE(waitFor(
                [&] { return CounterOperation::instance()->counterInputPath() == row.counterPath; }));
        }
        ASSERT_TRUE(press("INPUTS"));
        EXPECT_TRUE(keysShow(row.inputs));
        ASSERT_TRUE(press("BACK"));
        // The panel refuses ZERO under the counter; its menu is still the
        // one the zero area would show.
        if (row.fn == FunctionManager::FN_COUNTER) {
            // The menu is put up by a direct call and no ZERO area was entered, so there is
            // nothing to leave with BACK; the loop goes straight to the next row.
            menus()->showZeroMenu();
            EXPECT_TRUE(keysShow(row.zero));
            continue;
        }
        ASSERT_TRUE(press("ZERO"));
        EXPECT_TRUE(keysShow(row.zero));
        ASSERT_TRUE(press("BACK"));
    }
}

// A function changed in code after INPUTS and ZERO were left with BACK:
// INPUTS still opens the inputs menu. The rear BNC counter writes its
// registers on the way, and a failed write would lock the panel keys.
TEST_F(MeasurementMenusPanel, InputsOpensItsMenuAfterAFunctionChangeInCode)
{
    const QStringList zero{QStringLiteral("Zero\nRange"), QStringLiteral("Zero\nFunction"),
                           QStringLiteral("Clear\nRange"), QStringLiteral("Clear\nFunction"),
                           QStringLiteral("Abort\nZero")};
    ASSERT_TRUE(enter(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    ASSERT_TRUE(press("INPUTS"));
    // Terminals in the first key is enough to tell that the inputs menu is up before BACK leaves
    // it again.
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(0) == QStringLiteral("Terminals"); }));
    ASSERT_TRUE(press("BACK"));
    ASSERT_TRUE(press("ZERO"));
    ASSERT_TRUE(keysShow(zero));
    ASSERT_TRUE(press("BACK"));
    ASSERT_TRUE(enter(&FunctionManager::setFrequencyCounter, FunctionManager::FN_COUNTER));
    CounterOperation::instance()->setCounterInputPath(CounterOperation::PATH_REAR_BNC);
    // The path change must be finished first: the captions expected below, with a blank first key,
    // are those of the rear BNC path.
    ASSERT_TRUE(waitFor(
        [] { return CounterOperation::instance()->counterInputPath() == CounterOperation::PATH_REAR_BNC; }));
    ASSERT_TRUE(press("INPUTS"));
    // Checks the function state as well as the captions, so a menu drawn without the inputs
    // function being entered would not pass.
    EXPECT_TRUE(waitFor([] { return functions()->activeSecondaryFunction() == FunctionManager::SUB_FN_INPUTS; }));
    EXPECT_TRUE(keysShow({QString(), QStringLiteral("Front Delay"), QStringLiteral("Rear Delay"),
                          QStringLiteral("Ext. Guard\nOFF"), QStringLiteral("Output\nSignal")}));
}

TEST_F(MeasurementMenusPanel, InAdjustTheInputsOfferOnlyTheGuard)
{
    // The order matters: the file must exist before readPasswords loads it, and the passcodes must
    // be loaded before setAdjust is given one.
    root.write(AccessControl::PASSWORD_FILE, passwordFile());
    AccessControl::instance()->readPasswords(root.file(AccessControl::PASSWORD_FILE));
    // The enter helper takes setters without arguments, and this one needs a passcode, so the same
    // two-part wait is written out here.
    functions()->setAdjust(USER_PASSCODE);
    ASSERT_TRUE(waitFor([] {
        return functions()->activePrimaryFunction() == FunctionManager::FN_ADJUST
            && !functions()->isFunctionInterfaceLocked();
    }));
    // Called directly instead of through the INPUTS key, so this covers the choice of menu under
    // adjust and not the panel's handling of the key.
    menus()->showInputs();
    EXPECT_TRUE(keysShow({QString(), QString(), QString(), QStringLiteral("Ext. Guard\nOFF"), QString()}));
}

TEST_F(MeasurementMenusPanel, ExtGuardTwiceSendsTheGuardTwiceAndTheCaptionsFollow)
{
    ASSERT_TRUE(press("INPUTS"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(3) == QStringLiteral("Ext. Guard\nOFF"); }));
    // Taken once the inputs menu is up, so guard commands sent earlier, for instance during
    // power-on, fall into the baseline.
    const int before = guardCommands(inguardCommands());
    ASSERT_TRUE(press("F4"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(3) == QStringLiteral("Ext. Guard\nON"); }))
        << softkeyTexts().at(3).toStdString();
    // The caption and the command are awaited separately because the key text may change before
    // the command has been recorded.
    EXPECT_TRUE(waitFor([&] { return guardCommands(inguardCommands()) == before + 1; }));
    EXPECT_EQ(InputsOperation::instance()->externalGuarding(), InputsOperation::GUARD_ON);
    ASSERT_TRUE(press("F4"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(3) == QStringLiteral("Ext. Guard\nOFF"); }));
    // Switching off sends a command of its own, so the total is two above the baseline and not
    // back at it.
    EXPECT_TRUE(waitFor([&] { return guardCommands(inguardCommands()) == before + 2; }));
    EXPECT_EQ(InputsOperation::instance()->externalGuarding(), InputsOperation::GUARD_OFF);

    // Under the output list the soft keys show only Polarity, flipping at each press.
    ASSERT_TRUE(press("F5"));
    // Two signs together tell the output list from the inputs menu it replaces: the guard caption
    // is gone from the fourth key, and the first key now has two lines where Terminals had one.
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(3).isEmpty() && softkeyTexts().at(0).contains('\n'); }))
        << softkeyTexts().join(QLatin1Char('/')).toStdString();
    // The starting polarity is read and not assumed, so the test works from either state.
    const QString first = softkeyTexts().at(0);
    ASSERT_TRUE(first.endsWith(QStringLiteral("NEG")) || first.endsWith(QStringLiteral("POS")))
        << first.toStdString();
    // Swaps the last three characters and keeps the rest: a caption ending in NEG is expected to
    // end in POS, and the reverse. The check above matters here, because any ending other than NEG
    // is treated as POS.
    const QString flipped = first.left(first.size() - 3)
        + (first.endsWith(QStringLiteral("NEG")) ? QStringLiteral("POS") : QStringLiteral("NEG"));
    ASSERT_TRUE(press("F1"));
    EXPECT_TRUE(waitFor([&] { return softkeyTexts().at(0) == flipped; })) << softkeyTexts().at(0).toStdString();
    ASSERT_TRUE(press("F1"));
    EXPECT_TRUE(waitFor([&] { return softkeyTexts().at(0) == first; })) << softkeyTexts().at(0).toStdString();
}

TEST_F(MeasurementMenusPanel, AnalyzeOpensItsChartsAndPlotAlternatesThem)
{
    const QStringList trend{QStringLiteral("Std Dev\nNormal"), QStringLiteral("Plot\nTrend"),
                            QStringLiteral("Mode\nAll"), QString(), QStringLiteral("Setup")};
    const QStringList histogram{QStringLiteral("Std Dev\nNormal"), QStringLiteral("Plot\nHistogram"), QString(),
                                QStringLiteral("Bin\nSettings"), QString()};
    ASSERT_TRUE(press("ANALYZE"));
    ASSERT_TRUE(keysShow({QStringLiteral("Statistics"), QStringLiteral("Chart +\nStatistics"),
                          QStringLiteral("Chart\nOnly"), QString(), QStringLiteral("Limits")}));
    // F2 means two things in a row: here it is Chart + Statistics and opens the trend, while in
    // the chart menus it is Plot and moves to the other chart.
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(keysShow(trend));
    EXPECT_TRUE(AnalyzeOperation::instance()->isStatisticsVisible());
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(keysShow(histogram));
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(keysShow(trend));

    // The trend setup opens on the present scale: manual lights key 2.
    AnalyzeOperation::instance()->onManualScalingSelected(KeyIndexes());
    // The scale is set in code before Setup is opened, so the lit key must come from the stored
    // scale and not from a key press in that menu.
    ASSERT_EQ(AnalyzeOperation::instance()->getTrendScaleType(), AnalyzeOperation::TREND_SCALE_MANUAL);
    ASSERT_TRUE(press("F5"));
    ASSERT_TRUE(keysShow({QStringLiteral("Auto"), QStringLiteral("Manual"), QStringLiteral("Auto\nOnce"), QString(),
                          QStringLiteral("x-Axis\n# Readings")}));
    EXPECT_FALSE(isHighlighted(0));
    EXPECT_TRUE(isHighlighted(1));
}

// Digitize on the 6170A charts harmonics instead of a histogram: Plot
// alternates the trend and harmonics menus.
TEST_F(MeasurementMenusPanel, UnderDigitizePlotAlternatesTrendAndHarmonics)
{
    // The harmonics chart depends on the model, so the test first makes sure that the simulated
    // instrument is the one it was written for.
    ASSERT_TRUE(Capabilities::instance()->is6170A());
    const QStringList trend{QStringLiteral("Std Dev\nNormal"), QStringLiteral("Plot\nTrend"),
                            QStringLiteral("Mode\nAll"), QString(), QStringLiteral("Setup")};
    const QStringList harmonics{QString(), QStringLiteral("Plot\nFrequency"), QString(), QString(), QString()};
    ASSERT_TRUE(enter(&FunctionManager::setDigitize, FunctionManager::FN_DIGITIZE));
    menus()->showNonDigitizeAnalyzeSettings();
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(keysShow(trend));
    // The second round shows that Plot still alternates after returning to the trend once. Chart
    // type and captions are checked together so that they cannot drift apart.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(press("F2"));
        ASSERT_TRUE(keysShow(harmonics));
        EXPECT_EQ(AnalyzeOperation::instance()->chartType(), AnalyzeOperation::CHART_HARMONICS);
        ASSERT_TRUE(press("F2"));
        ASSERT_TRUE(keysShow(trend));
        EXPECT_EQ(AnalyzeOperation::instance()->chartType(), AnalyzeOperation::CHART_TREND);
    }
}

TEST_F(MeasurementMenusPanel, MathShowsTheGridWithItsFormulaAndResetsItsParameters)
{
    MathOperation* math = MathOperation::instance();
    // The values 5, 2 and 3 all differ from the reset values 0, 1 and 1, so each parameter has to
    // change for the reset to be seen.
    ASSERT_EQ(math->setParameterCValue(5.0), MR_OK);
    ASSERT_EQ(math->setParameterZValue(2.0), MR_OK);
    ASSERT_EQ(math->setParameterMValue(3.0), MR_OK);
    ASSERT_TRUE(press("MATH"));
    ASSERT_TRUE(keysShow({QStringLiteral("ON"), QStringLiteral("OFF"), QString(), QStringLiteral("Last\nReading"),
                          QString()}));
    // Looked up by type among the screen's children, so the grid must already exist; the caption
    // wait above makes sure that the math menu is up.
    auto* grid = screen()->findChild<CustomWidget::PopupGridEditableCatalog*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    ASSERT_NE(grid->mathFormula(), nullptr);
    EXPECT_TRUE(grid->mathFormula()->isVisible());

    // Rows: C, Z, M, average, unit, math; M has no Last Reading key.
    ASSERT_TRUE(press("Down"));
    // The second press lands on M, row 2. Its fourth key is blank, where C on row 0 showed Last
    // Reading.
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(keysShow({QStringLiteral("ON"), QStringLiteral("OFF"), QString(), QString(), QString()}));
    // Counts on from M at row 2: three more presses reach row 5, the math row, which is where
    // Reset to Defaults appears.
    for (int row = 2; row < 5; ++row)
        ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(keysShow({QStringLiteral("ON"), QStringLiteral("OFF"), QString(), QString(),
                          QStringLiteral("Reset to\nDefaults")}));
    ASSERT_TRUE(press("F1"));
    // Math has to be on before the reset, or the check that the reset switched it off would prove
    // nothing.
    ASSERT_TRUE(waitFor([&] { return math->isActivated() && isHighlighted(0); }));
    ASSERT_TRUE(press("F5"));
    EXPECT_TRUE(waitFor([&] {
        return math->parameterCValue() == 0.0 && math->parameterZValue() == 1.0 && math->parameterMValue() == 1.0;
    })) << math->parameterCValue() << " " << math->parameterZValue() << " " << math->parameterMValue();
    // The reset switched math off: the lit key says so at once.
    EXPECT_FALSE(math->isActivated());
    // The stored state is checked first without waiting, while the light may follow later. Key 1
    // is OFF and key 0 is ON, so the light has to move from one to the other.
    EXPECT_TRUE(waitFor([&] { return isHighlighted(1); }));
    EXPECT_FALSE(isHighlighted(0));
}

TEST_F(MeasurementMenusPanel, TheLimitsToggleCaptionFollowsTheSwitch)
{
    GlobalSetupOperation* setup = GlobalSetupOperation::instance();
    // The toggle sequence below assumes that limits start switched off.
    ASSERT_FALSE(setup->areLimitsEnabled());
    ASSERT_TRUE(press("ANALYZE"));
    ASSERT_TRUE(press("F5"));
    ASSERT_TRUE(keysShow({QStringLiteral("Limits\nSetup"), QStringLiteral("Limits\nOFF"),
                          QStringLiteral("Clear\nAlarm"), QString(), QString()}));
    ASSERT_TRUE(press("F2"));
    // The caption names the present state and not what the next press will do: ON appears once
    // limits are enabled.
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(1) == QStringLiteral("Limits\nON"); }));
    EXPECT_TRUE(setup->areLimitsEnabled());
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(1) == QStringLiteral("Limits\nOFF"); }));
    EXPECT_FALSE(setup->areLimitsEnabled());
}

// A chart type without a menu changes nothing; a provider asked for a row it
// has no menu for gives the empty menu and reports the fault instead of
// throwing through Qt's dispatch.
TEST_F(MeasurementMenusPanel, RowsOutsideAProvidersMenusGiveTheEmptyMenuAndAreReported)
{
    ASSERT_TRUE(press("ANALYZE"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(4) == QStringLiteral("Limits"); }));
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(waitFor([&] { return softkeyTexts().at(4) == QStringLiteral("Setup"); }));
    // Kept to compare with the captions after the call that should change nothing.
    const QStringList trend = softkeyTexts();
    // The cast gives a chart type that has no menu. The histogram call that follows shows that the
    // same method does change the keys for a type it knows.
    menus()->analyzeChartSoftkeyMenu(AnalyzeOperation::CHART_TYPE(3));
    EXPECT_EQ(softkeyTexts(), trend);
    menus()->analyzeChartSoftkeyMenu(AnalyzeOperation::CHART_HISTOGRAM);
    EXPECT_EQ(softkeyTexts().at(3), QStringLiteral("Bin\nSettings"));

    const MenuManager::MENU empty = MenuManager::emptySoftkeyMenu(0);
    // Each row number lies outside its provider's menus. The initiate mode list has rows 0 and 1,
    // so 2 is the first one past its end, and the math grid has rows 0 to 5, so 6 is. The
    // histogram entry must stay first, because the log check below looks for its name and row.
    const struct {
        char const* name;
        SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider;
        int row;
    } cases[] = {
        {"analyzeHistogramSetupBinMenu", &MenuManager::analyzeHistogramSetupBinMenu, 3},
        {"analyzeTrendSetupMenu", &MenuManager::analyzeTrendSetupMenu, -1},
        {"advancedTriggerMenu", &MenuManager::advancedTriggerMenu, 7},
        {"advancedSignalLevelMenu", &MenuManager::advancedSignalLevelMenu, 4},
        {"advancedInitiateModeMenu", &MenuManager::advancedInitiateModeMenu, 2},
        {"advancedInitiateDisabledModeMenu", &MenuManager::advancedInitiateDisabledModeMenu, 2},
        {"measureAtTimeMenu", &MenuManager::measureAtTimeMenu, 2},
        {"mathSetupMenu", &MenuManager::mathSetupMenu, 6},
        {"limitsSetupMenu", &MenuManager::limitsSetupMenu, 4},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.provider(row.row), empty);
    }
    // The error line names the first; repeats of the code are reported once.
    EXPECT_TRUE(waitFor([&] {
        // The log is read again at each try, since the line may be written after the provider has
        // returned.
        return QString::fromUtf8(root.read(QStringLiteral("/home/Kestrune/log/Kestrune.log")))
            .contains(QStringLiteral("analyzeHistogramSetupBinMenu(3)"));
    }));
}

// The layers' delay lists start on the present type and follow later changes.
TEST_F(MeasurementMenusPanel, TheLayersDelayListsFollowTheDelayType)
{
    // The cast gives a null pointer if the key holds another kind of item, which the caller
    // checks. The returned shared pointer keeps the item alive after the menu it came from has
    // been released.
    auto radioList = [](MenuManager::MENU const& menu, int key) {
        return menu->at(key).item.dynamicCast<SoftkeyShowRadiolistItem>();
    };
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    const struct {
        char const* name;
        SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider;
        TriggerSettings::TRIGGER_LAYER layer;
    } cases[] = {
        {"arm 2", &MenuManager::arm2TriggerSetupMenu, TriggerSettings::ARM_2_LAYER},
        {"arm 1", &MenuManager::arm1TriggerSetupMenu, TriggerSettings::ARM_1_LAYER},
        {"trigger event", &MenuManager::triggerEventTriggerSetupMenu, TriggerSettings::TRIGGER_EVENT_LAYER},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        TriggerSettings* layer = trigger->layerSettings(row.layer);
        // Key 1 is Delay, between Counts & Timer and Holdoff.
        const auto delay = radioList(row.provider(0), 1);
        ASSERT_TRUE(delay);
        EXPECT_EQ(delay->popup()->selection().row(), layer->delayTypeAsIndex());
        // Picks whichever of auto and manual is not in force, so that setDelayType makes a real
        // change whatever the layer started with.
        const auto other = layer->delayTypeAsIndex() == TriggerSettings::DELAY_AUTO ? TriggerSettings::DELAY_MANUAL
                                                                                    : TriggerSettings::DELAY_AUTO;
        layer->setDelayType(other);
        // The popup was built before the change, so a match shows that it follows the setting and
        // was not merely filled once. The delay type's value doubles as the row number in the
        // list.
        EXPECT_TRUE(waitFor([&] { return delay->popup()->currentSelectedRow() == int(other); }));
    }

}
