/*
 * Owns the measurement functions and secondary operations, and runs the commands sent to them. An
 * action enters a ring through onAction(), onExecuteAction() runs the head, and its sender is
 * answered at once or when completeAwaited() gets the matching acknowledgement. A function change
 * disables the old operation, sets m_isFunctionChangeLocked and finishes in a queued slot; the end
 * of its I/O transaction asks for the unlock. While the lock is set, change requests return
 * MR_OPERATION_BUSY, which keeps an action at the head of the ring. initialize() must come first,
 * since it builds the operations and connects the signals.
 */
#include "FunctionManager.h"

#include "AnalyzeOperation.h"
#include "DigitizeRangeStatusAction.h"
#include "Errors.h"
#include "FrontPanelControl.h"
#include "HighSpeedGate.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "MeasurementIo.h"
#include "MoreFunctionsOperation.h"
#include "QueuedType.h"
#include "RangeStatusAction.h"
#include "RemoteTrigger.h"
#include "ViewHooks.h"
#include "ZeroOperation.h"
#include "language/Language.h"
#include "primary/AciOperation.h"
#include "primary/AciShuntOperation.h"
#include "primary/AcvOperation.h"
#include "primary/AdjustOperation.h"
#include "primary/CapacitanceOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DcvOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/SelfTestOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LastSettings.h"
#include "setup/MemorySetupOperation.h"
#include "setup/RemotePorts.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSetupOperation.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Kestrune {

namespace {

// Milliseconds before an action that was busy for a reason other than the function lock is run
// again; setActionRetryInterval() replaces it.
constexpr int DEFAULT_ACTION_RETRY_INTERVAL_MS = 10;

bool carriesAnyOf(QVector<quint16> const& carried, std::initializer_list<MESSAGE_TYPE> types)
{
    return std::any_of(types.begin(), types.end(), [&carried](MESSAGE_TYPE type) { return carried.contains(type); });
}

// Whether the inguard's answers to a list that carried these message types
// complete an awaited request of this kind. Operation-complete and trigger
// requests, and self-test steps, are answered apart from the lists.
bool isAnsweredByList(CommandAction::PENDING_REMOTE_ACTION kind, QVector<quint16> const& carried)
{
    // A list holding just SEND_BEGIN_TOKEN and SEND_END_TOKEN completes nothing here, while one
    // that also holds FUNCTION_CHANGE_TOKEN completes a range change, a function change and an
    // adjust-ready request. Kinds that fall to the default are left waiting by
    // onIoTransactionFailed().
    switch (kind) {
    case CommandAction::PENDING_RANGE_CHANGE:
        // Every list that changes a setting is answered with the ranges.
        return std::any_of(carried.begin(), carried.end(),
                           [](quint16 type) { return type != SEND_BEGIN_TOKEN && type != SEND_END_TOKEN; });
    case CommandAction::PENDING_FUNCTION_CHANGE:
    case CommandAction::PENDING_ADJUST_READY:
        return carriesAnyOf(carried, {FUNCTION_CHANGE_TOKEN});
    case CommandAction::PENDING_ZERO:
        return carriesAnyOf(carried, {ZERO_REQUEST});
    case CommandAction::PENDING_ADJUST_ACTIVITY:
        return carriesAnyOf(carried, {ADJUST_VALUE, CLEAR_CERTIFIED_STORES, COPY_CERTIFIED_STORES_TO_BASELINE});
    case CommandAction::PENDING_CAL_POINT_INFO:
        return carriesAnyOf(carried, {CAL_QUERY});
    default:
        return false;
    }
}

// Indexed by FUNCTION, so the order must match the appends in createOperations(): entry 5 is the
// digitize title, and m_primaryOperations holds the DigitizeOperation at 5.
constexpr std::array<INTERNATIONAL_STRING, FunctionManager::PRIMARY_FUNCTION_COUNT> PRIMARY_TITLES = {
    STR_FUNCTION_TITLE_DCV,
    STR_FUNCTION_TITLE_DCI,
    STR_FUNCTION_TITLE_ACV,
    STR_FUNCTION_TITLE_ACI,
    STR_FUNCTION_TITLE_OHMS,
    STR_FUNCTION_TITLE_DIGITIZE,
    STR_FUNCTION_TITLE_CAPACITANCE,
    STR_FUNCTION_TITLE_FREQUENCY_COUNTER,
    STR_FUNCTION_TITLE_RF_POWER,
    STR_FUNCTION_TITLE_PRT,
    STR_FUNCTION_TITLE_THERMOCOUPLE,
    STR_FUNCTION_TITLE_DCI_EXT_SHUNT,
    STR_FUNCTION_TITLE_ACI_EXT_SHUNT,
    STR_FUNCTION_TITLE_CALIBRATION,
    STR_FUNCTION_TITLE_SELFTEST,
};

// Wraps a code as a short, the type CommandAction::synchronize() uses for MR_OK, so a sender sees
// the same type for a code however its request ends.
QVariant resultCode(MRESULT code)
{
    return QVariant::fromValue<short>(code);
}

// The queries name the next function once it is enabled, a turn of the loop
// later, long before the I/O side has it and the inguard measures it: from
// here on no reading of the function left is answered.
void leaveFunctionReadings()
{
    if (MeasurementIo* pIo = MeasurementIo::ioManager())
        pIo->leaveFunction();
}

// Needs an active primary operation, which is used without a null test; both callers rule out
// FN_NONE first. The lock comes before setDisabled(), so anything that call sets off already finds
// function changes refused.
void leaveActivePrimaryOperation(FunctionManager& manager)
{
    manager.lockFunctionChanges();
    manager.activePrimaryOperation()->setDisabled();
    leaveFunctionReadings();
}

// Wraps at the end of the ring: were the capacity 8, index 6 would lead to 7 and index 7 back to
// 0.
unsigned nextRingIndex(unsigned index)
{
    return (index + 1) % FunctionManager::ACTION_RING_CAPACITY;
}

} // namespace

FunctionManager::FunctionManager(QObject* parent)
    : QObject(parent)
{
    // Single shot, because a busy run in onExecuteAction() starts the timer anew; a repeating
    // timer would go on firing after the action had gone through.
    m_actionRetryTimer.setSingleShot(true);
    m_actionRetryTimer.setInterval(DEFAULT_ACTION_RETRY_INTERVAL_MS);
    connect(&m_actionRetryTimer, &QTimer::timeout, this, &FunctionManager::onExecuteAction);
}

FunctionManager::~FunctionManager()
{
    freeLists();
    // Actions still queued are dropped without running.
    while (!isActionRingEmpty()) {
        const unsigned read = m_actionReadIndex.load(std::memory_order_acquire);
        delete m_actionRing[read];
        m_actionReadIndex.store(nextRingIndex(read), std::memory_order_release);
    }
}

