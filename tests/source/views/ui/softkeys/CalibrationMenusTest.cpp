// Calibration adjustment's menus with the whole program and the simulated
// panel.
#include "support/ui/InstrumentFixture.h"

#include "SoftkeyLabels.h"

#include "support/Passcodes.h"

#include "Errors.h"
#include "FunctionManager.h"
#include "MainScreen.h"
#include "language/Language.h"
#include "popups/PopupCatalog.h"
#include "popups/PopupGridCatalog.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "setup/CalibrationAdapters.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "softkeys/Breadcrumb.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <utility>


using namespace Kestrune;
using Testing::keyText;
using Testing::keyTexts;

namespace {

// Runs the whole program with known passcodes and drives it by panel keys. The softkeys F1 to F5
// carry the texts key(0) to key(4). The menus change through the event loop, so a test waits for
// the text of the key it needs before pressing it; pressed too early, the key would act in the
// menu before.
class CalibrationMenus : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        // Written before the start and read explicitly after it, so AccessControl holds the test's
        // passcodes whatever the start itself has read.
        root.write(AccessControl::PASSWORD_FILE, Testing::passwordFile());
        powerOn();
        AccessControl::instance()->readPasswords(root.file(AccessControl::PASSWORD_FILE));
        screen()->activateWindow();
        // A fatal failure in SetUp() makes GoogleTest skip the test's body, so no test runs its
        // keys against an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    void TearDown() override
    {
        // Needs the screen, so it runs ahead of the base class's own teardown.
        screen()->softkeyManager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
    // Presses one panel key for each digit. The first press that fails ends the entry without
    // ENTER, so a partial passcode is not submitted.
    bool typeAndEnter(QString const& digits)
    {
        for (QChar digit : digits) {
            if (!pressKey(QString(digit)))
                return false;
        }
        return press("ENTER");
    }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    QString key(int index) const { return softkeyTexts().at(index); }
    // The catalog popups on screen.
    QVector<CustomWidget::PopupCatalog*> shownCatalogs() const
    {
        QVector<CustomWidget::PopupCatalog*> shown;
        for (auto* popup : screen()->findChildren<CustomWidget::PopupCatalog*>()) {
            if (popup->isVisible())
                shown << popup;
        }
        return shown;
    }
    // Gives the first visible grid, or null when none is shown; the tests wait and check on that
    // null.
    CustomWidget::PopupGridCatalog* shownGrid() const
    {
        for (auto* grid : screen()->findChildren<CustomWidget::PopupGridCatalog*>()) {
            if (grid->isVisible())
                return grid;
        }
        return nullptr;
    }

    // INST SETUP, Calibration Adjust, Enter Passcode.
    void openPasscodeEntry()
    {
        ASSERT_TRUE(press("INST SETUP"));
        ASSERT_TRUE(waitFor([this] { return key(3) == keyText(STR_SK_CALIBRATION_ADJUST); }));
        ASSERT_TRUE(press("F4"));
        ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_ENTER_PASSCODE_KEY); }));
        ASSERT_TRUE(press("F5"));
        ASSERT_TRUE(waitFor([this] { return key(4).isEmpty() && !prompt().isEmpty(); }));
    }

    static AdjustOperation* adjust() { return AdjustOperation::instance(); }
};

} // namespace

TEST_F(CalibrationMenus, AWrongPasscodeKeepsTheListAndTheRightOneOpensTheSelectionWithExitAdjust)
{
    openPasscodeEntry();
    ASSERT_TRUE(typeAndEnter(QStringLiteral("0000")));
    ASSERT_TRUE(waitFor([this] { return prompt() == toErrorString(AccessControl::MR_PASSWORD_UNRECOGNIZED); }))
        << prompt().toStdString();
    // The list is still open and the function unchanged, so the second passcode can be typed
    // without opening the entry again.
    EXPECT_EQ(shownCatalogs().size(), 1);
    EXPECT_NE(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_ADJUST);

    ASSERT_TRUE(typeAndEnter(Testing::USER_PASSCODE));
    ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_EXIT_ADJUST); })) << key(4).toStdString();
    // The line before compares with the translation, whatever it says; this one pins the English
    // words and their line break.
    EXPECT_EQ(key(4), QStringLiteral("Exit\nAdjust"));
    EXPECT_EQ(key(0), keyText(STR_SK_STORE_CERTIFIED));
    // Every row's menu has it, however the list is asked.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(MenuManager::calibrationSelectionMenu(row)->at(4).item->label(), STR_SK_EXIT_ADJUST) << row;
}

