// The self-test screens over the real self-test operation, its steps 5, 6
// and 7 answered as the inguard would.
#include "AdapterFixture.h"

#include "PromptEvent.h"
#include "primary/SelfTestOperation.h"
#include "setup/SelfTestAdapters.h"
#include "support/Passcodes.h"
#include "support/RecordingScreen.h"
#include "support/SelfTestSteps.h"

#include <QBrush>
#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>

using namespace Kestrune;

namespace Testing {

// Each test starts with the self-test function confirmed and its step list loaded, so the bodies
// can answer steps at once. The prompts raised on the way go to m_screen, which the fixture owns.
class SelfTestListsTest : public AdapterTest
{
protected:
    void SetUp() override
    {
        AdapterTest::SetUp();
        // The screen is attached before the function change, so a prompt raised by the steps below
        // already has somewhere to go. The step list comes last, once self-test is the confirmed
        // function.
        PromptEvent::attach(&m_screen);
        knowPasscodes();
        changeAndConfirm([this] { return m_pManager->setSelfTest(); }, FunctionManager::FN_SELF_TEST);
        selfTest()->onSelfTestStepsListResponse(Testing::SELF_TEST_STEPS);
    }
    void TearDown() override
    {
        // PromptEvent was handed the address of a member of this fixture, and GoogleTest destroys
        // the fixture after each test, so the pointer has to be withdrawn here.
        PromptEvent::detach();
        AdapterTest::TearDown();
    }

    static SelfTestOperation* selfTest() { return SelfTestOperation::instance(); }

    // Prompts reach the screen as posted events, so they are delivered here by hand without a
    // running event loop. The swap empties the screen's list, so each call returns just the
    // prompts posted since the call before.
    QStringList takePrompts()
    {
        QCoreApplication::sendPostedEvents(&m_screen);
        QStringList prompts;
        prompts.swap(m_screen.prompts);
        return prompts;
    }

    RecordingScreen m_screen;
};

TEST_F(SelfTestListsTest, OnlyTheFactoryPasscodeOpensTheFactorySettingsAndNoneIsShown)
{
    SelfTestPasswordAdapter* pAdapter = selfTest()->selfTestPasswordSettingsModel();
    QModelIndex cell = pAdapter->index(0, 1);
    // The described fields are text, item flags, pen and key. In Qt's flags 160 is enabled (32)
    // plus never has children (128); 163 adds selectable (1) and editable (2), so the label is
    // fixed and the passcode cell can be typed in.
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Enter Passcode: | 160 | black | -"));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("****** | 163 | black | -"));
    EXPECT_TRUE(pAdapter->data(cell, LineEditPasswordRole).toBool());

    QSignalSpy factoryMode(pAdapter, &SelfTestPasswordAdapter::enterSelfTestFactoryOnlyMode);
    for (QString const& refused : {QStringLiteral("0000"), USER_PASSCODE}) {
        SCOPED_TRACE(refused.toStdString());
        PromptEvent::clearPrompt();
        // Drains what clearing the prompt posted, so that the list compared after setData holds
        // the refusal alone.
        takePrompts();
        EXPECT_FALSE(pAdapter->setData(cell, refused));
        EXPECT_EQ(takePrompts(), QStringList{"Incorrect password entered."});
        EXPECT_EQ(factoryMode.count(), 0);
        // A refused passcode must leave the run type at the customer's, and the user passcode
        // counts as refused just as a wrong one does.
        EXPECT_EQ(selfTest()->selfTestType(), SelfTestOperation::CUSTOMER_RUN_TEST);
    }
    EXPECT_TRUE(pAdapter->setData(cell, FACTORY_PASSCODE));
    EXPECT_EQ(factoryMode.count(), 1);
    EXPECT_EQ(selfTest()->selfTestType(), SelfTestOperation::FACTORY_RUN_TEST);
    EXPECT_EQ(takePrompts(), QStringList{QString()}) << "the prompt is cleared";

    // The passcode typed is answered under no role of any cell.
    for (int column = 0; column < 2; ++column)
        for (int role = 0; role <= DashedRole; ++role)
            EXPECT_FALSE(pAdapter->data(pAdapter->index(0, column), role).toString().contains(FACTORY_PASSCODE)) << role;
}

// The loop count accepts 1 to 999. A refused entry must leave the earlier count in place, which is
// why 999 stays the expected value from "0" down to "abc" until "12" is accepted.
TEST_F(SelfTestListsTest, LoopsAreRangeCheckedBeforeTheyAreNarrowed)
{
    SelfTestFactoryOnlyAdapter* pAdapter = selfTest()->selfTestFactoryOnlyAdapterModel();
    QModelIndex loops = pAdapter->index(2, 1);
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Limits: | 160 | black | 0/0=0"));
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(0, 1))), 161);
    // 163 is 161 plus the editable bit (2): the loop count is typed in, while the limits cell
    // above is chosen with a key.
    EXPECT_EQ(int(pAdapter->flags(loops)), 163);
    // 65537 would narrow to 1 loop.
    const struct
    {
        const char* typed;
        bool isAccepted;
        unsigned stored;
    } edits[] = {{"1", true, 1}, {"999", true, 999}, {"0", false, 999}, {"1000", false, 999}, {"65537", false, 999},
        {"65536", false, 999}, {"-1", false, 999}, {"nan", false, 999}, {"abc", false, 999}, {"12", true, 12}};
    for (auto const& e : edits) {
        SCOPED_TRACE(e.typed);
        EXPECT_EQ(pAdapter->setData(loops, QString::fromUtf8(e.typed)), e.isAccepted);
        EXPECT_EQ(selfTest()->selftestLoopCount(), e.stored);
        // The cell is read back as well as the operation, so refused text cannot linger on the
        // screen: after "1000" both still say 999.
        EXPECT_EQ(pAdapter->data(loops).toString(), QString::number(e.stored));
    }

    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);
    pAdapter->onSelfTestLimitsItem(key(1));
    pAdapter->onSelfTestRuntoFailItem(key(0));
    pAdapter->onSelfTestSaveToUSBItem(key(0));
    // One selectionChanged is expected for each of the three keys, so that the lit key follows the
    // choice.
    EXPECT_EQ(selection.count(), 3);
    EXPECT_EQ(selfTest()->selfTestLimits(), SelfTestOperation::LIMITS_CUSTOMER);
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 1)).toString(), QStringLiteral("Customer"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(1, 1)).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(3, 1)).toString(), QStringLiteral("Yes"));
}

