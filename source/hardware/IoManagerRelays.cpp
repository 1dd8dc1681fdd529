// The relays from the model's change signals to inguard commands.
#include "IoManager.h"

#include "RunWatch.h"
#include "ThreadHandOver.h"
#include "ViewHooks.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "primary/AciOperation.h"
#include "primary/AcquisitionSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CapacitanceOperation.h"
#include "primary/PrimaryOperation.h"
#include "guardcrossing/InGuardCommands.h"
#include "queue/MeasurementQueue.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

namespace Kestrune {

namespace {

// What a function change posts and how its readings are shown; NO_CODE for a
// function whose own mode relay posts the code in the same bracket.
constexpr int NO_CODE = -1;
// One row of the table below. The code is an int although sendFunction takes an unsigned short:
// the wider type leaves room for NO_CODE, which no real code from 0 to 65535 can equal.
struct FUNCTION_ROUTE
{
    FunctionManager::FUNCTION function;
    int code;
    IoManager::DISPLAY_MODE displayMode;
};

// onPrimaryFunction searches this from the top and takes the first match, so a function needs one
// row and the order is free. The codes left out for FN_OHMS and FN_DIGITIZE are posted by
// onOhmsMode and onDigitizeInputRoutingChanged. A function without a row would post no code and
// keep the display mode of the function before it.
const FUNCTION_ROUTE s_functionRoutes[] = {
    {FunctionManager::FN_DCV, InGuardCommands::DC_VOLTAGE, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_DCI, InGuardCommands::DC_CURRENT, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_ACV, InGuardCommands::AC_VOLTAGE, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_ACI, InGuardCommands::AC_CURRENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_OHMS, NO_CODE, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_DIGITIZE, NO_CODE, IoManager::DISPLAY_NONE},
    {FunctionManager::FN_CAPACITANCE, InGuardCommands::CAPACITANCE, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_COUNTER, InGuardCommands::FREQUENCY_COUNTER, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_RF_POWER, InGuardCommands::RF_POWER, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_PRT, InGuardCommands::PRT_TEMPERATURE, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_THERMOCOUPLE, InGuardCommands::THERMOCOUPLE_TEMPERATURE,
     IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_DCI_SHUNT, InGuardCommands::DC_SHUNT_CURRENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_ACI_SHUNT, InGuardCommands::AC_SHUNT_CURRENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_ADJUST, InGuardCommands::ADJUSTMENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_SELF_TEST, InGuardCommands::SELF_TEST, IoManager::DISPLAY_SELF_TEST},
};

// Folds three flags into one number: 1 is off, whatever the other two say; 2 and 3 are little
// endian, 4 and 5 big endian, the even one of each pair being 16 bit. So enabled, 16 bit and big
// endian gives 4, and the same without the 16 bit flag gives 5.
quint32 highSpeedSelector(bool enable, bool is16bit, bool isLittleEndian)
{
    if (!enable)
        return 1;
    if (is16bit)
        return isLittleEndian ? 2 : 4;
    return isLittleEndian ? 3 : 5;
}

} // namespace

void IoManager::onBeginHardwareUpdate()
{
    m_pPort->onBeginHardwareUpdate();
}

void IoManager::onBeginFunctionChangeUpdate()
{
    // A function change opens with its own call to the port but closes with the common
    // onEndHardwareUpdate; linkFunctionManager ties both end signals of the model to that one
    // slot.
    m_pPort->onBeginFunctionChangeUpdate();
}

void IoManager::onEndHardwareUpdate()
{
    m_pPort->onEndHardwareUpdate();
}

void IoManager::onOperationCompletePending()
{
    sendLiveCommand(OPERATION_COMPLETE_TOKEN);
}

void IoManager::onResynchInguard()
{
    // An empty list: the inguard answers with its ranges, which the port
    // swallows. Built in one step, so an update queued meanwhile cannot
    // fall inside it.
    onBeginHardwareUpdate();
    onEndHardwareUpdate();
}

// A list's end starts the inguard's trigger model afresh: an empty list ends
// the run it was taking (a continuous model goes on with a new one). No
// reading counts from the list's start until its answer, which follows every
// reading taken before; those already queued by then are dropped here.
void IoManager::onClearMeasurements()
{
    onBeginHardwareUpdate();
    // The second restart after the one in clearMeasurements: it drops the readings that came in
    // while this call was waiting. It has to stand between begin and end, since no reading counts
    // from the begin until the inguard's answer.
    restartMeasurements(0);
    onEndHardwareUpdate();
}

void IoManager::sendLiveTrigger(TriggerSetupOperation::LIVE_TRIGGER_EVENT event)
{
    // All live trigger events of this class go through here, where the model's event is translated
    // to the inguard's code.
    sendLiveCommand(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(event));
}

void IoManager::onTriggerAbort()
{
    // The run is ended in the queue first, so whoever waits for it need not wait for the inguard
    // to act on the abort.
    m_pQueue->endTriggerRun();
    sendLiveTrigger(TriggerSetupOperation::LIVE_ABORT);
}

void IoManager::onGroupExecuteTriggerEvent()
{
    // Opens no new run in the queue: the trigger belongs to whatever the trigger model is already
    // waiting for, and no count comes with it.
    sendLiveTrigger(TriggerSetupOperation::LIVE_BUS_TRIGGER);
}

void IoManager::onImmediateTriggerEvent(uint32_t count)
{
    // Differs from onReadingTriggerEvent only in the event sent; the count, the check of the link
    // and the run watch are shared in openTriggerRun.
    openTriggerRun(count, TriggerSetupOperation::LIVE_IMMEDIATE);
}

void IoManager::onReadingTriggerEvent(uint32_t count)
{
    openTriggerRun(count, TriggerSetupOperation::LIVE_READING);
}

// While the link is out of step no reading can be counted on: the run ends
// at once, as after a frame lost, and the inguard is not asked. A capture
// takes as long as its samples: only other runs are watched.
void IoManager::openTriggerRun(uint32_t count, TriggerSetupOperation::LIVE_TRIGGER_EVENT event)
{
    // The queue is restarted before the trigger goes out. In the other order a quick first reading
    // could arrive before the restart and be dropped by it, and a run opened for 10 readings would
    // wait for one that never comes.
    m_pQueue->restart(count);
    // The check comes after the restart, so the run that is ended here is the new one, and a
    // caller polling its state gets an answer instead of waiting.
    if (m_pPort != nullptr && m_pPort->isOutOfStep()) {
        m_pPort->endAwaitedRun();
        return;
    }
    sendLiveTrigger(event);
    // The watch looks at the latest run, which is the one just opened, so this must follow the
    // restart. The function tested is the one last programmed through onPrimaryFunction, not what
    // the model may have chosen since.
    if (m_pRunWatch != nullptr && m_programmedFunction != FunctionManager::FN_DIGITIZE)
        m_pRunWatch->watchLatestRun();
}

void IoManager::onRfReadingTriggerEvent(uint32_t count)
{
    // As in openTriggerRun, the queue is made ready before the trigger is sent.
    m_pQueue->restart(count);
    sendLiveTrigger(TriggerSetupOperation::LIVE_RF_READING);
}

void IoManager::onSynReadingTriggerEvent(uint32_t count)
{
    // The synchronous reading needs no inguard request: it acknowledges itself.
    m_pQueue->restart(count);
    emit triggerAcknowledged(true);
}

void IoManager::sendFunction(unsigned short code)
{
    // The one place where a function code is posted. It is reached from the route table and from
    // the relays of the ohms mode and the digitize routing, whose settings are function codes in
    // themselves.
    postCommand(FUNCTION_CHANGE_TOKEN, code);
}

void IoManager::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    // The display timer rests while queue, blanked readings and display mode are changed. Starting
    // it again at the end begins a full interval, so the first tick comes one whole interval after
    // the change and not in the remainder of the old one.
    if (m_pDisplayTimer != nullptr)
        m_pDisplayTimer->stop();
    // The queue learns of the function before its code is posted below, so it is already set when
    // readings of the new function arrive.
    m_pQueue->setPrimaryFunction(fn);
    // Kept for later decisions: openTriggerRun reads it to leave digitizing unwatched, and
    // onRunStopTriggerEvent to recognise an idle digitizer.
    m_programmedFunction = fn;
    blankReadings();
    const auto route = std::find_if(std::begin(s_functionRoutes), std::end(s_functionRoutes),
                                    [fn](FUNCTION_ROUTE const& row) { return row.function == fn; });
    if (route != std::end(s_functionRoutes)) {
        // NO_CODE must be held back before the cast: as an unsigned short, -1 would become 65535
        // and go out as a function code.
        if (route->code != NO_CODE)
            sendFunction(static_cast<unsigned short>(route->code));
        setDisplayMode(route->displayMode);
    }
    if (m_pDisplayTimer != nullptr)
        m_pDisplayTimer->start();
}

