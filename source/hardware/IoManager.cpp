/*
 * Runs the traffic with the inguard on a thread of its own and passes the results on by signals.
 * Start-up is a chain: the port opens and settles, waiting firmware is loaded, the model number is
 * asked for and continueInitialization is emitted; onContinueInitialization then sets up the
 * remaining parts and starts the timers. From then on timers drive the display refresh and the
 * hardware checks, while replies from the port are relayed or turned into errors and status
 * conditions. The port and the measurement queue exist only between initialize() and
 * releaseResources().
 */
#include "IoManager.h"

#include "Clock.h"
#include "Errors.h"
#include "FgpIoRearFan.h"
#include "FirmwareSplash.h"
#include "HighSpeed.h"
#include "MeasurementStatus.h"
#include "Paths.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "RunWatch.h"
#include "StoredFile.h"
#include "ThreadHandOver.h"
#include "ViewHooks.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/InGuardReplies.h"
#include "guardcrossing/MeasurementQueueSink.h"
#include "language/Language.h"
#include "primary/ranges/DevorizeRanges.h"
#include "queue/MeasurementQueue.h"
#include "rf/RfPowerSensor.h"
#include "usb/UsbDevice.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <iterator>
#include <mutex>

namespace Kestrune {

namespace {

// Where the updater leaves new inguard and FPGA firmware.
const QString DOWNLOAD_DIRECTORY = QStringLiteral("/home/Kestrune/download");

// The devorize board's temperature sensor, in millidegrees Celsius.
const QString DEVORIZE_TEMPERATURE_FILE = QStringLiteral("/sys/class/hwmon/hwmon0/temp1_input");
// A number of millidegrees and its line feed.
constexpr qint64 MAX_TEMPERATURE_TEXT = 32;

// Inguard error numbers with a code and text of their own; STR_NULL keeps the
// inguard's own text.
struct INGUARD_ERROR
{
    quint16 number;
    short code;
    INTERNATIONAL_STRING text;
};

// onErrorResponse searches this table by number. Within each block the code rises with the number,
// so 513 gives -26621 and 526 gives -26608; a new row must keep its number unique, because the
// first match wins.
const INGUARD_ERROR s_inguardErrors[] = {
    {257, -22456, STR_NULL},
    {258, -22455, STR_NULL},
    {259, -22454, STR_NULL},
    {260, -22453, STR_NULL},
    {261, -22452, STR_NULL},
    {513, -26621, STR_ERROR_INGUARD_POWER_FAIL},
    {514, -26620, STR_ERROR_INGUARD_CBADC_NOT_READY},
    {515, -26619, STR_ERROR_INGUARD_SAR_ADC_NOT_READY},
    {516, -26618, STR_ERROR_INGUARD_CONTROL_LOOP_NOT_READY},
    {517, -26617, STR_ERROR_INGUARD_CONTROL_LOOP_CORRUPTION},
    {518, -26616, STR_ERROR_INGUARD_CPU_SPI_NOT_READY},
    {519, -26615, STR_ERROR_INGUARD_AUX_SPI_NOT_READY},
    {520, -26614, STR_ERROR_INGUARD_GUARD_RX_FIFO_NOT_EMPTY},
    {521, -26613, STR_ERROR_INGUARD_GUARD_TX_BUSY},
    {522, -26612, STR_ERROR_INGUARD_UART_TX_BUSY},
    {523, -26611, STR_ERROR_INGUARD_EEPROM_NOT_READY},
    {524, -26610, STR_ERROR_INGUARD_FPROM_NOT_READY},
    {525, -26609, STR_ERROR_INGUARD_MODEL_LINK_ERROR},
    {526, -26608, STR_ERROR_INGUARD_SPORT_NOT_READY},
};
// Numbers without a row are split here: from 512 up they are posted as SUBSYSTEM_ERROR with the
// number in the text, below that as OTHER_INGUARD_ERROR with the inguard's text alone.
constexpr quint16 FIRST_SUBSYSTEM_ERROR = 512;
constexpr short SUBSYSTEM_ERROR = -26622;
constexpr short OTHER_INGUARD_ERROR = -22466;

// How long the inguard may stay silent beyond what it was asked to do: its
// answers to a list and to a trigger, and a run's readings past their own
// time. The environment may set it instead (the program's tests shorten it).
int inguardAnswerTime(int natural)
{
    // isSet is true only when the variable holds a whole number, so a missing or unreadable value,
    // zero or a negative number leaves the natural time in force.
    bool isSet = false;
    const int milliseconds = qEnvironmentVariableIntValue("KESTRUNE_INGUARD_ANSWER_MS", &isSet);
    return isSet && milliseconds > 0 ? milliseconds : natural;
}

// The trigger-state bits reported to the remote status one by one.
enum CONDITION_KIND { QUESTIONABLE, OPERATIONAL, MEASUREMENT_IN_PROGRESS };
// One bit of the trigger-state word and where its changes are reported. The condition is read for
// the questionable and operational kinds; a measurement in progress has a notification of its own
// that needs none.
struct TRIGGER_FLAG
{
    uint16_t bit;
    CONDITION_KIND kind;
    CONDITION_REGISTER_EVENTS condition;
};

constexpr uint16_t EXTERNAL_REFERENCE_CLOCK_BIT = 1u << 8;
constexpr uint16_t TRIGGER_TOO_FAST_BIT = 1u << 5;
const TRIGGER_FLAG s_triggerFlags[] = {
    {1u << 9, QUESTIONABLE, TRIGGER_STATE_BIT9},
    {EXTERNAL_REFERENCE_CLOCK_BIT, OPERATIONAL, EXTERNAL_REFERENCE_CLOCK_WARNING},
    {1u << 7, QUESTIONABLE, TRIGGER_STATE_BIT7},
    {TRIGGER_TOO_FAST_BIT, QUESTIONABLE, TRIGGER_TOO_FAST},
    {1u << 4, MEASUREMENT_IN_PROGRESS, CONDITION_REGISTER_EVENTS{}},
};
// The low four bits hold a number, not flags. They lie below the lowest flag in the table, bit 4,
// so the two parts of the word can be compared separately.
constexpr uint16_t TRIGGER_SUB_STATE_MASK = 0xF;

// Queued connections copy their arguments by registered type, so a type missing here would keep
// its signal from crossing threads. The local static runs the registration once, however many
// managers are constructed.
void registerMetaTypes()
{
    static const bool registered = [] {
        // The port's own signal types are registered by the port, once.
        GuardCrossingPort::registerMetaTypes();
        registerQueuedType<uint32_t>("uint32_t");
        registerQueuedType<uint8_t>("uint8_t");
        registerQueuedType<INTERNATIONAL_STRING>("INTERNATIONAL_STRING");
        registerQueuedType<QList<INTERNATIONAL_STRING>>("QList<INTERNATIONAL_STRING>");
        registerQueuedType<QVector<INTERNATIONAL_STRING>>("QVector<INTERNATIONAL_STRING>");
        registerQueuedType<FunctionManager::FUNCTION>("FunctionManager::FUNCTION");
        registerQueuedType<FunctionManager::SUB_FUNCTION>("FunctionManager::SUB_FUNCTION");
        registerQueuedType<Capabilities::MODEL_NUMBER>("Capabilities::MODEL_NUMBER");
        registerQueuedType<GlobalSetupOperation::LINE_FREQUENCY>("GlobalSetupOperation::LINE_FREQUENCY");
        registerQueuedType<GlobalSetupOperation::EXT_REF_CLOCK>("GlobalSetupOperation::EXT_REF_CLOCK");
        registerQueuedType<GlobalSetupOperation::STORE_READINGS_TO>("GlobalSetupOperation::STORE_READINGS_TO");
        registerQueuedType<Quarl::usb::UsbDeviceInfo>("Quarl::usb::UsbDeviceInfo");
        registerQueuedType<MemorySetupOperation::TIMESTAMP_MODE>("MemorySetupOperation::TIMESTAMP_MODE");
        registerQueuedType<size_t>("size_t");
        registerQueuedType<InGuardMessage>("InGuardMessage");
        registerQueuedType<OperationBase::COUPLING>("OperationBase::COUPLING");
        registerQueuedType<InputImpedanceSettings::INPUT_Z>("InputImpedanceSettings::INPUT_Z");
        registerQueuedType<InputsOperation::INPUT_TYPE>("InputsOperation::INPUT_TYPE");
        registerQueuedType<InputsOperation::GUARD>("InputsOperation::GUARD");
        registerQueuedType<MathOperation::MATH_AVERAGE_TYPE>("MathOperation::MATH_AVERAGE_TYPE");
        registerQueuedType<MathOperation::MATH_REFERENCE_TYPE>("MathOperation::MATH_REFERENCE_TYPE");
        registerQueuedType<TriggerSetupOperation::INITIATE_CONTINUOUS_MODE>(
            "TriggerSetupOperation::INITIATE_CONTINUOUS_MODE");
        registerQueuedType<TriggerSetupOperation::FILTER_SETTINGS>("TriggerSetupOperation::FILTER_SETTINGS");
        registerQueuedType<TriggerSetupOperation::SLOPE_SETTINGS>("TriggerSetupOperation::SLOPE_SETTINGS");
        registerQueuedType<TriggerSetupOperation::EXTERNAL_EDGE>("TriggerSetupOperation::EXTERNAL_EDGE");
        registerQueuedType<TriggerSetupOperation::TRIGGER_MODEL>("TriggerSetupOperation::TRIGGER_MODEL");
        registerQueuedType<TriggerSetupOperation::LIVE_TRIGGER_EVENT>("TriggerSetupOperation::LIVE_TRIGGER_EVENT");
        registerQueuedType<TriggerSettings::TRIGGER_LAYER>("TriggerSettings::TRIGGER_LAYER");
        registerQueuedType<TriggerSettings::EVENT_SOURCE>("TriggerSettings::EVENT_SOURCE");
        registerQueuedType<TriggerOutput::TRIGGER_OUTPUT>("TriggerOutput::TRIGGER_OUTPUT");
        registerQueuedType<TriggerOutput::POLARITY>("TriggerOutput::POLARITY");
        return true;
    }();
    Q_UNUSED(registered)
}

void setHighSpeedCondition(HighSpeed::HIGHSPEED_FLAG flag, bool value)
{
    // Without a gate the condition is dropped, not remembered for later.
    if (HighSpeed::m_pInstance != nullptr)
        HighSpeed::m_pInstance->set(flag, value);
}

} // namespace

IoManager::IoManager()
{
    // Registration comes before the first connection that may carry one of these types to another
    // thread.
    registerMetaTypes();
    m_pRfMutex = new std::mutex;
    m_pRfSensor = new RfPowerSensor;
    m_pThread = new QThread;
    // One storage thread serves the record requests in the order they came:
    // a comment or the index removal never overtakes a deletion asked before.
    m_storagePool.setMaxThreadCount(1);
    connect(m_pThread, &QThread::started, this, &IoManager::onStart);
    // Everything the thread created is released on the thread itself once
    // its loop has ended: a timer or call of the manager still due then
    // (the model number's requery) no longer runs on what was released.
    connect(m_pThread, &QThread::finished, this, &IoManager::releaseResources, Qt::DirectConnection);
    announceThreadEnd(m_pThread);
    // From here on, posted calls and slots reached from other threads run on the I/O thread, and
    // only once its loop runs. The constructor itself still runs on the creating thread, so it
    // creates no timer or port.
    moveToThread(m_pThread);
    m_pRfSensor->moveToThread(m_pThread);
    m_pThread->setObjectName(QStringLiteral("IoManager"));
}

IoManager::~IoManager()
{
    // The order matters: the thread must have ended before its object is deleted, and the release
    // at its end still locks the RF mutex, so the mutex goes last.
    stopThread();
    delete m_pThread;
    delete m_pRfMutex;
}

// Nothing is ever terminated.
void IoManager::stopThread()
{
    if (m_pThread->isRunning()) {
        // Its loop is ended from within, so that the release after it sees
        // what this thread did before.
        invokeBlocking(this, [this] { m_pThread->quit(); });
        joinThread(m_pThread);
    } else {
        // A thread that is not running will emit no finished signal, so the release is done here.
        // It may already have run at the thread's end; that is harmless, because it leaves null
        // pointers behind.
        releaseResources();
    }
}

// Scales with the acknowledge time-out, including one set by the environment: with 200 ms there,
// the result is 600 ms.
int IoManager::longestListAnswer()
{
    constexpr int ANSWERS_PER_LIST = 3;
    return ANSWERS_PER_LIST * inguardAnswerTime(GuardCrossingPort::ACKNOWLEDGE_TIMEOUT_MS);
}

// Runs at the thread's end or directly from stopThread, so it must bear running twice and with
// nothing created yet. The USB callbacks are cleared and the storage jobs waited for while the
// port and queue still exist, and the run watch goes before the port it signals.
void IoManager::releaseResources()
{
    m_pUsbDevice.reset();
    Quarl::usb::UsbDevice::deviceAdded = nullptr;
    Quarl::usb::UsbDevice::deviceRemoved = nullptr;
    waitForPool(m_storagePool);
    delete m_pDisplayTimer;
    delete m_pTemperatureTimer;
    delete m_pFanTimer;
    delete m_pTimeStampTimer;
    delete m_pModelQueryTimer;
    m_pDisplayTimer = m_pTemperatureTimer = m_pFanTimer = m_pTimeStampTimer = m_pModelQueryTimer = nullptr;
    delete m_pRunWatch;
    m_pRunWatch = nullptr;
    delete m_pPort;
    m_pPort = nullptr;
    {
        // The sensor is deleted and its pointer cleared under the mutex, so that whoever holds the
        // mutex sees either a live sensor or null.
        std::lock_guard<std::mutex> lock(*m_pRfMutex);
        delete m_pRfSensor;
        m_pRfSensor = nullptr;
    }
    m_pQueue.reset();
}

void IoManager::startThread()
{
    // The priority is set after the start because setPriority has no effect on a thread that is
    // not running.
    m_pThread->start(QThread::InheritPriority);
    m_pThread->setPriority(QThread::NormalPriority);
}

void IoManager::onStart()
{
    initialize();
}

// The queue comes first, since the port's sink and the run watch are both built on it. An
// emulation mode chosen before the thread started was only stored, and is applied to the new queue
// here.
void IoManager::initialize()
{
    m_pQueue = QSharedPointer<MeasurementQueue>::create();
    m_pQueue->setEmulationMode(MeasurementQueue::EMULATION_MODE(m_emulationMode.load()));
    m_isAwaitingFirstModelReply = true;
    initializeGuardCrossingPort();
    // Firmware and start-up talk to the inguard only once the line has
    // settled; a port that did not open goes on at once.
    if (m_pPort->isSettling())
        connect(m_pPort, &GuardCrossingPort::communicationsReady, this, &IoManager::onCommunicationsReady);
    else
        postCall(this, &IoManager::onCommunicationsReady);
}

void IoManager::onCommunicationsReady()
{
    // Makes this step run once: a later communicationsReady must not repeat the start-up. When the
    // step was posted directly there is no connection and this does nothing.
    disconnect(m_pPort, &GuardCrossingPort::communicationsReady, this, &IoManager::onCommunicationsReady);
    // True means nothing is to be loaded and start-up goes on now; false means an update is
    // running and onFirmwareUpdateFinished will resume it.
    if (checkFirmwareUpdates())
        onResumeInitialization();
}

// Time-outs are set before the port is opened, and the signals are connected before startComms(),
// so that the first replies already find their receivers. A port that fails to open is only
// logged: the object stays and start-up goes on, to be ended by the model query's time-out if no
// reply comes.
void IoManager::initializeGuardCrossingPort()
{
    m_pPort = new GuardCrossingPort(QSharedPointer<MeasurementQueueSink>::create(m_pQueue));
    m_pPort->setUpdateModeDelay(m_updateModeDelay);
    m_pPort->setAcknowledgeTimeout(inguardAnswerTime(GuardCrossingPort::ACKNOWLEDGE_TIMEOUT_MS));
    m_pRunWatch = new RunWatch(m_pQueue, m_runDuration);
    m_pRunWatch->setMargin(inguardAnswerTime(RunWatch::MARGIN_MS));
    connect(m_pRunWatch, &RunWatch::runSilent, m_pPort, &GuardCrossingPort::onRunSilent);
    if (m_pPort->initialize())
        qDebug("IoManager::onInitialize: guard-crossing port ready...\n");
    else
        qDebug("IoManager::Initialize: guard-crossing port failed to open!");

    GuardCrossingPort* pPort = m_pPort;
    connect(pPort, &GuardCrossingPort::errorMessageResponse, this, &IoManager::onErrorResponse);
    connect(pPort, &GuardCrossingPort::triggerStateChange, this, &IoManager::onTriggerStateChange);
    connect(pPort, &GuardCrossingPort::inguardTemperatureResponse, this, &IoManager::onInguardTemperatureResponse);
    connect(pPort, &GuardCrossingPort::modelNumberResponse, this, &IoManager::onModelNumberResponse);
    connect(pPort, &GuardCrossingPort::activityResponse, this, &IoManager::activityResponse);
    connect(pPort, &GuardCrossingPort::lineFrequencyResponse, this, &IoManager::lineFrequencyResponse);
    connect(pPort, &GuardCrossingPort::calInfoResponse, this, &IoManager::calInfoResponse);
    connect(pPort, &GuardCrossingPort::adjustInfoResponse, this, &IoManager::adjustInfoResponse);
    connect(pPort, &GuardCrossingPort::calPointInfoResponse, this, &IoManager::calPointInfoResponse);
    connect(pPort, &GuardCrossingPort::adjustPointsListResponse, this, &IoManager::adjustPointsListResponse);
    connect(pPort, &GuardCrossingPort::adjustStepsListResponse, this, &IoManager::adjustStepsListResponse);
    connect(pPort, &GuardCrossingPort::selftestPointInfo, this, &IoManager::selftestPointInfo);
    connect(pPort, &GuardCrossingPort::selftestResult, this, &IoManager::selftestResult);
    connect(pPort, &GuardCrossingPort::selftestStepsListResponse, this, &IoManager::selftestStepsListResponse);
    connect(pPort, &GuardCrossingPort::digitizeStartAcquisition, this, &IoManager::digitizeStartAcquisition);
    connect(pPort, &GuardCrossingPort::digitizeCaptureProgress, this, &IoManager::digitizeCaptureProgress);
    connect(pPort, &GuardCrossingPort::runStopStateChange, this, &IoManager::onRunStopStateChange);
    connect(pPort, &GuardCrossingPort::noMoreDigitizedData, this, &IoManager::onNoMoreDigitizedData);

    // The function manager gets its acknowledgements straight from the port, not through this
    // object. It must exist by now, because the connections are made only here.
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        connect(pPort, &GuardCrossingPort::operationCompleteAcknowledged, pFunctions,
                &FunctionManager::onOperationCompleteAcknowledged);
        connect(pPort, &GuardCrossingPort::functionChangeCompleteAcknowledged, pFunctions,
                &FunctionManager::onFunctionChangeCompleteAcknowledged);
        connect(pPort, &GuardCrossingPort::triggerAcknowledged, pFunctions, &FunctionManager::onTriggerAcknowledged);
        connect(pPort, &GuardCrossingPort::inguardRangesConfirmed, pFunctions,
                &FunctionManager::onHardwareRangeChangeAcknowledged);
        // A range change waits for the report no more once it is lost.
        connect(pPort, &GuardCrossingPort::inguardRangesLost, pFunctions, &FunctionManager::onRangeChangeAcknowledged);
        connect(pPort, &GuardCrossingPort::transactionComplete, pFunctions, &FunctionManager::onIoTransactionComplete);
        connect(pPort, &GuardCrossingPort::transactionFailed, pFunctions, &FunctionManager::onIoTransactionFailed);
    }
    pPort->startComms();
}

