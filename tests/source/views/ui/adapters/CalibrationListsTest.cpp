// The calibration screens over the real adjustment operation and access
// control, entered with the test passcodes.
#include "AdapterFixture.h"

#include "Errors.h"
#include "PromptEvent.h"
#include "primary/AdjustOperation.h"
#include "setup/CalibrationAdapters.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "support/Passcodes.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <cstring>

using namespace Kestrune;

namespace Testing {

namespace {

// Builds the information for one adjustment point. The name, input text and mode are the same for
// every caller, so a test varies just the id and the target with its limits.
InGuardMessage::ADJUST_INFO pointInfo(quint16 id, double target, double minimum, double maximum)
{
    // The empty braces zero every field, so whatever is not assigned below has a known value.
    InGuardMessage::ADJUST_INFO info{};
    info.target = target;
    info.targetMinimum = minimum;
    info.targetMaximum = maximum;
    info.pointId = id;
    info.mode = 1;
    std::strcpy(info.pointName, "10 V DC");
    std::strcpy(info.inputText, "Front");
    return info;
}

} // namespace

// Fixture for tests of the calibration models with known passcodes and a recording screen that
// collects the prompts. Tests that need the adjustment function running call enter() first; the
// others use the models directly or type the passcode through the adapter.
class CalibrationListsTest : public AdapterTest
{
protected:
    // An override replaces the base SetUp, so the base one has to be called by hand.
    void SetUp() override
    {
        AdapterTest::SetUp();
        knowPasscodes();
        // From here on prompts go to m_screen, but as posted events: the recorded list does not
        // grow until takePrompts() delivers them.
        PromptEvent::attach(&m_screen);
    }
    // googletest destroys the fixture's members after TearDown, so the screen still exists while
    // it is detached here.
    void TearDown() override
    {
        PromptEvent::detach();
        AdapterTest::TearDown();
    }

    static AdjustOperation* adjust() { return AdjustOperation::instance(); }

    // Activates the adjustment function straight through the function manager, bypassing the
    // passcode cell. The lambda picks the function change result out of what setAdjust() returns,
    // which is the part changeAndConfirm() takes.
    void enter(QString const& passcode)
    {
        changeAndConfirm([&] { return m_pManager->setAdjust(passcode).functionChangeResult; },
            FunctionManager::FN_ADJUST);
    }

    // Delivers the events waiting for the screen and hands over the prompts recorded so far. The
    // swap leaves the screen's list empty, so each call returns just the prompts raised since the
    // one before.
    QStringList takePrompts()
    {
        QCoreApplication::sendPostedEvents(&m_screen);
        QStringList prompts;
        prompts.swap(m_screen.prompts);
        return prompts;
    }

    RecordingScreen m_screen;
};

TEST_F(CalibrationListsTest, AWrongPasscodeShowsTheAccessControlsPromptAndOpensNothing)
{
    AdjustPasscodeAdapter* pAdapter = GlobalSetupOperation::instance()->adjustPasscodeModel();
    QModelIndex cell = pAdapter->index(0, 1);
    // The second field is the Qt item flags: 160 is 128 + 32, never has children and enabled. The
    // passcode cell's 163 adds 1 for selectable and 2 for editable.
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Enter Passcode: | 160 | black | -"));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("****** | 163 | black | -"));
    EXPECT_TRUE(pAdapter->data(cell, LineEditPasswordRole).toBool());
    pAdapter->onSelectedItem(key(0));
    EXPECT_EQ(takePrompts(), QStringList{"Enter passcode to enable adjustment"});

    QSignalSpy selection(pAdapter, &AdjustPasscodeAdapter::calibrationSelectOptionRequested);
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(pAdapter->setData(cell, QStringLiteral("0000")));
    EXPECT_EQ(selection.count(), 0);
    // A refused passcode still repaints the cell once, although no request to open the selection
    // goes out.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(takePrompts(), QStringList{toErrorString(AccessControl::MR_PASSWORD_UNRECOGNIZED)});
    EXPECT_NE(m_pManager->activePrimaryFunction(), FunctionManager::FN_ADJUST);

    EXPECT_TRUE(pAdapter->setData(cell, USER_PASSCODE));
    EXPECT_EQ(selection.count(), 1);
    // The function change completes later than setData() returns, so the active function is polled
    // instead of compared at once.
    EXPECT_TRUE(waitFor([this] { return m_pManager->activePrimaryFunction() == FunctionManager::FN_ADJUST; }));
    EXPECT_EQ(pAdapter->data(cell).toString(), QStringLiteral("******")) << "whatever was typed";
    // Reads the cell under every role number from 0 to DashedRole, so the typed passcode cannot
    // come back as text through a role other than the display one.
    for (int role = 0; role <= DashedRole; ++role)
        EXPECT_FALSE(pAdapter->data(cell, role).toString().contains(USER_PASSCODE)) << role;
}

// Row 2 depends on the active store and row 3 on factory access. Both are read again after the
// state changes, without rebuilding the model.
TEST_F(CalibrationListsTest, SelectionRowsFollowTheStoreAndTheFactoryAccess)
{
    enter(USER_PASSCODE);
    CalibrationSelectionAdapter* pAdapter = adjust()->calibrationSelectionModel();
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Set Active Stores: | 161 | black | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("Certified | 161 | black | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 1, 0), QStringLiteral("Manage Cal stores | 161 | black | 0/0=0 | arrow"));
    EXPECT_EQ(describe(*pAdapter, 2, 0), QStringLiteral("Certified Stores Adjustment | 161 | black | 0/0=0 | arrow"));
    // Without access the row keeps its place in the list but has no text and no flags, so the rows
    // above it do not shift.
    EXPECT_EQ(describe(*pAdapter, 3, 0), QStringLiteral(" | 0 | grey | 0/0=0")) << "blank without factory access";

    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);
    pAdapter->onActiveStoreItem(key(AdjustOperation::STORE_BASELINE));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(adjust()->activeStore(), AdjustOperation::STORE_BASELINE);
    // With the baseline store active the certified adjustment row drops from 161 to 0, neither
    // enabled nor selectable, while its arrow stays.
    EXPECT_EQ(describe(*pAdapter, 2, 0), QStringLiteral("Certified Stores Adjustment | 0 | grey | 0/0=0 | arrow"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 1), ItemSelectableRole).toInt(), 1);

