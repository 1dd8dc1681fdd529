#pragma once

#include "KeyIndexes.h"
#include "QueuedType.h"
#include "guardcrossing/InGuardMessage.h"
#include "OwnedView.h"
#include "primary/PrimaryOperation.h"
#include "setup/TriggerSetupOperation.h"
#include "StoredFiles.h"

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QTimer>
#include <QVector>

#include <memory>

namespace Kestrune {

class DiagnosticsSettingsAdapter;
class SelfFactoryRunTestAdapter;
class SelfRunTestFailuresAdapter;
class SelfTestFactoryOnlyAdapter;
class SelfTestPasswordAdapter;
class SelfTestPathwayAdapter;
class SelfTestPathwayResultsAdapter;

// The self test. The inguard owns the test steps and measures them; this side
// sequences the steps of a run over its loops, keeps the failures, writes each
// loop's results to a CSV file on a USB stick when asked, shows single steps
// in the pathway mode and runs the front panel's own tests.
class SelfTestOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    enum SELFTEST_LIMITS { LIMITS_FACTORY = 0, LIMITS_CUSTOMER = 1 };
    Q_ENUM(SELFTEST_LIMITS)
    enum SELFTEST_RUN_TO_FAIL { RUN_TO_FAIL_YES = 0, RUN_TO_FAIL_NO = 1 };
    Q_ENUM(SELFTEST_RUN_TO_FAIL)
    enum SELFTEST_SAVE_TO_USB { SAVE_TO_USB_YES = 0, SAVE_TO_USB_NO = 1 };
    Q_ENUM(SELFTEST_SAVE_TO_USB)
    enum SELFTEST_AUTO_REPEAT { AUTO_REPEAT_ON = 0, AUTO_REPEAT_OFF = 1 };
    Q_ENUM(SELFTEST_AUTO_REPEAT)
    enum SELFTEST_TYPE { CUSTOMER_RUN_TEST = 0, FACTORY_RUN_TEST = 1, PATHWAY = 2 };
    Q_ENUM(SELFTEST_TYPE)

    struct FAILED_TEST_INFO
    {
        uint16_t testId = 0;
        QString description;
        double percentage = 0.0;
    };

    static constexpr MRESULT MR_OPERATION_UNAVAILABLE = -31746;
    static constexpr short IO_OPERATION_FAILED = -26592;
    static constexpr uint16_t MINIMUM_LOOP_COUNT = 1;
    static constexpr uint16_t MAXIMUM_LOOP_COUNT = 999;
    static constexpr double PERCENTAGE_LIMIT = 999.0;
    // The longest wait for a step's information or result during a run.
    static constexpr int STEP_TIMEOUT_MS = 30000;
    // The internal memory test needs a volume of this type above this size.
    static constexpr qint64 MEMORY_TEST_MINIMUM_BYTES = 1999999999;
    static constexpr int MEMORY_TEST_FILE_BYTES = 4096;

    SelfTestOperation();
    ~SelfTestOperation() override;

    static SelfTestOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void setEnabled() override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    FormattedReading* primaryReading() const override { return nullptr; }
    DevorizeRanges* rangingTables() const override { return nullptr; }
    void updateUserInterface() override;
    void refreshLanguageDependentText() override;

    MRESULT setSelfTestLimits(SELFTEST_LIMITS limits);
    MRESULT setSelfTestRunToFailStatus(SELFTEST_RUN_TO_FAIL runToFail);
    MRESULT setSelfTestSaveToUSBStatus(SELFTEST_SAVE_TO_USB saveToUsb);
    MRESULT setSelfTestAutoRepeat(SELFTEST_AUTO_REPEAT autoRepeat);
    MRESULT setSelfTestLoopCount(unsigned short loopCount);
    MRESULT setSelfTestType(SELFTEST_TYPE type);
    MRESULT setStep(unsigned short id);