// Picks at most one inguard and one FPGA image and starts loading them. Returns true when there is
// nothing to load, so the caller continues at once, and false when the port has taken over.
bool IoManager::checkFirmwareUpdates()
{
    const QDir download(Quarl::Paths::resolve(DOWNLOAD_DIRECTORY));
    auto firstEntry = [&download](QString const& filter) {
        // Whatever bears an image's name, so that what is no image is seen and refused.
        const QStringList names = download.entryList({filter}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
        // Sorted by name without regard to case, so of B.ldr and a.ldr the second is taken. The
        // other one is left in the directory.
        return names.isEmpty() ? QString() : download.absoluteFilePath(names.first());
    };
    m_inguardFirmwarePath = firstEntry(QStringLiteral("*.ldr"));
    m_fpgaFirmwarePath = firstEntry(QStringLiteral("*.hexout"));
    // An image that can never be loaded goes aside before anything is sent:
    // left in place it would stop every start-up. It is reported as any
    // damaged file is, with no box in the way of the panel.
    for (QString* pPath : {&m_inguardFirmwarePath, &m_fpgaFirmwarePath}) {
        const QString refusal = pPath->isEmpty() ? QString() : GuardCrossingPort::refusalOfImage(*pPath);
        if (refusal.isEmpty())
            continue;
        StoredFile::setAsideDamaged(*pPath, GuardCrossingPort::refusedImageText(*pPath, refusal));
        // With its path cleared the refused image takes no further part; a good image of the other
        // kind is still loaded.
        pPath->clear();
    }
    if (m_inguardFirmwarePath.isEmpty() && m_fpgaFirmwarePath.isEmpty())
        return true;
    // Queued, so the handler runs from the event loop after the port has returned from emitting,
    // not in the middle of its update code.
    connect(m_pPort, &GuardCrossingPort::firmwareUpdateFinished, this, &IoManager::onFirmwareUpdateFinished,
            Qt::QueuedConnection);
    FirmwareSplash::showUpdating();
    m_pPort->initializeUpdate(m_inguardFirmwarePath, m_fpgaFirmwarePath);
    return false;
}

// Loaded files go, so the next start does not load them again.
void IoManager::onFirmwareUpdateFinished()
{
    // Either path may be empty when only one kind of image was loaded; exists() is false for it
    // and nothing is removed.
    for (QString* pPath : {&m_inguardFirmwarePath, &m_fpgaFirmwarePath}) {
        if (QFile::exists(*pPath))
            QFile::remove(*pPath);
        pPath->clear();
    }
    QTimer::singleShot(m_firmwareResumeDelay, this, &IoManager::onResumeInitialization);
}

// Reached directly when there is no firmware, or after the update and its delay. Start-up then
// hangs on the model query, which ends by the reply or by the single-shot timer, whichever comes
// first.
void IoManager::onResumeInitialization()
{
    m_pPort->gotoNeutralMode();
    postCall(this, &IoManager::onModelNumberRequested);
    if (m_isAwaitingFirstModelReply) {
        // A silent inguard must not hold the power-on sequence forever.
        m_pModelQueryTimer = new QTimer(this);
        m_pModelQueryTimer->setSingleShot(true);
        connect(m_pModelQueryTimer, &QTimer::timeout, this, &IoManager::onModelQueryTimeout);
        m_pModelQueryTimer->start(m_modelQueryTimeout);
    }
}

void IoManager::onModelNumberRequested()
{
    sendLiveCommand(MODEL_NUMBER_QUERY);
}

// The first reply completes the start-up: 1 and 2 name the two models, while any other value, such
// as 0 or 3, gives MODEL_UNKNOWN. Later replies are passed on as plain numbers, and so is a first
// reply that arrives after the time-out, so it cannot start the initialization again.
void IoManager::onModelNumberResponse(int value)
{
    if (!m_isAwaitingFirstModelReply) {
        emit modelNumberResponse(value);
        return;
    }
    const Capabilities::MODEL_NUMBER model = value == 1 ? Capabilities::MODEL_6130A
                                           : value == 2 ? Capabilities::MODEL_6170A
                                                        : Capabilities::MODEL_UNKNOWN;
    finishModelQuery(model);
}

void IoManager::onModelQueryTimeout()
{
    // The reply may have won the race; finishing a second time would emit continueInitialization
    // twice.
    if (!m_isAwaitingFirstModelReply)
        return;
    postError(MODEL_QUERY_TIMEOUT_ERROR);
    finishModelQuery(Capabilities::MODEL_UNKNOWN);
}

// The common end of reply and time-out. The flag is cleared first to shut out the other one, and
// the model is stored before the signal, so that the steps it sets off find it in Capabilities.
void IoManager::finishModelQuery(Capabilities::MODEL_NUMBER model)
{
    m_isAwaitingFirstModelReply = false;
    if (m_pModelQueryTimer != nullptr)
        m_pModelQueryTimer->stop();
    if (Capabilities* pCapabilities = Capabilities::m_pInstance)
        pCapabilities->setModelNumberAsEnumeration(model);
    emit continueInitialization();
}

// The order carries dependencies: the queue is initialized before the parts that follow, and
// initializeTimers must come before startHardwareMonitoring, which starts timers created there.
// initializationComplete is emitted last, when all the steps have run.
void IoManager::onContinueInitialization()
{
    initializeMeasurementQueue();
    initializeGlobalSetup();
    // The record and zero requests are relayed from here as well.
    initializeStorageRelays();
    initializeDateTime();
    initializeLookAndFeel();
    initializeInputs();
    initializeZero();
    initializeMath();
    initializeDcv();
    initializeAcv();
    initializeAci();
    initializeOhms();
    initializePrt();
    initializeDigitization();
    initializeTriggers();
    initializeCapacitance();
    initializeFrequencyCounter();
    initializeRfPower();
    initializeThermocouple();
    initializeAciShunt();
    initializeDciShunt();
    initializeAdjust();
    initializeTimers();
    initializeStorage();
    initializeHighSpeed();
    initializeSelfTest();
    startHardwareMonitoring();
    emit initializationComplete();
}

// setDisplay does nothing if the display already counts as on, whereas enableStatistics passes its
// value on to the queue each time.
void IoManager::initializeMeasurementQueue()
{
    m_pQueue->initialize();
    setDisplay(true);
    enableStatistics(true);
}

void IoManager::initializeTimers()
{
    // The timers are created on this thread, which is needed because a QTimer can be started and
    // stopped only from the thread it lives in. Of the four, only the display timer starts here;
    // the others wait for startHardwareMonitoring.
    auto makeTimer = [this](int interval, void (IoManager::*slot)()) {
        auto* pTimer = new QTimer(this);
        pTimer->setInterval(interval);
        connect(pTimer, &QTimer::timeout, this, slot);
        return pTimer;
    };
    m_pDisplayTimer = makeTimer(DISPLAY_REFRESH_MS, &IoManager::onDisplayRefresh);
    m_pDisplayTimer->start();
    m_pTemperatureTimer = makeTimer(TEMPERATURE_CHECK_MS, &IoManager::onDevorizeTemperatureRequest);
    Quarl::fgpio::FgpIoRearFan().clearState();
    m_pFanTimer = makeTimer(FAN_CHECK_MS, &IoManager::onRearFanCheck);
    m_pTimeStampTimer = makeTimer(TIME_STAMP_MS, &IoManager::onSendDateTimeStamp);
}

void IoManager::initializeHighSpeed()
{
    // The gate emits while holding its mutex, on whichever thread changed it. The queued
    // connection moves the sequence to the I/O thread, so it neither runs under that lock nor
    // holds up the caller.
    if (HighSpeed* pHighSpeed = HighSpeed::m_pInstance)
        connect(pHighSpeed, &HighSpeed::highSpeed, this, &IoManager::onHighSpeedSequence, Qt::QueuedConnection);
}

// The posted calls give the first values without waiting a whole interval. The temperature timer
// repeats the devorize board's check only; the inguard's temperature is requested here separately.
void IoManager::startHardwareMonitoring()
{
    postCall(this, &IoManager::onSendDateTimeStamp);
    postCall(this, &IoManager::onInguardTemperatureRequest);
    postCall(this, &IoManager::onDevorizeTemperatureRequest);
    m_pTemperatureTimer->start();
    m_pFanTimer->start();
    m_pTimeStampTimer->start();
}

// ---------------------------------------------------------------- display

void IoManager::onDisplayRefresh()
{
    // While the display is off the queue is not even asked for changes.
    if (!m_isDisplayEnabled || !m_pQueue->hasChanged())
        return;
    // Copied once so that both tests below judge the same mode, even if it is switched during the
    // refresh. With DISPLAY_NONE the values are skipped, but readingComplete is still emitted.
    const DISPLAY_MODE mode = m_displayMode;
    if (mode != DISPLAY_NONE) {
        const SINGLE_MEASUREMENT primary = m_pQueue->primaryMeasurement();
        emit primaryReadingChanged(primary.value, primary.rangeIndex);
        if (mode == DISPLAY_PRIMARY_AND_SECONDARY) {
            const SINGLE_MEASUREMENT secondary = m_pQueue->secondaryMeasurement();
            emit secondaryReadingChanged(secondary.value, secondary.rangeIndex);
        }
    }
    emit readingComplete();
}

// Returns true only if the state really changed. The exchange succeeds just when the flag holds
// the opposite of the request, so of two threads asking for the same change one carries it out and
// the other gets false.
bool IoManager::setDisplay(bool on)
{
    bool expected = !on;
    if (!m_isDisplayEnabled.compare_exchange_strong(expected, on))
        return false;
    // The condition is stated the other way round: a display switched on holds the fast mode off.
    setHighSpeedCondition(HighSpeed::HS_DISPLAY_OFF, !on);
    if (on) {
        PromptEvent::postPrompt(STR_NULL, 0);
    } else {
        PromptEvent::postPrompt(STR_DISPLAY_OFF, 0);
        blankReadings();
    }
    return true;
}

// The caller gives pRanges away and must not use it after the call; with no port it is deleted
// here. setDisplayRanges follows the same rule for both of its arguments.
void IoManager::setPrimaryDisplayRange(DevorizeRanges* pRanges)
{
    // Before the port is open there is no formatter to take the copy.
    if (m_pPort != nullptr)
        m_pPort->setPrimaryDisplayRange(pRanges);
    else
        delete pRanges;
}

void IoManager::setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary)
{
    if (m_pPort != nullptr) {
        m_pPort->setDisplayRanges(pPrimary, pSecondary);
    } else {
        delete pPrimary;
        delete pSecondary;
    }
}

