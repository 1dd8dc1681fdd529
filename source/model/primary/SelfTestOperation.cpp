/*
 * Drives the self test as a chain of requests to the inguard and answers from it. setStep() asks
 * for a step, onSelfTestPointInfo() takes its data and triggers the measurement, and
 * onSelfTestResult() records the outcome and, in a run, asks for the next step through
 * runNextTest(). The pathway type uses the same slots, but there the keys choose the step and
 * nothing enters the failure list. One single-shot timer bounds the waits of a run, and
 * endSelfTest() closes a run whether it was completed or aborted. With saving on, the CSV log is
 * opened before a loop's first step and committed after its last.
 */
#include "primary/SelfTestOperation.h"

#include "DisplayNumbers.h"
#include "Clock.h"
#include "Errors.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "Paths.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "SettingAdapterMakers.h"
#include "StoredFile.h"
#include "ViewHooks.h"
#include "VolumeInfo.h"
#include "language/Language.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/SelfTest.h"
#include "usb/UsbDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace Kestrune {

namespace {

const char* const USB_MOUNT_POINT = "/mnt";
const char* const USB_FILE_SYSTEM = "vfat";
const char* const MEMORY_VOLUME = "/media";
const char* const MEMORY_TEST_FILE = "TEST_MEM.DAT~";
const char* const MEMORY_FILE_SYSTEM = "ubifs";
// The eight columns must stay in the order in which appendResultLine() writes its fields.
const char* const CSV_HEADER =
    "\"Test Id\",\"Description\",\"Nominal\",\"Limit - Low\",\"Limit - High\",\"Measured\",\"Percent\",\"Pass\"\n";

QString text(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

// A blank before and after, as the result column shows it.
QString framed(INTERNATIONAL_STRING id)
{
    return QLatin1Char(' ') + text(id) + QLatin1Char(' ');
}

// A plus sign for values of 0 or more, then the value in a fixed field.
QString signedValue(double value, int width, int decimals)
{
    // The width is a minimum and pads only the number, after the sign; a longer number is not cut.
    // A negative value brings its own minus sign.
    return QStringLiteral("%1%2")
        .arg(value >= 0.0 ? QStringLiteral("+") : QString())
        .arg(DisplayNumbers::fixed(value, decimals), width, QLatin1Char(' '));
}

// A CSV field in double quotes; quotes inside are doubled.
QString quoted(QString const& field)
{
    QString escaped = field;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Only letters, digits, '-' and '_' of the serial number reach a file name.
QString fileNameSafe(QString const& serial)
{
    QString safe;
    for (QChar c : serial) {
        // isLetterOrNumber() also accepts letters outside ASCII, so the code limit of 128 is
        // needed as well. For example, "SN 12/3" becomes "SN123".
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe.append(c);
    }
    return safe;
}

} // namespace

SelfTestOperation::SelfTestOperation()
    : PrimaryOperation(FunctionManager::FN_SELF_TEST)
    , m_resultText(framed(STR_UNTESTED))
    , m_statusText(text(STR_NO_TESTS_PERFORMED))
{
    registerQueuedType<SELFTEST_LIMITS>("SelfTestOperation::SELFTEST_LIMITS");
    // Each start() arms one wait and a restart begins the interval anew, so the time-out bounds a
    // single answer and not the whole run.
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(STEP_TIMEOUT_MS);
    connect(&m_stepTimer, &QTimer::timeout, this, &SelfTestOperation::onStepTimeout);
}

// A log still being written is discarded with its temporary file.
SelfTestOperation::~SelfTestOperation() = default;

SelfTestOperation* SelfTestOperation::instance()
{
    return fromManager<SelfTestOperation>(FunctionManager::FN_SELF_TEST);
}

void SelfTestOperation::initialize()
{
    PrimaryOperation::initialize();
    // The names are matched at run time, so the class of the key source need not be known here.
    // Without an installed source the back key stays unconnected.
    if (QObject* pKeys = ViewHooks::instance(ViewHooks::FRONT_PANEL_EVENTS))
        connect(pKeys, SIGNAL(backRequested()), this, SLOT(onBackRequested()));
}

MRESULT SelfTestOperation::reconfigure(double, double)
{
    return MR_OPERATION_UNAVAILABLE;
}

QString SelfTestOperation::remoteFunctionName() const
{
    return QStringLiteral("SELFTEST");
}

// ---------------------------------------------------------------- entering

void SelfTestOperation::setEnabled()
{
    // Read before the base class call, which may change it: only a real entry switches saving off,
    // while enabling the function again keeps the choice.
    const bool wasEnabled = isEnabled();
    // The function indicator, the function change in its bracket, the user interface.
    PrimaryOperation::setEnabled();
    if (!wasEnabled)
        setSelfTestSaveToUSBStatus(SAVE_TO_USB_NO);
}

void SelfTestOperation::programFunction()
{
    emit primaryInGuardFunctionChanged(FunctionManager::FN_SELF_TEST);
    // Entering always measures against the customer limits.
    emit sendSelfTestLimits(LIMITS_CUSTOMER);
}

void SelfTestOperation::updateUserInterface()
{
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
    m_isLedTestOn = false;
    setStatusText(text(STR_NO_TESTS_PERFORMED));
    setSelfTestAutoRepeat(AUTO_REPEAT_OFF);
    emit primaryOperationChanged(FunctionManager::FN_SELF_TEST);
}

void SelfTestOperation::refreshLanguageDependentText()
{
    emit selfTestAutoRepeatChanged(convertToStringEnum(m_autoRepeat));
}

void SelfTestOperation::setStatusText(QString const& statusText)
{
    m_statusText = statusText;
    // The text is stored and passed on before the signal, so a slot that reads statusText() gets
    // the new one.
    if (SelfTest* pSelfTest = SelfTest::m_pInstance)
        pSelfTest->setStatusText(statusText);
    emit selfTestStatusChanged(statusText);
}

// ---------------------------------------------------------------- settings

MRESULT SelfTestOperation::setSelfTestLimits(SELFTEST_LIMITS limits)
{
    if (limits == m_limits)
        return MR_OK;
    // A number cast to the enum can lie beyond its last value; it is refused before it is stored
    // or sent.
    if (limits > LIMITS_CUSTOMER)
        return MR_INV_PARAM;
    m_limits = limits;
    emitLimits();
    return MR_OK;
}

void SelfTestOperation::emitLimits()
{
    // The bracket lives to the end of the function, so the signal is emitted inside it.
    HardwareUpdate bracket(m_pFunctionManager);
    emit sendSelfTestLimits(m_limits);
}

// Sends the customer limits without storing them: selfTestLimits() keeps returning the earlier
// choice.
void SelfTestOperation::onSendCustomerSelfTestLimits()
{
    HardwareUpdate bracket(m_pFunctionManager);
    emit sendSelfTestLimits(LIMITS_CUSTOMER);
}

MRESULT SelfTestOperation::setSelfTestRunToFailStatus(SELFTEST_RUN_TO_FAIL runToFail)
{
    if (runToFail == m_runToFail)
        return MR_OK;
    if (runToFail > RUN_TO_FAIL_NO)
        return MR_INV_PARAM;
    m_runToFail = runToFail;
    return MR_OK;
}

MRESULT SelfTestOperation::setSelfTestSaveToUSBStatus(SELFTEST_SAVE_TO_USB saveToUsb)
{
    if (saveToUsb == m_saveToUsb)
        return MR_OK;
    if (saveToUsb > SAVE_TO_USB_NO)
        return MR_INV_PARAM;
    // Only the choice and the prompt change here. The stick is mounted and the file opened by
    // openStorage() when a run or a loop starts.
    m_saveToUsb = saveToUsb;
    if (saveToUsb == SAVE_TO_USB_YES)
        PromptEvent::postPrompt(text(STR_INSERT_USB), 0);
    else
        PromptEvent::clearPrompt();
    return MR_OK;
}

MRESULT SelfTestOperation::setSelfTestAutoRepeat(SELFTEST_AUTO_REPEAT autoRepeat)
{
    if (autoRepeat == m_autoRepeat)
        return MR_OK;
    if (autoRepeat > AUTO_REPEAT_OFF)
        return MR_INV_PARAM;
    m_autoRepeat = autoRepeat;
    emit selfTestAutoRepeatChanged(convertToStringEnum(autoRepeat));
    // Switching on asks for the first measurement; onSelfTestResult() then asks for each following
    // one in the pathway type. Switching off only stops further requests, so a result already
    // asked for still arrives.
    if (isAutoRepeatEnabled())
        measureStep();
    emit testCompleted();
    return MR_OK;
}

MRESULT SelfTestOperation::setSelfTestLoopCount(unsigned short loopCount)
{
    if (loopCount == m_loopCount)
        return MR_OK;
    // The count includes the first pass, so 1 runs the list once and 0 is refused.
    if (loopCount < MINIMUM_LOOP_COUNT || loopCount > MAXIMUM_LOOP_COUNT)
        return MR_OUTSIDE_LIMITS;
    m_loopCount = loopCount;
    return MR_OK;
}

MRESULT SelfTestOperation::setSelfTestType(SELFTEST_TYPE type)
{
    if (type == m_type)
        return MR_OK;
    if (type > PATHWAY)
        return MR_INV_PARAM;
    m_type = type;
    // The returned pointer is not needed: the call is here so that the failures adapter exists
    // once a type has been chosen.
    selfRunTestFailuresModel();
    // Assigned directly instead of through setSelfTestLimits(), so the limits go out only once, in
    // the call below. The other types send the limits already stored.
    if (type == FACTORY_RUN_TEST)
        m_limits = LIMITS_FACTORY;
    emitLimits();
    // The pathway opens on the first step of the list received last. Without a list m_firstStep is
    // 0, which selects no step.
    if (type == PATHWAY) {
        reset();
        setStep(m_firstStep);
    }
    return MR_OK;
}

// Id 0 means no step and is accepted without being in the list. Any other id must be in m_steps,
// or the user gets a prompt and the present step stays.
MRESULT SelfTestOperation::setStep(unsigned short id)
{
    if (id != 0 && !m_steps.contains(id)) {
        PromptEvent::postPrompt(text(STR_INVALID_STEP), 0);
        return MR_INV_PARAM;
    }
    // The step already current is not requested again, yet the call returns MR_OK. A caller that
    // needs a fresh answer for the same step must clear m_currentStep first, as runNextTest()
    // does.
    if (id != m_currentStep) {
        HardwareUpdate bracket(m_pFunctionManager);
        emit setSelfTestStep(id);
        m_currentStep = id;
    }
    return MR_OK;
}

SelfTestOperation::FAILED_TEST_INFO SelfTestOperation::failedTestListItem(int index) const
{
    // value() returns a default entry for an index out of range: test id 0, no description and 0
    // percent.
    return m_failures.value(index);
}

INTERNATIONAL_STRING SelfTestOperation::convertToStringEnum(SELFTEST_LIMITS limits)
{
    return limits == LIMITS_FACTORY ? STR_SK_SELFTEST_FACTORY : STR_SK_SELFTEST_CUSTOMER;
}

INTERNATIONAL_STRING SelfTestOperation::convertToStringEnum(SELFTEST_RUN_TO_FAIL runToFail)
{
    return runToFail == RUN_TO_FAIL_YES ? STR_SK_YES : STR_SK_NO;
}

INTERNATIONAL_STRING SelfTestOperation::convertToStringEnum(SELFTEST_SAVE_TO_USB saveToUsb)
{
    return saveToUsb == SAVE_TO_USB_YES ? STR_SK_YES : STR_SK_NO;
}

INTERNATIONAL_STRING SelfTestOperation::convertToStringEnum(SELFTEST_AUTO_REPEAT autoRepeat)
{
    return autoRepeat == AUTO_REPEAT_ON ? STR_SK_ON : STR_SK_OFF;
}

// ---------------------------------------------------------------- steps and runs

void SelfTestOperation::getSelfTestStepsList()
{
    emit requestSelfTestStepList();
}

void SelfTestOperation::onSelfTestStepsListResponse(QVector<quint16> steps)
{
    // An empty list gives 0, which is no step. The list and its first step are stored before a
    // waiting run starts, because reset() takes the run's length and starting point from them.
    m_firstStep = steps.value(0, 0);
    if (steps != m_steps)
        m_steps = steps;
    // Only a run begun by startSelfTestOnStepList() starts here. The flag is cleared first, so a
    // later list merely updates the steps.
    if (m_isAwaitingStepList) {
        m_isAwaitingStepList = false;
        m_stepTimer.stop();
        startSelfTest();
    }
}

void SelfTestOperation::reset()
{
    m_testCount = 0;
    // Loops count from 1, while m_testCount is 0 until runNextTest() asks for the first step.
    m_currentLoop = 1;
    m_testsPerLoop = uint16_t(m_steps.size());
    m_nextStep = m_firstStep;
    m_failures.clear();
}

void SelfTestOperation::startSelfTest()
{
    m_isInProgress = true;
    m_isRunComplete = false;
    // reset() comes before openStorage() because the file name contains the loop number, and
    // before runNextTest(), which compares the counters.
    reset();
    if (isSavingToUsb())
        openStorage();
    runNextTest();
}

void SelfTestOperation::startSelfTestOnStepList()
{
    m_isInProgress = true;
    m_isRunComplete = false;
    m_isAwaitingStepList = true;
    // The timer starts before the request, so a list delivered within the call finds it running
    // and stops it. If no list comes, the time-out aborts the run and clears the waiting flag, and
    // a late list starts nothing.
    m_stepTimer.start();
    getSelfTestStepsList();
}

// Asks for the next step, starts the next loop or ends the run. With 3 steps and 2 loops
// m_testCount goes 1, 2, 3; the next call finds 3 >= 3, moves to loop 2 and sets the count to 1
// again. After the third step of loop 2 the run is complete.
void SelfTestOperation::runNextTest()
{
    // Stays 0 when the run ends, so the setStep() call below deselects the last step.
    uint16_t step = 0;
    if (m_testCount >= m_testsPerLoop) {
        if (m_currentLoop >= m_loopCount) {
            m_isRunComplete = true;
            endSelfTest();
        } else {
            ++m_currentLoop;
            // Each loop has its own file. The loop number is raised before this, so the new file's
            // name carries the new number.
            if (isSavingToUsb()) {
                closeStorage();
                openStorage();
            }
            step = m_firstStep;
            m_testCount = 1;
        }
    } else {
        // reset() sets m_nextStep to the first step; after that the inguard names each successor
        // in its step information. m_steps supplies the number of steps and the valid ids, not the
        // order.
        step = m_nextStep;
        ++m_testCount;
    }
    // A run asks again for a step it asked for last (a one-step list over
    // several loops): the inguard answers each request.
    if (m_isInProgress && step != 0 && step == m_currentStep)
        m_currentStep = 0;
    // A step that setStep() refuses sends no request, but the timer still starts, so the run is
    // aborted at the time-out instead of waiting without end.
    setStep(step);
    if (m_isInProgress && step != 0)
        m_stepTimer.start();
    emit selfTestPointInfoChanged();
}

void SelfTestOperation::endSelfTest()
{
    m_isInProgress = false;
    m_isAwaitingStepList = false;
    m_stepTimer.stop();
    if (m_failures.isEmpty()) {
        setStatusText(text(STR_ALL_TESTS_PASSED));
    } else {
        setStatusText(QStringLiteral("%1 %2 %3 %4")
                          .arg(m_failures.size())
                          .arg(text(STR_OF))
                          .arg(m_testsPerLoop)
                          .arg(text(STR_TESTS_FAILED)));
    }
    if (isSavingToUsb())
        closeStorage();
    // Emitted when a run completes as well as when it is aborted, despite its name. The arguments
    // tell whether it was a factory run and whether there were failures.
    emit runSelfTestAborted(m_type == FACTORY_RUN_TEST, !m_failures.isEmpty());
}

// The order matters: endSelfTest() writes a status from the failures so far, and the aborted text
// must replace it. Stopped midway, a run never sets m_isRunComplete, so hasRunPassed() is false
// even without a failure.
void SelfTestOperation::abortSelfTest()
{
    endSelfTest();
    setStep(0);
    setStatusText(text(STR_SELF_TEST_ABORTED));
}

// Reached when the step list, a step's information or its result did not arrive in time.
void SelfTestOperation::onStepTimeout()
{
    if (m_isInProgress)
        abortSelfTest();
}

void SelfTestOperation::onAbortRunSelfTest(KeyIndexes const&)
{
    abortSelfTest();
}

// Only asks for the measurement; the value comes back later through onSelfTestResult().
void SelfTestOperation::measureStep()
{
    emit sendLiveTriggerEvent(TriggerSetupOperation::LIVE_IMMEDIATE);
}

void SelfTestOperation::onSelfTestPointInfo(InGuardMessage::SELF_TEST_POINT_INFO info)
{
    m_pointInfo = info;
    m_previousStep = info.previousStepId;
    m_nextStep = info.nextStepId;
    // The search stops at the end of the array, so a description that fills it without a
    // terminating zero is taken whole and nothing behind it is read.
    m_description = QString::fromLatin1(
        info.description, int(std::find(info.description, info.description + sizeof info.description, '\0')
                              - info.description));
    // The inguard's answer, not the request, finally decides which step is current.
    m_currentStep = info.stepId;
    // -1 means not yet measured; setPathwayResult() sets 0 for a pass and 1 for a fail.
    m_testResult = -1;
    m_resultText = framed(STR_UNTESTED);
    if (m_type == PATHWAY) {
        emit testCompleted();
        emit updateCurrentStepDescription(m_description);
        emit updateStepLimitsAsString(signedValue(info.lowLimit, 5, 4), signedValue(info.highLimit, 5, 4));
        emit updateNominalValueAsString(signedValue(info.nominalValue, 5, 4));
        // Replaces the previous step's reading until the new result arrives. The text -999.0000
        // has exactly the nine characters of the field.
        emit updatedMeasuredValueAsString(QStringLiteral("%1").arg(DisplayNumbers::fixed(-999.0, 4), 9, QLatin1Char(' ')),
                                          QStringLiteral("-999%"));
        if (info.stepId != 0 || isAutoRepeatEnabled())
            measureStep();
    } else if (info.stepId != 0) {
        // The run now waits for the step's result.
        if (m_isInProgress)
            m_stepTimer.start();
        measureStep();
    }
}

void SelfTestOperation::onSelfTestResult(InGuardMessage::SELF_TEST_RESULT result)
{
    m_result = result;
    // Any value of pass other than 0 counts as a pass.
    const bool isFail = result.pass == 0;
    // The line is written before the switch below, because runNextTest() may close this loop's
    // file and open the next one. A log that could not be opened leaves m_pLogFile null, and the
    // run goes on without it.
    if (isSavingToUsb() && m_pLogFile)
        appendResultLine();
    // The list holds the percentage within 999 either way, so 1250 is kept as 999; the CSV line
    // has the unlimited value.
    if (m_type != PATHWAY && isFail) {
        m_failures.append(
            {m_pointInfo.stepId, m_description, std::clamp(result.percentOfLimit, -PERCENTAGE_LIMIT, PERCENTAGE_LIMIT)});
    }
    switch (m_type) {
    case CUSTOMER_RUN_TEST:
        if (m_isInProgress)
            runNextTest();
        break;
    // Only the factory run can stop at its first failure; a customer run goes on whatever the
    // run-to-fail setting says.
    case FACTORY_RUN_TEST:
        if (isRunToFail() && isFail)
            endSelfTest();
        else if (m_isInProgress)
            runNextTest();
        break;
    case PATHWAY:
        setPathwayResult();
        break;
    }
    // Closes the auto-repeat cycle: each result asks for the next measurement until auto repeat is
    // switched off.
    if (m_type == PATHWAY && isAutoRepeatEnabled())
        measureStep();
}

void SelfTestOperation::setPathwayResult()
{
    const bool isPass = m_result.pass != 0;
    m_testResult = isPass ? 0 : 1;
    m_resultText = framed(isPass ? STR_PASS : STR_FAIL);
    // The result and its text are set before the signal, so slots read the new ones. A percentage
    // of 12.5 is then shown as +12.5%.
    emit testCompleted();
    emit updatedMeasuredValueAsString(signedValue(m_result.measuredValue, 5, 4),
                                      signedValue(m_result.percentOfLimit, 3, 1) + QLatin1Char('%'));
}

// ---------------------------------------------------------------- pathway keys

void SelfTestOperation::autoRepeatOff()
{
    if (isAutoRepeatEnabled())
        setSelfTestAutoRepeat(AUTO_REPEAT_OFF);
}

void SelfTestOperation::onPreviousStep(KeyIndexes const&)
{
    autoRepeatOff();
    // Checked here although setStep() checks too: setStep() would accept 0 and leave the pathway,
    // and would show a prompt for an unknown id. At the end of the list the key thus just stays on
    // the step.
    if (m_steps.contains(m_pointInfo.previousStepId))
        setStep(m_pointInfo.previousStepId);
    emit testCompleted();
}

void SelfTestOperation::onNextStep(KeyIndexes const&)
{
    autoRepeatOff();
    // As for the previous step, an id outside the list leaves the present step selected.
    if (m_steps.contains(m_pointInfo.nextStepId))
        setStep(m_pointInfo.nextStepId);
    emit testCompleted();
}

void SelfTestOperation::onRemeasure(KeyIndexes const&)
{
    autoRepeatOff();
    measureStep();
    emit testCompleted();
}

void SelfTestOperation::onToggleAutoRepeat(KeyIndexes const&)
{
    setSelfTestAutoRepeat(isAutoRepeatEnabled() ? AUTO_REPEAT_OFF : AUTO_REPEAT_ON);
    emit testCompleted();
}

void SelfTestOperation::onBackRequested()
{
    // The connection lasts from initialize() on, so the back key also arrives while another
    // function is active.
    if (!isEnabled())
        return;
    if (m_type == PATHWAY) {
        setStep(0);
        emit backRequestedFromPathway();
        return;
    }
    m_isLedTestOn = false;
    if (FrontPanelControl* pFrontPanel = FrontPanelControl::panel())
        pFrontPanel->setAllLeds(false);
    // m_pointInfo describes the step the inguard reported last; id 0 there leaves nothing to stop.
    // With a successor the run is aborted and the status says so. On the last step it is ended
    // instead, and the status is formed from the failures so far.
    if (m_pointInfo.stepId != 0) {
        if (m_pointInfo.nextStepId != 0) {
            abortSelfTest();
        } else {
            setStep(0);
            endSelfTest();
        }
    }
}

// ---------------------------------------------------------------- the CSV log

QString SelfTestOperation::logFileName() const
{
    Capabilities const* pCapabilities = Capabilities::m_pInstance;
    const QString serial = pCapabilities != nullptr ? fileNameSafe(pCapabilities->serialNumber()) : QString();
    // The time is read once, so date and time belong together even around midnight. Serial number
    // "SN 12/3" in loop 2 gives SELFTEST_SN123_, the date, the time and _2.csv.
    const QDateTime now = Quarl::Clock::system().now();
    return QStringLiteral("SELFTEST_%1_%2_%3_%4.csv")
        .arg(serial, now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("hhmmss")))
        .arg(m_currentLoop);
}

// A mount that left "/mnt" without a folder holds nothing to write into.
bool SelfTestOperation::isMountPoint() const
{
    return QFileInfo(Quarl::Paths::resolve(QString::fromLatin1(USB_MOUNT_POINT))).isDir();
}

// Mounts the stick and opens the log of the present loop. Each failure is posted as an error and
// leaves m_pLogFile null; the run itself is not stopped.
void SelfTestOperation::openStorage()
{
    if (m_pLogFile) {
        postError(IO_OPERATION_FAILED);
        return;
    }
    const QString node = m_pGlobalSetupOperation != nullptr ? m_pGlobalSetupOperation->deviceNode() : QString();
    if (node.isEmpty() || !QFileInfo::exists(Quarl::Paths::resolve(node))) {
        postError(IO_OPERATION_FAILED);
        return;
    }
    if (!Quarl::usb::UsbDevice::doMount(node.toStdString(), USB_MOUNT_POINT, USB_FILE_SYSTEM)) {
        postError(IO_OPERATION_FAILED);
        return;
    }
    // Set right after the mount, so closeStorage() also unmounts a stick on which a later step
    // failed.
    m_isMounted = true;
    const QString path = QDir(Quarl::Paths::resolve(QString::fromLatin1(USB_MOUNT_POINT))).filePath(logFileName());
    // A file that already has this name is left alone, and the loop goes without a log.
    if (!isMountPoint() || QFileInfo::exists(path)) {
        postError(IO_OPERATION_FAILED);
        return;
    }
    PromptEvent::postPrompt(text(STR_SAVING_TO_USB_DEVICE), 0);
    // Written under a temporary name: the file appears whole when closed.
    auto pFile = std::make_unique<storedfiles::Replacement>(StoredFile::nativePath(path), 0644);
    // pFile keeps ownership of the descriptor and m_logDevice only writes through it.
    // DontCloseHandle leaves it open when the device is closed, because commit() comes after that.
    if (!pFile->open()
        || !m_logDevice.open(pFile->descriptor(), QIODevice::WriteOnly | QIODevice::Text, QFileDevice::DontCloseHandle)) {
        postError(IO_OPERATION_FAILED);
        return;
    }
    // Handed over only when both opens succeeded, so a non-null m_pLogFile means the stream can be
    // written.
    m_pLogFile = std::move(pFile);
    m_logStream.setDevice(&m_logDevice);
    m_logStream << CSV_HEADER;
}

void SelfTestOperation::appendResultLine()
{
    // The description is quoted because it may contain commas. The numbers need no quotes, since
    // QString::number() writes a decimal point in every locale: 1234.5 becomes 1.2345e+03.
    m_logStream << m_pointInfo.stepId << ',' << quoted(m_description) << ','
                << QString::number(m_pointInfo.nominalValue, 'e', 4) << ','
                << QString::number(m_pointInfo.lowLimit, 'e', 4) << ','
                << QString::number(m_pointInfo.highLimit, 'e', 4) << ','
                << QString::number(m_result.measuredValue, 'e', 5) << ','
                << QString::number(m_result.percentOfLimit, 'f', 1) << ','
                << (m_result.pass != 0 ? "OK" : "FAIL") << '\n';
}

void SelfTestOperation::closeStorage()
{
    if (m_pLogFile) {
        // The text passes from the stream to the device and from there to the descriptor, so both
        // are flushed in this order. The stream is detached before the device closes.
        m_logStream.flush();
        m_logStream.setDevice(nullptr);
        const bool isFlushed = m_logDevice.flush();
        m_logDevice.close();
        // After a failed flush commit() is skipped, so an incomplete log never takes the final
        // name; reset() then drops it.
        if (!isFlushed || !m_pLogFile->commit())
            postError(IO_OPERATION_FAILED);
        m_pLogFile.reset();
        ::sync();
    }
    // Stands outside the block above so that a stick is also released when its log file could not
    // be opened.
    if (isSavingToUsb() && m_isMounted) {
        m_isMounted = false;
        // Only a stick that really left the file system may be pulled.
        if (Quarl::usb::UsbDevice::doUnmount(USB_MOUNT_POINT))
            PromptEvent::postPrompt(text(STR_CAN_REMOVE_USB), 0);
    }
}

// ---------------------------------------------------------------- front-panel tests

void SelfTestOperation::onScreenTest()
{
    emit displayTestRequested();
}

void SelfTestOperation::onKeyboardTest()
{
    emit keyboardTestRequested();
    PromptEvent::postPrompt(text(STR_KEYBOARD_OUT_SEQUENCE), 0);
}

void SelfTestOperation::onTestKeyChanged(QString keyName)
{
    setStatusText(text(STR_KEY) + QLatin1Char(' ') + keyName);
}

void SelfTestOperation::onLedTest()
{
    m_isLedTestOn = !m_isLedTestOn;
    if (FrontPanelControl* pFrontPanel = FrontPanelControl::panel())
        pFrontPanel->setAllLeds(m_isLedTestOn);
}

void SelfTestOperation::onMemoryTest()
{
    const QString volume = Quarl::Paths::resolve(QString::fromLatin1(MEMORY_VOLUME));
    const Quarl::VolumeInfo::VOLUME info = Quarl::VolumeInfo::volume(volume);
    bool isPass = false;
    // On any other file system, or on a volume too small, nothing is written and the test fails.
    // The size must exceed the minimum, so 1999999999 bytes is just too little.
    if (info.fileSystemType == QLatin1String(MEMORY_FILE_SYSTEM) && info.bytesTotal > MEMORY_TEST_MINIMUM_BYTES) {
        const QString path = QDir(volume).filePath(QString::fromLatin1(MEMORY_TEST_FILE));
        // Passes when the write succeeds and the file then has its full 4096 bytes. The file is
        // removed afterwards whatever the outcome.
        isPass = StoredFile::replace(path, QByteArray(MEMORY_TEST_FILE_BYTES, '\0'))
            && QFileInfo(path).size() == MEMORY_TEST_FILE_BYTES;
        QFile::remove(path);
        ::sync();
    }
    setStatusText(text(STR_MEMORY_TEST) + QLatin1Char(' ') + text(isPass ? STR_PASS : STR_FAIL));
}

// ---------------------------------------------------------------- defaults and screens

void SelfTestOperation::setPowerCycleDefaults(bool)
{
    // The members are set directly, not through the setters, so no signal, prompt or request to
    // the inguard results.
    m_limits = LIMITS_FACTORY;
    m_runToFail = RUN_TO_FAIL_NO;
    m_saveToUsb = SAVE_TO_USB_NO;
    m_autoRepeat = AUTO_REPEAT_OFF;
    m_failures.clear();
    m_currentStep = m_firstStep = m_previousStep = m_nextStep = 0;
    m_testResult = -1;
    m_resultText = framed(STR_UNTESTED);
    m_isInProgress = m_isAwaitingStepList = m_isRunComplete = false;
    // Without this, a wait begun earlier would still run out after the run's state has been
    // cleared.
    m_stepTimer.stop();
    m_type = CUSTOMER_RUN_TEST;
    // Loop 0 means that no run has been prepared yet; reset() sets it to 1.
    m_testCount = m_testsPerLoop = m_currentLoop = 0;
    m_loopCount = 1;
    m_isLedTestOn = false;
}

SelfRunTestFailuresAdapter* SelfTestOperation::selfRunTestFailuresModel()
{
    return makeOnFirstUse(m_pFailuresAdapter, SettingAdapterMakers::installed().selfTestFailures);
}

} // namespace Kestrune
