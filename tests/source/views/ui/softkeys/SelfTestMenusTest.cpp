// The diagnostics menus with the whole program and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "SoftkeyLabels.h"

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "MResult.h"
#include "MainScreen.h"
#include "RemoteManager.h"
#include "ViewHooks.h"
#include "language/Language.h"
#include "primary/SelfTestOperation.h"
#include "setup/SelfTestAdapters.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"

#include <QSignalSpy>
#include <QTest>

using namespace Kestrune;
using Testing::keyText;
using Testing::keyTexts;

namespace {

// What the remote side is told when an awaited action completes.
QVector<short> s_completions;

void recordCompletion(QVariant const& result)
{
    s_completions.append(result.value<short>());
}

class SelfTestMenus : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
        s_completions.clear();
        ViewHooks::installRemoteNotifications({&recordCompletion, &RemoteManager::notifyMeasurementsComplete,
                                               &RemoteManager::notifyOperationalCondition,
                                               &RemoteManager::notifyQuestionableCondition,
                                               &RemoteManager::notifyMeasurementInProgress});
        ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
        ASSERT_TRUE(waitFor([this] { return softkeyTexts().at(4) == keyText(STR_SK_DIAGNOSTICS); }));
        ASSERT_TRUE(pressKey(QStringLiteral("F5")));
        ASSERT_TRUE(showsKeys(DIAGNOSTICS_KEYS));
        // The diagnostics list makes the self test the function; the panel
        // is locked while the instrument changes over.
        ASSERT_TRUE(waitFor([] {
            return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_SELF_TEST
                   && !FrontPanelManager::areFrontPanelKeysLocked();
        }));
    }

    void TearDown() override
    {
        ViewHooks::installRemoteNotifications({&RemoteManager::notifyActionComplete,
                                               &RemoteManager::notifyMeasurementsComplete,
                                               &RemoteManager::notifyOperationalCondition,
                                               &RemoteManager::notifyQuestionableCondition,
                                               &RemoteManager::notifyMeasurementInProgress});
        screen()->softkeyManager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    bool showsKeys(QStringList const& texts)
    {
        return waitFor([&] { return softkeyTexts() == texts; });
    }

    // A run as the operation reports it: started, then ended, with a remote
    // client waiting for the result.
    void run(bool isFactory, bool hasFailures)
    {
        SelfTestOperation* selfTest = SelfTestOperation::instance();
        FunctionManager::instance()->signalOperationCompletePending(QVariant(), CommandAction::PENDING_SELF_TEST);
        emit (isFactory ? selfTest->selfRunTestFactoryModel()->startSelfTest(true)
                        : selfTest->diagnosticsSettingsModel()->startSelfTest(false));
        ASSERT_TRUE(waitFor([this] { return softkeyTexts().first() == keyText(STR_ABORT); }));
        emit selfTest->runSelfTestAborted(isFactory, hasFailures);
    }

    const QStringList DIAGNOSTICS_KEYS =
        keyTexts({STR_SK_SELFTEST, STR_NULL, STR_SK_MEMORY_TEST, STR_SK_INTERFACE_TEST, STR_SK_FACTORY_ONLY});
};

} // namespace

TEST_F(SelfTestMenus, ACustomerRunReturnsToDiagnosticsOrListsItsFailures)
{
    EXPECT_EQ(softkeyTexts().at(3), QStringLiteral("Interface\nTest"));
    run(false, false);
    EXPECT_TRUE(showsKeys(DIAGNOSTICS_KEYS));
    EXPECT_EQ(s_completions, QVector<short>{MR_OK});

    run(false, true);
    EXPECT_TRUE(showsKeys(keyTexts(
        {STR_SK_SELFTEST, STR_SK_LIST_FAILURES, STR_NULL, STR_SK_SCREEN_TEST, STR_SK_FACTORY_ONLY})));
    EXPECT_EQ(softkeyTexts().at(1), QStringLiteral("List\nFailures"));
    EXPECT_EQ(s_completions, (QVector<short>{MR_OK, MR_FAILED}));
    EXPECT_EQ(MR_FAILED, -32768);
}

TEST_F(SelfTestMenus, AFactoryRunShowsRunTestAndWithFailuresTheirList)
{
    run(true, false);
    EXPECT_TRUE(showsKeys(keyTexts({STR_NULL, STR_NULL, STR_NULL, STR_RUN_TEST, STR_NULL})));
    EXPECT_EQ(s_completions, QVector<short>{MR_OK});

    run(true, true);
    EXPECT_TRUE(showsKeys(keyTexts({STR_NULL, STR_NULL, STR_SK_LIST_FAILURES, STR_RUN_TEST, STR_NULL})));
    EXPECT_EQ(s_completions, (QVector<short>{MR_OK, MR_FAILED}));
}

TEST_F(SelfTestMenus, InterfaceTestOffersTheLedKeyboardAndScreenTests)
{
    ASSERT_TRUE(pressKey(QStringLiteral("F4")));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_LED_TEST, STR_SK_KEYBOARD_TEST, STR_SK_SCREEN_TEST, STR_NULL, STR_NULL})))
        << softkeyTexts().join(QLatin1Char(',')).toStdString();
}

// Several menus hold a Selftest or a Run Test key; a status text still
// reaches each list once.
TEST_F(SelfTestMenus, RunProgressReachesEachListOnce)
{
    for (auto provider : {&MenuManager::diagnosticsSettingsMenu, &MenuManager::selfTestWithFailuresMenu,
                          &MenuManager::selfTestWithFailuresFactoryMenu, &MenuManager::selfRunTestFactoryModeMenu})
        ASSERT_TRUE(provider(0));
    for (int row = 0; row < 4; ++row)
        ASSERT_TRUE(MenuManager::selfTestFactoryOnlyMenu(row));
    SelfTestOperation* selfTest = SelfTestOperation::instance();
    QSignalSpy diagnostics(selfTest->diagnosticsSettingsModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy factoryRun(selfTest->selfRunTestFactoryModel(), &QAbstractItemModel::dataChanged);
    emit selfTest->selfTestStatusChanged(QStringLiteral("Step 3"));
    EXPECT_EQ(diagnostics.count(), 1);
    EXPECT_EQ(factoryRun.count(), 1);
}

// Past the factory-only list's last row its first row's keys answer; a row
// before the first is a fault, reported, with no keys.
TEST_F(SelfTestMenus, FactoryOnlyRowsPastTheLastGiveTheLimitsKeys)
{
    EXPECT_EQ(MenuManager::selfTestFactoryOnlyMenu(7), MenuManager::selfTestFactoryOnlyMenu(0));
    EXPECT_EQ(MenuManager::selfTestFactoryOnlyMenu(0)->at(0).item->label(), STR_SK_SELFTEST_FACTORY);
    EXPECT_EQ(screen()->fatalErrorBox(), nullptr);
    EXPECT_EQ(MenuManager::selfTestFactoryOnlyMenu(-1), MenuManager::emptySoftkeyMenu(0));
    EXPECT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
}