unsigned IoManager::measurementsQueued() const
{
    // The stored count is an atomic of the queue: read without its lock. The
    // queue exists from the thread's start, before the model can ask.
    return m_pQueue ? m_pQueue->numberOfMeasurements() : 0;
}

// Sends a not-a-number value with range 0 for both readings, so the last values do not linger once
// the display is off.
void IoManager::blankReadings()
{
    emit primaryReadingChanged(MeasurementStatus::scpiNan(), 0);
    emit secondaryReadingChanged(MeasurementStatus::scpiNan(), 0);
}

// The mode is stored in any case, since the queue may not exist yet; initialize() then applies the
// stored value.
void IoManager::setEmulationMode(int mode)
{
    m_emulationMode = mode;
    if (m_pQueue)
        m_pQueue->setEmulationMode(MeasurementQueue::EMULATION_MODE(mode));
}

// Like the display, running statistics keep the fast mode off, so the condition is the inverse of
// the request. The flag is kept even when there is no queue to pass it to.
void IoManager::enableStatistics(bool on)
{
    setHighSpeedCondition(HighSpeed::HS_STATISTICS_OFF, !on);
    m_isStatisticsEnabled = on;
    if (m_pQueue)
        m_pQueue->enableStatistics(on);
}

// ---------------------------------------------------------------- monitoring

