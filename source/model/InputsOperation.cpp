#include "InputsOperation.h"

#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "HighSpeedGate.h"
#include "MathHelpers.h"
#include "QueuedType.h"
#include "language/Language.h"
#include "primary/AdjustOperation.h"
#include "primary/CounterOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrimaryOperation.h"
#include "setup/LastSettings.h"
#include "setup/RemotePorts.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Kestrune {

namespace {

constexpr unsigned terminalBit(InputsOperation::INPUT_TYPE terminals)
{
    return 1u << unsigned(terminals);
}

constexpr int TERMINAL_COUNT = 8;

// One row per terminal selection, in INPUT_TYPE order.
struct TERMINAL_ROW
{
    INTERNATIONAL_STRING label;
    bool isScan;
    bool isRatio;
    bool isRoutingDisabled;
    bool isExtended;
};

constexpr std::array<TERMINAL_ROW, TERMINAL_COUNT> TERMINAL_ROWS = {{
    {STR_TERMINALS_FRONT, false, false, false, false},
    {STR_TERMINALS_REAR, false, false, false, false},
    {STR_TERMINALS_SCAN_DIFF, true, false, false, false},
    {STR_TERMINALS_SCAN_DIVISION, true, true, false, false},
    {STR_TERMINALS_SCAN_DEVIATION, true, true, false, false},
    {STR_TERMINALS_ISOLATED, false, false, true, false},
    {STR_REAR_BNC, false, false, true, true},
    {STR_EXT_PORT, false, false, true, true},
}};

TERMINAL_ROW const* terminalRow(InputsOperation::INPUT_TYPE terminals)
{
    // An int: a value cast in from outside may lie past the enumeration.
    const int index = int(terminals);
    return index >= 0 && index < TERMINAL_COUNT ? &TERMINAL_ROWS[std::size_t(index)] : nullptr;
}

constexpr unsigned ALL_TERMINALS = (1u << TERMINAL_COUNT) - 1;
constexpr unsigned SCAN_TERMINALS = terminalBit(InputsOperation::TERMINALS_SCAN_DIFFERENCE)
    | terminalBit(InputsOperation::TERMINALS_SCAN_DIVISION) | terminalBit(InputsOperation::TERMINALS_SCAN_DEVIATION);

// The terminals each function accepts; a function not listed accepts all
// but the scans. Resistance, the counter and the adjustment narrow their rows
// by their own state (below).
struct ACCEPTED_TERMINALS
{
    FunctionManager::FUNCTION function;
    unsigned terminals;
};

constexpr ACCEPTED_TERMINALS ACCEPTED[] = {
    {FunctionManager::FN_DCV, ALL_TERMINALS},
    {FunctionManager::FN_ACV, ALL_TERMINALS},
    {FunctionManager::FN_CAPACITANCE, ALL_TERMINALS},
    {FunctionManager::FN_THERMOCOUPLE, ALL_TERMINALS},
    {FunctionManager::FN_OHMS, ALL_TERMINALS},
    {FunctionManager::FN_RF_POWER, terminalBit(InputsOperation::TERMINALS_EXTERNAL_PORT)},
};

// The rear BNC counts only there; the current signal cannot be scanned.
unsigned counterTerminals(CounterOperation::FC_INPUT_PATH path)
{
    switch (path) {
    case CounterOperation::PATH_REAR_BNC:
        return terminalBit(InputsOperation::TERMINALS_REAR_BNC);
    case CounterOperation::PATH_ACI_SIGNAL:
        return ALL_TERMINALS & ~SCAN_TERMINALS;
    default:
        return ALL_TERMINALS;
    }
}

// The adjustment works on the one input its present point uses.
InputsOperation::INPUT_TYPE adjustmentTerminals()
{
    AdjustOperation const* pAdjust = AdjustOperation::instance();
    return pAdjust != nullptr && pAdjust->isInputFront() ? InputsOperation::TERMINALS_FRONT
                                                         : InputsOperation::TERMINALS_ISOLATED;
}

unsigned acceptedTerminals(FunctionManager::FUNCTION function)
{
    if (function == FunctionManager::FN_NONE)
        return 0;
    // True ohms ranging by itself cannot follow a scan.
    if (function == FunctionManager::FN_OHMS) {
        OhmsOperation const* pOhms = OhmsOperation::instance();
        if (pOhms != nullptr && pOhms->isTrueOhms() && pOhms->isInguardAutoRangingActive())
            return ALL_TERMINALS & ~SCAN_TERMINALS;
    }
    if (function == FunctionManager::FN_ADJUST)
        return terminalBit(adjustmentTerminals());
    if (function == FunctionManager::FN_COUNTER) {
        if (CounterOperation const* pCounter = CounterOperation::instance())
            return counterTerminals(pCounter->counterInputPath());
    }
    const auto row = std::find_if(std::begin(ACCEPTED), std::end(ACCEPTED),
        [function](ACCEPTED_TERMINALS const& accepted) { return accepted.function == function; });
    return row != std::end(ACCEPTED) ? row->terminals : ALL_TERMINALS & ~SCAN_TERMINALS;
}

// Cut to 1 ms below 1 s, 10 ms below 10 s and 100 ms above.
double delayResolution(double seconds)
{
    if (seconds < 1.0)
        return 0.001;
    return seconds < 10.0 ? 0.01 : 0.1;
}

bool is3458Emulation()
{
    return RemotePorts::m_pInstance != nullptr && RemotePorts::m_pInstance->emulation() == RemotePorts::EMULATION_3458;
}

} // namespace

