// Calibration adjustment's menus with the whole program and the simulated
// panel.
#include "support/ui/InstrumentFixture.h"

#include "SoftkeyLabels.h"

#include "support/Passcodes.h"

#include "Errors.h"
#include "MainScreen.h"
#include "language/Language.h"
#include "popups/PopupCatalog.h"
#include "popups/PopupGridCatalog.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "setup/CalibrationAdapters.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>


using namespace Kestrune;
using Testing::keyText;
using Testing::keyTexts;

namespace {

class CalibrationMenus : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        root.write(AccessControl::PASSWORD_FILE, Testing::passwordFile());
        powerOn();
        AccessControl::instance()->readPasswords(root.file(AccessControl::PASSWORD_FILE));
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    void TearDown() override
    {
        screen()->softkeyManager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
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
    EXPECT_EQ(shownCatalogs().size(), 1);
    EXPECT_NE(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_ADJUST);

    ASSERT_TRUE(typeAndEnter(Testing::USER_PASSCODE));
    ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_EXIT_ADJUST); })) << key(4).toStdString();
    EXPECT_EQ(key(4), QStringLiteral("Exit\nAdjust"));
    EXPECT_EQ(key(0), keyText(STR_SK_STORE_CERTIFIED));
    // Every row's menu has it, however the list is asked.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(MenuManager::calibrationSelectionMenu(row)->at(4).item->label(), STR_SK_EXIT_ADJUST) << row;
}

TEST_F(CalibrationMenus, TheManageStoresListIsThreeHundredFiftyPixelsWideAtEachOpening)
{
    MenuManager* menus = MenuManager::instance();
    menus->onCalibrationSelectOptionRequested();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        menus->onCalibrationManageStoresSettings(1);
        ASSERT_TRUE(waitFor([this] { return shownCatalogs().size() == 1; }));
        QHeaderView* columns = shownCatalogs().first()->tableView()->horizontalHeader();
        EXPECT_EQ(columns->defaultSectionSize(), 350);
        columns->setDefaultSectionSize(200);
        ASSERT_TRUE(press("BACK"));
        ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_EXIT_ADJUST); }));
    }
}

TEST_F(CalibrationMenus, GoToStepAsksOnTheFirstTwoRowsAndJumpsFromTheThird)
{
    adjust()->onAdjustStepsListResponse({201, 202, 7}, {"10 V DC", "100 V DC", "1 V AC"});
    adjust()->onAdjustPointsListResponse({201, 202, 7});
    AdjustmentGotoStepAdapter* steps = adjust()->adjustmentGotoStepModel();
    QSignalSpy asked(steps, &AdjustmentGotoStepAdapter::selectAdjustStepConfirmation);
    QSignalSpy jumped(steps, &AdjustmentGotoStepAdapter::adjustmentStepGoBack);
    screen()->softkeyManager()->newMenu(MenuManager::certifiedStoresAdjustmentMenu(0));
    ASSERT_TRUE(waitFor([this] { return key(4) == keyText(STR_SK_GO_TO_STEP); }));
    ASSERT_TRUE(press("F5"));
    ASSERT_TRUE(waitFor([this] { return shownGrid() != nullptr && key(0) == keyText(STR_SK_PAGE_DOWN); }));
    ASSERT_EQ(steps->activeStepId(), 7) << "the grid opens on the third row";

    // The first row asks; No leaves the question and its prompt, the grid stays.
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_YES) && key(1) == keyText(STR_SK_NO); }));
    EXPECT_TRUE(waitFor([this] { return prompt() == language::translateToString(STR_GOTO_STEP_ARE_YOU_SURE); }));
    EXPECT_EQ(asked.count(), 1);
    ASSERT_TRUE(press("F2"));
    EXPECT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_PAGE_DOWN) && prompt().isEmpty(); }))
        << softkeyTexts().join(QLatin1Char(',')).toStdString() << " / " << prompt().toStdString();
    EXPECT_NE(shownGrid(), nullptr);

    // The third row jumps without asking.
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(press("SELECT"));
    EXPECT_TRUE(waitFor([&] { return jumped.count() == 1; }));
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(CalibrationMenus, The6130AKeyAsksAndOnlyYesDowngrades)
{
    ASSERT_GE(AccessControl::instance()->validatePassword(Testing::FACTORY_PASSCODE), 0);
    Capabilities* capabilities = Capabilities::instance();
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
    EXPECT_EQ(MainScreen::downgradeMessageBox(), box);
    ASSERT_TRUE(waitFor([this] { return key(0) == keyText(STR_SK_YES); }));
    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(waitFor([box] { return !box->isVisible(); }));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<Capabilities::MODEL_NUMBER>(), Capabilities::MODEL_6130A);
}

// The selection and factory lists have four rows; a fifth is a fault that is
// reported, with no keys.
TEST_F(CalibrationMenus, RowsBeyondTheFourthGiveTheBlankMenuAndAreReported)
{
    const MenuManager::MENU blank = MenuManager::emptySoftkeyMenu(0);
    EXPECT_EQ(MenuManager::factorySettingsMenu(0), blank);
    EXPECT_EQ(MenuManager::calibrationSelectionMenu(3), MenuManager::calibrationSelectionMenu(1));
    EXPECT_EQ(screen()->fatalErrorBox(), nullptr);
    for (auto provider : {&MenuManager::factorySettingsMenu, &MenuManager::calibrationSelectionMenu}) {
        EXPECT_EQ(provider(4), blank);
        ASSERT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
        EXPECT_TRUE(screen()->fatalErrorBox()->informativeText().contains(QStringLiteral("no menu for row 4"))
                    || screen()->fatalErrorBox()->text().contains(QStringLiteral("no menu for row 4")));
    }
}
