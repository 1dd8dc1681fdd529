#include "RemoteManager.h"

#include "ENETmgr.h"
#include "Errors.h"
#include "FunctionManager.h"
#include "IoManager.h"
#include "MeasurementStatus.h"
#include "queue/QueryResponse.h"
#include "Remote3458FunctionView.h"
#include "RemoteActions.h"
#include "RemoteMetaTypes.h"
#include "RemoteStatus.h"
#include "ThreadHandOver.h"
#include "UsbPortSetup.h"
#include "setup/AccessControl.h"
#include "setup/RemotePorts.h"
#include "umsgx.h"
#include "utilities.h"

#include <QDebug>
#include <QList>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>

namespace Kestrune {

namespace {

// The standard library's locks and conditions, unlike Qt's, are seen by the
// thread sanitizer.
std::mutex s_activityMutex;
// Every sender waiting for its action, so that a device clear reaches all.
// The manager's own waits (the abort that ending a measurement starts) are
// no client's: a clear that ends one ended no command of the client's.
struct WaitingSender
{
    std::shared_ptr<ActionCompletion> completion;
    bool isClients;
};
QList<WaitingSender> s_waiting;
// Long enough for the inguard to answer the settings change queued before an
// action's own and that one: where an answer is lost, the port ends the wait
// for it first and says what was lost.
int actionLimit()
{
    return std::max(RemoteManager::ACTION_TIME_LIMIT_MS, 2 * IoManager::longestListAnswer());
}
std::atomic<int> s_actionLimitMs{actionLimit()};

// The reading waits: each post counts up the ticket and leaves its result.
std::mutex s_resultMutex;
std::condition_variable s_resultPosted;
unsigned s_resultTicket = 0;
QVariant s_lastResult;
int s_readingWaiters = 0;

// The synchronous readers' waits for the next stored reading.
std::mutex s_storedMutex;
std::condition_variable s_readingStored;
unsigned s_storedTicket = 0;
std::atomic<int> s_storedWaiters{0};

std::atomic<bool> s_measurementInProgress{false};
std::atomic<RemoteConditionSink*> s_pConditionSink{nullptr};

// The model and the hardware reach the remote manager through these hooks.
const bool s_isHooked = ViewHooks::installInstance(ViewHooks::REMOTE_MANAGER,
                            [] { return static_cast<QObject*>(RemoteManager::m_pInstance); })
    && ViewHooks::installRemoteNotifications({&RemoteManager::notifyReadingStored,
        &RemoteManager::notifyMeasurementsComplete, &RemoteManager::notifyOperationalCondition,
        &RemoteManager::notifyQuestionableCondition, &RemoteManager::notifyMeasurementInProgress,
        &RemoteManager::notifyTriggerRunEnded});

void fail(const char* what)
{
    throw std::runtime_error(std::string("RemoteManager::configureThreads: ") + what);
}

void setQuitSignalBlocked(bool blocked)
{
    sigset_t quitSignal;
    if (sigemptyset(&quitSignal) != 0)
        fail("sigemptyset failed");
    if (sigaddset(&quitSignal, SIGQUIT) != 0)
        fail("sigaddset failed");
    if (pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &quitSignal, nullptr) != 0)
        fail(blocked ? "pthread_sigmask 'BLOCK' failed" : "pthread_sigmask 'UNBLOCK' failed");
}

// The hub's reports, called on the hub thread, become the manager's signals;
// their queued connections move the work onto the manager's thread.
class HubRelay : public HubListener
{
public:
    HubRelay(RemoteManager* pManager, RemotePortsView* pPortsView)
        : m_pManager(pManager)
        , m_pPortsView(pPortsView)
    {
    }

    void changeGpibAddress(int address) override { emit m_pManager->changeGpibAddress(uint32_t(address)); }
    void changePortType(int portCode) override { emit m_pManager->changePortType(uint32_t(portCode)); }
    void changeEthernetEol(int eolCode) override { emit m_pManager->changeEthernetEol(uint32_t(eolCode)); }
    void changeGpibEol(int eolCode) override { emit m_pManager->changeGpibEol(uint32_t(eolCode)); }
    void remoteChange(bool remote, bool lockout) override
    {
        if (!remote)
            m_pManager->leaveRemoteControl();
        emit m_pManager->remoteChange(remote, lockout);
    }
    // The changes are carried out on the manager's thread in the order they
    // were reported: they are taken over once the ones queued there are done.
    void remoteChangesReported(unsigned count) override
    {
        postCall(m_pManager, [count] { RemoteStatus::instance().markRemoteChangesTakenOver(count); });
    }
    bool measurementAborted() override { return m_pManager->deviceClear(); }
    bool measurementPending() override
    {
        RemoteMeasurement const* pMeasurement = RemoteManager::measurementConfiguration();
        return pMeasurement != nullptr && pMeasurement->isAwaited();
    }
    void setRemoteEmulation(ENUM_REMLANG language) override { m_pPortsView->setEmulationMode(language); }
    // The GPIB port takes the address itself (registered with the hub).
    void applyGpibAddress(int) override {}

private:
    RemoteManager* m_pManager;
    RemotePortsView* m_pPortsView;
};

} // namespace