void FunctionManager::initialize()
{
    try {
        // The fixed-width types of the signals that cross to the I/O thread.
        registerQueuedType<uint8_t>("uint8_t");
        registerQueuedType<int8_t>("int8_t");
        registerQueuedType<uint32_t>("uint32_t");
        registerQueuedType<FUNCTION>("FunctionManager::FUNCTION");
        registerQueuedType<SUB_FUNCTION>("FunctionManager::SUB_FUNCTION");
        // Qt looks up a queued argument's type by the name spelled in the signal, so MRESULT is
        // registered both bare and with its namespace.
        registerQueuedType<MRESULT>("MRESULT");
        registerQueuedType<MRESULT>("Kestrune::MRESULT");
        registerQueuedType<CMD_ACTION_PTR>("CMD_ACTION_PTR");
        registerQueuedType<ADJUST_ENTRY>("FunctionManager::ADJUST_ENTRY");
        registerQueuedType<RemoteTrigger::REMOTE_TRIGGER>("RemoteTriggerAction::REMOTE_TRIGGER");
        registerQueuedType<RemoteTrigger::TRIGGER_EVENT>("RemoteTriggerAction::TRIGGER_EVENT");

        LastSettings::holdChanges();
        // The lists must be filled before the steps below: the two initialize() loops and the
        // connection helpers walk them.
        createOperations();
        for (SecondaryOperation* pOperation : qAsConst(m_secondaryOperations))
            pOperation->initialize();
        for (PrimaryOperation* pOperation : qAsConst(m_primaryOperations))
            pOperation->initialize();
        initializeIoManagerConnections();
        initializeOperationConnections();
        initializeFrontPanelConnections();
        if (ShuntPropertyList* pShunts = ShuntPropertyList::m_pInstance)
            pShunts->initialize();

        // The model starts locked: until unlockFunctionChanges() runs, function requests return
        // MR_OPERATION_BUSY, and an action that passes this on stays at the head of the ring.
        m_isFunctionChangeLocked = true;
        m_awaited.clear();
        if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
            pHighSpeed->set(HighSpeedGate::HS_REMOTE_CONTROL, m_isInRemote);
        // Connected before LastSettings::restore() gets the manager, since a signal emitted
        // without a connection is lost.
        initializeActionConnections();
        m_lastPrimaryFunction = LastSettings::restore(*this);
        if (ViewHooks::instance(ViewHooks::REMOTE_MANAGER) != nullptr)
            initializeRemoteManagerConnections();
    } catch (std::exception const& exception) {
        // Whichever step threw, both lists are emptied, so primaryOperation() and
        // secondaryOperation() answer null instead of handing out half-initialized operations.
        KESTRUNE_POST_EXCEPTION(exception);
        freeLists();
    }
}

void FunctionManager::createOperations()
{
    // The trigger setup is created first but takes its SUB_FUNCTION place.
    auto triggerSetup = std::make_unique<TriggerSetupOperation>();
    m_secondaryOperations.append(new InputsOperation);
    m_secondaryOperations.append(new ZeroOperation);
    m_secondaryOperations.append(new MathOperation);
    m_secondaryOperations.append(new AnalyzeOperation);
    m_secondaryOperations.append(new GlobalSetupOperation);
    m_secondaryOperations.append(new MemorySetupOperation);
    // Once appended, the object belongs to the list, and m_pTriggerSetupOperation is a plain
    // second pointer to it, which freeLists() clears without a delete of its own.
    m_pTriggerSetupOperation = triggerSetup.release();
    m_secondaryOperations.append(m_pTriggerSetupOperation);
    m_secondaryOperations.append(new MoreFunctionsOperation);

    // Each append takes the next FUNCTION number, because primaryOperation() uses the enum value
    // as the list index. An operation inserted in the middle would shift those after it.
    m_primaryOperations.append(new DcvOperation);
    m_primaryOperations.append(new DciOperation);
    m_primaryOperations.append(new AcvOperation);
    m_primaryOperations.append(new AciOperation);
    m_primaryOperations.append(new OhmsOperation);
    m_primaryOperations.append(new DigitizeOperation);
    m_primaryOperations.append(new CapacitanceOperation);
    m_primaryOperations.append(new CounterOperation);
    m_primaryOperations.append(new RfPowerOperation);
    m_primaryOperations.append(new PrtOperation);
    m_primaryOperations.append(new ThermocoupleOperation);
    m_primaryOperations.append(new DciShuntOperation);
    m_primaryOperations.append(new AciShuntOperation);
    m_primaryOperations.append(new AdjustOperation);
    m_primaryOperations.append(new SelfTestOperation);
}

// Every model change reaches the inguard through the I/O manager's thread, in
// the order it was emitted.
void FunctionManager::initializeIoManagerConnections()
{
    // The link is optional: without one installed, nothing is connected here.
    if (auto link = MeasurementIoLinks::installed().functionManager)
        link(this, m_primaryOperations, m_secondaryOperations);
}

void FunctionManager::initializeOperationConnections()
{
    // Signal-to-signal connections: a listener connects once to the manager and hears of a change
    // in whichever operation it happens.
    for (PrimaryOperation* pOperation : qAsConst(m_primaryOperations))
        connect(pOperation, &PrimaryOperation::primaryOperationChanged, this, &FunctionManager::primaryFunctionChanged);
    for (SecondaryOperation* pOperation : qAsConst(m_secondaryOperations))
        connect(pOperation, &SecondaryOperation::secondaryOperationChanged, this,
            &FunctionManager::secondaryFunctionChanged);
}

void FunctionManager::initializeFrontPanelConnections()
{
    // A cross-cast: FrontPanelControl is not a QObject itself, so the panel can be connected only
    // if its concrete class is one too. A missing panel gives null here as well.
    auto* pFrontPanel = dynamic_cast<QObject*>(FrontPanelControl::panel());
    if (pFrontPanel == nullptr)
        return;
    // Unlocking makes a round trip: the end of a function change signals the panel, and the
    // panel's unlockFunction signal lifts the lock through onUnlockFunction(). These names are
    // resolved at run time, so renaming a signal or slot breaks the connection without a compile
    // error.
    connect(this, SIGNAL(unlockFrontPanel()), pFrontPanel, SLOT(onUnlockFrontPanel()), Qt::QueuedConnection);
    connect(pFrontPanel, SIGNAL(unlockFunction()), this, SLOT(onUnlockFunction()));
}

void FunctionManager::initializeActionConnections()
{
    // localAction, emitted on the manager's thread, fills the ring directly, while executeAction
    // is queued: onExecuteAction() emits it again after an action has run, and a direct call would
    // recurse through the whole ring instead of giving the event loop a turn between actions.
    connect(this, &FunctionManager::localAction, this, &FunctionManager::onAction);
    connect(this, &FunctionManager::executeAction, this, &FunctionManager::onExecuteAction, Qt::QueuedConnection);
    // Queued, so a request can return MR_PENDING to its caller before the new function is enabled.
    connect(this, &FunctionManager::completePrimaryFunctionChange, this,
        &FunctionManager::onCompletePrimaryFunctionChange, Qt::QueuedConnection);
    connect(this, &FunctionManager::rangeChangeAcknowledged, this, &FunctionManager::onRangeChangeAcknowledged);
    connect(this, &FunctionManager::zeroActionAcknowledged, this, &FunctionManager::onZeroActionAcknowledged);
}