InputsOperation::InputsOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_INPUTS)
{
    // The I/O side receives the change signals queued on its own thread.
    registerQueuedType<INPUT_TYPE>("Kestrune::InputsOperation::INPUT_TYPE");
    registerQueuedType<INPUT_TYPE>("InputsOperation::INPUT_TYPE");
    registerQueuedType<GUARD>("Kestrune::InputsOperation::GUARD");
    registerQueuedType<GUARD>("InputsOperation::GUARD");
    registerQueuedType<INTERNATIONAL_STRING>("INTERNATIONAL_STRING");
    // No scan is selected, so the input does not hold back high-speed readings.
    if (HighSpeedGate::gate() != nullptr)
        HighSpeedGate::gate()->set(HighSpeedGate::HS_INPUT_STATUS, true);
}

InputsOperation::~InputsOperation() = default;

InputsOperation* InputsOperation::instance()
{
    return fromManager<InputsOperation>(FunctionManager::SUB_FN_INPUTS);
}

void InputsOperation::initialize()
{
    SecondaryOperation::initialize();
    m_pFrontPanelManager = FrontPanelControl::panel();
}

void InputsOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    SecondaryOperation::setPowerCycleDefaults(enableAutoRanging);
    // The 3458A emulation keeps the terminals over a reset.
    if (!is3458Emulation()) {
        m_terminals = TERMINALS_FRONT;
        m_previousTerminals = TERMINALS_FRONT;
    }
    m_guard = GUARD_OFF;
    LastSettings::storeGuard(false);
    m_scanCalculation = CALCULATION_DIFFERENCE;
    m_frontDelay = DELAY_SETTING();
    m_rearDelay = DELAY_SETTING();
    m_isHardwareUpdateDeferred = true;
}

bool InputsOperation::isScanRequest(INPUT_TYPE terminals)
{
    TERMINAL_ROW const* pRow = terminalRow(terminals);
    return pRow != nullptr && pRow->isScan;
}

bool InputsOperation::isRatio() const
{
    return TERMINAL_ROWS[std::size_t(m_terminals)].isRatio;
}

bool InputsOperation::isExtended() const
{
    return TERMINAL_ROWS[std::size_t(m_terminals)].isExtended;
}

bool InputsOperation::isRoutingDisabled() const
{
    return TERMINAL_ROWS[std::size_t(m_terminals)].isRoutingDisabled;
}

InputsOperation::SCAN_CALCULATION InputsOperation::scanCalculationFromTerminalSetting(INPUT_TYPE terminals)
{
    switch (terminals) {
    case TERMINALS_SCAN_DIFFERENCE:
        return CALCULATION_DIFFERENCE;
    case TERMINALS_SCAN_DIVISION:
        return CALCULATION_RATIO;
    default:
        return CALCULATION_DEVIATION;
    }
}