RemoteManager::RemoteManager(QObject* parent)
    : QObject(parent)
    , m_portsView(this)
    , m_measurement(this, &m_portsView)
    , m_functionView(this)
    , m_pHubListener(std::make_unique<HubRelay>(this, &m_portsView))
    , m_triggerView(this)
    , m_4470View(this, m_functionView, m_triggerView, m_measurement)
    , m_p3458View(std::make_unique<Remote3458FunctionView>(this))
{
    m_thread.setObjectName(QStringLiteral("RemoteManager"));
    connect(&m_thread, &QThread::started, this, &RemoteManager::onStart);
    announceThreadEnd(&m_thread);
}

// A wait on the manager's thread or the parser thread may need the thread
// that deletes the manager: every wait ends first.
RemoteManager::~RemoteManager()
{
    {
        std::lock_guard<std::mutex> locker(s_activityMutex);
        m_isEnding = true;
    }
    wakeEveryWait(MR_OPERATION_ABORTED);
    joinThread(&m_thread);
    if (m_isInitialized)
        REMstopTask();
}

void RemoteManager::startThread()
{
    moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);
    m_thread.setPriority(QThread::NormalPriority);
}

void RemoteManager::onStart()
{
    if (!initialize())
        postError(INITIALIZATION_FAILED);
    qDebug() << "Initialized remote manager.";
}

void RemoteManager::onFinish()
{
    m_thread.quit();
}

bool RemoteManager::initialize()
{
    registerRemoteMetaTypes();

    const auto queued = Qt::QueuedConnection;
    connect(this, &RemoteManager::changeGpibAddress, this, &RemoteManager::onChangeGpibAddress, queued);
    connect(this, &RemoteManager::changePortType, this, &RemoteManager::onChangePortType, queued);
    connect(this, &RemoteManager::changeEthernetEol, this, &RemoteManager::onChangeEthernetEol, queued);
    connect(this, &RemoteManager::changeGpibEol, this, &RemoteManager::onChangeGpibEol, queued);
    connect(this, &RemoteManager::remoteChange, this, &RemoteManager::onInitiateRemoteChange, queued);
    connect(this, &RemoteManager::abortMeasurement, this, &RemoteManager::onAbortMeasurement, queued);

    m_globalView.initialize();
    m_mathView.initialize();
    m_measurement.initialize();
    m_portsView.initialize();
    m_functionView.initialize();
    m_4470View.initialize();
    m_p3458View->initialize();
    m_isInitialized = configureThreads();

    // The model reads the remote side's settings on its own thread.
    if (RemotePorts* pPorts = RemotePorts::m_pInstance)
        postCall(pPorts, [pPorts] { pPorts->initialize(); });
    if (RemoteStatus::instance().remotePort() == REMPORT_GPIB)
        RemoteStatus::instance().enableGpibHardware(true);
    emit initializationComplete();
    return m_isInitialized;
}

bool RemoteManager::configureThreads()
{
    try {
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_OTHER);
        if (sched_setscheduler(0, SCHED_OTHER, &priority) != 0)
            fail("sched_setscheduler failed");
        SetThreadName("REMOTE_MANAGER");
        ENETinit();
        UsbPortSetup::registerWithHub();

        // The hub and the tasks it starts inherit the blocked SIGQUIT.
        setQuitSignalBlocked(true);
        REMinitTask(m_pHubListener.get());
        while (!REMready())
            QThread::msleep(1);
        setQuitSignalBlocked(false);
        std::signal(SIGQUIT, SignalHandler);
        return true;
    } catch (std::exception const& exception) {
        postError(CONFIGURATION_EXCEPTION, QStringLiteral("Exception: %1. %2, %3, %4")
                                               .arg(QString::fromUtf8(exception.what()))
                                               .arg(QString::fromUtf8(__FILE__).section(QLatin1Char('/'), -1))
                                               .arg(__LINE__)
                                               .arg(QString::fromUtf8(Q_FUNC_INFO)));
        return false;
    }
}