    QSignalSpy manage(pAdapter, &CalibrationSelectionAdapter::calibrationManageStoresSelected);
    QSignalSpy factory(pAdapter, &CalibrationSelectionAdapter::factorySettingsSelected);
    // Choosing takes two calls: onSelectMenu() remembers the row under the cursor and onSelect()
    // acts on it. The signal carries that row number, here 1.
    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    pAdapter->onSelect();
    ASSERT_EQ(manage.count(), 1);
    EXPECT_EQ(manage.at(0).at(0).toInt(), 1);

    // Access is granted at the access control itself, with no call to the adapter. The next read
    // shows the factory row all the same, so its text and flags come from the current access
    // state.
    ASSERT_GE(AccessControl::instance()->validatePassword(FACTORY_PASSCODE), 0);
    EXPECT_EQ(describe(*pAdapter, 3, 0), QStringLiteral("Factory Settings | 161 | black | 0/0=0 | arrow"));
    pAdapter->onSelectMenu(pAdapter->index(3, 0));
    pAdapter->onSelect();
    ASSERT_EQ(factory.count(), 1);
    EXPECT_EQ(factory.at(0).at(0).toInt(), 3);
}

// A question stays pending after it is asked, and repeated selects are swallowed until
// onSelectMenu() reports the cursor again.
TEST_F(CalibrationListsTest, ClearingTheCertifiedStoresIsAskedOnceUntilTheCursorMoves)
{
    CalibrationManageStoresAdapter* pAdapter = adjust()->calibrationManageStoresModel();
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Clear Certified Stores | 161 | black | 0/0=0 | arrow"));
    QSignalSpy clear(pAdapter, &CalibrationManageStoresAdapter::clearCertifiedStoresSelected);
    QSignalSpy copy(pAdapter, &CalibrationManageStoresAdapter::copyCertifiedStoresSelected);
    QSignalSpy moved(pAdapter, &CalibrationManageStoresAdapter::rowSelectionChanged);
    pAdapter->onSelectMenu(pAdapter->index(0, 0));
    pAdapter->onSelect();
    // The second select on the same row adds neither a signal nor a prompt, so a key pressed twice
    // asks once.
    pAdapter->onSelect();
    EXPECT_EQ(clear.count(), 1);
    EXPECT_EQ(takePrompts(), QStringList{"Clear Certified Stores?"});

    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    // The first report, for row 0, did not count as a move, so the step from row 0 to row 1 is the
    // first one signalled.
    EXPECT_EQ(moved.count(), 1);
    pAdapter->onSelect();
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(takePrompts(), QStringList{"Copy Certified stores to Baseline?"});
    // Reporting the same row again emits no rowSelectionChanged but does clear the pending
    // question. The clearing must therefore not depend on the row having changed.
    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    EXPECT_EQ(moved.count(), 1) << "the same row";
    pAdapter->onSelect();
    EXPECT_EQ(copy.count(), 2) << "the pending question was cleared by the cursor report";
}