void IoManager::onHardwareRangeChangeRequested(uint8_t rangeIndex)
{
    // The queue is told first that its configuration is superseded, and only then is the command
    // posted. onTriggerLayerConfigChanged keeps the same order.
    m_pQueue->supersedeConfiguration();
    postCommand(RANGE_CHANGE, rangeIndex);
}

void IoManager::onHighSpeed(bool enable, bool is16bit, bool isLittleEndian)
{
    // Posts into an update that the sender has opened. A caller with no update open takes
    // onHighSpeedSequence, which puts its own begin and end around this call.
    postCommand(HIGH_SPEED_MODE, highSpeedSelector(enable, is16bit, isLittleEndian));
}

void IoManager::onHighSpeedSequence(bool enable, bool is16bit, bool isLittleEndian)
{
    onBeginHardwareUpdate();
    onHighSpeed(enable, is16bit, isLittleEndian);
    onEndHardwareUpdate();
}

// ---------------------------------------------------------------- DC voltage and current

// Both DC functions share the aperture and input impedance relays.
void IoManager::initializeDcv()
{
    // Walks the two DC functions and ties whatever settings each one has. A missing operation
    // skips only that function, and missing settings skip only their own connection, so the one
    // function is still tied when the other is not there.
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    if (pFunctions == nullptr)
        return;
    for (auto fn : {FunctionManager::FN_DCV, FunctionManager::FN_DCI}) {
        PrimaryOperation* pOperation = pFunctions->primaryOperation(fn);
        if (pOperation == nullptr)
            continue;
        if (AcquisitionSettings* pAcquisition = pOperation->acquisitionSettings())
            connect(pAcquisition, &AcquisitionSettings::apertureChanged, this, &IoManager::onApertureTimeChanged);
        if (InputImpedanceSettings* pImpedance = pOperation->impedanceSettings())
            connect(pImpedance, &InputImpedanceSettings::inputImpedanceChanged, this, &IoManager::onInputImpedance);
    }
}

void IoManager::onApertureTimeChanged(double seconds)
{
    // The run duration gets the same value as the inguard, here and in the relays of the counter
    // gate and the trigger layers. A new relay for a timing setting has to keep both, or the two
    // would work from different settings. The aperture signals of DC, ohms and digitizing all end
    // here.
    m_runDuration.setAperture(seconds);
    postCommand(APERTURE_TIME, seconds);
}