void FunctionManager::initializeRemoteManagerConnections()
{
    // Queued, so onAction() runs on the manager's own thread whichever thread emitted the signal.
    // The type is spelled with its namespace because Qt compares the two signatures as text.
    connect(ViewHooks::instance(ViewHooks::REMOTE_MANAGER), SIGNAL(remoteAction(Kestrune::CMD_ACTION_PTR)), this,
        SLOT(onAction(Kestrune::CMD_ACTION_PTR)), Qt::QueuedConnection);
}

void FunctionManager::freeLists()
{
    // The manager owns the operations in both lists. Clearing the lists makes a second call
    // harmless, as when the destructor follows an initialize() that failed.
    qDeleteAll(m_primaryOperations);
    m_primaryOperations.clear();
    qDeleteAll(m_secondaryOperations);
    m_secondaryOperations.clear();
    m_pTriggerSetupOperation = nullptr;
}

PrimaryOperation* FunctionManager::primaryOperation(FUNCTION fn) const
{
    // A number outside the list gives null, as does any number while the list is empty, before
    // createOperations() or after freeLists().
    return fn >= 0 && fn < m_primaryOperations.size() ? m_primaryOperations.at(fn) : nullptr;
}

SecondaryOperation* FunctionManager::secondaryOperation(SUB_FUNCTION fn) const
{
    return fn >= 0 && fn < m_secondaryOperations.size() ? m_secondaryOperations.at(fn) : nullptr;
}

PrimaryOperation* FunctionManager::activePrimaryOperation() const
{
    return primaryOperation(m_activePrimaryFunction);
}

std::string FunctionManager::remoteFunctionName() const
{
    PrimaryOperation const* pActive = activePrimaryOperation();
    return pActive != nullptr ? pActive->remoteFunctionName().toStdString() : std::string();
}

SecondaryOperation* FunctionManager::activeSecondaryOperation() const
{
    return secondaryOperation(m_activeSecondaryFunction);
}

bool FunctionManager::isMathAvailable() const
{
    // Three functions exclude math; the answer is therefore also true while the active function is
    // FN_NONE, as between a reset and the DC volts that follow it.
    return m_activePrimaryFunction != FN_DIGITIZE && m_activePrimaryFunction != FN_ADJUST
        && m_activePrimaryFunction != FN_SELF_TEST;
}

bool FunctionManager::isHighSpeedFunction(FUNCTION fn)
{
    // Rests on the enum order: DC volts to digitize are entries 0 to 5 of PRIMARY_TITLES, and
    // capacitance, entry 6, is outside. A function added between them would count as high speed
    // too.
    return fn >= FN_DCV && fn <= FN_DIGITIZE;
}

bool FunctionManager::isZeroingAllowed(FUNCTION fn)
{
    // Functions without zeroing are refused first, and ohms is decided by its mode alone. For the
    // others scanning forbids zeroing; with scanning off and input routing disabled, DC volts
    // gives false and RF power true.
    switch (fn) {
    case FN_COUNTER:
    case FN_PRT:
    case FN_ADJUST:
    case FN_SELF_TEST:
        return false;
    case FN_OHMS: {
        // True ohms cancels offsets by itself.
        OhmsOperation const* pOhms = OhmsOperation::instance();
        return pOhms == nullptr || !pOhms->isTrueOhms();
    }
    default:
        break;
    }
    InputsOperation const* pInputs = InputsOperation::instance();
    if (pInputs == nullptr)
        return true;
    if (pInputs->isScan())
        return false;
    // Without input routing only the RF sensor zeroes.
    return !pInputs->isRoutingDisabled() || fn == FN_RF_POWER;
}

INTERNATIONAL_STRING FunctionManager::primaryTitle(FUNCTION fn)
{
    // The range is tested here because the array's operator[] makes no check of its own.
    return fn >= 0 && fn < PRIMARY_FUNCTION_COUNT ? PRIMARY_TITLES[fn] : STR_NULL;
}

QString FunctionManager::translatedPrimaryTitle(FUNCTION fn)
{
    return language::translateToString(primaryTitle(fn));
}

// MR_PENDING from these setters means that the change has begun and will go on in
// onCompletePrimaryFunctionChange(). MR_NO_CHANGE means that the function was already active or
// that none is, and MR_OPERATION_BUSY that the lock stopped the request.
MRESULT FunctionManager::setDcv() { return activatePrimaryOperation(FN_DCV); }
MRESULT FunctionManager::setDci() { return activatePrimaryOperation(FN_DCI); }
MRESULT FunctionManager::setAcv() { return activatePrimaryOperation(FN_ACV); }
MRESULT FunctionManager::setAci() { return activatePrimaryOperation(FN_ACI); }
MRESULT FunctionManager::setOhms() { return activatePrimaryOperation(FN_OHMS); }
MRESULT FunctionManager::setDigitize() { return activatePrimaryOperation(FN_DIGITIZE); }
MRESULT FunctionManager::setPrt() { return activatePrimaryOperation(FN_PRT); }
MRESULT FunctionManager::setThermocouple() { return activatePrimaryOperation(FN_THERMOCOUPLE); }
MRESULT FunctionManager::setSelfTest() { return activatePrimaryOperation(FN_SELF_TEST); }
MRESULT FunctionManager::setCapacitance() { return setModelDependantFunction(FN_CAPACITANCE); }
MRESULT FunctionManager::setRfSensor() { return setModelDependantFunction(FN_RF_POWER); }
MRESULT FunctionManager::setDciShunt() { return setModelDependantFunction(FN_DCI_SHUNT); }
MRESULT FunctionManager::setAciShunt() { return setModelDependantFunction(FN_ACI_SHUNT); }

// The lock is tested before the pre-step, so a request answered with MR_OPERATION_BUSY has changed
// no setting and can be run again whole. The pre-step acts on the target operation, normally
// before it is enabled. It also takes effect when that function is already active and the change
// itself returns MR_NO_CHANGE.
template <class PreStep>
MRESULT FunctionManager::changeAfterPreStep(FUNCTION fn, PreStep preStep)
{
    if (m_isFunctionChangeLocked)
        return MR_OPERATION_BUSY;
    preStep(primaryOperation(fn));
    return startPrimaryOperationChange(fn);
}

MRESULT FunctionManager::setTwoWireOhms()
{
    return changeAfterPreStep(FN_OHMS, [](PrimaryOperation* pOhms) { pOhms->setTerminalSense(OperationBase::TWO_WIRE); });
}

