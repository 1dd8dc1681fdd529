// The diagnostics menus with the whole program and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "SoftkeyLabels.h"

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "MResult.h"
#include "MainScreen.h"
#include "RemoteManager.h"
#include "CommandAction.h"
#include "language/Language.h"
#include "overlays/SelfTestPathwayPopup.h"
#include "primary/SelfTestOperation.h"
#include "setup/SelfTestAdapters.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"
#include "support/SelfTestSteps.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <future>

using namespace Kestrune;
using Testing::keyText;
using Testing::keyTexts;

namespace {

// A remote self-test request: waits for the end of the run.
class SelfTestRequest : public CommandAction
{
public:
    MRESULT execute() override
    {
        synchronize(PENDING_SELF_TEST);
        return MR_PENDING;
    }
};

class SelfTestMenus : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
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
        screen()->softkeyManager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    bool showsKeys(QStringList const& texts)
    {
        return waitFor([&] { return softkeyTexts() == texts; });
    }

    // A run of the three steps, started from the menus and answered here as
    // the inguard answers, the first step failing when asked to, with a
    // remote client waiting for the result; what the client is answered.
    short run(bool isFactory, bool hasFailures)
    {
        SelfTestOperation* selfTest = SelfTestOperation::instance();
        selfTest->onSelfTestStepsListResponse(Testing::SELF_TEST_STEPS);
        auto answer = std::async(std::launch::async, [] {
            return RemoteManager::instance()->requestActionAndWait(new SelfTestRequest).value<short>();
        });
        EXPECT_TRUE(waitFor([] {
            return FunctionManager::instance()->awaitedCompletion() == CommandAction::PENDING_SELF_TEST;
        }));
        emit (isFactory ? selfTest->selfRunTestFactoryModel()->startSelfTest(true)
                        : selfTest->diagnosticsSettingsModel()->startSelfTest(false));
        EXPECT_TRUE(waitFor([this] { return softkeyTexts().first() == keyText(STR_ABORT); }));
        selfTest->setSelfTestType(isFactory ? SelfTestOperation::FACTORY_RUN_TEST : SelfTestOperation::CUSTOMER_RUN_TEST);
        selfTest->startSelfTest();
        for (quint16 id : Testing::SELF_TEST_STEPS) {
            EXPECT_EQ(selfTest->stepId(), id);
            selfTest->onSelfTestPointInfo(Testing::selfTestStepInfo(id));
            const bool fails = hasFailures && id == Testing::SELF_TEST_STEPS.first();
            selfTest->onSelfTestResult({1.0, fails ? 200.0 : 0.0, quint8(fails ? 0 : 1)});
        }
        EXPECT_FALSE(selfTest->isInProgress());
        EXPECT_TRUE(waitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    const QStringList DIAGNOSTICS_KEYS =
        keyTexts({STR_SK_SELFTEST, STR_NULL, STR_SK_MEMORY_TEST, STR_SK_INTERFACE_TEST, STR_SK_FACTORY_ONLY});
};

} // namespace

TEST_F(SelfTestMenus, ACustomerRunReturnsToDiagnosticsOrListsItsFailures)
{
    EXPECT_EQ(softkeyTexts().at(3), QStringLiteral("Interface\nTest"));
    EXPECT_EQ(run(false, false), MR_OK);
    EXPECT_TRUE(showsKeys(DIAGNOSTICS_KEYS));

    EXPECT_EQ(run(false, true), MR_FAILED);
    EXPECT_TRUE(showsKeys(keyTexts(
        {STR_SK_SELFTEST, STR_SK_LIST_FAILURES, STR_NULL, STR_SK_SCREEN_TEST, STR_SK_FACTORY_ONLY})));
    EXPECT_EQ(softkeyTexts().at(1), QStringLiteral("List\nFailures"));
    EXPECT_EQ(MR_FAILED, -32768);
}

TEST_F(SelfTestMenus, AFactoryRunShowsRunTestAndWithFailuresTheirList)
{
    EXPECT_EQ(run(true, false), MR_OK);
    EXPECT_TRUE(showsKeys(keyTexts({STR_NULL, STR_NULL, STR_NULL, STR_RUN_TEST, STR_SK_PATHWAY})));

    EXPECT_EQ(run(true, true), MR_FAILED);
    EXPECT_TRUE(showsKeys(keyTexts({STR_NULL, STR_NULL, STR_SK_LIST_FAILURES, STR_RUN_TEST, STR_SK_PATHWAY})));

    // Pathway opens the steps popup with its own keys.
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    QStringList pathwayKeys = keyTexts({STR_AUTO_REPEAT, STR_REMEASURE, STR_NULL, STR_SK_PREVIOUS_STEP, STR_SK_NEXT_STEP});
    pathwayKeys[0] += QLatin1Char('\n') + keyText(STR_SK_OFF);
    EXPECT_TRUE(showsKeys(pathwayKeys)) << softkeyTexts().join(QLatin1Char(',')).toStdString();
    auto* pathway = screen()->findChild<SelfTestPathwayPopup*>();
    ASSERT_NE(pathway, nullptr);
    EXPECT_TRUE(pathway->isVisible());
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
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(MenuManager::selfTestFactoryOnlyMenu(row)->at(3).item->label(), STR_RUN_TEST) << row;
        EXPECT_EQ(MenuManager::selfTestFactoryOnlyMenu(row)->at(4).item->label(), STR_SK_PATHWAY) << row;
    }
    EXPECT_EQ(screen()->fatalErrorBox(), nullptr);
    EXPECT_EQ(MenuManager::selfTestFactoryOnlyMenu(-1), MenuManager::emptySoftkeyMenu(0));
    EXPECT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
}