void IoManager::onInputImpedance(InputImpedanceSettings::INPUT_Z inputZ)
{
    postSelector(InGuardSelectors::INPUT_IMPEDANCE_SELECTOR, inputZ);
}

// ---------------------------------------------------------------- AC voltage and current

void IoManager::initializeAcv()
{
    // The manager is tested first, so instance() is not called while there is no function manager.
    // The ohms, AC current and capacitance functions below do the same.
    auto* pAcv = FunctionManager::m_pInstance == nullptr ? nullptr : AcvOperation::instance();
    if (pAcv == nullptr)
        return;
    connect(pAcv->impedanceSettings(), &InputImpedanceSettings::inputImpedanceChanged, this,
            &IoManager::onInputImpedance);
    // Impedance and coupling that change together come as one signal, and one relay posts both. A
    // change of the impedance alone takes the connection above.
    connect(pAcv, &AcvOperation::inputImpedanceAndCouplingChanged, this,
            &IoManager::onInputImpedanceAndCouplingChanged);
    connect(pAcv->acSettings(), &AcSettings::secondaryReadingTypeChanged, this, &IoManager::onSecondaryTypeChanged);
}

void IoManager::initializeAci()
{
    auto* pAci = FunctionManager::m_pInstance == nullptr ? nullptr : AciOperation::instance();
    // Ties only the secondary reading type. The hardware settings of an AcSettings object, such as
    // filter, coupling and bandwidth, are tied in linkAcSettings.
    if (pAci != nullptr)
        connect(pAci->acSettings(), &AcSettings::secondaryReadingTypeChanged, this,
                &IoManager::onSecondaryTypeChanged);
}

void IoManager::onRmsFilterSelect(AcSettings::RMS_FILTER filter)
{
    postSelector(InGuardSelectors::RMS_FILTER_SELECTOR, filter);
}

void IoManager::onSignalCoupling(OperationBase::COUPLING coupling)
{
    postSelector(InGuardSelectors::SIGNAL_COUPLING_SELECTOR, coupling);
}

void IoManager::onFrequencyCouplingChanged(OperationBase::COUPLING coupling)
{
    // Takes the same coupling type as onSignalCoupling but another selector. Swapping the two
    // would compile and would set the wrong coupling.
    postSelector(InGuardSelectors::COUNTER_COUPLING_SELECTOR, coupling);
}

void IoManager::onAcBandwidth(AcSettings::AC_BANDWIDTH bandwidth)
{
    postSelector(InGuardSelectors::AC_BANDWIDTH_SELECTOR, bandwidth);
}

void IoManager::onFrequencyBandwidthLimitChanged(AcSettings::FREQUENCY_BANDWIDTH_LIMIT limit)
{
    // The model's frequency bandwidth limit goes out as the counter's filter; the AC bandwidth
    // above has a selector of its own.
    postSelector(InGuardSelectors::COUNTER_FILTER_SELECTOR, limit);
}

void IoManager::onCounterGateTimeChanged(double seconds)
{
    m_runDuration.setCounterGate(seconds);
    postCommand(COUNTER_GATE_TIME, seconds);
}

void IoManager::onSecondaryTypeChanged(AcSettings::SECONDARY_TYPE type, AcSettings::PEAK_TO_PEAK_METHOD method)
{
    // Concerns only how the queue treats the secondary reading. Nothing is posted, so no update
    // bracket is needed.
    m_pQueue->setSecondaryType(type, method);
}

// ---------------------------------------------------------------- resistance and capacitance

void IoManager::initializeOhms()
{
    auto* pOhms = FunctionManager::m_pInstance == nullptr ? nullptr : OhmsOperation::instance();
    if (pOhms == nullptr)
        return;
    connect(pOhms, &OhmsOperation::ohmsCurrentDriveChanged, this, &IoManager::onOhmsCurrentDrive);
    connect(pOhms, &OhmsOperation::ohmsModeChanged, this, &IoManager::onOhmsMode);
    connect(pOhms, &OhmsOperation::ohmsFilterChanged, this, &IoManager::onOhmsFilter);
    connect(pOhms, &OhmsOperation::terminalSenseChanged, this, &IoManager::onSenseSelect);
    connect(pOhms->acquisitionSettings(), &AcquisitionSettings::apertureChanged, this,
            &IoManager::onApertureTimeChanged);
}

void IoManager::onOhmsCurrentDrive(OhmsSenseGroup::OHMS_CURRENT_DRIVE drive)
{
    // Shares its selector with onCapacitanceCurrentDrive, so a change to that selector's values
    // touches both functions.
    postSelector(InGuardSelectors::CURRENT_DRIVE_SELECTOR, drive);
}

void IoManager::onOhmsMode(OhmsSenseGroup::OHMS_MODE mode)
{
    // The ohms mode is sent as a function change: its wire value is the function code. That is why
    // FN_OHMS has NO_CODE in the route table, which keeps the code from being posted twice in one
    // bracket.
    sendFunction(static_cast<unsigned short>(InGuardSelectors::wireValue(InGuardSelectors::OHMS_MODE_SELECTOR, mode)));
}

void IoManager::onOhmsFilter(OhmsOperation::OHMS_FILTER filter)
{
    postSelector(InGuardSelectors::OHMS_FILTER_SELECTOR, filter);
}

void IoManager::onSenseSelect(OperationBase::TERMINAL_SENSING sensing)
{
    postSelector(InGuardSelectors::SENSE_SELECTOR, sensing);
}