MRESULT FunctionManager::setFourWireOhms()
{
    return changeAfterPreStep(FN_OHMS, [](PrimaryOperation* pOhms) { pOhms->setTerminalSense(OperationBase::FOUR_WIRE); });
}

MRESULT FunctionManager::setNormalOhms()
{
    return changeAfterMergedPreStep(FN_OHMS, [](PrimaryOperation* pOhms) {
        return static_cast<OhmsOperation*>(pOhms)->setMode(OhmsSenseGroup::NORMAL_OHMS, false);
    });
}

MRESULT FunctionManager::setHiVOhms()
{
    return changeAfterMergedPreStep(FN_OHMS, [](PrimaryOperation* pOhms) {
        return static_cast<OhmsOperation*>(pOhms)->setMode(OhmsSenseGroup::HIGH_VOLTAGE_OHMS, false);
    });
}

namespace {

// Normal ohms first, then the sensing: each step stops at a refusal.
MRESULT selectNormalOhms(PrimaryOperation* pOhms, OperationBase::TERMINAL_SENSING sensing)
{
    const MRESULT result = static_cast<OhmsOperation*>(pOhms)->setMode(OhmsSenseGroup::NORMAL_OHMS, false);
    return result < 0 ? result : pOhms->setTerminalSense(sensing);
}

} // namespace

MRESULT FunctionManager::setTwoWireNormalOhms()
{
    return changeAfterMergedPreStep(
        FN_OHMS, [](PrimaryOperation* pOhms) { return selectNormalOhms(pOhms, OperationBase::TWO_WIRE); });
}

MRESULT FunctionManager::setFourWireNormalOhms()
{
    return changeAfterMergedPreStep(
        FN_OHMS, [](PrimaryOperation* pOhms) { return selectNormalOhms(pOhms, OperationBase::FOUR_WIRE); });
}

MRESULT FunctionManager::setFourWireTrueOhms()
{
    // The order is the reverse of selectNormalOhms(): four-wire sensing comes first and true ohms
    // follows only if that was not refused, so a refusal leaves the ohms mode as it was.
    return changeAfterMergedPreStep(FN_OHMS, [](PrimaryOperation* pOhms) {
        const MRESULT result = pOhms->setTerminalSense(OperationBase::FOUR_WIRE);
        return result < 0 ? result : static_cast<OhmsOperation*>(pOhms)->setMode(OhmsSenseGroup::TRUE_OHMS, false);
    });
}

MRESULT FunctionManager::setTwoWirePrt()
{
    return changeAfterPreStep(FN_PRT, [](PrimaryOperation* pPrt) { pPrt->setTerminalSense(OperationBase::TWO_WIRE); });
}

MRESULT FunctionManager::setThreeWirePrt()
{
    return changeAfterPreStep(FN_PRT, [](PrimaryOperation* pPrt) { pPrt->setTerminalSense(OperationBase::THREE_WIRE); });
}

MRESULT FunctionManager::setFourWirePrt()
{
    return changeAfterPreStep(FN_PRT, [](PrimaryOperation* pPrt) { pPrt->setTerminalSense(OperationBase::FOUR_WIRE); });
}

// The change's result, except that a pre-step that waits for the inguard
// keeps the caller waiting too.
template <class PreStep>
MRESULT FunctionManager::changeAfterMergedPreStep(FUNCTION fn, PreStep preStep)
{
    // Keeps MR_OK when the lock stops the pre-step from running, so the busy result is returned
    // unchanged. A pre-step that refuses does not hold back the change, and its code is not
    // returned; changeAfterRequiredPreStep() is the variant that stops.
    MRESULT preStepResult = MR_OK;
    const MRESULT changeResult
        = changeAfterPreStep(fn, [&](PrimaryOperation* pOperation) { preStepResult = preStep(pOperation); });
    return isSuccess(changeResult) && preStepResult == MR_PENDING ? MR_PENDING : changeResult;
}

MRESULT FunctionManager::setDigitizeVoltage()
{
    return changeAfterMergedPreStep(FN_DIGITIZE,
        [](PrimaryOperation* pDigitize) { return static_cast<DigitizeOperation*>(pDigitize)->setInputToVoltage(); });
}

MRESULT FunctionManager::setDigitizeCurrent()
{
    return changeAfterMergedPreStep(FN_DIGITIZE,
        [](PrimaryOperation* pDigitize) { return static_cast<DigitizeOperation*>(pDigitize)->setInputToAmperes(); });
}

// A pre-step that refuses ends the request: the function stays as it is.
template <class PreStep>
MRESULT FunctionManager::changeAfterRequiredPreStep(FUNCTION fn, PreStep preStep)
{
    if (m_isFunctionChangeLocked)
        return MR_OPERATION_BUSY;
    // Runs before the old function is disabled or the lock set, so a refusal leaves nothing to
    // undo there.
    const MRESULT result = preStep(primaryOperation(fn));
    return result < 0 ? result : startPrimaryOperationChange(fn);
}

MRESULT FunctionManager::setFrequencyCounter()
{
    return changeAfterRequiredPreStep(FN_COUNTER, [](PrimaryOperation* pCounter) {
        return static_cast<CounterOperation*>(pCounter)->setCounterType(CounterOperation::FREQUENCY);
    });
}

MRESULT FunctionManager::setPeriodCounter()
{
    return changeAfterRequiredPreStep(FN_COUNTER, [](PrimaryOperation* pCounter) {
        return static_cast<CounterOperation*>(pCounter)->setCounterType(CounterOperation::PERIOD);
    });
}

MRESULT FunctionManager::setModelDependantFunction(FUNCTION fn)
{
    // The model is tested before the lock, so an instrument without these functions answers
    // MR_NOT_SUPPORTED even during a change, and the request is not retried in vain.
    if (!Capabilities::instance()->is6170A())
        return MR_NOT_SUPPORTED;
    return activatePrimaryOperation(fn);
}

FunctionManager::ADJUST_ENTRY FunctionManager::setAdjust(QString const& passcode)
{
    ADJUST_ENTRY entry;
    AccessControl* pAccess = AccessControl::instance();
    // Read before the passcode is checked, since validatePassword() may change the level and a
    // failed function change has to bring this one back.
    const AccessControl::ACCESS_LEVEL levelBefore = pAccess->level();
    entry.accessResult = pAccess->validatePassword(passcode);
    // A rejected passcode tries no function change and leaves the other fields of the entry at
    // their defaults.
    if (isSuccess(entry.accessResult)) {
        entry.isFactoryAccessEnabled = pAccess->isFactoryAccessEnabled();
        entry.functionChangeResult = activatePrimaryOperation(FN_ADJUST);
        // No adjustment began, so no access may outlast the call.
        if (!isSuccess(entry.functionChangeResult))
            pAccess->restoreLevel(levelBefore);
    }
    return entry;
}

void FunctionManager::setRemoteAdjustDefaults()
{
    emit certifiedStoresAdjustmentSelected();
}