// Going to either of the first two steps needs a confirmation, while the third jumps at once.
TEST_F(CalibrationListsTest, GoToStepAsksBeforeTheFirstTwoAndShowsSevenRows)
{
    enter(USER_PASSCODE);
    AdjustmentGotoStepAdapter* pAdapter = adjust()->adjustmentGotoStepModel();
    // Ids and names are matched by position, so 7 belongs to "1 V AC". The points list arrives as
    // a separate response.
    adjust()->onAdjustStepsListResponse({201, 202, 7}, {"10 V DC", "100 V DC", "1 V AC"});
    adjust()->onAdjustPointsListResponse({201, 202, 7});
    // Three steps still give seven rows; the four after them are blank fillers.
    ASSERT_EQ(pAdapter->rowCount(), 7);
    EXPECT_EQ(pAdapter->headerData(0, Qt::Horizontal).toString(), QStringLiteral("# Step"));
    EXPECT_EQ(pAdapter->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Step"));
    // The step number is padded to three digits, so id 7 reads "007".
    EXPECT_EQ(pAdapter->data(pAdapter->index(2, 0)).toString(), QStringLiteral("007"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(2, 1)).toString(), QStringLiteral("1 V AC"));
    for (int row = 3; row < 7; ++row)
        EXPECT_EQ(pAdapter->data(pAdapter->index(row, 0)).toString(), QString()) << row;
    // A filler row keeps the same flags as a real step, so a row being selectable does not mean
    // there is a step behind it.
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(6, 1))), 161);

    QSignalSpy asked(pAdapter, &AdjustmentGotoStepAdapter::selectAdjustStepConfirmation);
    QSignalSpy jumped(pAdapter, &AdjustmentGotoStepAdapter::adjustmentStepGoBack);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        // Signals and prompts of the previous pass are dropped, so the counts below belong to this
        // row alone.
        asked.clear();
        takePrompts();
        pAdapter->onSelectMenu(pAdapter->index(row, 0));
        pAdapter->onSelect();
        pAdapter->onSelect();
        EXPECT_EQ(asked.count(), 1);
        // Counts the one question instead of comparing the whole list, which leaves room for other
        // prompts.
        EXPECT_EQ(takePrompts().count(QStringLiteral("Are you sure?")), 1);
        EXPECT_EQ(jumped.count(), 0);
    }
    pAdapter->onSelectMenu(pAdapter->index(2, 0));
    EXPECT_EQ(pAdapter->activeStepId(), 7);
    pAdapter->onSelect();
    EXPECT_EQ(jumped.count(), 1);
    // Still the one request from the pass for row 1, since the spy was last cleared at the start
    // of that pass.
    EXPECT_EQ(asked.count(), 1);
    // Row 5 is beyond the three steps, so the active id falls back to 0 instead of keeping the 7
    // chosen before.
    pAdapter->onSelectMenu(pAdapter->index(5, 0));
    EXPECT_EQ(pAdapter->activeStepId(), 0) << "past the step list";
}