void IoManager::onDevorizeTemperatureRequest()
{
    // The node holds one number of millidegrees; anything else standing
    // there is not read (and never waited on).
    const QString path = Quarl::Paths::resolve(DEVORIZE_TEMPERATURE_FILE);
    QByteArray text;
    const storedfiles::ReadResult result = StoredFile::read(path, MAX_TEMPERATURE_TEXT, text);
    // A system without this sensor is no error: nothing is reported and the last temperature stays
    // as it was.
    if (result == storedfiles::ReadResult::MISSING)
        return;
    bool isNumber = false;
    // Only the first line counts. The text "45123" followed by a line feed becomes 45123
    // millidegrees, which the scaling below turns into 45.123 degrees.
    const double millidegrees = QString::fromLatin1(text.left(text.indexOf('\n'))).trimmed().toDouble(&isNumber);
    if (result == storedfiles::ReadResult::DAMAGED || !isNumber) {
        // Once a run: the node is asked every minute.
        if (!m_isDevorizeTemperatureDamageReported.exchange(true))
            StoredFile::reportDamaged(path, QStringLiteral("holds no temperature"));
    }
    if (result == storedfiles::ReadResult::DAMAGED)
        return;
    const float celsius = float(millidegrees * 0.001);
    // Strictly above the limit, so a value equal to it raises nothing. The error is posted at
    // every check for as long as the board stays too hot.
    if (celsius > DEVORIZE_TEMPERATURE_LIMIT)
        postError(DEVORIZE_TEMPERATURE_ERROR, language::translateToString(STR_ERROR_HIGH_TEMPERATURE_DEVORIZE));
    m_devorizeTemperature = celsius;
}