QVariant RemoteManager::requestActionAndWait(CMD_ACTION_PTR pAction)
{
    if (pAction == nullptr)
        return QVariant::fromValue<short>(MR_SETTINGS_CONFLICT);
    // A remote thread's command acts on the instrument as the remote changes
    // posted before it left it: entering remote first returns to the last
    // function. The manager's own thread carries those changes out. A device
    // clear ends the wait and the command with it.
    if (QThread::currentThread() != &m_thread && REMready()) {
        bool cleared = false;
        RemoteStatus::instance().waitUntilRemoteChangesTakenOver(std::chrono::milliseconds(s_actionLimitMs), &cleared);
        if (cleared) {
            delete pAction;
            return QVariant::fromValue<short>(MR_OPERATION_ABORTED);
        }
    }
    auto completion = std::make_shared<ActionCompletion>();
    pAction->setCompletion(completion);
    {
        std::lock_guard<std::mutex> locker(s_activityMutex);
        // Asked for after the manager woke every wait to end: nobody would
        // run it, and the manager's end would wait for it.
        if (m_isEnding) {
            delete pAction;
            return QVariant::fromValue<short>(MR_OPERATION_ABORTED);
        }
        s_waiting.append({completion, QThread::currentThread() != &m_thread});
    }
    emit remoteAction(pAction);

    const QVariant result = completion->wait(s_actionLimitMs, QVariant::fromValue<short>(MR_OPERATION_ABORTED));
    std::lock_guard<std::mutex> locker(s_activityMutex);
    s_waiting.erase(std::remove_if(s_waiting.begin(), s_waiting.end(),
                                   [&](WaitingSender const& waiting) { return waiting.completion == completion; }),
                    s_waiting.end());
    return result;
}

short RemoteManager::checkAndWaitOnAction(CMD_ACTION_PTR pAction)
{
    if (pAction == nullptr)
        return MR_SETTINGS_CONFLICT;
    return RemoteHelpers::variantToErrorCode(requestActionAndWait(pAction));
}

double RemoteManager::waitForReal(CMD_ACTION_PTR pAction)
{
    return requestActionAndWait(pAction).toDouble();
}

std::string RemoteManager::waitForRealAsString(CMD_ACTION_PTR pAction)
{
    return QueryResponse::toNR3(waitForReal(pAction), 1);
}

bool RemoteManager::isResultAnError(QVariant const& result)
{
    return result.userType() == qMetaTypeId<MRESULT>();
}

void RemoteManager::notifyActionComplete(QVariant const& result, std::shared_ptr<ActionCompletion> const& completion)
{
    if (completion && result.isValid())
        completion->complete(result);
}

void RemoteManager::notifyActionComplete(short result)
{
    std::lock_guard<std::mutex> locker(s_resultMutex);
    s_lastResult = QVariant::fromValue<short>(result);
    ++s_resultTicket;
    s_resultPosted.notify_all();
}

unsigned RemoteManager::resultTicket()
{
    std::lock_guard<std::mutex> locker(s_resultMutex);
    return s_resultTicket;
}

QVariant RemoteManager::waitforResult(unsigned ticket)
{
    std::unique_lock<std::mutex> locker(s_resultMutex);
    ++s_readingWaiters;
    while (s_resultTicket == ticket)
        s_resultPosted.wait(locker);
    --s_readingWaiters;
    return s_lastResult;
}

void RemoteManager::notifyReadingStored()
{
    if (s_storedWaiters == 0)
        return;
    std::lock_guard<std::mutex> locker(s_storedMutex);
    ++s_storedTicket;
    s_readingStored.notify_all();
}

void RemoteManager::beginReadingWait()
{
    ++s_storedWaiters;
}

void RemoteManager::endReadingWait()
{
    --s_storedWaiters;
}

unsigned RemoteManager::readingTicket()
{
    std::lock_guard<std::mutex> locker(s_storedMutex);
    return s_storedTicket;
}

void RemoteManager::waitForReading(unsigned ticket)
{
    std::unique_lock<std::mutex> locker(s_storedMutex);
    while (s_storedTicket == ticket)
        s_readingStored.wait(locker);
}

