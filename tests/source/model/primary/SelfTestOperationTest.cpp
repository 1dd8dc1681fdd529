#include "source/model/FunctionManagerFixture.h"

#include "CommandAction.h"
#include "PromptEvent.h"
#include "VolumeInfo.h"
#include "primary/SelfTestOperation.h"
#include "setup/SelfTest.h"
#include "setup/SelfTestAdapters.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "support/RecordingScreen.h"
#include "support/SelfTestSteps.h"

#include <QDir>
#include <QSignalSpy>

#include <future>

using namespace Kestrune;

namespace {

// A volume of the given type and size wherever it is asked for.
struct FakeVolume : Quarl::VolumeInfo
{
    FakeVolume(QString type, qint64 bytes)
        : volume{std::move(type), bytes}
    {
    }
    VOLUME volumeAt(QString const&) const override { return volume; }
    VOLUME volume;
};

class SelfTestOperationTest : public Testing::FunctionManagerTest
{
protected:
    void SetUp() override
    {
        FunctionManagerTest::SetUp();
        PromptEvent::attach(&m_screen);
        QObject::connect(selfTest(), &SelfTestOperation::setSelfTestStep, &m_receiver,
                         [this](uint16_t id) { m_steps.append(id); });
        QObject::connect(selfTest(), &SelfTestOperation::sendLiveTriggerEvent, &m_receiver,
                         [this](TriggerSetupOperation::LIVE_TRIGGER_EVENT) { ++m_measurements; });
        changeAndConfirm([this] { return m_pManager->setSelfTest(); }, FunctionManager::FN_SELF_TEST);
        selfTest()->onSelfTestStepsListResponse(Testing::SELF_TEST_STEPS);
        m_steps.clear();
    }
    void TearDown() override
    {
        Quarl::VolumeInfo::set(nullptr);
        PromptEvent::detach();
        FunctionManagerTest::TearDown();
    }

    SelfTestOperation* selfTest() const { return SelfTestOperation::instance(); }

    // The inguard answers the step last asked for with its information and
    // then with the result.
    void answerStep(bool isPass, double percentage = 10.0)
    {
        selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(m_steps.last()));
        selfTest()->onSelfTestResult({1.01, percentage, quint8(isPass ? 1 : 0)});
    }

    QString lastPrompt()
    {
        QCoreApplication::sendPostedEvents(&m_screen);
        return m_screen.prompts.isEmpty() ? QString() : m_screen.prompts.last();
    }

    Testing::RecordingScreen m_screen;
    QObject m_receiver;
    QList<uint16_t> m_steps;
    int m_measurements = 0;
};

} // namespace

TEST_F(SelfTestOperationTest, SettingsRefuseWhatTheyDoNotKnow)
{
    EXPECT_EQ(selfTest()->remoteFunctionName(), "SELFTEST");
    EXPECT_EQ(selfTest()->reconfigure(1.0, 1.0), -31746);
    using S = SelfTestOperation;
    struct CASE
    {
        char const* name;
        std::function<MRESULT()> set;
        MRESULT result;
    };
    const CASE cases[] = {
        {"loops 0", [this] { return selfTest()->setSelfTestLoopCount(0); }, -31762},
        {"loops 1000", [this] { return selfTest()->setSelfTestLoopCount(1000); }, -31762},
        {"loops 999", [this] { return selfTest()->setSelfTestLoopCount(999); }, MR_OK},
        {"type 3", [this] { return selfTest()->setSelfTestType(S::SELFTEST_TYPE(3)); }, -31763},
        {"limits 2", [this] { return selfTest()->setSelfTestLimits(S::SELFTEST_LIMITS(2)); }, -31763},
        {"run to fail 2", [this] { return selfTest()->setSelfTestRunToFailStatus(S::SELFTEST_RUN_TO_FAIL(2)); }, -31763},
        {"save 2", [this] { return selfTest()->setSelfTestSaveToUSBStatus(S::SELFTEST_SAVE_TO_USB(2)); }, -31763},
        {"repeat 2", [this] { return selfTest()->setSelfTestAutoRepeat(S::SELFTEST_AUTO_REPEAT(2)); }, -31763},
        {"step 8", [this] { return selfTest()->setStep(8); }, -31763},
    };
    for (CASE const& row : cases)
        EXPECT_EQ(row.set(), row.result) << row.name;
    EXPECT_EQ(selfTest()->selftestLoopCount(), 999);
    EXPECT_EQ(selfTest()->selfTestType(), S::CUSTOMER_RUN_TEST);
    EXPECT_EQ(lastPrompt(), "Invalid Step.");
    EXPECT_TRUE(m_steps.isEmpty());
}