TEST_F(CalibrationListsTest, TheTargetMustBeAFiniteNumberWithinTheLimits)
{
    enter(USER_PASSCODE);
    // The point list and the point's information both carry id 7, which the first row then shows
    // as "Step007:".
    adjust()->onAdjustPointsListResponse({7});
    adjust()->onAdjustInfoResponse(pointInfo(7, 10.0, 9.0, 11.0));
    CertifiedStoresAdjustmentAdapter* pAdapter = adjust()->certifiedStoresAdjustmentSettingsModel();
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 0)).toString(), QStringLiteral("Step007:"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 1)).toString(), QStringLiteral("10 V DC"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(1, 1)).toString(), QStringLiteral("Front"));
    // Only the target cell of the two checked here takes input: 163 includes the editable bit 2,
    // while the point name has no flags.
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(2, 1))), 163);
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(0, 1))), 0);
    QModelIndex target = pAdapter->index(2, 1);
    // The limits are 9 to 11, so 12 and 8.9 fall outside. Qt can parse "nan" and "inf" as numbers,
    // and a NaN compares false with both limits, so a parse and a plain range comparison are not
    // enough to refuse it.
    for (const char* refused : {"abc", "", "nan", "inf", "12", "8.9"}) {
        EXPECT_FALSE(pAdapter->setData(target, QString::fromUtf8(refused))) << refused;
        EXPECT_DOUBLE_EQ(adjust()->target(), 10.0) << refused;
    }
    EXPECT_TRUE(pAdapter->setData(target, QStringLiteral("10.5")));
    EXPECT_DOUBLE_EQ(adjust()->target(), 10.5);

    // New calibration information repaints the summary's dates.
    CalibrationAdjustmentAdapter* pSummary = GlobalSetupOperation::instance()->calibrationAdjustmentModel();
    EXPECT_EQ(describe(*pSummary, 1, 0), QStringLiteral("Certified - last adjustment: | 160 | white | -"));
    QSignalSpy repainted(pSummary, &QAbstractItemModel::dataChanged);
    // Qt signals are public, so the test can raise this one itself without running an adjustment.
    emit adjust()->calInfoChanged();
    ASSERT_EQ(repainted.count(), 1);
    // Arguments 0 and 1 of dataChanged are the top left and bottom right cells, so rows 1 to 3 of
    // the value column repaint together.
    EXPECT_EQ(repainted.at(0).at(0).value<QModelIndex>(), pSummary->index(1, 1));
    EXPECT_EQ(repainted.at(0).at(1).value<QModelIndex>(), pSummary->index(3, 1));
    EXPECT_EQ(pSummary->data(pSummary->index(1, 1)).toString(), adjust()->getCertifiedDateAsString());
    EXPECT_FALSE(pSummary->setData(pSummary->index(1, 1), QStringLiteral("x")));
}

TEST_F(CalibrationListsTest, WithoutFactoryAccessTheModelKeyAndSerialCellChangeNothing)
{
    enter(USER_PASSCODE);
    CalibrationFactorySettingsAdapter* pAdapter = adjust()->calibrationFactorySettingsModel();
    Capabilities* pCapabilities = Capabilities::instance();
    // Set directly on the capabilities, which works without factory access. It gives a known model
    // different from the one the key offers below, so a key that took effect would show.
    pCapabilities->setModelNumberAsEnumeration(Capabilities::MODEL_6130A);
    const QString serial = pCapabilities->serialNumber();
    const Capabilities::MODEL_NUMBER model = pCapabilities->modelNumberAsEnumeration();
    ASSERT_EQ(model, Capabilities::MODEL_6130A);
    // The serial cell has the editable flag even without factory access, so an editor can open on
    // it and the refusal has to come from setData().
    EXPECT_EQ(describe(*pAdapter, 0, 1), serial + QStringLiteral(" | 163 | black | 0/0=0"));
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(0, 1), QStringLiteral("1234567")));
    EXPECT_EQ(pCapabilities->serialNumber(), serial);
    pAdapter->onSetModel(key(Capabilities::MODEL_6170A));
    EXPECT_EQ(pCapabilities->modelNumberAsEnumeration(), model);

    // The Yes key after "Clear Certified Stores?" reaches the operation's own check.
    QSignalSpy cleared(adjust(), &AdjustOperation::clearCertifiedStores);
    // Throws away prompts raised by the refused changes above, so the comparison below sees just
    // the answer to the clear request.
    takePrompts();
    adjust()->onClearCertifiedStores();
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(takePrompts(), QStringList{toErrorString(AccessControl::MR_FACTORY_MODE_NOT_ACTIVATED)});

    // Corrections are the user's: the key takes effect.
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);
    pAdapter->onApplyCorrection(key(AdjustOperation::CORRECTION_OFF));
    EXPECT_EQ(adjust()->correctionApplication(), AdjustOperation::CORRECTION_OFF);
    EXPECT_EQ(pAdapter->data(pAdapter->index(2, 1)).toString(), QStringLiteral("OFF"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(2, 1), ItemSelectableRole).toInt(), 1);
    EXPECT_EQ(selection.count(), 1);

    // A model number or colour scheme changed elsewhere moves the key highlight with it.
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    // Called directly, as a report of a change made elsewhere: the argument is the key to
    // highlight, and selectionChanged carries it on.
    pAdapter->onUpdateModelNumber(1);
    pAdapter->onUpdateColorScheme(0);
    // The first of the three came from the correction key above, so the two reports are entries 1
    // and 2. The dataChanged spy was created later and starts at 0.
    ASSERT_EQ(selection.count(), 3);
    EXPECT_EQ(selection.at(1).at(0).value<KeyIndexes>().value(), 1);
    EXPECT_EQ(selection.at(2).at(0).value<KeyIndexes>().value(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), pAdapter->index(1, 1));
    EXPECT_EQ(changed.at(1).at(1).value<QModelIndex>(), pAdapter->index(3, 1));
}

} // namespace Testing