void IoManager::initializeCapacitance()
{
    auto* pCapacitance = FunctionManager::m_pInstance == nullptr ? nullptr : CapacitanceOperation::instance();
    if (pCapacitance != nullptr)
        connect(pCapacitance, &CapacitanceOperation::capacitanceCurrentDriveChanged, this,
                &IoManager::onCapacitanceCurrentDrive);
}

void IoManager::onCapacitanceCurrentDrive(bool isLowCurrentDrive)
{
    // 1 and 0 are model values, not yet what goes to the inguard: postSelector still translates
    // them through the table that the ohms drive uses too.
    postSelector(InGuardSelectors::CURRENT_DRIVE_SELECTOR, isLowCurrentDrive ? 1 : 0);
}

// ---------------------------------------------------------------- digitization

void IoManager::initializeDigitization()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    // The cast gives null both for a missing operation and for one of another type, so the single
    // test below covers the two cases.
    auto* pDigitize = pFunctions == nullptr
        ? nullptr
        : qobject_cast<DigitizeOperation*>(pFunctions->primaryOperation(FunctionManager::FN_DIGITIZE));
    // Stored before the test, so the member is also set to null when there is no digitizer;
    // onRunStopTriggerEvent tests it before use.
    m_pDigitizeOperation = pDigitize;
    if (pDigitize == nullptr)
        return;
    connect(pDigitize, &DigitizeOperation::digitizeInputRoutingChanged, this,
            &IoManager::onDigitizeInputRoutingChanged);
    connect(pDigitize, &DigitizeOperation::lowPassFilterChanged, this, &IoManager::onDigitizeLowPassFilter);
    connect(pDigitize, &DigitizeOperation::inputImpedanceAndCouplingChanged, this,
            &IoManager::onInputImpedanceAndCouplingChanged);
    connect(pDigitize->acquisitionSettings(), &AcquisitionSettings::apertureChanged, this,
            &IoManager::onApertureTimeChanged);
}

void IoManager::onDigitizeInputRoutingChanged(DigitizeOperation::DIGITIZING_INPUT input)
{
    // As with the ohms mode, the routing picks the function code, which is why FN_DIGITIZE has
    // NO_CODE in the route table.
    sendFunction(static_cast<unsigned short>(
        InGuardSelectors::wireValue(InGuardSelectors::DIGITIZE_ROUTING_SELECTOR, input)));
}

void IoManager::onDigitizeLowPassFilter(DigitizeOperation::LOW_PASS_FILTER filter)
{
    postSelector(InGuardSelectors::DIGITIZE_LOW_PASS_FILTER_SELECTOR, filter);
}

void IoManager::onInputImpedanceAndCouplingChanged(InputImpedanceSettings::INPUT_Z inputZ,
                                                   OperationBase::COUPLING coupling)
{
    // Two commands for one signal, the coupling first and then the impedance. Both rely on the
    // sender's bracket to reach the inguard in one list. AC voltage and digitizing share this
    // relay.
    postSelector(InGuardSelectors::SIGNAL_COUPLING_SELECTOR, coupling);
    postSelector(InGuardSelectors::INPUT_IMPEDANCE_SELECTOR, inputZ);
}

// ---------------------------------------------------------------- zero

void IoManager::initializeZero()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    auto* pZero = pFunctions == nullptr
        ? nullptr
        : qobject_cast<ZeroOperation*>(pFunctions->secondaryOperation(FunctionManager::SUB_FN_ZERO));
    if (pZero == nullptr)
        return;
    connect(pZero, &ZeroOperation::zeroRangingRequested, this, &IoManager::onZeroRangingRequested);
    connect(pZero, &ZeroOperation::zeroFunctionRequested, this, &IoManager::onZeroFunctionRequested);
    connect(pZero, &ZeroOperation::clearRangeRequested, this, &IoManager::onClearRangeRequested);
    connect(pZero, &ZeroOperation::clearFunctionRequested, this, &IoManager::onClearFunctionRequested);
    connect(pZero, &ZeroOperation::resynchInguardOnZeroAbort, this, &IoManager::onResynchInguardOnZeroAbort);
    // The adjustment listens to the same signal through linkAdjustOperation, so both operations
    // get every activity answer and each has to tell whether it is meant.
    connect(this, &IoManager::activityResponse, pZero, &ZeroOperation::onActivityResponse);
}

// The inguard's zero requests: 1 range, 2 function, 3 clear range, 4 clear function.
void IoManager::onZeroRangingRequested()
{
    postCommand(ZERO_REQUEST, 1);
}

void IoManager::onZeroFunctionRequested()
{
    postCommand(ZERO_REQUEST, 2);
}

void IoManager::onClearRangeRequested()
{
    postCommand(ZERO_REQUEST, 3);
}

void IoManager::onClearFunctionRequested()
{
    postCommand(ZERO_REQUEST, 4);
}