int RemoteManager::wakeEveryWait(short result)
{
    int woken = 0;
    {
        std::lock_guard<std::mutex> locker(s_activityMutex);
        for (WaitingSender const& waiting : qAsConst(s_waiting))
            woken += waiting.isClients && !waiting.completion->isComplete() ? 1 : 0;
        for (WaitingSender const& waiting : qAsConst(s_waiting))
            waiting.completion->complete(QVariant::fromValue<short>(result));
    }
    {
        std::lock_guard<std::mutex> locker(s_resultMutex);
        woken += s_readingWaiters;
    }
    woken += s_storedWaiters;
    notifyActionComplete(result);
    notifyReadingStored();
    return woken;
}

// The clear drops the running command's own result (the parser is reset
// first, so always); a command it ends in its wait or fetch is reported
// here, once.
bool RemoteManager::deviceClear()
{
    Uparser_reset();
    m_measurement.clearUnqueriedOutput();
    const bool wasFetching = m_measurement.isFetching();
    const bool wasAwaited = m_measurement.notifyMeasurementAborted();
    const int endedWaits = RemoteStatus::instance().endRemoteChangeWaits();
    if (wakeEveryWait(MR_OPERATION_ABORTED) + endedWaits > 0 || wasFetching)
        RemoteStatus::instance().pushError(MR_OPERATION_ABORTED);
    return wasAwaited;
}

void RemoteManager::leaveRemoteControl()
{
    m_measurement.notifyMeasurementAborted();
    wakeEveryWait(MR_OPERATION_ABORTED);
}

void RemoteManager::notifyMeasurementsComplete()
{
    notifyOperationalCondition(MEASUREMENT_COMPLETE, true);
    notifyActionComplete(MRESULT(MR_OK));
}

void RemoteManager::notifyTriggerRunEnded()
{
    notifyActionComplete(MRESULT(MR_OK));
    notifyReadingStored();
}

void RemoteManager::notifyOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set)
{
    RemoteStatus::instance().setOperationalConditionBit(::CONDITION_REGISTER_EVENTS(int(event)), set);
    if (RemoteConditionSink* pSink = s_pConditionSink)
        pSink->setOperationalCondition(event, set);
}

void RemoteManager::notifyQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set)
{
    RemoteStatus::instance().setQuestionableConditionBit(::CONDITION_REGISTER_EVENTS(int(event)), set);
    if (RemoteConditionSink* pSink = s_pConditionSink)
        pSink->setQuestionableCondition(event, set);
}

void RemoteManager::notifyMeasurementInProgress(bool inProgress)
{
    s_measurementInProgress = inProgress;
}

bool RemoteManager::isMeasuring()
{
    return s_measurementInProgress;
}

void RemoteManager::setConditionSink(RemoteConditionSink* pSink)
{
    s_pConditionSink = pSink;
}

void RemoteManager::setActionTimeLimit(int milliseconds)
{
    s_actionLimitMs = milliseconds;
}

short RemoteManager::setPrimaryOperation(REMOTE_FUNCTION function)
{
    return checkAndWaitOnAction(new RemoteFunctionAction(function));
}

short RemoteManager::serializeOperation()
{
    return instance()->waitOnOperationCompletion();
}

short RemoteManager::waitOnOperationCompletion()
{
    return sendActionAndAssertComplete(new RemoteOperationCompleteAction);
}

short RemoteManager::remoteReset()
{
    m_measurement.abort();
    const short result = sendActionAndAssertComplete(new RemoteResetAction);
    // The 3458A events mirror the model's trigger settings, which the reset
    // has just put back to automatic, whatever language is active: a later
    // return to that language must not report the events given before.
    if (m_p3458View)
        m_p3458View->onModelReset();
    return result;
}

void RemoteManager::setPresetFast()
{
    using Layer = RemoteTriggerView::REMOTE_TRIGGER_LAYER;
    constexpr unsigned char SOURCE_TIMER = 8, SOURCE_IMMEDIATE = 3;
    constexpr unsigned TRIGGER_COUNT = 100000;
    constexpr double TRIGGER_TIMER_S = 1e-5;
    constexpr unsigned char PACKED_16_BIT = 2;

    remoteReset();
    m_globalView.setTimestampingState(false);
    m_globalView.setInputTerminalRouting(0);
    m_functionView.setRange(REMOTE_FN_DCV, 10.0);
    m_functionView.setMinimumAperture(REMOTE_FN_DCV);
    m_globalView.setDisplay(false);
    m_globalView.setMemoryLocation(0);
    m_mathView.setStatisticsState(false);
    m_mathView.setMathState(false);
    for (const Layer layer : {RemoteTriggerView::TRIGGER_LAYER, RemoteTriggerView::ARM_LAYER_1,
                              RemoteTriggerView::ARM_LAYER_2}) {
        const bool isTrigger = layer == RemoteTriggerView::TRIGGER_LAYER;
        m_triggerView.setEventSource(layer, isTrigger ? SOURCE_TIMER : SOURCE_IMMEDIATE);
        m_triggerView.setMeasurementCount(layer, isTrigger ? TRIGGER_COUNT : 1);
        m_triggerView.setEventCount(layer, 1);
        m_triggerView.setDelay(layer, 0.0);
        m_triggerView.setTimer(layer, isTrigger ? TRIGGER_TIMER_S : 0.0);
    }
    m_triggerView.setHoldoff(0.0);
    m_portsView.setDataFormat(false, PACKED_16_BIT);
}