void IoManager::onInguardTemperatureRequest()
{
    sendLiveCommand(INGUARD_TEMPERATURE_QUERY);
}

// Judged per reply like the devorize board's value, with the reading stored whether or not it
// raised an error.
void IoManager::onInguardTemperatureResponse(float temperature)
{
    if (temperature > INGUARD_TEMPERATURE_LIMIT)
        postError(INGUARD_TEMPERATURE_ERROR, language::translateToString(STR_ERROR_HIGH_TEMPERATURE_INGUARD));
    m_inguardTemperature = temperature;
}

void IoManager::onRearFanCheck()
{
    Quarl::fgpio::FgpIoRearFan fan;
    Quarl::fgpio::FgpIoRearFan::FAN_STATE state = Quarl::fgpio::FgpIoRearFan::FAN_NORMAL;
    // A state that could not be read is not taken for a fault. The clearing below happens in
    // either case, so the next check does not start from this one's result.
    if (isSuccess(fan.state(state)) && state == Quarl::fgpio::FgpIoRearFan::FAN_FAULT)
        postError(FAN_ERROR, language::translateToString(STR_ERROR_LOW_FAN_SPEED));
    fan.clearState();
}

void IoManager::onSendDateTimeStamp()
{
    sendLiveCommand(DATE_TIME_STAMP, InGuardCommands::dateTimeStampSeconds(Quarl::Clock::system().now().toUTC()));
}