// An aborted zero leaves the inguard mid-operation: an empty list that the
// port sends all the same puts it back in step.
void IoManager::onResynchInguardOnZeroAbort()
{
    // Both calls are queued, so neither runs inside this one. Qt delivers events posted from one
    // thread to one receiver in their order, hence the begin runs before the send. Making only the
    // second call direct would turn them round.
    QMetaObject::invokeMethod(m_pPort, &GuardCrossingPort::onBeginHardwareUpdate, Qt::QueuedConnection);
    QMetaObject::invokeMethod(m_pPort, &GuardCrossingPort::onHardwareUpdateForZeroAbort, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- inputs and math

void IoManager::initializeInputs()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    auto* pInputs = pFunctions == nullptr
        ? nullptr
        : qobject_cast<InputsOperation*>(pFunctions->secondaryOperation(FunctionManager::SUB_FN_INPUTS));
    if (pInputs == nullptr)
        return;
    connect(pInputs, &InputsOperation::terminalsChanged, this, &IoManager::onTerminalsChanged);
    connect(pInputs, &InputsOperation::externalGuardingChanged, this, &IoManager::onGuardSelect);
    connect(pInputs, &InputsOperation::frontInputDelayChanged, this, &IoManager::onFrontInputDelayChanged);
    connect(pInputs, &InputsOperation::rearInputDelayChanged, this, &IoManager::onRearInputDelayChanged);
}

void IoManager::onTerminalsChanged(InputsOperation::INPUT_TYPE terminals)
{
    // The port hands the terminals to the queue when the inguard is told.
    const quint32 selector = InGuardSelectors::wireValue(InGuardSelectors::TERMINALS_SELECTOR, terminals);
    // Goes to the port directly instead of through postSelector, because two values travel
    // together: the wire value for the inguard as the payload, and the untranslated model value
    // beside it, which is what the queue gets later.
    m_pPort->postMessage(InGuardMessage::payloadFromWord(selector), INPUT_SOURCE_CHANGE_TOKEN,
                         static_cast<unsigned short>(terminals));
}

void IoManager::onGuardSelect(InputsOperation::GUARD guard)
{
    postSelector(InGuardSelectors::GUARD_SELECTOR, guard);
}

void IoManager::onFrontInputDelayChanged(double delay)
{
    postCommand(FRONT_INPUT_DELAY, delay);
}

void IoManager::onRearInputDelayChanged(double delay)
{
    postCommand(REAR_INPUT_DELAY, delay);
}

void IoManager::initializeMath()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    auto* pMath = pFunctions == nullptr
        ? nullptr
        : qobject_cast<MathOperation*>(pFunctions->secondaryOperation(FunctionManager::SUB_FN_MATH));
    if (pMath == nullptr)
        return;
    // These four relays post no command: they go straight to the port and change how the queue
    // works out its readings.
    connect(pMath, &MathOperation::mathActivationChanged, this, &IoManager::onMathActivationChanged);
    connect(pMath, &MathOperation::mathScalingChanged, this, &IoManager::onMathScalingChanged);
    connect(pMath, &MathOperation::mathAveragingChanged, this, &IoManager::onMathAveragingChanged);
    connect(pMath, &MathOperation::mathUnitsChanged, this, &IoManager::onMathUnitsChanged);
}

// The math settings change the queue under the port's reader mutex.
void IoManager::onMathActivationChanged(bool isActive)
{
    m_pPort->mathActivationChanged(isActive);
}

void IoManager::onMathScalingChanged(double m, double c, double z, bool isNormalized)
{
    m_pPort->mathScalingChanged(m, c, z, isNormalized);
}

void IoManager::onMathAveragingChanged(bool isAveraging, MathOperation::MATH_AVERAGE_TYPE type, uint32_t blockSize,
                                       uint32_t rollingSize)
{
    m_pPort->mathAveragingChanged(isAveraging, type, blockSize, rollingSize);
}

void IoManager::onMathUnitsChanged(bool isUsingUnits, MathOperation::MATH_REFERENCE_TYPE type)
{
    m_pPort->mathUnitsChanged(isUsingUnits, type);
}

// ---------------------------------------------------------------- triggers