RemotePortsView* RemoteManager::portConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_portsView : nullptr;
}

RemoteCalibrationView* RemoteManager::calibrationConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_calibrationView : nullptr;
}

RemoteTriggerView* RemoteManager::triggerConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_triggerView : nullptr;
}

RemoteGlobalView* RemoteManager::globalConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_globalView : nullptr;
}

RemoteMathView* RemoteManager::mathConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_mathView : nullptr;
}

RemoteFunctionView* RemoteManager::functionConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_functionView : nullptr;
}

Remote4470FunctionView* RemoteManager::quarl4470Configuration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_4470View : nullptr;
}

Remote3458FunctionView* RemoteManager::hp3458Configuration()
{
    return m_pInstance != nullptr ? m_pInstance->m_p3458View.get() : nullptr;
}

RemoteMeasurement* RemoteManager::measurementConfiguration()
{
    return m_pInstance != nullptr ? &m_pInstance->m_measurement : nullptr;
}

void RemoteManager::internal4470triggerInitiated()
{
    if (RemoteMeasurement* pMeasurement = measurementConfiguration())
        pMeasurement->setMeasurementsPending();
}

bool RemoteManager::isFactoryAccessEnabled()
{
    AccessControl const* pAccess = AccessControl::m_pInstance;
    return pAccess != nullptr && pAccess->isFactoryAccessEnabled();
}

bool RemoteManager::isAdjustmentAccessEnabled()
{
    AccessControl const* pAccess = AccessControl::m_pInstance;
    return pAccess != nullptr && pAccess->isAdjustmentAccessEnabled();
}

double RemoteManager::binaryScaleAsDouble()
{
    RemoteMeasurement* pMeasurement = measurementConfiguration();
    return pMeasurement != nullptr ? pMeasurement->measurementScaleFactor() : 1.0;
}

std::string RemoteManager::binaryScaleAsString()
{
    return QueryResponse::toNR3(binaryScaleAsDouble(), 10);
}

std::string const& RemoteManager::undefinedValueAsString()
{
    static const std::string text = QueryResponse::toNR3(MeasurementStatus::scpiNan(), 2);
    return text;
}

// With the hub running the return to local goes through the remote status,
// whose change the hub reports back; when the remote status has nothing to
// change, the model is told directly.
void RemoteManager::onGotoLocal()
{
    RemoteStatus& status = RemoteStatus::instance();
    if (m_isInitialized && status.isRemote()) {
        status.setRemote(false);
    } else if (m_isInitialized) {
        onInitiateRemoteChange(false, false);
    } else if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        postCall(pFunctions, [pFunctions] { pFunctions->performRemoteChange(false, false); });
    }
}

void RemoteManager::onChangeGpibAddress(uint32_t address)
{
    m_portsView.setGpibAddress(address);
}

void RemoteManager::onChangePortType(uint32_t port)
{
    m_portsView.setPortType(port);
}

void RemoteManager::onChangeEthernetEol(uint32_t eol)
{
    m_portsView.setEthernetEol(eol);
}

void RemoteManager::onChangeGpibEol(uint32_t eol)
{
    m_portsView.setGpibEol(eol);
}

// Entering remote queues the return to the last function (an emulation also
// resets): the change is done once that has run and the inguard has
// acknowledged it.
void RemoteManager::onInitiateRemoteChange(bool remote, bool lockout)
{
    requestActionAndWait(new RemoteQueryAction<bool>([remote, lockout] {
        FunctionManager* pFunctions = FunctionManager::m_pInstance;
        return pFunctions != nullptr && pFunctions->performRemoteChange(remote, lockout);
    }));
    waitOnOperationCompletion();
    if (RemoteStatus::instance().emulationLanguage() == REMLANG_3458 && m_p3458View)
        m_p3458View->onModelReset();
}

void RemoteManager::onAbortMeasurement()
{
    m_measurement.endPendingRun();
}

} // namespace Kestrune