INTERNATIONAL_STRING InputsOperation::convertToStringEnum(INPUT_TYPE terminals)
{
    TERMINAL_ROW const* pRow = terminalRow(terminals);
    return pRow != nullptr ? pRow->label : STR_NULL;
}

INTERNATIONAL_STRING InputsOperation::convertToStringEnum(GUARD guard)
{
    return guard == GUARD_ON ? STR_SK_ON : STR_SK_OFF;
}

QString InputsOperation::guardingToString(GUARD guard)
{
    return language::translateToString(convertToStringEnum(guard));
}

INTERNATIONAL_STRING InputsOperation::convertToStringEnum(INPUT_DELAY state)
{
    return state == DELAY_AUTOMATIC ? STR_SK_AUTO : STR_SK_MANUAL;
}

MRESULT InputsOperation::validateTerminalRequest(INPUT_TYPE terminals) const
{
    if (terminalRow(terminals) == nullptr || m_pFunctionManager == nullptr)
        return MR_NOT_SUPPORTED;
    const unsigned accepted = acceptedTerminals(m_pFunctionManager->activePrimaryFunction());
    return (accepted & terminalBit(terminals)) != 0 ? MR_OK : MR_NOT_SUPPORTED;
}

MRESULT InputsOperation::setTerminals(INPUT_TYPE terminals)
{
    if (terminals == m_terminals)
        return MR_NO_CHANGE;
    if (const MRESULT refusal = validateTerminalRequest(terminals); refusal != MR_OK)
        return refusal;
    m_terminals = terminals;
    if (isScan())
        m_scanCalculation = scanCalculationFromTerminalSetting(m_terminals);
    const MRESULT result = postTerminalRequest();
    updateUserInterface();
    return result;
}

MRESULT InputsOperation::postTerminalRequest()
{
    updateFrontPanelTerminals();
    // The extended inputs belong to their functions; leaving them returns to
    // the selection before.
    if (!isExtended())
        m_previousTerminals = m_terminals;
    if (m_isHardwareUpdateDeferred)
        return MR_OK;
    emit inputsChanged(m_terminals);
    return MR_PENDING;
}

MRESULT InputsOperation::setScanCalculation(SCAN_CALCULATION calculation)
{
    if (calculation == m_scanCalculation)
        return MR_NO_CHANGE;
    if (calculation < CALCULATION_DIFFERENCE || calculation > CALCULATION_DEVIATION)
        return MR_INV_PARAM;
    m_scanCalculation = calculation;
    MRESULT result = MR_OK;
    const auto scanTerminals = INPUT_TYPE(TERMINALS_SCAN_DIFFERENCE + calculation);
    if (isScan() && scanTerminals != m_terminals) {
        m_terminals = scanTerminals;
        result = postTerminalRequest();
    }
    updateUserInterface();
    return result;
}

MRESULT InputsOperation::setExternalGuarding(GUARD guard)
{
    if (guard == m_guard)
        return MR_NO_CHANGE;
    // The wire knows only off and on.
    if (guard != GUARD_OFF && guard != GUARD_ON)
        return MR_INV_PARAM;
    if (!LastSettings::storeGuard(guard == GUARD_ON))
        return MR_SAVE_FAILED;
    m_guard = guard;
    emit externalGuardToggleChanged(convertToStringEnum(m_guard));
    emit externalGuardSettingChanged(guardingToString(m_guard));
    MRESULT result = MR_OK;
    if (!m_isHardwareUpdateDeferred) {
        HardwareUpdate bracket(m_pFunctionManager);
        emit externalGuardingChanged(m_guard);
        result = MR_PENDING;
    }
    updateFrontPanelTerminals();
    return result;
}

void InputsOperation::onToggleExternalGuard(KeyIndexes const&)
{
    setExternalGuarding(m_guard == GUARD_ON ? GUARD_OFF : GUARD_ON);
}