void IoManager::initializeTriggers()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    auto* pSetup = pFunctions == nullptr ? nullptr
                                         : qobject_cast<TriggerSetupOperation*>(pFunctions->secondaryOperation(
                                               FunctionManager::SUB_FN_TRIGGER_SETUP));
    // Unlike the other initialize functions this one does not return when its operation is
    // missing: the front panel keys and the trigger output below are tied all the same.
    if (pSetup != nullptr) {
        connect(pSetup, &TriggerSetupOperation::continuousTriggerOn, this, &IoManager::onContinuousTriggerOn);
        connect(pSetup, &TriggerSetupOperation::continuousTriggerOff, this, &IoManager::onContinuousTriggerOff);
        connect(pSetup, &TriggerSetupOperation::initiateContinuousModeChanged, this,
                &IoManager::onInitiateContinuousModeChanged);
        connect(pSetup, &TriggerSetupOperation::triggerModelChanged, this, &IoManager::onSetTriggerModel);
        // Each layer is tied to the same slots. Only triggerLayerChanged tells which layer is
        // meant; the other signals carry a bare value that belongs to the layer named last.
        for (auto layer : {TriggerSettings::TRIGGER_EVENT_LAYER, TriggerSettings::ARM_1_LAYER,
                           TriggerSettings::ARM_2_LAYER}) {
            TriggerSettings* pLayer = pSetup->layerSettings(layer);
            connect(pLayer, &TriggerSettings::triggerLayerChanged, this, &IoManager::onTriggerLayerConfigChanged);
            connect(pLayer, &TriggerSettings::eventSourceChanged, this, &IoManager::onTriggerLayerEventSourceChanged);
            connect(pLayer, &TriggerSettings::delayChanged, this, &IoManager::onTriggerLayerDelayChanged);
            connect(pLayer, &TriggerSettings::countChanged, this, &IoManager::onTriggerLayerCountChanged);
            connect(pLayer, &TriggerSettings::eventCountChanged, this, &IoManager::onTriggerLayerEventCountChanged);
            connect(pLayer, &TriggerSettings::timerChanged, this, &IoManager::onTriggerLayerTimerPeriodChanged);
            connect(pLayer, &TriggerSettings::triggerHoldoffValueChanged, this,
                    &IoManager::onTriggerLayerHoldoffChanged);
        }
        connect(pSetup, &TriggerSetupOperation::triggerExternalEdgeChanged, this,
                &IoManager::onTriggerLayerExternalEdgeChanged);
        connect(pSetup, &TriggerSetupOperation::couplingModeChanged, this, &IoManager::onSignalTriggerCouplingChanged);
        connect(pSetup, &TriggerSetupOperation::filterSettingChanged, this, &IoManager::onSignalTriggerFilterChanged);
        connect(pSetup, &TriggerSetupOperation::slopeSettingChanged, this, &IoManager::onSignalTriggerSlopeChanged);
        connect(pSetup, &TriggerSetupOperation::signalLevelChanged, this, &IoManager::onSignalTriggerLevelChanged);
        connect(pSetup, &TriggerSetupOperation::sendLiveTriggerEvent, this, &IoManager::onSendLiveTriggerEvent);
        connect(this, &IoManager::runStopStateChange, pSetup, &TriggerSetupOperation::onRunStopStateChange);
    }
    // A signal of this class tied to its own slot. With Qt's automatic connection, an emit from
    // another thread is queued to this object's thread, so a caller elsewhere can ask for a
    // trigger without touching the port itself.
    connect(this, &IoManager::sendLiveTriggerEvent, this, &IoManager::onSendLiveTriggerEvent);
    if (QObject* pKeys = ViewHooks::instance(ViewHooks::FRONT_PANEL_EVENTS)) {
        // The source is known only as a QObject, so signal and slot are matched by name at run
        // time. After a rename on either side this still compiles, but the connect fails with a
        // mere warning and the key does nothing.
        connect(pKeys, SIGNAL(hardButtonTriggerEvent()), this, SLOT(onHardButtonTriggerEvent()));
        connect(pKeys, SIGNAL(runStopTriggerEvent()), this, SLOT(onRunStopTriggerEvent()));
    }
    if (TriggerOutput* pOutput = TriggerOutput::m_pInstance) {
        // Tied before initialize() is posted, so that a change signalled during the start already
        // finds its relay.
        connect(pOutput, &TriggerOutput::triggerOutputChanged, this, &IoManager::onTriggerOutputChanged);
        // The trigger output belongs to the GUI thread: it starts there.
        postCall(pOutput, [pOutput] { pOutput->initialize(); });
    }
}

void IoManager::postSelector(InGuardSelectors::SELECTOR selector, int modelValue)
{
    // Translates a model value in two lookups: the selector gives the command, and selector and
    // value together give the number to send. The callers pass their enums as int, so the compiler
    // does not notice a value that belongs to another selector.
    postCommand(InGuardSelectors::commandOf(selector), InGuardSelectors::wireValue(selector, modelValue));
}

void IoManager::onSendLiveTriggerEvent(TriggerSetupOperation::LIVE_TRIGGER_EVENT event)
{
    // The storage is acquired before the trigger goes out, so it is in place when the first
    // reading can arrive. The queue is not restarted: a live event may belong to a run already
    // under way.
    m_pQueue->acquireStorage();
    sendLiveTrigger(event);
}

void IoManager::onHardButtonTriggerEvent()
{
    sendLiveTrigger(TriggerSetupOperation::LIVE_FRONT_PANEL_TRIGGER);
}

void IoManager::onRunStopTriggerEvent()
{
    // Digitizing starts its own acquisitions: while none runs the key is
    // only passed on. Otherwise the inguard hears of it first, and a running
    // acquisition is then aborted.
    const bool isIdleDigitize = m_programmedFunction == FunctionManager::FN_DIGITIZE
        && m_pDigitizeOperation != nullptr && !m_pDigitizeOperation->dataAcquisitionInProgress();
    // With digitizing programmed and no acquisition running, nothing is sent here. With another
    // function, or a capture in progress, LIVE_RUN_STOP goes out first. If no digitize operation
    // was found, the key counts as not idle and is sent as well.
    if (!isIdleDigitize)
        sendLiveTrigger(TriggerSetupOperation::LIVE_RUN_STOP);
    // Emitted in both cases. linkDigitizeOperation ties it with a queued connection, so the
    // digitizer reacts after this function has gone on, which keeps the inguard's message ahead of
    // the abort.
    emit hardButtonRunStopEvent();
}

void IoManager::onContinuousTriggerOn()
{
    // Switching the continuous trigger is a live event, while the initiate continuous mode below
    // is a setting and is posted with the rest of an update.
    sendLiveTrigger(TriggerSetupOperation::LIVE_CONTINUOUS_ON);
}

void IoManager::onContinuousTriggerOff()
{
    sendLiveTrigger(TriggerSetupOperation::LIVE_CONTINUOUS_OFF);
}

void IoManager::onInitiateContinuousModeChanged(TriggerSetupOperation::INITIATE_CONTINUOUS_MODE mode)
{
    postSelector(InGuardSelectors::INITIATE_CONTINUOUS_SELECTOR, mode);
}

void IoManager::onSetTriggerModel(TriggerSetupOperation::TRIGGER_MODEL model)
{
    postSelector(InGuardSelectors::TRIGGER_MODEL_SELECTOR, model);
}

void IoManager::onTriggerLayerConfigChanged(TriggerSettings::TRIGGER_LAYER layer)
{
    // Must come before the values of a layer: the setters of the run duration take no layer, so
    // they apply to the one selected here. The inguard is sent the layer in the same place in the
    // order.
    m_runDuration.selectLayer(layer);
    m_pQueue->supersedeConfiguration();
    postSelector(InGuardSelectors::TRIGGER_LAYER_SELECTOR, layer);
}