TEST_F(SelfTestOperationTest, ACustomerRunOfTwoLoops)
{
    ASSERT_EQ(selfTest()->setSelfTestLoopCount(2), MR_OK);
    QSignalSpy ended(selfTest(), &SelfTestOperation::runSelfTestAborted);
    selfTest()->startSelfTest();
    EXPECT_TRUE(selfTest()->isCustomerRunTestInProgress());
    for (int test = 0; test < 6; ++test)
        answerStep(true);
    // Each loop starts at the first step; the end selects no step.
    EXPECT_EQ(m_steps, QList<uint16_t>({5, 6, 7, 5, 6, 7, 0}));
    EXPECT_EQ(m_measurements, 6);
    EXPECT_FALSE(selfTest()->isInProgress());
    EXPECT_EQ(selfTest()->statusText(), "All Tests Passed.");
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0), QVariantList({false, false}));
}

TEST_F(SelfTestOperationTest, FailuresAreListedAndClamped)
{
    selfTest()->startSelfTest();
    answerStep(false, 1500.0);
    answerStep(true);
    answerStep(false, -2000.0);
    ASSERT_EQ(selfTest()->numberOfFailures(), 2);
    EXPECT_EQ(selfTest()->failedTestListItem(0).testId, 5);
    EXPECT_EQ(selfTest()->failedTestListItem(0).description, "DC zero");
    EXPECT_EQ(selfTest()->failedTestListItem(0).percentage, 999.0);
    EXPECT_EQ(selfTest()->failedTestListItem(1).percentage, -999.0);
    EXPECT_EQ(selfTest()->failedTestListItem(2).testId, 0);
    EXPECT_EQ(selfTest()->statusText(), "2 of 3 tests failed.");
    EXPECT_EQ(selfTest()->selfRunTestFailuresModel()->rowCount(), 2);
}

TEST_F(SelfTestOperationTest, AFactoryRunStopsAtTheFirstFailureOnlyWithRunToFail)
{
    ASSERT_EQ(selfTest()->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST), MR_OK);
    EXPECT_EQ(selfTest()->selfTestLimits(), SelfTestOperation::LIMITS_FACTORY);
    for (auto runToFail : {SelfTestOperation::RUN_TO_FAIL_YES, SelfTestOperation::RUN_TO_FAIL_NO}) {
        ASSERT_EQ(selfTest()->setSelfTestRunToFailStatus(runToFail), MR_OK);
        m_steps.clear();
        selfTest()->startSelfTest();
        answerStep(true);
        answerStep(false);
        EXPECT_EQ(selfTest()->isInProgress(), runToFail == SelfTestOperation::RUN_TO_FAIL_NO);
        if (selfTest()->isInProgress())
            answerStep(true);
        EXPECT_FALSE(selfTest()->isInProgress());
        EXPECT_EQ(m_steps.size(), runToFail == SelfTestOperation::RUN_TO_FAIL_YES ? 2 : 4);
    }
}

TEST_F(SelfTestOperationTest, AStepThatIsNeverAnsweredAbortsTheRun)
{
    selfTest()->setStepTimeout(50);
    QSignalSpy ended(selfTest(), &SelfTestOperation::runSelfTestAborted);
    selfTest()->startSelfTest();
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(selfTest()->isInProgress());
    EXPECT_EQ(selfTest()->statusText(), "Selftest aborted.");
    EXPECT_EQ(m_steps, QList<uint16_t>({5, 0}));
    // Nothing failed, yet nothing passed either.
    EXPECT_FALSE(selfTest()->hasRunPassed());
}

TEST_F(SelfTestOperationTest, ARunOnTheInguardsStepListStartsOnlyWhenTheListArrives)
{
    QSignalSpy asked(selfTest(), &SelfTestOperation::requestSelfTestStepList);
    QSignalSpy ended(selfTest(), &SelfTestOperation::runSelfTestAborted);
    selfTest()->startSelfTestOnStepList();
    EXPECT_EQ(asked.size(), 1);
    // The list held from before is not run on.
    EXPECT_TRUE(m_steps.isEmpty());
    EXPECT_TRUE(selfTest()->isCustomerRunTestInProgress());

    selfTest()->onSelfTestStepsListResponse({7, 5});
    EXPECT_EQ(m_steps, QList<uint16_t>({7}));
    EXPECT_EQ(selfTest()->totalNumberOfTests(), 2);
    answerStep(true);
    answerStep(true);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(selfTest()->hasRunPassed());
    EXPECT_EQ(selfTest()->statusText(), "All Tests Passed.");

    // A failed step is no pass.
    selfTest()->startSelfTestOnStepList();
    selfTest()->onSelfTestStepsListResponse(Testing::SELF_TEST_STEPS);
    for (bool isPass : {true, false, true})
        answerStep(isPass);
    ASSERT_EQ(ended.size(), 2);
    EXPECT_FALSE(selfTest()->hasRunPassed());
}