FunctionManager::ADJUST_ENTRY FunctionManager::resetAdjust()
{
    ADJUST_ENTRY entry;
    AccessControl* pAccess = AccessControl::instance();
    // Without adjustment access there is nothing to leave: no function change is tried, and
    // functionChangeResult keeps its default.
    if (pAccess->isAccessDisabled()) {
        entry.accessResult = MR_ADJUST_NOT_ACTIVATED;
        return entry;
    }
    entry.accessResult = MR_OK;
    // Access ends only once the way back is accepted. A change refused by the lock leaves it in
    // place, so the call can be made again.
    entry.functionChangeResult = gotoLastPrimaryFunction();
    if (isSuccess(entry.functionChangeResult))
        pAccess->reset();
    return entry;
}

MRESULT FunctionManager::activatePrimaryOperation(FUNCTION fn)
{
    if (m_isFunctionChangeLocked)
        return MR_OPERATION_BUSY;
    return startPrimaryOperationChange(fn);
}

MRESULT FunctionManager::startPrimaryOperationChange(FUNCTION fn)
{
    // With no active function, or with fn already active, nothing is stored, locked or disabled;
    // the signal alone is sent.
    if (m_activePrimaryFunction == FN_NONE || fn == m_activePrimaryFunction) {
        emit primaryFunctionChanged(fn);
        return MR_NO_CHANGE;
    }
    // A function the settings file cannot keep is not taken: the next start
    // would bring back the stored one.
    if (!LastSettings::storeFunction(fn))
        return MR_SAVE_FAILED;
    // From here the change is under way, so a refusal has to come before this line. The lock is
    // set and the old operation disabled, but m_activePrimaryFunction keeps naming the old
    // function until the queued completion runs.
    leaveActivePrimaryOperation(*this);
    if (fn == FN_ADJUST && m_isInRemote) {
        // The lock is already set: switch the secondary operation directly.
        switchSecondaryOperation(SUB_FN_SETUP);
    } else if (fn != FN_ADJUST) {
        // Choosing any other function ends adjustment access.
        AccessControl::instance()->reset();
    }
    emit completePrimaryFunctionChange(fn);
    return MR_PENDING;
}

void FunctionManager::onCompletePrimaryFunctionChange(FUNCTION fn)
{
    PrimaryOperation* pOperation = primaryOperation(fn);
    if (pOperation == nullptr)
        return;
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->set(HighSpeedGate::HS_FUNCTION, isHighSpeedFunction(fn));
    // A completion queued behind another one (a reset's DC volts, then the
    // function chosen meanwhile) leaves the one before: a function left
    // enabled would send nothing when chosen again, and keep the lock.
    if (PrimaryOperation* pBefore = activePrimaryOperation();
        pBefore != nullptr && pBefore != pOperation && pBefore->isEnabled())
        pBefore->setDisabled();
    // Set before setEnabled(), so that anything enabling sets off already finds fn as the active
    // function.
    m_activePrimaryFunction = fn;
    // The new function's settings are the change's own transaction, even
    // when it sends none: only its end lifts the lock.
    ++m_functionChangeTransactions;
    // The two signals bracket what setEnabled() emits in between, which marks it off from other
    // model changes as belonging to the function change.
    emit beginFunctionChangeUpdate();
    pOperation->setEnabled();
    emit endFunctionChangeUpdate();
    // Adjustment and self test are not remembered, so gotoLastPrimaryFunction() leads back to the
    // function before them: DC volts, then adjustment, then back gives DC volts. Storing here also
    // covers changes that do not pass through startPrimaryOperationChange(), such as the DC volts
    // of a reset.
    if (fn != FN_ADJUST && fn != FN_SELF_TEST) {
        m_lastPrimaryFunction = fn;
        LastSettings::storeFunction(fn);
    }
}

MRESULT FunctionManager::gotoLastPrimaryFunction()
{
    if (m_isFunctionChangeLocked)
        return MR_OPERATION_BUSY;
    // There is a function to leave only if one is active and it is not the last one already.
    // Otherwise the last function is enabled without setting the lock, and the caller gets MR_OK
    // instead of MR_PENDING.
    if (m_activePrimaryFunction != FN_NONE && m_activePrimaryFunction != m_lastPrimaryFunction) {
        leaveActivePrimaryOperation(*this);
        emit completePrimaryFunctionChange(m_lastPrimaryFunction);
        return MR_PENDING;
    }
    emit completePrimaryFunctionChange(m_lastPrimaryFunction);
    return MR_OK;
}

MRESULT FunctionManager::setInputs() { return activateSecondaryOperation(SUB_FN_INPUTS); }
MRESULT FunctionManager::setZeroOperation() { return activateSecondaryOperation(SUB_FN_ZERO); }
MRESULT FunctionManager::setMath() { return activateSecondaryOperation(SUB_FN_MATH); }
MRESULT FunctionManager::setAnalyze() { return activateSecondaryOperation(SUB_FN_ANALYZE); }
MRESULT FunctionManager::setInstrumentSetup() { return activateSecondaryOperation(SUB_FN_SETUP); }
MRESULT FunctionManager::setMemorySetup() { return activateSecondaryOperation(SUB_FN_MEMORY_SETUP); }
MRESULT FunctionManager::setTriggerSetup() { return activateSecondaryOperation(SUB_FN_TRIGGER_SETUP); }
MRESULT FunctionManager::setMoreFunctions() { return activateSecondaryOperation(SUB_FN_FUNC); }

MRESULT FunctionManager::activateSecondaryOperation(SUB_FUNCTION fn)
{
    if (m_isFunctionChangeLocked)
        return MR_OPERATION_BUSY;
    return switchSecondaryOperation(fn);
}

MRESULT FunctionManager::switchSecondaryOperation(SUB_FUNCTION fn)
{
    // Looked up before the present operation is disabled, so an invalid number returns
    // MR_INV_PARAM and leaves that one active.
    SecondaryOperation* pOperation = secondaryOperation(fn);
    if (pOperation == nullptr)
        return MR_INV_PARAM;
    // The old operation is disabled before the new one is enabled: going from zero to math closes
    // zero first. Choosing the active one again skips this and ends in MR_NO_CHANGE while it is
    // enabled.
    if (m_activeSecondaryFunction != fn && activeSecondaryOperation() != nullptr)
        activeSecondaryOperation()->setDisabled();
    if (pOperation->isEnabled())
        return MR_NO_CHANGE;
    m_activeSecondaryFunction = fn;
    pOperation->setEnabled();
    return MR_OK;
}

void FunctionManager::resetSecondary()
{
    if (SecondaryOperation* pOperation = activeSecondaryOperation()) {
        pOperation->setDisabled();
        m_activeSecondaryFunction = SUB_FN_NONE;
    }
}

void FunctionManager::lockFunctionChanges()
{
    m_isFunctionChangeLocked = true;
    // Under remote control performRemoteChange() has already locked the keys with the lockout it
    // was given, so a function change leaves them alone.
    if (!m_isInRemote)
        FrontPanelControl::lockKeys();
}