    SELFTEST_LIMITS selfTestLimits() const { return m_limits; }
    SELFTEST_RUN_TO_FAIL selfTestRuntoFailStatus() const { return m_runToFail; }
    SELFTEST_SAVE_TO_USB selfTestSaveToUSBStatus() const { return m_saveToUsb; }
    SELFTEST_AUTO_REPEAT selfTestAutoRepeat() const { return m_autoRepeat; }
    SELFTEST_TYPE selfTestType() const { return m_type; }
    bool isAutoRepeatEnabled() const { return m_autoRepeat == AUTO_REPEAT_ON; }
    bool isRunToFail() const { return m_runToFail == RUN_TO_FAIL_YES; }
    bool isSavingToUsb() const { return m_saveToUsb == SAVE_TO_USB_YES; }
    uint16_t selftestLoopCount() const { return m_loopCount; }
    uint16_t stepId() const { return m_currentStep; }
    uint16_t count() const { return m_testCount; }
    uint16_t totalNumberOfTests() const { return m_testsPerLoop; }
    uint16_t currentLoop() const { return m_currentLoop; }
    uint16_t totalNumberOfLoops() const { return m_loopCount; }
    int numberOfFailures() const { return m_failures.size(); }
    FAILED_TEST_INFO failedTestListItem(int index) const;
    int testResult() const { return m_testResult; }
    QString testResultAsString() const { return m_resultText; }
    QString statusText() const { return m_statusText; }
    QString description() const { return m_description; }
    bool isInProgress() const { return m_isInProgress; }
    // The last run went through every step of a list that had steps, and
    // none failed. A run that was aborted, or found no step to run, did not.
    bool hasRunPassed() const { return m_isRunComplete && m_testsPerLoop > 0 && m_failures.isEmpty(); }
    // The present pathway step: its nominal value, the value last measured and
    // half the width of its limits.
    double nominalValue() const { return m_pointInfo.nominalValue; }
    double measuredValue() const { return m_result.measuredValue; }
    double testLimits() const { return (m_pointInfo.highLimit - m_pointInfo.lowLimit) / 2.0; }
    bool isCustomerRunTestInProgress() const { return m_isInProgress && m_type == CUSTOMER_RUN_TEST; }
    bool isFactoryRunTestInProgress() const { return m_isInProgress && m_type == FACTORY_RUN_TEST; }
    bool isLedTestOn() const { return m_isLedTestOn; }
    QVector<quint16> const& stepList() const { return m_steps; }
    static INTERNATIONAL_STRING convertToStringEnum(SELFTEST_LIMITS limits);
    static INTERNATIONAL_STRING convertToStringEnum(SELFTEST_RUN_TO_FAIL runToFail);
    static INTERNATIONAL_STRING convertToStringEnum(SELFTEST_SAVE_TO_USB saveToUsb);
    static INTERNATIONAL_STRING convertToStringEnum(SELFTEST_AUTO_REPEAT autoRepeat);

    // How long a run waits for a step's information or result before it is
    // aborted.
    void setStepTimeout(int milliseconds) { m_stepTimer.setInterval(milliseconds); }

    void getSelfTestStepsList();
    void startSelfTest();
    // A run on the list the inguard holds now: asks for it and starts when it
    // arrives. The step time-out also bounds the wait for the list.
    void startSelfTestOnStepList();
    void abortSelfTest();
    void reset();