// A new reference clock: the next trigger-state word reports the clock's
// warning afresh.
void IoManager::onExternalReferenceClockChanged(GlobalSetupOperation::EXT_REF_CLOCK extRefClock)
{
    // Forgets that the warning was reported: 0x120 becomes 0x020, so a next word with bit 8 set
    // counts as a change and is notified again.
    m_triggerFlags &= uint16_t(~EXTERNAL_REFERENCE_CLOCK_BIT);
    postSelector(InGuardSelectors::EXT_REF_CLOCK_SELECTOR, extRefClock);
}

// Answers from the remembered flags: true from the word that sets bit 5 until a word that clears
// it.
bool IoManager::isTriggerTooFast() const
{
    return (m_triggerFlags & TRIGGER_TOO_FAST_BIT) != 0;
}

void IoManager::onTriggerStateChange(uint16_t triggerStateValue)
{
    if (triggerStateValue != m_triggerState) {
        m_triggerState = triggerStateValue;
        emit triggerStateChange(triggerStateValue);
    }
    // Called even when the word is unchanged, because a change of reference clock clears a
    // remembered bit and the same word must then report it again. Moving this into the test above
    // would lose that warning.
    notifyTriggerFlags(triggerStateValue);

    // The sub-state is notified only when it changes. The word 0x0101 gives 1, so waiting is true
    // and idle false; 0 gives the reverse, and values above 2 make both false.
    const uint16_t subState = triggerStateValue & TRIGGER_SUB_STATE_MASK;
    if (subState != m_triggerSubState) {
        m_triggerSubState = subState;
        ViewHooks::notifyOperationalCondition(TRIGGER_WAITING, subState == 1 || subState == 2);
        ViewHooks::notifyOperationalCondition(TRIGGER_IDLE, subState == 0);
    }
}