void FunctionManager::unlockFunctionChanges()
{
    // onExecuteAction() starts no retry timer behind the lock, so without the signal below a
    // parked action would wait until another one arrived.
    m_isFunctionChangeLocked = false;
    // Actions parked behind the lock run again.
    if (!isActionRingEmpty())
        emit executeAction();
}

void FunctionManager::onUnlockFunction()
{
    unlockFunctionChanges();
}

void FunctionManager::onIoTransactionComplete(bool isFunctionChange)
{
    if (isFunctionChange)
        endFunctionChangeTransaction();
}

// Only the change's own transaction lifts the lock: another one ending first
// (a range change's, or the DC volts of a reset or a power-on) says nothing of
// whether the inguard has the new function.
void FunctionManager::endFunctionChangeTransaction()
{
    // Counts down the changes still open: with two, the first end leaves one and returns, and the
    // second reaches zero and asks for the unlock. If the count is zero already, the unlock is
    // asked for as well.
    if (m_functionChangeTransactions > 0 && --m_functionChangeTransactions > 0)
        return;
    emit unlockFrontPanel();
}

void FunctionManager::onIoTransactionFailed(short errorCode, QVector<quint16> const& carriedTypes,
                                            bool isFunctionChange)
{
    // The answers the list would have brought are lost with it: the oldest
    // request of each kind they complete gets the error instead of waiting
    // forever; requests answered otherwise keep waiting. An operation-complete
    // request is still answered once the port has dropped the list, and hands
    // the error over then.
    const QVariant error = resultCode(errorCode);
    // New requests go to the back of m_awaited, so the first match is the oldest. Its stored
    // result is replaced because onOperationCompleteAcknowledged() brings none of its own and will
    // deliver what is stored.
    const auto oldestOperationComplete = std::find_if(m_awaited.begin(), m_awaited.end(), [](auto const& awaited) {
        return awaited.kind == CommandAction::PENDING_OPERATION_COMPLETE;
    });
    if (oldestOperationComplete != m_awaited.end())
        oldestOperationComplete->result = error;
    // Kinds are collected first and completed afterwards, because completeAwaited() erases from
    // m_awaited and would invalidate the loop's iterators. A kind is listed once: with range,
    // range and zero awaited and a list that carried ZERO_REQUEST, the first range and the zero
    // request get the error, and the second range request keeps waiting.
    std::vector<CommandAction::PENDING_REMOTE_ACTION> lost;
    for (AwaitedAcknowledgement const& awaited : m_awaited) {
        if (isAnsweredByList(awaited.kind, carriedTypes)
            && std::find(lost.begin(), lost.end(), awaited.kind) == lost.end())
            lost.push_back(awaited.kind);
    }
    for (CommandAction::PENDING_REMOTE_ACTION kind : lost)
        completeAwaited(kind, &error);
    // A change whose transaction was given up must not stay locked.
    if (isFunctionChange)
        endFunctionChangeTransaction();
}

MRESULT FunctionManager::reset(bool isRemote)
{
    if (m_isFunctionChangeLocked)
        return MR_OPERATION_BUSY;
    if (m_activePrimaryFunction == FN_ADJUST)
        AccessControl::instance()->reset();
    // Goes through the whole list rather than relying on m_activePrimaryFunction, so that no
    // operation stays enabled while the defaults are set.
    for (PrimaryOperation* pOperation : qAsConst(m_primaryOperations)) {
        if (pOperation->isEnabled())
            pOperation->setDisabled();
    }
    // The reset ends in DC volts, a function change of its own.
    leaveFunctionReadings();
    // The components are set back before this call returns; enabling DC volts is left to the
    // queued completion, hence MR_PENDING.
    onCompleteReset(isRemote);
    return MR_PENDING;
}

void FunctionManager::onCompleteReset(bool isRemote)
{
    resetNonPrimaryComponents(isRemote);
    RemotePorts* pPorts = RemotePorts::m_pInstance;
    if (pPorts != nullptr) {
        if (isRemote)
            pPorts->remoteReset();
        else
            pPorts->setPowerCycleDefaults(false);
    }
    for (PrimaryOperation* pOperation : qAsConst(m_primaryOperations)) {
        if (isRemote)
            pOperation->remoteReset();
        else
            pOperation->setPowerCycleDefaults(false);
    }
    if (AdjustOperation* pAdjust = AdjustOperation::instance())
        pAdjust->updateStoresLabel();
    // Statistics and display go out with DC volts, the trigger setup in its list.
    if (DcvOperation* pDcv = DcvOperation::instance())
        pDcv->setFullResetPending();
    // The operations have been disabled by now, so neither number may go on naming one as active.
    // The completion of DC volts then has no earlier function to leave.
    m_activePrimaryFunction = FN_NONE;
    m_activeSecondaryFunction = SUB_FN_NONE;
    emit completePrimaryFunctionChange(FN_DCV);
}

void FunctionManager::resetNonPrimaryComponents(bool isRemote)
{
    // An operation is disabled first, then set back, and told to refresh the interface last, so
    // that the refresh finds the new values.
    for (SecondaryOperation* pOperation : qAsConst(m_secondaryOperations)) {
        pOperation->setDisabled();
        if (isRemote)
            pOperation->remoteReset();
        else
            pOperation->setPowerCycleDefaults(false);
        pOperation->updateUserInterface();
    }
    if (m_pTriggerSetupOperation != nullptr)
        m_pTriggerSetupOperation->setInGuardUpdatePending();
    if (TriggerOutput* pOutput = TriggerOutput::m_pInstance) {
        if (isRemote)
            pOutput->remoteReset();
        else
            pOutput->setPowerCycleDefaults();
    }
    // The shunt list takes the same defaults for both kinds of reset, unlike the components above,
    // which have a remoteReset() of their own.
    if (ShuntPropertyList* pShunts = ShuntPropertyList::m_pInstance)
        pShunts->setPowerCycleDefaults();
}

void FunctionManager::onPrimaryReadingChanged(double reading, uint8_t rangeIndex)
{
    // Readings that arrive during a change are dropped. The active number may name the old or the
    // new function then, and rangeIndex has a meaning only in the ranges of the function that
    // measured it.
    if (PrimaryOperation* pOperation = activePrimaryOperation(); pOperation != nullptr && !m_isFunctionChangeLocked)
        pOperation->performPrimaryReadingUpdate(reading, rangeIndex);
}

void FunctionManager::onSecondaryReadingChanged(double reading, uint8_t rangeIndex)
{
    if (PrimaryOperation* pOperation = activePrimaryOperation(); pOperation != nullptr && !m_isFunctionChangeLocked)
        pOperation->performSecondaryReadingUpdate(reading, rangeIndex);
}