// Rounding works as floor(x + 0.5): -2.5 gives floor(-2.0) = -2 and -2.6 gives floor(-2.1) = -3.
// std::round would turn -2.5 into -3, since it rounds halves away from zero. NaN and infinity have
// no whole percentage and show as empty text.
TEST_F(SelfTestListsTest, ErrorsRoundHalvesUpInTheDoubleDomain)
{
    const struct
    {
        double percentage;
        const char* shown;
    } errors[] = {{-2.5, "-2%"}, {2.5, "3%"}, {2.4, "2%"}, {-2.6, "-3%"}, {999.0, "999%"}, {-999.0, "-999%"},
        {std::nan(""), ""}, {INFINITY, ""}};
    for (auto const& e : errors)
        EXPECT_EQ(SelfRunTestFailuresAdapter::errorText(e.percentage), QString::fromUtf8(e.shown)) << e.percentage;

    SelfRunTestFailuresAdapter* pFailures = selfTest()->selfRunTestFailuresModel();
    EXPECT_EQ(pFailures->rowCount(), 0);
    EXPECT_EQ(pFailures->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Test"));
    EXPECT_EQ(pFailures->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_EQ(pFailures->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Error"));

    selfTest()->startSelfTest();
    // Each round answers the operation's current step, first with its description and then with
    // its result. The last field of the result is the pass flag: 10.0 carries 1 and passes
    // although its error is the largest, so the list has to go by the flag and not by the
    // percentage.
    for (double percentage : {-2.5, 2.5, 10.0}) {
        selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(selfTest()->stepId()));
        selfTest()->onSelfTestResult({1.01, percentage, quint8(percentage == 10.0 ? 1 : 0)});
    }
    // Two of the three steps failed, giving two rows in the order they were run. An assertion is
    // used because the cells read below need those rows to exist.
    ASSERT_EQ(pFailures->rowCount(), 2);
    EXPECT_EQ(describe(*pFailures, 0, 0), QStringLiteral("5 | 161 | none | -"));
    EXPECT_EQ(pFailures->data(pFailures->index(0, 1)).toString(), QStringLiteral("DC zero"));
    EXPECT_EQ(pFailures->data(pFailures->index(0, 2)).toString(), QStringLiteral("-2%"));
    EXPECT_EQ(pFailures->data(pFailures->index(1, 2)).toString(), QStringLiteral("3%"));
}

TEST_F(SelfTestListsTest, ProgressShowsTheRunningTestAndThenTheStatus)
{
    DiagnosticsSettingsAdapter* pDiagnostics = selfTest()->diagnosticsSettingsModel();
    SelfFactoryRunTestAdapter* pFactory = selfTest()->selfRunTestFactoryModel();
    QSignalSpy starts(pDiagnostics, &DiagnosticsSettingsAdapter::startSelfTest);
    pDiagnostics->onRunSelfTestItem(key(0));
    ASSERT_EQ(starts.count(), 1);
    // The false argument goes with a customer run, which the next line confirms is under way.
    EXPECT_FALSE(starts.at(0).at(0).toBool());
    ASSERT_TRUE(selfTest()->isCustomerRunTestInProgress());
    selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(5));
    selfTest()->onSelfTestResult({1.01, 1.0, 1});
    EXPECT_EQ(pDiagnostics->data(pDiagnostics->index(0, 0)).toString(),
        QStringLiteral("Performing Test %1 of 3").arg(selfTest()->count()));
    EXPECT_EQ(pFactory->data(pFactory->index(0, 0)).toString(), QStringLiteral("Loop 1 of 1"));
    // 132 is Qt::AlignCenter, that is AlignVCenter (128) plus AlignHCenter (4).
    EXPECT_EQ(pFactory->data(pFactory->index(0, 0), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(int(pDiagnostics->flags(pDiagnostics->index(0, 0))), 0);

    // The spy starts after the first step, so the single dataChanged expected below covers the
    // last two steps and the status text together.
    QSignalSpy changed(pDiagnostics, &QAbstractItemModel::dataChanged);
    // Answers the two steps left of the three, which ends the run. The status text is sent after
    // that.
    for (int i = 0; i < 2; ++i) {
        selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(selfTest()->stepId()));
        selfTest()->onSelfTestResult({1.01, 1.0, 1});
    }
    ASSERT_FALSE(selfTest()->isInProgress());
    pDiagnostics->onTestInfoChanged(QStringLiteral("All Tests Passed."));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(pDiagnostics->data(pDiagnostics->index(0, 0)).toString(), QStringLiteral("All Tests Passed."));
}

TEST_F(SelfTestListsTest, PathwayStepIsRangeCheckedAndTheResultColoured)
{
    SelfTestPathwayAdapter* pPathway = selfTest()->selfTestPathwayTestsModel();
    QSignalSpy active(pPathway, &SelfTestPathwayAdapter::setActiveFactoryItem);
    pPathway->setPathwayMode();
    EXPECT_EQ(active.count(), 1);
    ASSERT_EQ(selfTest()->selfTestType(), SelfTestOperation::PATHWAY);
    QModelIndex step = pPathway->index(0, 1);
    QModelIndex result = pPathway->index(0, 2);
    EXPECT_EQ(describe(*pPathway, 0, 0), QStringLiteral("Test: | 163 | white | -"));
    EXPECT_EQ(pPathway->data(result, ItemBackgroundRole).value<QBrush>().color(), QColor(Qt::yellow)) << "untested";
    EXPECT_EQ(pPathway->data(step, ItemBackgroundRole).value<QBrush>().color(), QColor(Qt::black));
    EXPECT_EQ(pPathway->data(step, ItemBackgroundRole).value<QBrush>().style(), Qt::SolidPattern);

    // 65543 would narrow to step 7.
    for (const char* refused : {"65543", "65536", "8", "-7", "7.5", "nan", "abc"}) {
        // Pathway mode starts on step 5 and a refusal must keep it there. "8" is one past the last
        // listed step, 65536 would narrow to 0, and "7.5" must not be cut to a valid 7.
        EXPECT_FALSE(pPathway->setData(step, QString::fromUtf8(refused))) << refused;
        EXPECT_EQ(selfTest()->stepId(), 5) << refused;
    }
    EXPECT_TRUE(pPathway->setData(step, QStringLiteral("7")));
    EXPECT_EQ(selfTest()->stepId(), 7);
    EXPECT_EQ(pPathway->data(step).toString(), QStringLiteral("7"));

    QSignalSpy focus(pPathway, &SelfTestPathwayAdapter::setFocusToColumn);
    selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(7));
    selfTest()->onSelfTestResult({1.01, 1.0, 1});
    EXPECT_EQ(pPathway->data(result, ItemBackgroundRole).value<QBrush>().color(), QColor(Qt::green));
    // The same step is answered a second time, now with the pass flag at 0, to show that the
    // colour follows the latest result: green turns to red.
    selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(7));
    selfTest()->onSelfTestResult({1.5, 50.0, 0});
    EXPECT_EQ(pPathway->data(result, ItemBackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_GE(focus.count(), 1);
    // The last focus request names column 1, the step number, so the operator can type the next
    // step.
    EXPECT_EQ(focus.last().at(0).toInt(), 1);

    // The values of the step: nominal 1, measured 1.5, limits 0.9 .. 1.1.
    SelfTestPathwayResultsAdapter* pResults = selfTest()->selfTestPathwayResultsModel();
    EXPECT_EQ(describe(*pResults, 0, 0), QStringLiteral("Nominal: | 0 | white | -"));
    EXPECT_EQ(pResults->data(pResults->index(0, 1)).toString(), QStringLiteral("1"));
    EXPECT_EQ(pResults->data(pResults->index(1, 0)).toString(), QStringLiteral("Measured:"));
    EXPECT_EQ(pResults->data(pResults->index(1, 1)).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(pResults->data(pResults->index(2, 0)).toString(), QStringLiteral("Limits:"));
    // The limits are shown as the distance from the nominal and not as a pair: 1.1 - 1 = 0.1.
    EXPECT_EQ(pResults->data(pResults->index(2, 1)).toString(), QStringLiteral("0.1"));
}

} // namespace Testing