// Compares the word with the remembered flags bit by bit and reports just the differences. With
// 0x020 remembered and 0x100 arriving, bit 8 is reported as set and bit 5 as cleared, and 0x100 is
// remembered. Bits without a table row are not tracked here.
void IoManager::notifyTriggerFlags(uint16_t triggerStateValue)
{
    for (TRIGGER_FLAG const& flag : s_triggerFlags) {
        const bool isSet = (triggerStateValue & flag.bit) != 0;
        if (isSet == ((m_triggerFlags & flag.bit) != 0))
            continue;
        // Flipping is enough, since the bit is known to differ; the other remembered bits stay as
        // they are.
        m_triggerFlags ^= flag.bit;
        switch (flag.kind) {
        case QUESTIONABLE:
            ViewHooks::notifyQuestionableCondition(flag.condition, isSet);
            break;
        case OPERATIONAL:
            // The clock warning goes out twice, as a signal for the program and as a condition for
            // the remote status.
            if (flag.bit == EXTERNAL_REFERENCE_CLOCK_BIT)
                emit externalRefClockWarning(isSet);
            ViewHooks::notifyOperationalCondition(flag.condition, isSet);
            break;
        case MEASUREMENT_IN_PROGRESS:
            ViewHooks::notifyMeasurementInProgress(isSet);
            break;
        }
    }
}