bool FunctionManager::performRemoteChange(bool remote, bool lockout)
{
    // Set before the rest because lockFunctionChanges() and the adjustment branch of
    // startPrimaryOperationChange() choose by it.
    m_isInRemote = remote;
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->set(HighSpeedGate::HS_REMOTE_CONTROL, remote);
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    const bool isEmulationActive = pPorts != nullptr && pPorts->isEmulationActive();
    MeasurementIo* pIo = MeasurementIo::ioManager();
    // Remains 0 in local control and without an active emulation, so the setEmulationMode() call
    // below also ends an earlier mode.
    int emulationMode = 0;
    if (remote) {
        FrontPanelControl::lockKeysForRemote(lockout);
        emit underRemoteControl(lockout);
        if (m_pTriggerSetupOperation != nullptr)
            m_pTriggerSetupOperation->setContinuousTriggerOnRemoteChange(true);
        // The I/O side numbers the command sets the other way round.
        if (isEmulationActive)
            emulationMode = pPorts->emulation() == RemotePorts::EMULATION_4470 ? 2 : 1;
    } else {
        FrontPanelControl::unlockKeys();
        emit underLocalControl();
        // Brings statistics and the display back for local use, in case they were switched off
        // during remote control.
        if (pIo != nullptr) {
            if (!pIo->isStatisticsEnabled())
                pIo->enableStatistics(true);
            pIo->setDisplay(true);
        }
    }
    if (pIo != nullptr)
        pIo->setEmulationMode(emulationMode);
    // Applies on entry to remote control and on the return to local alike, both times with the
    // remote defaults.
    if (isEmulationActive)
        reset(true);
    return remote;
}

void FunctionManager::setActionRetryInterval(int milliseconds)
{
    m_actionRetryTimer.setInterval(milliseconds);
}

bool FunctionManager::isActionRingEmpty() const
{
    // Equal indices mean empty. That is why onAction() calls the ring full with one slot still
    // free: a capacity of 8 would hold 7 actions.
    return m_actionReadIndex.load(std::memory_order_acquire) == m_actionWriteIndex.load(std::memory_order_acquire);
}

// Takes ownership of the action, which is deleted after it has run, when it is refused, or by the
// destructor if it is still queued.
void FunctionManager::onAction(CMD_ACTION_PTR pAction)
{
    if (pAction == nullptr)
        return;
    const unsigned write = m_actionWriteIndex.load(std::memory_order_acquire);
    const unsigned next = nextRingIndex(write);
    if (next != m_actionReadIndex.load(std::memory_order_acquire)) {
        // The slot is filled before the index moves on. The release store below, paired with the
        // acquire loads, makes sure that whoever sees the new index also sees the pointer.
        m_actionRing[write] = pAction;
        ++m_actionCount;
        m_actionWriteIndex.store(next, std::memory_order_release);
    } else {
        // A full ring refuses the action at once, so its sender never waits
        // for a result that would not come; no other sender is answered.
        pAction->refuse(MR_OPERATION_BUSY);
        delete pAction;
    }
    emit executeAction();
}

void FunctionManager::onExecuteAction()
{
    if (isActionRingEmpty())
        return;
    const unsigned read = m_actionReadIndex.load(std::memory_order_acquire);
    // The head is read but not yet removed; it leaves the ring once it has run without being busy.
    // A busy action thus holds up those behind it, which keeps commands in their order of arrival.
    CMD_ACTION_PTR pAction = m_actionRing[read];
    // execute() calls synchronize(), a static method that knows no action, so the sender's
    // completion is kept here for signalOperationCompletePending() to find. It is reset after the
    // run, so that a later signal is not credited to this sender.
    m_executingCompletion = pAction->completion();
    const MRESULT result = pAction->execute();
    m_executingCompletion.reset();
    if (result == MR_OPERATION_BUSY) {
        // Behind the lock the action waits for the unlock to start the queue
        // again; anything else busy is tried again a little later.
        if (!m_isFunctionChangeLocked)
            m_actionRetryTimer.start();
        return;
    }
    if (!isActionRingEmpty()) {
        --m_actionCount;
        // The slot is emptied and the index moved before the delete, so the ring holds no pointer
        // to a deleted action.
        m_actionRing[read] = nullptr;
        m_actionReadIndex.store(nextRingIndex(read), std::memory_order_release);
        delete pAction;
    }
    // Starts the next action in a later turn of the event loop. The chain ends when a call finds
    // the ring empty and returns.
    emit executeAction();
}

// The result goes to the sender of the action being run, now or with the
// acknowledgement; an action without a sender answers nobody.
void FunctionManager::signalOperationCompletePending(QVariant const& result, CommandAction::PENDING_REMOTE_ACTION kind)
{
    // Answers the sender on the spot and leaves nothing in m_awaited.
    if (kind == CommandAction::PENDING_IMMEDIATE) {
        completeSender(result, m_executingCompletion);
        return;
    }
    // Lets the sender drop its time limit for a self test or an adjustment step, while a range
    // change, for example, keeps it.
    if (m_executingCompletion)
        m_executingCompletion->setAwaitedKind(kind);
    configureAsynchronousRequest(result, kind);
}

void FunctionManager::configureAsynchronousRequest(QVariant const& result, CommandAction::PENDING_REMOTE_ACTION kind)
{
    // Entered before the signals below go out, so an acknowledgement that comes back during the
    // emit already finds its request.
    m_awaited.push_back({kind, result, m_executingCompletion});
    // For a trigger the stored value is not an answer but the event that postTrigger() unpacks;
    // the answer comes from onTriggerAcknowledged() with a code of its own.
    if (kind == CommandAction::PENDING_OPERATION_COMPLETE)
        emit operationCompletePending();
    else if (kind == CommandAction::PENDING_TRIGGER)
        postTrigger(result);
}

void FunctionManager::setOperationComplete(QVariant const& result, CommandAction::PENDING_REMOTE_ACTION kind)
{
    completeAwaited(kind, &result);
}

void FunctionManager::setOperationComplete(CommandAction::PENDING_REMOTE_ACTION kind)
{
    // The null pointer selects the result stored with the request, such as the MR_OK that
    // synchronize(kind) put there.
    completeAwaited(kind, nullptr);
}

CommandAction::PENDING_REMOTE_ACTION FunctionManager::awaitedCompletion() const
{
    return m_awaited.empty() ? CommandAction::PENDING_NONE : m_awaited.front().kind;
}

bool FunctionManager::isAwaiting(CommandAction::PENDING_REMOTE_ACTION kind) const
{
    // Requests whose sender has given up still count here; they leave the line when
    // completeAwaited() next runs.
    return std::any_of(m_awaited.begin(), m_awaited.end(),
        [kind](AwaitedAcknowledgement const& awaited) { return awaited.kind == kind; });
}

// An action without a sender (a local one) answers nobody.
void FunctionManager::completeSender(QVariant const& result, std::shared_ptr<ActionCompletion> const& completion)
{
    // An invalid QVariant is not delivered. A sender whose wait has already ended is not
    // disturbed, since complete() keeps the first result.
    if (completion && result.isValid())
        completion->complete(result);
}