void IoManager::onTriggerLayerEventSourceChanged(TriggerSettings::EVENT_SOURCE source)
{
    m_runDuration.setEventSource(source);
    postSelector(InGuardSelectors::TRIGGER_EVENT_SOURCE_SELECTOR, source);
}

void IoManager::onTriggerLayerDelayChanged(double delay)
{
    // Carries no layer. If the layer relay last named ARM_1_LAYER, a delay of 0.5 counts for that
    // layer until another one is named. The same holds for source, count, event count, timer and
    // holdoff.
    m_runDuration.setDelay(delay);
    postCommand(TRIGGER_LAYER_DELAY, delay);
}

void IoManager::onTriggerLayerCountChanged(unsigned count)
{
    m_runDuration.setCount(count);
    postCommand(TRIGGER_LAYER_COUNT, count);
}

void IoManager::onTriggerLayerEventCountChanged(unsigned count)
{
    m_runDuration.setEventCount(count);
    postCommand(TRIGGER_LAYER_EVENT_COUNT, count);
}

void IoManager::onTriggerLayerTimerPeriodChanged(double period)
{
    m_runDuration.setTimer(period);
    postCommand(TRIGGER_LAYER_TIMER, period);
}

void IoManager::onTriggerLayerHoldoffChanged(double holdoff)
{
    m_runDuration.setHoldoff(holdoff);
    postCommand(TRIGGER_LAYER_HOLDOFF, holdoff);
}

void IoManager::onTriggerLayerExternalEdgeChanged(TriggerSetupOperation::EXTERNAL_EDGE edge)
{
    // Despite its name this is no setting of a single layer: it is tied once, to the trigger
    // setup, and does not depend on the layer selected before.
    postSelector(InGuardSelectors::EXTERNAL_TRIGGER_EDGE_SELECTOR, edge);
}

void IoManager::onSignalTriggerCouplingChanged(OperationBase::COUPLING coupling)
{
    // The coupling of the signal trigger has its own selector and leaves the coupling of the
    // measured signal alone, though both use the same type.
    postSelector(InGuardSelectors::SIGNAL_TRIGGER_COUPLING_SELECTOR, coupling);
}

void IoManager::onSignalTriggerFilterChanged(TriggerSetupOperation::FILTER_SETTINGS filter)
{
    postSelector(InGuardSelectors::SIGNAL_TRIGGER_FILTER_SELECTOR, filter);
}

void IoManager::onSignalTriggerSlopeChanged(TriggerSetupOperation::SLOPE_SETTINGS slope)
{
    postSelector(InGuardSelectors::SIGNAL_TRIGGER_SLOPE_SELECTOR, slope);
}

void IoManager::onSignalTriggerLevelChanged(double level)
{
    // A level is a number and not a choice, so it is posted as it is, without a selector table.
    postCommand(SIGNAL_TRIGGER_LEVEL, level);
}

void IoManager::onTriggerOutputChanged(TriggerOutput::TRIGGER_OUTPUT output)
{
    postSelector(InGuardSelectors::TRIGGER_OUTPUT_SELECTOR, output);
}