// Turns an inguard error into a posted one. Number 514 gives -26620 with the translated text, 258
// gives -22455 with the inguard's text, 527 has no row and gives -26622 with "Error (0x020f): "
// before the text, and 300 gives -22466.
void IoManager::onErrorResponse(InGuardMessage::ERR_MESSAGE error)
{
    // Control characters could forge lines of the log or the error line.
    const QString inguardText = InGuardReplies::printableText(error.text);
    const auto row = std::find_if(std::begin(s_inguardErrors), std::end(s_inguardErrors),
                                  [&](INGUARD_ERROR const& known) { return known.number == error.errorNumber; });
    if (row != std::end(s_inguardErrors))
        postError(row->code, row->text == STR_NULL ? inguardText : language::translateToString(row->text));
    else if (error.errorNumber >= FIRST_SUBSYSTEM_ERROR)
        postError(SUBSYSTEM_ERROR, QStringLiteral("Error (%1): %2")
                                       .arg(QStringLiteral("0x%1").arg(error.errorNumber, 4, 16, QLatin1Char('0')),
                                            inguardText));
    else
        postError(OTHER_INGUARD_ERROR, inguardText);
}

// ---------------------------------------------------------------- commands

void IoManager::postCommand(unsigned short type, double value)
{
    // A command the builder refuses yields no message, so nothing reaches the port. The port is
    // used without a check here and in sendLiveCommand, so both may be called only while it
    // exists.
    if (auto message = InGuardCommands::buildOrReport(type, value))
        m_pPort->postMessage(message->payload(), type);
}

void IoManager::sendLiveCommand(unsigned short type, double value)
{
    if (auto message = InGuardCommands::buildOrReport(type, value))
        m_pPort->sendMessage(message->payload(), type);
}

} // namespace Kestrune