// Back does not leave a running test: a customer run at the diagnostics root,
// a factory run a level further down. The run's end lets it go back.
TEST_F(SelfTestMenus, BackWaitsForTheRunningTest)
{
    SelfTestOperation* selfTest = SelfTestOperation::instance();
    SoftkeyManager* keys = screen()->softkeyManager();
    // Steps the simulated inguard never answers: the run stays in progress.
    selfTest->onSelfTestStepsListResponse({5, 6, 7});
    QSignalSpy leaves(FunctionManager::instance(), &FunctionManager::completePrimaryFunctionChange);
    const struct {
        SelfTestOperation::SELFTEST_TYPE type;
        int history;
    } runs[] = {{SelfTestOperation::CUSTOMER_RUN_TEST, 1}, {SelfTestOperation::FACTORY_RUN_TEST, 2}};
    for (auto const& run : runs) {
        SCOPED_TRACE(int(run.type));
        keys->resetMenuHistory();
        for (int level = 0; level < run.history; ++level)
            keys->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
        ASSERT_EQ(selfTest->setSelfTestType(run.type), MR_OK);
        selfTest->startSelfTest();
        ASSERT_TRUE(selfTest->isInProgress());
        screen()->onBack();
        EXPECT_EQ(keys->historySize(), run.history);
        EXPECT_EQ(leaves.count(), 0);
        selfTest->abortSelfTest();
        ASSERT_FALSE(selfTest->isInProgress());
    }
    // Without a run, the root leaves the self test and a lower level goes up.
    keys->resetMenuHistory();
    keys->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
    keys->addFocusableMenuForOpenItem(&MenuManager::emptySoftkeyMenu, 0, -1);
    screen()->onBack();
    EXPECT_EQ(keys->historySize(), 1);
    EXPECT_EQ(leaves.count(), 0);
    ASSERT_EQ(selfTest->setSelfTestType(SelfTestOperation::CUSTOMER_RUN_TEST), MR_OK);
    screen()->onBack();
    EXPECT_EQ(leaves.count(), 1);
}