namespace {

// The model's connections to the I/O manager, made when the model asks for
// them (MeasurementIoLinks).
void linkFunctionManager(FunctionManager* pManager, QList<PrimaryOperation*> const& primaries,
    QList<SecondaryOperation*> const& secondaries)
{
    // If the manager does not exist yet, the model stays unconnected: nothing here tries again, so
    // the I/O manager has to be made before the model asks for its links.
    IoManager* pIo = IoManager::m_pInstance;
    if (pIo == nullptr)
        return;
    // Queued throughout, so that the begin, the function and the end arrive in the order in which
    // the model emitted them, and in the I/O manager's thread. A direct connection among them
    // would run at once and overtake those still waiting. Queued arguments are copied, so their
    // types must be known to Qt's meta-type system.
    const auto queued = Qt::QueuedConnection;
    QObject::connect(pManager, &FunctionManager::beginHardwareUpdate, pIo, &IoManager::onBeginHardwareUpdate, queued);
    QObject::connect(pManager, &FunctionManager::endHardwareUpdate, pIo, &IoManager::onEndHardwareUpdate, queued);
    QObject::connect(pManager, &FunctionManager::beginFunctionChangeUpdate, pIo,
        &IoManager::onBeginFunctionChangeUpdate, queued);
    QObject::connect(pManager, &FunctionManager::endFunctionChangeUpdate, pIo, &IoManager::onEndHardwareUpdate, queued);
    QObject::connect(pManager, &FunctionManager::operationCompletePending, pIo, &IoManager::onOperationCompletePending,
        queued);
    QObject::connect(pManager, &FunctionManager::triggerAbort, pIo, &IoManager::onTriggerAbort, queued);
    QObject::connect(pManager, &FunctionManager::triggerGroupExecuteMeasurements, pIo,
        &IoManager::onGroupExecuteTriggerEvent, queued);
    QObject::connect(pManager, &FunctionManager::triggerImmediateMeasurements, pIo, &IoManager::onImmediateTriggerEvent,
        queued);
    QObject::connect(pManager, &FunctionManager::triggerReading, pIo, &IoManager::onReadingTriggerEvent, queued);
    QObject::connect(pManager, &FunctionManager::triggerRfReading, pIo, &IoManager::onRfReadingTriggerEvent, queued);
    QObject::connect(pManager, &FunctionManager::triggerSynReading, pIo, &IoManager::onSynReadingTriggerEvent, queued);
    QObject::connect(pManager, &FunctionManager::resynchInguard, pIo, &IoManager::onResynchInguard, queued);
    // From here to the loop the direction is reversed: the I/O manager reports to the model, which
    // takes it up in its own event loop and not inside the emit.
    QObject::connect(pIo, &IoManager::triggerAcknowledged, pManager, &FunctionManager::onTriggerAcknowledged, queued);
    QObject::connect(pIo, &IoManager::primaryReadingChanged, pManager, &FunctionManager::onPrimaryReadingChanged,
        queued);
    QObject::connect(pIo, &IoManager::secondaryReadingChanged, pManager, &FunctionManager::onSecondaryReadingChanged,
        queued);
    for (PrimaryOperation* pOperation : primaries) {
        QObject::connect(pOperation, &PrimaryOperation::primaryInGuardFunctionChanged, pIo,
            &IoManager::onPrimaryFunction, queued);
        QObject::connect(pOperation, &PrimaryOperation::inguardRangesChangeRequested, pIo,
            &IoManager::onHardwareRangeChangeRequested, queued);
        // Tied to onHighSpeed and not to onHighSpeedSequence, so the operation's change has to
        // fall inside an update that the model has opened.
        QObject::connect(pOperation, &PrimaryOperation::highSpeed, pIo, &IoManager::onHighSpeed, queued);
    }
    for (SecondaryOperation* pOperation : secondaries)
        QObject::connect(pOperation, &SecondaryOperation::highSpeed, pIo, &IoManager::onHighSpeed, queued);
}

void linkAcSettings(AcSettings* pSettings, MeasurementIo* pMeasurementIo)
{
    // The cast is not checked at run time, so the interface handed in must be an IoManager. It is
    // when it comes from the first entry of the table at the end of this file. The adjust and
    // digitize links rely on the same.
    auto* pIo = static_cast<IoManager*>(pMeasurementIo);
    QObject::connect(pSettings, &AcSettings::rmsFilterHardwareChanged, pIo, &IoManager::onRmsFilterSelect);
    QObject::connect(pSettings, &AcSettings::signalCouplingChanged, pIo, &IoManager::onSignalCoupling);
    QObject::connect(pSettings, &AcSettings::frequencyCouplingChanged, pIo, &IoManager::onFrequencyCouplingChanged);
    QObject::connect(pSettings, &AcSettings::bandwidthChanged, pIo, &IoManager::onAcBandwidth);
    QObject::connect(pSettings, &AcSettings::frequencyBandwidthLimitChanged, pIo,
        &IoManager::onFrequencyBandwidthLimitChanged);
    QObject::connect(pSettings, &AcSettings::counterGateTimeHardwareChanged, pIo, &IoManager::onCounterGateTimeChanged,
        Qt::QueuedConnection);
}

void linkAdjustOperation(AdjustOperation* pOperation, MeasurementIo* pMeasurementIo)
{
    auto* pIo = static_cast<IoManager*>(pMeasurementIo);
    // Adds to the connections that initializeAdjust makes for the same operation; no signal is
    // tied in both places, so no answer arrives twice.
    QObject::connect(pIo, &IoManager::activityResponse, pOperation, &AdjustOperation::onActivityResponse,
        Qt::QueuedConnection);
    QObject::connect(pIo, &IoManager::calPointInfoResponse, pOperation, &AdjustOperation::onTransferCalPointInfo,
        Qt::QueuedConnection);
}

void linkDigitizeOperation(DigitizeOperation* pOperation, MeasurementIo* pMeasurementIo)
{
    auto* pIo = static_cast<IoManager*>(pMeasurementIo);
    const auto queued = Qt::QueuedConnection;
    // The digitizer only listens here; its own settings travel the other way, through
    // initializeDigitization.
    QObject::connect(pIo, &IoManager::hardButtonRunStopEvent, pOperation, &DigitizeOperation::onHardButtonRunStopEvent,
        queued);
    QObject::connect(pIo, &IoManager::digitizeStartAcquisition, pOperation,
        &DigitizeOperation::onDigitizeStartAcquisition, queued);
    QObject::connect(pIo, &IoManager::digitizeCaptureProgress, pOperation,
        &DigitizeOperation::onDigitizeCaptureProgress, queued);
}

void linkGlobalSetupOperation(GlobalSetupOperation* pOperation)
{
    // This hook is not given the interface, so it looks up the manager itself and ties nothing if
    // there is none. The memory setup does the same.
    if (IoManager* pIo = IoManager::m_pInstance)
        QObject::connect(pOperation, &GlobalSetupOperation::lineFrequencyChanged, pIo,
            &IoManager::onLineFrequencyChanged);
}

void linkMemorySetupOperation(MemorySetupOperation* pOperation)
{
    if (IoManager* pIo = IoManager::m_pInstance)
        QObject::connect(pOperation, &MemorySetupOperation::timestampControlChanged, pIo,
            &IoManager::onTimestampControlChanged);
}

// Initialised when the program is loaded, which hands the model its hooks without the model
// knowing this class; the constant is there to make that call happen. The first entry reads
// m_pInstance each time it is called, not at load, so a manager created later is still found.
const bool s_isLinked = MeasurementIoLinks::install({
    [] { return static_cast<MeasurementIo*>(IoManager::m_pInstance); },
    linkFunctionManager,
    linkAcSettings,
    linkAdjustOperation,
    linkDigitizeOperation,
    linkGlobalSetupOperation,
    linkMemorySetupOperation,
});

} // namespace

} // namespace Kestrune