    DiagnosticsSettingsAdapter* diagnosticsSettingsModel();
    SelfTestPasswordAdapter* selfTestPasswordSettingsModel();
    SelfTestFactoryOnlyAdapter* selfTestFactoryOnlyAdapterModel();
    SelfTestPathwayAdapter* selfTestPathwayTestsModel();
    SelfFactoryRunTestAdapter* selfRunTestFactoryModel();
    SelfRunTestFailuresAdapter* selfRunTestFailuresModel();
    SelfTestPathwayResultsAdapter* selfTestPathwayResultsModel();

public slots:
    void onSelfTestPointInfo(Kestrune::InGuardMessage::SELF_TEST_POINT_INFO info);
    void onSelfTestResult(Kestrune::InGuardMessage::SELF_TEST_RESULT result);
    void onSelfTestStepsListResponse(QVector<quint16> steps);
    void onAbortRunSelfTest(Kestrune::KeyIndexes const& keys);
    void onBackRequested();
    void onPreviousStep(Kestrune::KeyIndexes const& keys);
    void onNextStep(Kestrune::KeyIndexes const& keys);
    void onRemeasure(Kestrune::KeyIndexes const& keys);
    void onToggleAutoRepeat(Kestrune::KeyIndexes const& keys);
    void onSendCustomerSelfTestLimits();
    void onScreenTest();
    void onKeyboardTest();
    void onLedTest();
    void onMemoryTest();
    void onTestKeyChanged(QString keyName);

signals:
    void runSelfTestAborted(bool isFactoryMode, bool isFailures);
    void sendSelfTestLimits(Kestrune::SelfTestOperation::SELFTEST_LIMITS limit);
    void requestSelfTestStepList();
    void selfTestPointInfoChanged();
    void setSelfTestStep(uint16_t stepId);
    void sendLiveTriggerEvent(Kestrune::TriggerSetupOperation::LIVE_TRIGGER_EVENT event);
    void selfTestAutoRepeatChanged(INTERNATIONAL_STRING autoRepeat);
    void testCompleted();
    void selfTestStatusChanged(QString text);
    void updateStepLimitsAsString(QString low, QString high);
    void updateCurrentStepDescription(QString description);
    void updateNominalValueAsString(QString nominal);
    void updatedMeasuredValueAsString(QString measure, QString percentage);
    void backRequestedFromPathway();
    // The main screen's screen and keyboard tests.
    void displayTestRequested();
    void keyboardTestRequested();

protected:
    void programFunction() override;

private:
    void runNextTest();
    void endSelfTest();
    void setPathwayResult();
    void setStatusText(QString const& text);
    void emitLimits();
    void measureStep();
    void autoRepeatOff();
    void openStorage();
    void closeStorage();
    void appendResultLine();
    QString logFileName() const;
    bool isMountPoint() const;
    void onStepTimeout();

    OwnedView<DiagnosticsSettingsAdapter> m_pDiagnosticsAdapter;
    OwnedView<SelfTestPasswordAdapter> m_pPasswordAdapter;
    OwnedView<SelfTestFactoryOnlyAdapter> m_pFactoryOnlyAdapter;
    OwnedView<SelfTestPathwayAdapter> m_pPathwayAdapter;
    OwnedView<SelfFactoryRunTestAdapter> m_pFactoryRunAdapter;
    OwnedView<SelfRunTestFailuresAdapter> m_pFailuresAdapter;
    OwnedView<SelfTestPathwayResultsAdapter> m_pPathwayResultsAdapter;

    SELFTEST_LIMITS m_limits = LIMITS_FACTORY;
    SELFTEST_RUN_TO_FAIL m_runToFail = RUN_TO_FAIL_NO;
    SELFTEST_SAVE_TO_USB m_saveToUsb = SAVE_TO_USB_NO;
    SELFTEST_AUTO_REPEAT m_autoRepeat = AUTO_REPEAT_OFF;
    InGuardMessage::SELF_TEST_POINT_INFO m_pointInfo{};
    InGuardMessage::SELF_TEST_RESULT m_result{};
    QVector<quint16> m_steps;
    uint16_t m_firstStep = 0;
    QVector<FAILED_TEST_INFO> m_failures;
    uint16_t m_currentStep = 0;
    uint16_t m_previousStep = 0;
    uint16_t m_nextStep = 0;
    QString m_description;
    int m_testResult = -1;
    QString m_resultText;
    QString m_statusText;
    bool m_isInProgress = false;
    bool m_isAwaitingStepList = false;
    bool m_isRunComplete = false;
    SELFTEST_TYPE m_type = CUSTOMER_RUN_TEST;
    uint16_t m_testCount = 0;
    uint16_t m_testsPerLoop = 0;
    uint16_t m_currentLoop = 0;
    uint16_t m_loopCount = 1;
    std::unique_ptr<storedfiles::Replacement> m_pLogFile;
    // The log file as the text stream writes it.
    QFile m_logDevice;
    QTextStream m_logStream;
    bool m_isMounted = false;
    bool m_isLedTestOn = false;
    QTimer m_stepTimer;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::SelfTestOperation::SELFTEST_LIMITS)