TEST_F(CalibrationMenus, TheManageStoresListIsThreeHundredFiftyPixelsWideAtEachOpening)
{
    MenuManager* menus = MenuManager::instance();
    // Called directly in place of typing the passcode. It opens the selection menu, which BACK
    // returns to below.
    menus->onCalibrationSelectOptionRequested();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        menus->onCalibrationManageStoresSettings(1);
        ASSERT_TRUE(waitFor([this] { return shownCatalogs().size() == 1; }));
        QHeaderView* columns = shownCatalogs().first()->tableView()->horizontalHeader();
        EXPECT_EQ(columns->defaultSectionSize(), 350);
        // Spoils the width before closing. The second opening then finds 350 again only if opening
        // the list sets the width, and not because it was left over from the first time.
        columns->setDefaultSectionSize(200);
        ASSERT_TRUE(press("BACK"));
        ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_EXIT_ADJUST); }));
    }
}

TEST_F(CalibrationMenus, GoToStepAsksOnTheFirstTwoRowsAndJumpsFromTheThird)
{
    // Hands over three steps directly, as if they had been answered: the ids with their names,
    // then the ids of the points. The third row has id 7, where the grid is expected to open.
    adjust()->onAdjustStepsListResponse({201, 202, 7}, {"10 V DC", "100 V DC", "1 V AC"});
    adjust()->onAdjustPointsListResponse({201, 202, 7});
    AdjustmentGotoStepAdapter* steps = adjust()->adjustmentGotoStepModel();
    // One spy for the question and one for the jump, so the counts show which way a row went.
    QSignalSpy asked(steps, &AdjustmentGotoStepAdapter::selectAdjustStepConfirmation);
    QSignalSpy jumped(steps, &AdjustmentGotoStepAdapter::adjustmentStepGoBack);
    screen()->softkeyManager()->newMenu(MenuManager::certifiedStoresAdjustmentMenu(0));
    ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_GO_TO_STEP); }));
    ASSERT_TRUE(press("F5"));
    ASSERT_TRUE(waitFor([this] { return shownGrid() != nullptr && key(0) == keyText(STR_SK_PAGE_DOWN); }));
    ASSERT_EQ(steps->activeStepId(), 7) << "the grid opens on the third row";

    // The first row asks; No leaves the question and its prompt, the grid stays.
    ASSERT_TRUE(press("Up"));
    // The grid opens on the third row, so two steps up reach the first, which has id 201.
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_YES) && key(1) == keyText(STR_SK_NO); }));
    EXPECT_TRUE(waitFor([this] { return prompt() == language::translateToString(STR_GOTO_STEP_ARE_YOU_SURE); }));
    EXPECT_EQ(asked.count(), 1);
    ASSERT_TRUE(press("F2"));
    EXPECT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_PAGE_DOWN) && prompt().isEmpty(); }))
        << softkeyTexts().join(QLatin1Char(',')).toStdString() << " / " << prompt().toStdString();
    // No closes the question alone: the grid is still there to choose from again.
    EXPECT_NE(shownGrid(), nullptr);

    // The third row jumps without asking.
    ASSERT_TRUE(press("Down"));
    // The cursor has stayed on the first row, so two steps down lead back to the third.
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(press("SELECT"));
    EXPECT_TRUE(waitFor([&] { return jumped.count() == 1; }));
    // Still 1, from the first row: the jump raised no second question.
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(CalibrationMenus, The6130AKeyAsksAndOnlyYesDowngrades)
{
    // Checks the factory passcode directly, without the keys. A result of 0 or more means it was
    // recognized.
    ASSERT_GE(AccessControl::instance()->validatePassword(Testing::FACTORY_PASSCODE), 0);
    Capabilities* capabilities = Capabilities::instance();
    // The downgrade starts from this model, so the test stops here if the program came up as
    // another.
    ASSERT_EQ(capabilities->modelNumberAsEnumeration(), Capabilities::MODEL_6170A);
    // The change itself is the inguard's to confirm: the request is what the keys make.
    QSignalSpy requests(GlobalSetupOperation::instance(), &GlobalSetupOperation::modelNumberChanged);
    MenuManager::instance()->onCalibrationSelectOptionRequested();
    MenuManager::instance()->onCalibrationFactorySettings(3);
    CalibrationFactorySettingsAdapter* factory = adjust()->calibrationFactorySettingsModel();
    ASSERT_TRUE(waitFor([this] { return shownCatalogs().size() == 1; }));
    // The model number row.
    shownCatalogs().first()->setFocusToTable(1);
    ASSERT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_MODEL_6130A); }))
        << softkeyTexts().join(QLatin1Char(',')).toStdString() << " row " << factory->index(0, 0).row();

    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(waitFor([] { return MainScreen::downgradeMessageBox() != nullptr
                                    && MainScreen::downgradeMessageBox()->isVisible(); }));
    QMessageBox* box = MainScreen::downgradeMessageBox();
    // The visible box is not enough to go on: F2 answers No once the softkeys have changed to Yes
    // and No.
    ASSERT_TRUE(waitFor([this] { return key(1) == keyText(STR_SK_NO); }));
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(waitFor([box] { return !box->isVisible(); }));
    EXPECT_EQ(requests.count(), 0);
    // Back returns to the list's first row's keys; the model row again.
    ASSERT_TRUE(waitFor([this] { return key(1).isEmpty(); }));
    shownCatalogs().first()->setFocusToTable(1);
    ASSERT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_MODEL_6130A); }))
        << softkeyTexts().join(QLatin1Char(',')).toStdString();

    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(waitFor([box] { return box->isVisible(); }));
    // The box is kept and shown again for the second question, so the pointer taken at the first
    // one still holds.
    EXPECT_EQ(MainScreen::downgradeMessageBox(), box);
    ASSERT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_YES); }));
    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(waitFor([box] { return !box->isVisible(); }));
    // An ASSERT, because the next line reads the first recorded signal and there has to be one.
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<Capabilities::MODEL_NUMBER>(), Capabilities::MODEL_6130A);
}