void FunctionManager::completeAwaited(CommandAction::PENDING_REMOTE_ACTION kind, QVariant const* pResult)
{
    // A request whose sender gave up (time limit, device clear) leaves the
    // line, as its acknowledgement may never come. The port answers every
    // operation-complete request, so such a request stays until its answer
    // has come: a later request must not take it.
    m_awaited.erase(std::remove_if(m_awaited.begin(), m_awaited.end(),
                        [](AwaitedAcknowledgement const& awaited) {
                            return awaited.kind != CommandAction::PENDING_OPERATION_COMPLETE && awaited.completion
                                && awaited.completion->isComplete();
                        }),
        m_awaited.end());
    // The first match is the oldest of its kind. With zero, range and range awaited, a range
    // acknowledgement takes the second entry and leaves the zero request and the later range
    // request in line.
    const auto found = std::find_if(m_awaited.begin(), m_awaited.end(),
        [kind](AwaitedAcknowledgement const& awaited) { return awaited.kind == kind; });
    // An acknowledgement that no request waits for ends here without effect.
    if (kind == CommandAction::PENDING_NONE || found == m_awaited.end())
        return;
    // A copy, because erase() destroys the entry; its shared pointer keeps the completion alive
    // until the sender is answered.
    const AwaitedAcknowledgement awaited = *found;
    m_awaited.erase(found);
    completeSender(pResult != nullptr ? *pResult : awaited.result, awaited.completion);
}

void FunctionManager::onOperationCompleteAcknowledged()
{
    // Passes no result, so the sender gets the stored one, which is an error code if
    // onIoTransactionFailed() has replaced it.
    setOperationComplete(CommandAction::PENDING_OPERATION_COMPLETE);
}

void FunctionManager::onRangeChangeAcknowledged()
{
    setOperationComplete(CommandAction::PENDING_RANGE_CHANGE);
}

void FunctionManager::onHardwareRangeChangeAcknowledged(uint16_t function,
                                                        InGuardMessage::HARDWARE_RANGE_STATUS rangeStatus)
{
    // Inguard function code -> the operation that owns its ranges.
    static const QHash<uint16_t, FUNCTION> owners = {
        {1, FN_DCV},     {2, FN_ACV},          {3, FN_DCI},      {4, FN_ACI},         {5, FN_OHMS},
        {6, FN_OHMS},    {7, FN_OHMS},         {8, FN_CAPACITANCE}, {11, FN_COUNTER}, {12, FN_PRT},
        {13, FN_THERMOCOUPLE}, {14, FN_DCI_SHUNT}, {15, FN_ACI_SHUNT}, {17, FN_ADJUST},
    };
    // The digitize inputs range separately.
    static const QHash<uint16_t, DigitizeOperation::DIGITIZING_INPUT> digitizeInputs = {
        {9, DigitizeOperation::VOLTS_INPUT}, {10, DigitizeOperation::AMPS_INPUT}};
    // Index 0 is not passed on to an operation. It can end an awaited range change, but just for
    // code 17, adjustment, under remote control.
    if (rangeStatus.rangeIndex == 0) {
        if (m_activePrimaryFunction == FN_ADJUST && function == 17 && m_isInRemote)
            setOperationComplete(CommandAction::PENDING_RANGE_CHANGE);
        return;
    }
    // One DigitizeOperation serves both inputs, so the action must carry which of them the report
    // is for. Sent through localAction, it takes its turn in the ring behind the commands already
    // queued.
    if (const auto input = digitizeInputs.constFind(function); input != digitizeInputs.constEnd()) {
        emit localAction(new DigitizeRangeStatusAction(input.value(), rangeStatus));
        return;
    }
    // Codes 5, 6 and 7 all lead to ohms; a code in neither table, such as 16, is dropped.
    const auto owner = owners.constFind(function);
    if (owner == owners.constEnd())
        return;
    // The action gets no completion, as nobody waits for a range report.
    if (PrimaryOperation* pOperation = primaryOperation(owner.value()))
        emit localAction(new RangeStatusAction(pOperation, rangeStatus));
}

void FunctionManager::onFunctionChangeCompleteAcknowledged()
{
    setOperationComplete(CommandAction::PENDING_FUNCTION_CHANGE);
}

void FunctionManager::onAdjustReadyAcknowledged()
{
    setOperationComplete(CommandAction::PENDING_ADJUST_READY);
}

void FunctionManager::onTriggerAcknowledged(bool isSuccess)
{
    setOperationComplete(resultCode(isSuccess ? MR_OK : MR_FAILED), CommandAction::PENDING_TRIGGER);
}

void FunctionManager::onZeroActionAcknowledged(MRESULT mr)
{
    // A report that no request waits for changes nothing, so a zero operation opened by other
    // means stays open.
    if (!isAwaiting(CommandAction::PENDING_ZERO))
        return;
    // Done before the answer, so a sender that goes on at once finds the zero operation already
    // closed.
    if (m_activeSecondaryFunction == SUB_FN_ZERO)
        resetSecondary();
    const QVariant result = resultCode(mr);
    completeAwaited(CommandAction::PENDING_ZERO, &result);
}

void FunctionManager::postTrigger(QVariant const& request)
{
    // value() gives a default-constructed event when the variant holds a type it cannot convert,
    // so a PENDING_TRIGGER request must carry a TRIGGER_EVENT as its result.
    const auto event = request.value<RemoteTrigger::TRIGGER_EVENT>();
    const uint32_t data = event.data();
    switch (event.event()) {
    case RemoteTrigger::IMMEDIATE_MEASUREMENTS:
        emit triggerImmediateMeasurements(data);
        break;
    case RemoteTrigger::READING:
        emit triggerReading(data);
        break;
    case RemoteTrigger::RF_POWER_READING:
        emit triggerRfReading(data);
        break;
    case RemoteTrigger::SYN_READING:
        emit triggerSynReading(data);
        break;
    // A group execute trigger and an abort take no argument, so data is left unused for them.
    case RemoteTrigger::GROUP_EXECUTE_TRIGGER:
        emit triggerGroupExecuteMeasurements();
        break;
    case RemoteTrigger::ABORT:
        emit triggerAbort();
        break;
    // The two overrides go straight to the trigger setup instead of out as signals, and are
    // skipped when freeLists() has cleared its pointer.
    case RemoteTrigger::IMMEDIATE_OVERRIDE:
        if (m_pTriggerSetupOperation != nullptr)
            m_pTriggerSetupOperation->triggerImmediateOverrideEvent(data);
        break;
    case RemoteTrigger::SIGNAL_OVERRIDE:
        if (m_pTriggerSetupOperation != nullptr)
            m_pTriggerSetupOperation->triggerSignalOverrideEvent(data);
        break;
    }
}

} // namespace Kestrune
