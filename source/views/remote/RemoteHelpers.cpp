/*
 * Translates between remote command vocabulary and the instrument model, using constant tables and
 * small stateless functions. Choice indexes go through valueAt to become model values, and model
 * values go through mnemonicOf to become reply text, so each table's order is part of its meaning.
 * Function codes take a second path: they select a FunctionManager setter, a primary operation or
 * a range table, and nativeToRemoteEnumeration goes back from the active function to a code. These
 * functions read the singletons FunctionManager, OhmsOperation, RemotePorts and IoManager at each
 * call and keep nothing, so answers follow the model's present state and the emulation chosen on
 * the ports.
 */
#include "RemoteHelpers.h"

#include "FormattedReading.h"
#include "FunctionManager.h"
#include "IoManager.h"
#include "MeasurementStatus.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrimaryOperation.h"
#include "setup/RemotePorts.h"

#include <cstring>
#include <iterator>

namespace Kestrune::RemoteHelpers {

// A const pointer at namespace scope would have internal linkage by default; the extern
// declaration in the included header is what lets other sources link to this one and the next.
const char* const CPD_AC = "AC";
const char* const CPD_DC = "DC";

namespace {

// Shared by mnemonicOf and inValidProgramMnemonicString, so every out-of-table reply reads the
// same. The terminals table also holds this text as a regular entry, so there the reply alone does
// not tell the two cases apart.
const char* const INVALID_PROGRAM_MNEMONIC_RESPONSE = "NONE";
// The position of a letter is its choice index: 0 is J, 10 is S. Reordering the letters changes
// what existing indexes mean.
const char THERMOCOUPLE_TYPES[] = "JRENUCLTBKS";

// Takes a position in the table, not a model value, and N is deduced from the array so the bound
// follows the table when entries are added. Position and value may differ: index 1 of the two-wire
// ohms table yields 2.
template <std::size_t N>
int valueAt(const MnemonicEntry (&map)[N], unsigned index)
{
    // The index is unsigned, so one comparison covers the whole range check.
    return index < N ? map[index].value : MR_INV_PARAM;
}

// The mnemonic of the entry whose index is the value.
template <std::size_t N>
std::string mnemonicOf(const MnemonicEntry (&map)[N], int value)
{
    // The value is used directly as the subscript and the entry's own value field is not
    // consulted, so this suits only tables whose values run 0, 1, 2 without gaps. The sign test
    // must come before the cast, since a negative int would turn into a huge size_t.
    return value >= 0 && std::size_t(value) < N ? map[value].mnemonic : INVALID_PROGRAM_MNEMONIC_RESPONSE;
}

// TriggerSettings::EVENT_SOURCE
constexpr MnemonicEntry s_eventSourceMap[] = {{0, "BUS"}, {1, "EXT"}, {2, "HOLD"}, {3, "IMM"}, {4, "INT"}, {5, "LINE"}, {6, "MAN"}, {7, "SYNC"}, {8, "TIM"}};
// AcquisitionSettings::APERTURE_MODE
constexpr MnemonicEntry s_apertureModeMap[] = {{0, "AUTO"}, {1, "FAST"}, {2, "MAN"}};
// OperationBase::COUPLING
constexpr MnemonicEntry s_couplingMap[] = {{0, "AC"}, {1, "DC"}};
// OperationBase::IMPEDANCE_AND_COUPLING
constexpr MnemonicEntry s_zAndCouplingMap[] = {{0, "DCA"}, {1, "DC1M"}, {2, "DC10M"}, {3, "AC1M"}, {4, "AC10M"}};
// CounterOperation::FC_INPUT_PATH
constexpr MnemonicEntry s_counterSignalSourceMap[] = {{0, "BNC"}, {1, "ACV"}, {2, "ACI"}};
// CounterOperation::COUNTER_ZIN
constexpr MnemonicEntry s_counterInputImpedanceMap[] = {{0, "50R"}, {1, "HIGH"}};
// TriggerSetupOperation::SLOPE_SETTINGS
constexpr MnemonicEntry s_internalTriggerSlopeMap[] = {{0, "NEG"}, {1, "POS"}};
// InputImpedanceSettings::INPUT_Z
constexpr MnemonicEntry s_zinMap[] = {{0, "AUTO"}, {1, "10M"}, {2, "1M"}};
// InputsOperation::SCAN_CALCULATION
constexpr MnemonicEntry s_scanCalculationMap[] = {{0, "DIFF"}, {1, "DIV"}, {2, "RAT"}};
// InputsOperation::INPUT_TYPE
constexpr MnemonicEntry s_terminalsMap[] = {{0, "FRON"}, {1, "REAR"}, {2, "SCAN"}, {3, "SCAN"}, {4, "SCAN"}, {5, "ISOL"}, {6, "NONE"}, {7, "NONE"}};
// OhmsSenseGroup::OHMS_MODE
constexpr MnemonicEntry s_twoWireOhmsModeMap[] = {{0, "NORM"}, {2, "HIV"}};
// OhmsSenseGroup::OHMS_MODE
constexpr MnemonicEntry s_fourWireOhmsModeMap[] = {{0, "NORM"}, {1, "TRUE"}, {2, "HIV"}};
// TriggerSetupOperation::EXTERNAL_EDGE
constexpr MnemonicEntry s_externalEdgeMap[] = {{0, "NEG,TTL"}, {1, "POS,TTL"}, {2, "NEG,BIP"}, {3, "POS,BIP"}};
// AcSettings::AC_BANDWIDTH
constexpr MnemonicEntry s_acBandWidthMap[] = {{0, "WIDE"}, {1, "EHF"}};
// DigitizeOperation::LOW_PASS_FILTER
constexpr MnemonicEntry s_lowPassFilterMap[] = {{0, "OFF"}, {1, "100K"}, {2, "3MHZ"}};
// DigitizeOperation::DIGITIZE_AMPS_Z_AND_COUPLING
constexpr MnemonicEntry s_digitizeAmpsCouplingMap[] = {{0, "AC"}, {1, "DC"}};
// RemotePorts::DATA_FORMAT
constexpr MnemonicEntry s_dataFormatMap[] = {{0, "ASC"}, {1, "PACK"}, {2, "PACK,4"}, {0, ""}, {0, ""}};
// RemotePorts::DATA_ORDER
constexpr MnemonicEntry s_dataOrderMap[] = {{0, "NORM"}, {1, "SWAP"}};
// AdjustOperation::ACTIVE_STORES
constexpr MnemonicEntry s_activeStoresMap[] = {{0, "CERT"}, {1, "BAS"}};
// AcSettings::SECONDARY_TYPE
constexpr MnemonicEntry s_acSecondaryMeasurementTypeMap[] = {{0, "OFF"}, {1, "FREQ"}, {2, "PER"}, {3, "PTP"}, {4, "CFAC"}, {5, "PPE"}, {6, "NPE"}, {7, "VOLT"}, {8, "PUNC"}};
// AcSettings::SECONDARY_TYPE (DCI shunt choices)
constexpr MnemonicEntry s_dcSecondaryMeasurementTypeMap[] = {{0, "OFF"}, {7, "VOLT"}, {8, "PUNC"}};
// AcSettings::PEAK_TO_PEAK_METHOD
constexpr MnemonicEntry s_acSecondaryPeakToPeakMethodMap[] = {{0, "MEAS"}, {1, "SINE"}, {2, "SQU"}, {3, "TRI"}, {4, "TSIN"}};
// temperature unit: kelvin, degree Celsius, degree Fahrenheit
constexpr MnemonicEntry s_temperatureUnitsMap[] = {{0, "K"}, {1, "C"}, {2, "F"}};
// PrtOperation::PROBE_RESISTANCE
constexpr MnemonicEntry s_probeResistanceMap[] = {{0, "25"}, {1, "100"}};
// GlobalSetupOperation::STORE_READINGS_TO
constexpr MnemonicEntry s_memoryLocationMap[] = {{0, "BUFF"}, {1, "BINT"}};
// RF power averaging index
constexpr MnemonicEntry s_powerAveragingMap[] = {{0, "AUTO"}, {1, "1"}, {2, "2"}, {3, "4"}, {4, "8"}, {5, "16"}, {6, "32"}, {7, "64"}, {8, "128"}, {9, "256"}, {10, "512"}, {11, "1024"}, {12, "2048"}, {13, "4096"}, {14, "8192"}, {15, "16384"}, {16, "32768"}};
// RfPowerOperation::RF_POWER_READING_MODE
constexpr MnemonicEntry s_rfPowerMeasurementModeMap[] = {{0, "ABS"}, {1, "REL"}};
// RfPowerOperation::RF_POWER_UNITS
constexpr MnemonicEntry s_powerUnitMap[] = {{0, "DBM"}, {1, "WATT"}, {2, "VRMS"}, {3, "VPPK"}, {4, "DBUV"}};
// MathOperation::MATH_REFERENCE_TYPE
constexpr MnemonicEntry s_mathUnitMap[] = {{0, "PER"}, {1, "DB50"}, {2, "DB75"}, {3, "DB600"}, {4, "DB"}};
// MathOperation::MATH_AVERAGE_TYPE
constexpr MnemonicEntry s_mathAveragingTypeMap[] = {{0, "REP"}, {1, "MOV"}};
// GlobalSetupOperation::LINE_FREQUENCY (whether taken automatically)
constexpr MnemonicEntry s_lineFrequencyModeMap[] = {{0, "1"}, {1, "0"}, {2, "0"}, {3, "0"}};
// ShuntPropertyList::SORT_SHUNT
constexpr MnemonicEntry s_shuntSortingOrderMap[] = {{0, "ASS"}, {1, "SER"}, {2, "MCUR"}};
// TriggerOutput::TRIGGER_OUTPUT
constexpr MnemonicEntry s_triggerOutputEventMap[] = {{0, "OFF"}, {1, "ACO"}, {2, "APE"}, {3, "BCO"}, {4, "EVE"}, {5, "RCO"}};
// TriggerOutput::POLARITY
constexpr MnemonicEntry s_triggerOutputSlopeMap[] = {{0, "NEG"}, {1, "POS"}};

// Ties a code to a member function of FunctionManager. The code is stored in the row, so unlike
// the position-indexed tables further down, rows may stand in any order.
struct FunctionSetterRow
{
    REMOTE_FUNCTION function;
    // A pointer to member: the caller has to supply the FunctionManager object to invoke it on.
    FunctionSetter setter;
};

// The counter's ACV and ACI codes have no row here, so they can address ranges but cannot select a
// function through this table.
const FunctionSetterRow PRIMARY_SETTERS[] = {
    {REMOTE_FN_DCV, &FunctionManager::setDcv},
    {REMOTE_FN_ACV, &FunctionManager::setAcv},
    {REMOTE_FN_DCI, &FunctionManager::setDci},
    {REMOTE_FN_ACI, &FunctionManager::setAci},
    {REMOTE_FN_DCI_SHUNT, &FunctionManager::setDciShunt},
    {REMOTE_FN_ACI_SHUNT, &FunctionManager::setAciShunt},
    {REMOTE_FN_TWO_WIRE_OHMS, &FunctionManager::setTwoWireOhms},
    {REMOTE_FN_FOUR_WIRE_OHMS, &FunctionManager::setFourWireOhms},
    {REMOTE_FN_DIGITIZE_VOLTAGE, &FunctionManager::setDigitizeVoltage},
    {REMOTE_FN_DIGITIZE_CURRENT, &FunctionManager::setDigitizeCurrent},
    {REMOTE_FN_CAPACITANCE, &FunctionManager::setCapacitance},
    {REMOTE_FN_FREQUENCY, &FunctionManager::setFrequencyCounter},
    {REMOTE_FN_PERIOD, &FunctionManager::setPeriodCounter},
    {REMOTE_FN_THERMOCOUPLE, &FunctionManager::setThermocouple},
    {REMOTE_FN_TWO_WIRE_PRT, &FunctionManager::setTwoWirePrt},
    {REMOTE_FN_THREE_WIRE_PRT, &FunctionManager::setThreeWirePrt},
    {REMOTE_FN_FOUR_WIRE_PRT, &FunctionManager::setFourWirePrt},
    {REMOTE_FN_RF_POWER, &FunctionManager::setRfSensor},
    {REMOTE_FN_SELF_TEST, &FunctionManager::setSelfTest},
    {REMOTE_FN_PRT, &FunctionManager::setPrt},
    {REMOTE_FN_NORMAL_OHMS, &FunctionManager::setNormalOhms},
    {REMOTE_FN_HIV_OHMS, &FunctionManager::setHiVOhms},
    {REMOTE_FN_TRUE_OHMS, &FunctionManager::setFourWireTrueOhms},
};

// Kept apart from the primary table so that a lookup for one kind answers null for a code of the
// other kind.
const FunctionSetterRow SECONDARY_SETTERS[] = {
    {REMOTE_FN_INSTRUMENT_SETUP, &FunctionManager::setInstrumentSetup},
    {REMOTE_FN_MATH, &FunctionManager::setMath},
};

// A linear scan that stops at the first row with the code; a duplicate row further down would have
// no effect.
template <std::size_t N>
FunctionSetter setterOf(const FunctionSetterRow (&rows)[N], REMOTE_FUNCTION function)
{
    for (FunctionSetterRow const& row : rows) {
        if (row.function == function)
            return row.setter;
    }
    // Null marks a code without a setter, so callers must test the result before invoking it.
    return nullptr;
}

// The model function behind each code from REMOTE_FN_DCV on; FN_NONE for the
// codes without a primary operation.
constexpr FunctionManager::FUNCTION PRIMARY_FUNCTIONS[] = {
    FunctionManager::FN_DCV, FunctionManager::FN_ACV, FunctionManager::FN_DCI, FunctionManager::FN_ACI,
    FunctionManager::FN_DCI_SHUNT, FunctionManager::FN_ACI_SHUNT, FunctionManager::FN_OHMS, FunctionManager::FN_OHMS,
    FunctionManager::FN_DIGITIZE, FunctionManager::FN_DIGITIZE, FunctionManager::FN_CAPACITANCE,
    FunctionManager::FN_COUNTER, FunctionManager::FN_COUNTER, FunctionManager::FN_THERMOCOUPLE,
    FunctionManager::FN_PRT, FunctionManager::FN_PRT, FunctionManager::FN_PRT, FunctionManager::FN_RF_POWER,
    FunctionManager::FN_COUNTER, FunctionManager::FN_COUNTER, FunctionManager::FN_SELF_TEST,
    FunctionManager::FN_OHMS, FunctionManager::FN_OHMS, FunctionManager::FN_OHMS,
};

// How each code from REMOTE_FN_DCV on finds the range table its range and
// resolution commands address; null for the codes without one.
using RangeLookup = DevorizeRanges* (*)(PrimaryOperation*);

// For functions whose operation holds a single range table of its own, so the operation passed in
// is all that is needed.
DevorizeRanges* ownRanges(PrimaryOperation* pOperation)
{
    return pOperation->rangingTables();
}

// The sense is a template argument so that each instantiation has the plain RangeLookup signature
// and fits in the table. The operation passed in is ignored, because ohmsRange finds the ohms
// operation itself.
template <OperationBase::TERMINAL_SENSING SENSE>
DevorizeRanges* ohmsSenseRanges(PrimaryOperation*)
{
    return ohmsRange(SENSE);
}

// Same device as for the sense, but fixing the ohms mode; it serves the normal, high-voltage and
// true ohms codes.
template <OhmsSenseGroup::OHMS_MODE MODE>
DevorizeRanges* ohmsModeRanges(PrimaryOperation*)
{
    return ohmsRange(MODE);
}

// The cast is unchecked. It holds because PRIMARY_FUNCTIONS has FN_DIGITIZE at the same positions
// where PRIMARY_RANGES has this lookup and the next, so the two tables must be changed together.
DevorizeRanges* digitizeVoltageRanges(PrimaryOperation* pOperation)
{
    return static_cast<DigitizeOperation*>(pOperation)->voltageRangingTables();
}

DevorizeRanges* digitizeCurrentRanges(PrimaryOperation* pOperation)
{
    return static_cast<DigitizeOperation*>(pOperation)->currentRangingTables();
}

// Reaches the counter's table for a voltage signal whatever input is in use now, whereas the
// frequency and period codes go through ownRanges. The unchecked cast relies on FN_COUNTER
// standing at the same position in PRIMARY_FUNCTIONS.
DevorizeRanges* counterVoltageRanges(PrimaryOperation* pOperation)
{
    return static_cast<CounterOperation*>(pOperation)->acvRangingTables();
}

DevorizeRanges* counterCurrentRanges(PrimaryOperation* pOperation)
{
    return static_cast<CounterOperation*>(pOperation)->aciRangingTables();
}

// Indexed directly by function code, so the order must match the enumeration exactly. A null entry
// is a valid answer meaning that the code has no ranges.
const RangeLookup PRIMARY_RANGES[] = {
    ownRanges, ownRanges, ownRanges, ownRanges, ownRanges, ownRanges, // DCV .. ACI shunt
    ohmsSenseRanges<OperationBase::TWO_WIRE>, ohmsSenseRanges<OperationBase::FOUR_WIRE>,
    digitizeVoltageRanges, digitizeCurrentRanges,
    ownRanges, ownRanges, ownRanges, ownRanges, ownRanges, ownRanges, ownRanges, ownRanges, // capacitance .. RF power
    counterVoltageRanges, counterCurrentRanges,
    nullptr, // self test
    ohmsModeRanges<OhmsSenseGroup::NORMAL_OHMS>, ohmsModeRanges<OhmsSenseGroup::HIGH_VOLTAGE_OHMS>,
    ohmsModeRanges<OhmsSenseGroup::TRUE_OHMS>,
    nullptr, nullptr, nullptr, // PRT of the 4470A, instrument setup, math
};
// Catches a code added without a lookup, or the reverse. It compares only the count, so two
// swapped entries would still compile.
static_assert(std::size(PRIMARY_RANGES) == REMOTE_FN_MATH + 1, "one lookup per function code");

// The emulation decides how ohms is named: by mode under the 4470 emulation, by two- or four-wire
// sense otherwise. The argument must be a non-null OhmsOperation, which the caller ensures by
// switching on FN_OHMS first.
REMOTE_FUNCTION ohmsCode(PrimaryOperation const* pOhms)
{
    // Without a ports object the emulation test fails and the sense-based codes apply.
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    auto const* pOperation = static_cast<OhmsOperation const*>(pOhms);
    if (pPorts != nullptr && pPorts->emulation() == RemotePorts::EMULATION_4470) {
        if (pOperation->isTrueOhms())
            return REMOTE_FN_TRUE_OHMS;
        // True ohms has already been ruled out, so whatever is not high-voltage here is normal
        // ohms.
        return pOperation->isHivOhms() ? REMOTE_FN_HIV_OHMS : REMOTE_FN_NORMAL_OHMS;
    }
    return pOperation->isTwoWireSense() ? REMOTE_FN_TWO_WIRE_OHMS : REMOTE_FN_FOUR_WIRE_OHMS;
}

// The 4470 emulation has one PRT code for every wiring; otherwise the sense picks the code.
// Two-wire is the fallback when the operation reports neither four- nor three-wire sense.
REMOTE_FUNCTION prtCode(PrimaryOperation const* pPrt)
{
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    if (pPorts != nullptr && pPorts->emulation() == RemotePorts::EMULATION_4470)
        return REMOTE_FN_PRT;
    if (pPrt->isFourWireSense())
        return REMOTE_FN_FOUR_WIRE_PRT;
    return pPrt->isThreeWireSense() ? REMOTE_FN_THREE_WIRE_PRT : REMOTE_FN_TWO_WIRE_PRT;
}

} // namespace

// Gives callers outside this source the same reply text, since the constant itself sits in an
// unnamed namespace.
std::string inValidProgramMnemonicString()
{
    return INVALID_PROGRAM_MNEMONIC_RESPONSE;
}

// Answers null for instrument setup and math, which are found by mapToSecondaryFunction instead.
FunctionSetter mapToPrimaryFunction(REMOTE_FUNCTION function)
{
    return setterOf(PRIMARY_SETTERS, function);
}

FunctionSetter mapToSecondaryFunction(REMOTE_FUNCTION function)
{
    return setterOf(SECONDARY_SETTERS, function);
}

// Several codes can lead to the same operation: both digitize codes give the one FN_DIGITIZE
// operation, and the frequency, period and counter ACV and ACI codes all give the FN_COUNTER one.
PrimaryOperation* mapToPrimaryOperation(REMOTE_FUNCTION function)
{
    FunctionManager const* pFunctions = FunctionManager::m_pInstance;
    // This table is shorter than PRIMARY_RANGES: it has 24 entries, so codes from 24 on, such as
    // math at 26, get null. The negative test precedes the cast for the same reason as in
    // mnemonicOf.
    if (pFunctions == nullptr || function < 0 || std::size_t(function) >= std::size(PRIMARY_FUNCTIONS))
        return nullptr;
    return pFunctions->primaryOperation(PRIMARY_FUNCTIONS[function]);
}

DevorizeRanges* mapToPrimaryRanges(REMOTE_FUNCTION function)
{
    // The bounds are tested before the subscript, and a code without a lookup leaves here before
    // any operation is fetched.
    if (function < 0 || std::size_t(function) >= std::size(PRIMARY_RANGES) || PRIMARY_RANGES[function] == nullptr)
        return nullptr;
    // This can still be null for a code within the table, for instance when there is no
    // FunctionManager, and the lookups dereference or cast what they are given.
    PrimaryOperation* pOperation = mapToPrimaryOperation(function);
    return pOperation != nullptr ? PRIMARY_RANGES[function](pOperation) : nullptr;
}

// The readings kept without scanning; true ohms exists only in 4-wire.
DevorizeRanges* ohmsRange(OhmsSenseGroup::OHMS_MODE mode)
{
    OhmsOperation* pOhms = OhmsOperation::instance();
    // Relies on high-voltage ohms being the highest mode, as in the four-wire table where the
    // values are normal 0, true 1 and high-voltage 2. Only the upper end is checked.
    if (pOhms == nullptr || mode > OhmsSenseGroup::HIGH_VOLTAGE_OHMS)
        return nullptr;
    // A request for true ohms while the instrument is in two-wire sense therefore still finds the
    // four-wire table; the other modes follow the present sense.
    const OperationBase::TERMINAL_SENSING sense
        = mode == OhmsSenseGroup::TRUE_OHMS ? OperationBase::FOUR_WIRE : pOhms->terminalSense();
    FormattedReading const* pReading = pOhms->senseGroup(sense)->reading(mode, false);
    return pReading != nullptr ? pReading->ranges() : nullptr;
}

// Differs from the overload for a mode in that the sense is given and the sense group chooses the
// reading. The overload is picked by enum type, so a plain integer argument would match neither.
DevorizeRanges* ohmsRange(OperationBase::TERMINAL_SENSING sense)
{
    OhmsOperation* pOhms = OhmsOperation::instance();
    if (pOhms == nullptr)
        return nullptr;
    FormattedReading const* pReading = pOhms->senseGroup(sense)->reading();
    return pReading != nullptr ? pReading->ranges() : nullptr;
}

// The ohms, counter and digitize operations each keep several range tables, so being enabled is
// not enough for them and a finer test is made. For the remaining codes the operation being
// enabled decides, and pRanges is not looked at.
bool isActiveSetting(DevorizeRanges* pRanges, PrimaryOperation* pOperation, REMOTE_FUNCTION function)
{
    if (pOperation == nullptr)
        return false;
    switch (function) {
    case REMOTE_FN_TWO_WIRE_OHMS:
    case REMOTE_FN_FOUR_WIRE_OHMS: {
        // qobject_cast yields null for an operation of another class, so a code paired with the
        // wrong operation answers false instead of being misread.
        auto const* pOhms = qobject_cast<OhmsOperation const*>(pOperation);
        // The flag passed is true for the two-wire code and false for the four-wire one. The range
        // table plays no part here, because the wiring identifies the setting.
        return pOhms != nullptr && pOhms->isActiveMode(function == REMOTE_FN_TWO_WIRE_OHMS);
    }
    case REMOTE_FN_COUNTER_ACV:
    case REMOTE_FN_COUNTER_ACI: {
        auto const* pCounter = qobject_cast<CounterOperation const*>(pOperation);
        // Compares by table: the voltage and current tables belong to the same operation, and only
        // the operation knows which one it is using.
        return pCounter != nullptr && pCounter->isActiveRange(pRanges);
    }
    case REMOTE_FN_DIGITIZE_VOLTAGE:
    case REMOTE_FN_DIGITIZE_CURRENT: {
        auto const* pDigitize = qobject_cast<DigitizeOperation const*>(pOperation);
        return pDigitize != nullptr && pDigitize->isActiveRange(pRanges);
    }
    // The ohms codes of the 4470 emulation, as well as frequency and period, are also decided
    // here.
    default: return pOperation->isEnabled();
    }
}

// The reverse of PRIMARY_FUNCTIONS, but not one-to-one: ohms, digitize, counter and PRT cover
// several codes each, so the active operation is asked for its settings to pick one.
REMOTE_FUNCTION nativeToRemoteEnumeration()
{
    FunctionManager const* pFunctions = FunctionManager::m_pInstance;
    if (pFunctions == nullptr)
        return REMOTE_FN_NONE;
    // Fetched ahead of the switch but dereferenced only in the cases that need to tell codes
    // apart.
    PrimaryOperation const* pOperation = pFunctions->activePrimaryOperation();
    switch (pFunctions->activePrimaryFunction()) {
    case FunctionManager::FN_DCV: return REMOTE_FN_DCV;
    case FunctionManager::FN_DCI: return REMOTE_FN_DCI;
    case FunctionManager::FN_ACV: return REMOTE_FN_ACV;
    case FunctionManager::FN_ACI: return REMOTE_FN_ACI;
    case FunctionManager::FN_CAPACITANCE: return REMOTE_FN_CAPACITANCE;
    case FunctionManager::FN_RF_POWER: return REMOTE_FN_RF_POWER;
    case FunctionManager::FN_THERMOCOUPLE: return REMOTE_FN_THERMOCOUPLE;
    case FunctionManager::FN_DCI_SHUNT: return REMOTE_FN_DCI_SHUNT;
    case FunctionManager::FN_ACI_SHUNT: return REMOTE_FN_ACI_SHUNT;
    case FunctionManager::FN_SELF_TEST: return REMOTE_FN_SELF_TEST;
    // Adjustment has no code of its own and is reported as instrument setup.
    case FunctionManager::FN_ADJUST: return REMOTE_FN_INSTRUMENT_SETUP;
    case FunctionManager::FN_OHMS: return ohmsCode(pOperation);
    case FunctionManager::FN_DIGITIZE:
        // The unchecked cast depends on the active function and the active operation belonging
        // together; the same holds for the counter, ohms and PRT cases.
        return static_cast<DigitizeOperation const*>(pOperation)->isInputSignalVoltage() ? REMOTE_FN_DIGITIZE_VOLTAGE
                                                                                         : REMOTE_FN_DIGITIZE_CURRENT;
    case FunctionManager::FN_COUNTER:
        // The counter is reported by what it measures, so the codes for its ACV and ACI ranges
        // never come back from here.
        return static_cast<CounterOperation const*>(pOperation)->isFrequencyCounter() ? REMOTE_FN_FREQUENCY
                                                                                      : REMOTE_FN_PERIOD;
    case FunctionManager::FN_PRT: return prtCode(pOperation);
    default: return REMOTE_FN_NONE;
    }
}

short variantToErrorCode(QVariant const& result)
{
    // This asks whether the held type has a conversion to short, so an empty variant or an
    // unrelated type ends here.
    if (!result.canConvert<short>())
        return MR_FAILED;
    // A short is handed back as it is; other numeric types go through int and are then narrowed to
    // 16 bits.
    if (result.userType() == qMetaTypeId<short>())
        return result.value<short>();
    bool isConverted = false;
    const int value = result.toInt(&isConverted);
    return isConverted ? short(value) : 0;
}

double lastReading()
{
    IoManager const* pIo = IoManager::m_pInstance;
    // Without an IoManager the caller still gets a number, the SCPI not-a-number value, and needs
    // no separate error path.
    return pIo != nullptr ? pIo->lastPrimaryMeasurement() : MeasurementStatus::scpiNan();
}

// As in the other index functions, the parameter is an unsigned char, so a caller's -1 arrives as
// 255. That is beyond every table here, the longest having 17 entries, and so yields MR_INV_PARAM.
int mapIndexToEventSource(unsigned char index)
{
    return valueAt(s_eventSourceMap, index);
}

std::string mapEventSourceToString(int value)
{
    return mnemonicOf(s_eventSourceMap, value);
}

int mapIndexToApertureMode(unsigned char index)
{
    return valueAt(s_apertureModeMap, index);
}

std::string apertureModeToString(int value)
{
    return mnemonicOf(s_apertureModeMap, value);
}

// The way back is mapCouplingToString, which takes a bool rather than this table's value.
int mapIndexToCoupling(unsigned char index)
{
    return valueAt(s_couplingMap, index);
}

int mapIndexToAcvImpedanceAndCoupling(unsigned char index)
{
    return valueAt(s_zAndCouplingMap, index);
}

// The text joins coupling and impedance in one word: value 3 gives "AC1M", and 5 gives "NONE".
std::string mapAcvImpedanceAndCouplingToString(int value)
{
    return mnemonicOf(s_zAndCouplingMap, value);
}

int mapIndexToCounterSignalSource(unsigned char index)
{
    return valueAt(s_counterSignalSourceMap, index);
}

std::string mapCounterSignalSourceToString(int value)
{
    return mnemonicOf(s_counterSignalSourceMap, value);
}

int mapIndexToCounterInputImpedance(unsigned char index)
{
    return valueAt(s_counterInputImpedanceMap, index);
}

std::string mapCounterInputImpedanceToString(int value)
{
    return mnemonicOf(s_counterInputImpedanceMap, value);
}

int mapIndexToInternalTriggerSlope(unsigned char index)
{
    return valueAt(s_internalTriggerSlopeMap, index);
}

std::string mapInternalTriggerSlopeToString(int value)
{
    return mnemonicOf(s_internalTriggerSlopeMap, value);
}

int mapIndexToZin(unsigned char index)
{
    return valueAt(s_zinMap, index);
}

std::string mapZinToString(int value)
{
    return mnemonicOf(s_zinMap, value);
}

int mapIndexToScanCalculation(unsigned char index)
{
    return valueAt(s_scanCalculationMap, index);
}

std::string mapScanCalculationToString(int value)
{
    return mnemonicOf(s_scanCalculationMap, value);
}

// Not reversible: values 2, 3 and 4 all answer "SCAN". Values 6 and 7 answer "NONE" from the
// table, the same text as a value outside it.
std::string mapTerminalsToString(int value)
{
    return mnemonicOf(s_terminalsMap, value);
}

// The two-wire list has no true ohms, so its choice 1 is high-voltage ohms and returns model value
// 2. In the four-wire list the same choice 1 returns 1, true ohms.
int mapIndexToTwoWireOhmsMode(unsigned char index)
{
    return valueAt(s_twoWireOhmsModeMap, index);
}

int mapIndexToFourWireOhmsMode(unsigned char index)
{
    return valueAt(s_fourWireOhmsModeMap, index);
}

std::string mapFourWireOhmsModeToString(int value)
{
    return mnemonicOf(s_fourWireOhmsModeMap, value);
}

// One value carries both slope and level, and the text holds both parts separated by a comma: 2
// gives "NEG,BIP".
std::string mapExternalTriggerEdgeToString(int value)
{
    return mnemonicOf(s_externalEdgeMap, value);
}

int mapIndexToAcBandwidth(unsigned char index)
{
    return valueAt(s_acBandWidthMap, index);
}

std::string mapAcBandwidthToString(int value)
{
    return mnemonicOf(s_acBandWidthMap, value);
}

int mapIndexToLowPassFilter(unsigned char index)
{
    return valueAt(s_lowPassFilterMap, index);
}

std::string mapLowPassFilterToString(int value)
{
    return mnemonicOf(s_lowPassFilterMap, value);
}

int mapIndexToDigitizeCouplingAmps(unsigned char index)
{
    return valueAt(s_digitizeAmpsCouplingMap, index);
}

std::string mapDigitizeCouplingAmpsToString(int value)
{
    return mnemonicOf(s_digitizeAmpsCouplingMap, value);
}

// Values 3 and 4 lie inside the table and answer an empty string; "NONE" begins at 5.
std::string mapDataFormatToString(int value)
{
    return mnemonicOf(s_dataFormatMap, value);
}

int mapIndexToDataOrder(unsigned char index)
{
    return valueAt(s_dataOrderMap, index);
}

std::string mapDataOrderToString(int value)
{
    return mnemonicOf(s_dataOrderMap, value);
}

int mapIndexToActiveStores(unsigned char index)
{
    return valueAt(s_activeStoresMap, index);
}

std::string mapActiveStoresToString(int value)
{
    return mnemonicOf(s_activeStoresMap, value);
}

int mapIndexToSecondaryMeasurementType(unsigned char index)
{
    return valueAt(s_acSecondaryMeasurementTypeMap, index);
}

std::string mapSecondaryMeasurementTypeToString(int value)
{
    return mnemonicOf(s_acSecondaryMeasurementTypeMap, value);
}

// The DC list is a subset of the AC one but returns the same model values: choice 1 gives 7, which
// the AC table names "VOLT" as well.
int mapIndexToDcSecondaryMeasurementType(unsigned char index)
{
    return valueAt(s_dcSecondaryMeasurementTypeMap, index);
}

// Takes the position in the DC list, not the model value that mapIndexToDcSecondaryMeasurementType
// returns. Choice 1 gives "VOLT", while passing the value 7 would give "NONE".
std::string mapDcSecondaryMeasurementTypeToString(unsigned char choice)
{
    return mnemonicOf(s_dcSecondaryMeasurementTypeMap, choice);
}

int mapIndexToSecondaryPeaktoPeakMethodType(unsigned char index)
{
    return valueAt(s_acSecondaryPeakToPeakMethodMap, index);
}

std::string mapSecondaryPeaktoPeakMethodToString(int value)
{
    return mnemonicOf(s_acSecondaryPeakToPeakMethodMap, value);
}

std::string mapTemperatureUnitToString(int value)
{
    return mnemonicOf(s_temperatureUnitsMap, value);
}

int mapIndexToPrtProbeResistance(unsigned char index)
{
    return valueAt(s_probeResistanceMap, index);
}

std::string mapPrtProbeResistanceToString(int value)
{
    return mnemonicOf(s_probeResistanceMap, value);
}

int mapIndexToMemoryLocation(unsigned char index)
{
    return valueAt(s_memoryLocationMap, index);
}

std::string mapMemoryLocationToString(int value)
{
    return mnemonicOf(s_memoryLocationMap, value);
}

// From index 1 on the count is two to the power of index minus one: 1 gives "1", 11 gives "1024"
// and 16 gives "32768". Index 0 is automatic, and 17 answers "NONE".
std::string mapPowerAveragingToString(int value)
{
    return mnemonicOf(s_powerAveragingMap, value);
}

int mapIndexToRfPowerMeasurementMode(unsigned char index)
{
    return valueAt(s_rfPowerMeasurementModeMap, index);
}

std::string mapRfPowerMeasurementModeToString(int value)
{
    return mnemonicOf(s_rfPowerMeasurementModeMap, value);
}

int mapIndexToPowerUnits(unsigned char index)
{
    return valueAt(s_powerUnitMap, index);
}

std::string mapPowerUnitsToString(int value)
{
    return mnemonicOf(s_powerUnitMap, value);
}

int mapIndexToMathUnits(unsigned char index)
{
    return valueAt(s_mathUnitMap, index);
}

std::string mapMathUnitsToString(int value)
{
    return mnemonicOf(s_mathUnitMap, value);
}

int mapIndexToMathAveragingType(unsigned char index)
{
    return valueAt(s_mathAveragingTypeMap, index);
}

std::string mapAveragingTypeToString(int value)
{
    return mnemonicOf(s_mathAveragingTypeMap, value);
}

// Answers a yes-or-no flag, not the frequency: only value 0 gives "1", while 1, 2 and 3 all give
// "0".
std::string mapLineFrequencyModeToString(int value)
{
    return mnemonicOf(s_lineFrequencyModeMap, value);
}

int mapIndexToShuntSortingOrder(unsigned char index)
{
    return valueAt(s_shuntSortingOrderMap, index);
}

std::string mapShuntSortingOrderToString(int value)
{
    return mnemonicOf(s_shuntSortingOrderMap, value);
}

int mapIndexToTriggerOutputEvent(unsigned char index)
{
    return valueAt(s_triggerOutputEventMap, index);
}

std::string mapTriggerOutputEventToString(int value)
{
    return mnemonicOf(s_triggerOutputEventMap, value);
}

int mapIndexToTriggerOutputSlope(unsigned char index)
{
    return valueAt(s_triggerOutputSlopeMap, index);
}

std::string mapTriggerOutputSlopeToString(int value)
{
    return mnemonicOf(s_triggerOutputSlopeMap, value);
}

// Combines two choices into one model value with explicit branches, as the table lists both TTL
// edges before both bipolar ones. Unlike the other index functions it never answers MR_INV_PARAM.
int mapIndexToExternalTriggerEdge(unsigned char slope, unsigned char level)
{
    if (slope == 0 && level == 0)
        return s_externalEdgeMap[0].value;
    // A positive slope gives 1 for TTL and 3 for any other level.
    if (slope == 1)
        return s_externalEdgeMap[level == 0 ? 1 : 3].value;
    // Reached by slope 0 with a nonzero level, giving 2, and also by any slope above 1.
    return s_externalEdgeMap[2].value;
}

int mapIndexToDataFormat(bool ascii, unsigned char length)
{
    // With ascii set the length is ignored. Otherwise length 2 gives position 1, "PACK", and a
    // length of 4 gives position 2, "PACK,4"; the position is always in range.
    return valueAt(s_dataFormatMap, ascii ? 0 : length == 2 ? 1 : 2);
}

std::string mapCouplingToString(bool ac)
{
    return ac ? CPD_AC : CPD_DC;
}

std::string mapTwoWireOhmsModeToString(int mode)
{
    // mnemonicOf would not do here: high-voltage ohms is value 2 but sits at position 1 of a
    // two-entry table, so it would answer "NONE".
    return mode == 0 ? s_twoWireOhmsModeMap[0].mnemonic : s_twoWireOhmsModeMap[1].mnemonic;
}

char mapThermocoupleTypeToCharacter(unsigned char index)
{
    // strlen leaves out the terminating zero, so 10 is the last index with a letter and 11 already
    // takes the fallback.
    return index < std::strlen(THERMOCOUPLE_TYPES) ? THERMOCOUPLE_TYPES[index] : '\0';
}

} // namespace Kestrune::RemoteHelpers