// The selection and factory lists have four rows; a fifth is a fault that is
// reported, with no keys.
TEST_F(CalibrationMenus, RowsBeyondTheFourthGiveTheBlankMenuAndAreReported)
{
    const MenuManager::MENU blank = MenuManager::emptySoftkeyMenu(0);
    // Row 0 of the factory settings has the blank menu by right, the same one that row 4 gets as a
    // fault. The menu alone does not tell the two apart; the report does.
    EXPECT_EQ(MenuManager::factorySettingsMenu(0), blank);
    EXPECT_EQ(MenuManager::calibrationSelectionMenu(3), MenuManager::calibrationSelectionMenu(1));
    // The valid rows asked for so far have reported nothing, so the box found below stems from row
    // 4.
    EXPECT_EQ(screen()->fatalErrorBox(), nullptr);
    for (auto provider : {&MenuManager::factorySettingsMenu, &MenuManager::calibrationSelectionMenu}) {
        EXPECT_EQ(provider(4), blank);
        ASSERT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
        // The message may stand in either text of the box, so both are searched.
        EXPECT_TRUE(screen()->fatalErrorBox()->informativeText().contains(QStringLiteral("no menu for row 4"))
                    || screen()->fatalErrorBox()->text().contains(QStringLiteral("no menu for row 4")));
    }
}

// Back in the adjust function: the calibration selection is the floor, a
// level above it returns to it, and at the root the passcode's request opens
// it again.
TEST_F(CalibrationMenus, BackInAdjustStopsAtTheCalibrationSelection)
{
    openPasscodeEntry();
    ASSERT_TRUE(typeAndEnter(Testing::USER_PASSCODE));
    ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_EXIT_ADJUST); }));
    // The menu and the function are awaited one after the other, so that Back is tried once both
    // have changed.
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_ADJUST; }));
    SoftkeyManager* keys = screen()->softkeyManager();
    ASSERT_TRUE(keys->isMenuEqual(&MenuManager::calibrationSelectionMenu));
    const int history = keys->historySize();
    // With at least two levels, Back has something it could go back to. An unchanged size then
    // shows that it stopped at the selection, and not that it was at the root, which is tried
    // last.
    ASSERT_GE(history, 2);
    QSignalSpy reselected(GlobalSetupOperation::instance()->adjustPasscodeModel(),
                          &AdjustPasscodeAdapter::calibrationSelectOptionRequested);

    // Called directly and not through the panel key, so the checks can follow without a wait.
    screen()->onBack();
    EXPECT_TRUE(keys->isMenuEqual(&MenuManager::calibrationSelectionMenu));
    EXPECT_EQ(keys->historySize(), history);
    EXPECT_EQ(key(4), keyText(STR_SK_EXIT_ADJUST));

    // A level above the selection (the factory settings list) goes back to it.
    MenuManager::instance()->onCalibrationFactorySettings(3);
    ASSERT_TRUE(waitFor([this] { return shownCatalogs().size() == 1; }));
    // Makes sure that another menu is open; otherwise the check after Back would pass without Back
    // doing anything.
    ASSERT_FALSE(keys->isMenuEqual(&MenuManager::calibrationSelectionMenu));
    screen()->onBack();
    EXPECT_TRUE(keys->isMenuEqual(&MenuManager::calibrationSelectionMenu));
    EXPECT_EQ(keys->historySize(), history);
    EXPECT_EQ(screen()->currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
    // Neither Back so far has sent the request, so the count of 1 below belongs to the root alone.
    EXPECT_EQ(reselected.count(), 0);

    // At the root the passcode adapter asks for the selection again.
    keys->resetMenuHistory();
    // The reset and one blank menu leave a history of exactly one, with no level under it to go
    // back to.
    keys->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
    ASSERT_EQ(keys->historySize(), 1);
    screen()->onBack();
    EXPECT_EQ(reselected.count(), 1);
    EXPECT_TRUE(keys->isMenuEqual(&MenuManager::calibrationSelectionMenu));
    EXPECT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_EXIT_ADJUST); }));
    EXPECT_EQ(screen()->currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
}