MRESULT InputsOperation::sendDelay(DELAY_SETTING const& delay, DelaySignal signal)
{
    HardwareUpdate bracket(m_pFunctionManager);
    emit(this->*signal)(delay.sent());
    return MR_PENDING;
}

MRESULT InputsOperation::setDelayPeriod(DELAY_SETTING& delay, double seconds, DelaySignal signal)
{
    if (!(seconds >= 0.0 && seconds <= MAXIMUM_DELAY))
        return MR_OUTSIDE_LIMITS;
    const double period = MathHelpers::limitResolution(seconds, delayResolution(seconds));
    if (MathHelpers::approximatelyEqual(period, delay.period))
        return MR_NO_CHANGE;
    delay.period = period;
    if (delay.state != DELAY_MANUAL || m_isHardwareUpdateDeferred)
        return MR_OK;
    return sendDelay(delay, signal);
}

MRESULT InputsOperation::setDelayState(DELAY_SETTING& delay, INPUT_DELAY state, DelaySignal signal)
{
    if (state == delay.state)
        return MR_NO_CHANGE;
    if (state != DELAY_AUTOMATIC && state != DELAY_MANUAL)
        return MR_OUTSIDE_LIMITS;
    delay.state = state;
    if (state == DELAY_MANUAL && delay.period == AUTOMATIC_DELAY)
        delay.period = 0.0;
    if (m_isHardwareUpdateDeferred)
        return MR_OK;
    return sendDelay(delay, signal);
}

MRESULT InputsOperation::setFrontDelayPeriod(double seconds)
{
    return setDelayPeriod(m_frontDelay, seconds, &InputsOperation::frontInputDelayChanged);
}

MRESULT InputsOperation::setRearDelay(double seconds)
{
    return setDelayPeriod(m_rearDelay, seconds, &InputsOperation::rearInputDelayChanged);
}

MRESULT InputsOperation::setFrontDelayState(INPUT_DELAY state)
{
    return setDelayState(m_frontDelay, state, &InputsOperation::frontInputDelayChanged);
}

MRESULT InputsOperation::setRearDelayState(INPUT_DELAY state)
{
    return setDelayState(m_rearDelay, state, &InputsOperation::rearInputDelayChanged);
}

void InputsOperation::selectTerminalsWithoutScan()
{
    deferUpdates();
    setTerminalsToLastSetting();
    if (isScan())
        setTerminals(TERMINALS_FRONT);
}

void InputsOperation::updateFrontPanelTerminals()
{
    PrimaryOperation* pPrimary = m_pFunctionManager != nullptr ? m_pFunctionManager->activePrimaryOperation() : nullptr;
    if (pPrimary == nullptr)
        return;
    if (pPrimary->functionAsEnumeration() == FunctionManager::FN_ADJUST)
        m_terminals = adjustmentTerminals();
    uint8_t indicators = pPrimary->terminalsToIlluminate(this);
    if (isExternalGuardingEnabled() && !isRoutingDisabled() && !isRear())
        indicators |= FrontPanelControl::TI_GUARD_TERMINAL;
    if (m_pFrontPanelManager != nullptr)
        m_pFrontPanelManager->setTerminalIndicators(indicators);
}

void InputsOperation::updateInGuardHardware()
{
    emit externalGuardingChanged(m_guard);
    emit terminalsChanged(m_terminals);
    emit frontInputDelayChanged(m_frontDelay.sent());
    emit rearInputDelayChanged(m_rearDelay.sent());
    m_isHardwareUpdateDeferred = false;
}

void InputsOperation::updateUserInterface()
{
    emit scanRatioChanged(isRatio());
    emit terminalsIndexChanged(terminalsAsIndex());
    emit terminalsSettingChanged(language::translateToString(convertToStringEnum(m_terminals)));
    emit externalGuardToggleChanged(convertToStringEnum(m_guard));
    emit externalGuardSettingChanged(guardingToString(m_guard));
}

void InputsOperation::refreshLanguageDependentText()
{
    emit terminalsSettingChanged(language::translateToString(convertToStringEnum(m_terminals)));
    emit externalGuardSettingChanged(guardingToString(m_guard));
}

} // namespace Kestrune