TEST_F(SelfTestOperationTest, NoStepListOrAnEmptyOneRunsNothingAndIsNoPass)
{
    selfTest()->setStepTimeout(50);
    const struct {
        const char* name;
        bool isAnswered;
    } rows[] = {{"never answered", false}, {"empty list", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_steps.clear();
        QSignalSpy ended(selfTest(), &SelfTestOperation::runSelfTestAborted);
        selfTest()->startSelfTestOnStepList();
        if (row.isAnswered) {
            selfTest()->onSelfTestStepsListResponse({});
        } else {
            ASSERT_TRUE(ended.wait(5000));
        }
        ASSERT_EQ(ended.size(), 1);
        EXPECT_FALSE(selfTest()->isInProgress());
        EXPECT_FALSE(selfTest()->hasRunPassed());
        // A list arriving after the run gave up starts nothing.
        selfTest()->onSelfTestStepsListResponse(Testing::SELF_TEST_STEPS);
        EXPECT_TRUE(m_steps.isEmpty());
        EXPECT_EQ(ended.size(), 1);
    }
}

TEST_F(SelfTestOperationTest, TheEndOfARunCompletesARemoteSelfTest)
{
    SoftkeyManager softkeys;
    MenuManager menus(&softkeys);
    menus.initialize();
    for (bool isPass : {true, false}) {
        m_pManager->signalOperationCompletePending(QVariant(), CommandAction::PENDING_SELF_TEST);
        ASSERT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_SELF_TEST);
        m_steps.clear();
        selfTest()->startSelfTest();
        for (int test = 0; test < 3; ++test)
            answerStep(isPass);
        EXPECT_EQ(m_pManager->awaitedCompletion(), CommandAction::PENDING_NONE) << isPass;
    }
    QSignalSpy opened(&menus, &MenuManager::certifiedStoresAdjustmentSelected);
    m_pManager->setRemoteAdjustDefaults();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(SelfTestOperationTest, Pathway)
{
    QStringList measured;
    QObject::connect(selfTest(), &SelfTestOperation::updatedMeasuredValueAsString, &m_receiver,
                     [&](QString const& value, QString const& percent) { measured << value + "|" + percent; });
    QSignalSpy fromPathway(selfTest(), &SelfTestOperation::backRequestedFromPathway);
    ASSERT_EQ(selfTest()->setSelfTestType(SelfTestOperation::PATHWAY), MR_OK);
    EXPECT_EQ(m_steps, QList<uint16_t>({5}));
    selfTest()->onSelfTestPointInfo(Testing::selfTestStepInfo(5));
    selfTest()->onSelfTestResult({-0.5, 12.34, 0});
    EXPECT_EQ(selfTest()->testResultAsString(), " FAIL ");
    EXPECT_EQ(measured, QStringList({"-999.0000|-999%", "-0.5000|+12.3%"}));
    EXPECT_EQ(selfTest()->numberOfFailures(), 0);

    selfTest()->onNextStep(KeyIndexes());
    EXPECT_EQ(m_steps.last(), 6);
    selfTest()->onBackRequested();
    EXPECT_EQ(m_steps.last(), 0);
    EXPECT_EQ(fromPathway.size(), 1);
}

TEST_F(SelfTestOperationTest, ReEnteringResetsAutoRepeatAndStatus)
{
    ASSERT_EQ(selfTest()->setSelfTestAutoRepeat(SelfTestOperation::AUTO_REPEAT_ON), MR_OK);
    EXPECT_EQ(m_measurements, 1);
    selfTest()->onTestKeyChanged("TRIG");
    EXPECT_EQ(selfTest()->statusText(), "Key: TRIG");
    selfTest()->setEnabled();
    EXPECT_FALSE(selfTest()->isAutoRepeatEnabled());
    EXPECT_EQ(selfTest()->statusText(), "No tests performed.");
}

TEST_F(SelfTestOperationTest, MemoryTest)
{
    struct CASE
    {
        char const* type;
        qint64 bytes;
        char const* status;
    };
    ASSERT_TRUE(QDir().mkpath(m_root.file("/media")));
    for (CASE const& row : {CASE{"ubifs", 2000000001, "Memory test: PASS"},
                            CASE{"ubifs", 1999999999, "Memory test: FAIL"},
                            CASE{"ext4", 4000000000, "Memory test: FAIL"}}) {
        Quarl::VolumeInfo::set(std::make_shared<FakeVolume>(row.type, row.bytes));
        selfTest()->onMemoryTest();
        EXPECT_EQ(selfTest()->statusText(), row.status) << row.bytes;
        // The test file never stays behind.
        EXPECT_TRUE(QDir(m_root.file("/media")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