// Whether the selection list's row or a remote client asks, the adjustment
// goes to its step and then the screen opens its menu under the adjustment's
// path, with the menu manager's item open.
TEST_F(CalibrationMenus, CertifiedStoresAdjustmentOpensOnceTheAdjustmentIsReady)
{
    // Each entry pairs a label for the trace with an action. The actions look up their objects
    // when they are run, not when this table is built.
    const std::pair<char const*, std::function<void()>> requests[] = {
        {"selection row", [] { emit adjust()->calibrationSelectionModel()->certifiedStoresAdjustmentSelected(); }},
        {"remote client", [] { FunctionManager::instance()->setRemoteAdjustDefaults(); }},
    };
    SoftkeyManager* keys = screen()->softkeyManager();
    // The expected title is built from the string ids by the same class, so it follows the
    // language in use.
    Breadcrumb path{STR_NULL};
    path.setBreadcrumbTitle({STR_INSTRUMENT_SETUP, STR_CALIBRATION, STR_ADJUSTMENT});
    for (auto const& request : requests) {
        SCOPED_TRACE(request.first);
        // Puts the selection menu back before each request. Without it the second request would
        // start with the menu it waits for already open.
        MenuManager::instance()->onCalibrationSelectOptionRequested();
        ASSERT_TRUE(keys->isMenuEqual(&MenuManager::calibrationSelectionMenu));
        // A new spy for each request, so that the count of 1 is for this request alone.
        QSignalSpy ready(adjust(), &AdjustOperation::certifiedAdjustmentReady);
        request.second();
        // Holds because the event loop has not run since the request; the menu opens during the
        // wait that follows.
        EXPECT_FALSE(keys->isMenuEqual(&MenuManager::certifiedStoresAdjustmentMenu)) << "queued behind the step";
        ASSERT_TRUE(waitFor([keys] { return keys->isMenuEqual(&MenuManager::certifiedStoresAdjustmentMenu); }));
        EXPECT_EQ(ready.count(), 1);
        EXPECT_EQ(keys->openItem(), MenuManager::instance()->certifiedAdjustmentItem());
        EXPECT_EQ(key(4), keyText(STR_SK_GO_TO_STEP));
        EXPECT_EQ(screen()->currentTitle(), path.formattedTitle());
        EXPECT_TRUE(screen()->findChild<QLabel*>(QStringLiteral("m_pShrunkPrimaryReading"))->text().isEmpty());
    }
}

// A fault in what Back sets off stops at the Back key: it is reported as an
// exception error and goes no further up the event dispatch.
TEST_F(CalibrationMenus, AFaultDuringBackIsReportedAndStaysInTheBackKey)
{
    openPasscodeEntry();
    ASSERT_TRUE(typeAndEnter(Testing::USER_PASSCODE));
    ASSERT_TRUE(waitFor([] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_ADJUST; }));
    SoftkeyManager* keys = screen()->softkeyManager();
    // Brings Back to the root, where it sends calibrationSelectOptionRequested. At the selection
    // itself Back sends no such request, and the slot that throws would not run.
    keys->resetMenuHistory();
    keys->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
    // The context of the connection below. Its destruction at the end of the test cuts the
    // connection, so the throwing slot does not stay on the adapter, which outlives this test.
    QObject guard;
    // Sender and context live in the same thread, so the slot runs inside the emit and its
    // exception rises through the call of onBack() itself.
    QObject::connect(GlobalSetupOperation::instance()->adjustPasscodeModel(),
                     &AdjustPasscodeAdapter::calibrationSelectOptionRequested, &guard,
                     [] { throw std::runtime_error("selection unavailable"); });
    EXPECT_NO_THROW(screen()->onBack());
    ASSERT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
    // Both texts are joined, so the message is found in either. The slot throws just "selection
    // unavailable"; the "Exception: " before it shows that the fault was reported as an exception.
    const QString shown = screen()->fatalErrorBox()->text() + screen()->fatalErrorBox()->informativeText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Exception: selection unavailable"))) << shown.toStdString();
}
