#pragma once

#include "MResult.h"
#include "OperationBase.h"
#include "QueuedType.h"
#include "primary/OhmsSenseGroup.h"
#include "remote_function.h"

#include <QMetaType>
#include <QVariant>

#include <string>

namespace Kestrune {

class DevorizeRanges;
class FunctionManager;
class PrimaryOperation;

// The function code every remote function command carries from its handler
// into the views and actions (defined with the command tables).
using ::REMOTE_FUNCTION;

// Translation between the remote command sets' vocabulary and the model.
// Every map is a constant table in the order of its command's choice list.
// A choice index outside its table answers MR_INV_PARAM, a value outside it
// "NONE".
namespace RemoteHelpers {

struct MnemonicEntry
{
    int value;
    const char* mnemonic;
};

// The GPIB address bits the ports view reports.
constexpr int ADDRESS_MASK = 31;
extern const char* const CPD_AC;
extern const char* const CPD_DC;
std::string inValidProgramMnemonicString();

using FunctionSetter = MRESULT (FunctionManager::*)();
FunctionSetter mapToPrimaryFunction(REMOTE_FUNCTION function);
FunctionSetter mapToSecondaryFunction(REMOTE_FUNCTION function);
PrimaryOperation* mapToPrimaryOperation(REMOTE_FUNCTION function);
// The range table the range and resolution commands of the code address;
// null for a code without one. Reads model state: GUI thread only.
DevorizeRanges* mapToPrimaryRanges(REMOTE_FUNCTION function);
// The ohms reading's range table kept for a mode (true ohms is 4-wire, the
// others in the present sense), or that of a sense in its present mode.
DevorizeRanges* ohmsRange(OhmsSenseGroup::OHMS_MODE mode);
DevorizeRanges* ohmsRange(OperationBase::TERMINAL_SENSING sense);
// Whether the range table is the one in use, so that its change reaches the
// hardware now.
bool isActiveSetting(DevorizeRanges* pRanges, PrimaryOperation* pOperation, REMOTE_FUNCTION function);
// The code of the function active now; REMOTE_FN_NONE without one.
REMOTE_FUNCTION nativeToRemoteEnumeration();

// The code an action's result carries: MR_FAILED when it holds no number.
short variantToErrorCode(QVariant const& result);

// The reading the instrument took last, whichever side asked for it (the
// "last reading" parameters take it): the screen shows it only at its next
// refresh, and never with the display off. Any thread.
double lastReading();

// Choice index to model value, and model value to mnemonic.
int mapIndexToEventSource(unsigned char index);
std::string mapEventSourceToString(int value);
int mapIndexToApertureMode(unsigned char index);
std::string apertureModeToString(int value);
int mapIndexToCoupling(unsigned char index);
int mapIndexToAcvImpedanceAndCoupling(unsigned char index);
std::string mapAcvImpedanceAndCouplingToString(int value);
int mapIndexToCounterSignalSource(unsigned char index);
std::string mapCounterSignalSourceToString(int value);
int mapIndexToCounterInputImpedance(unsigned char index);
std::string mapCounterInputImpedanceToString(int value);
int mapIndexToInternalTriggerSlope(unsigned char index);
std::string mapInternalTriggerSlopeToString(int value);
int mapIndexToZin(unsigned char index);
std::string mapZinToString(int value);
int mapIndexToScanCalculation(unsigned char index);
std::string mapScanCalculationToString(int value);
std::string mapTerminalsToString(int value);
int mapIndexToTwoWireOhmsMode(unsigned char index);
int mapIndexToFourWireOhmsMode(unsigned char index);
std::string mapFourWireOhmsModeToString(int value);
std::string mapExternalTriggerEdgeToString(int value);
int mapIndexToAcBandwidth(unsigned char index);
std::string mapAcBandwidthToString(int value);
int mapIndexToLowPassFilter(unsigned char index);
std::string mapLowPassFilterToString(int value);
int mapIndexToDigitizeCouplingAmps(unsigned char index);
std::string mapDigitizeCouplingAmpsToString(int value);
std::string mapDataFormatToString(int value);
int mapIndexToDataOrder(unsigned char index);
std::string mapDataOrderToString(int value);
int mapIndexToActiveStores(unsigned char index);
std::string mapActiveStoresToString(int value);
int mapIndexToSecondaryMeasurementType(unsigned char index);
std::string mapSecondaryMeasurementTypeToString(int value);
int mapIndexToDcSecondaryMeasurementType(unsigned char index);
std::string mapDcSecondaryMeasurementTypeToString(unsigned char choice);
int mapIndexToSecondaryPeaktoPeakMethodType(unsigned char index);
std::string mapSecondaryPeaktoPeakMethodToString(int value);
std::string mapTemperatureUnitToString(int value);
int mapIndexToPrtProbeResistance(unsigned char index);
std::string mapPrtProbeResistanceToString(int value);
int mapIndexToMemoryLocation(unsigned char index);
std::string mapMemoryLocationToString(int value);
std::string mapPowerAveragingToString(int value);
int mapIndexToRfPowerMeasurementMode(unsigned char index);
std::string mapRfPowerMeasurementModeToString(int value);
int mapIndexToPowerUnits(unsigned char index);
std::string mapPowerUnitsToString(int value);
int mapIndexToMathUnits(unsigned char index);
std::string mapMathUnitsToString(int value);
int mapIndexToMathAveragingType(unsigned char index);
std::string mapAveragingTypeToString(int value);
std::string mapLineFrequencyModeToString(int value);
int mapIndexToShuntSortingOrder(unsigned char index);
std::string mapShuntSortingOrderToString(int value);
int mapIndexToTriggerOutputEvent(unsigned char index);
std::string mapTriggerOutputEventToString(int value);
int mapIndexToTriggerOutputSlope(unsigned char index);
std::string mapTriggerOutputSlopeToString(int value);
// slope: the choice of NEG/POS; level: that of TTL/BIP.
int mapIndexToExternalTriggerEdge(unsigned char slope, unsigned char level);
// ASCII, or packed 16-bit for length 2 and packed 32-bit for any other.
int mapIndexToDataFormat(bool ascii, unsigned char length);
std::string mapCouplingToString(bool ac);
// Only normal ohms answers "NORM"; both other modes are "HIV".
std::string mapTwoWireOhmsModeToString(int mode);
// The type letter of the thermocouple pick list; 0 outside it.
char mapThermocoupleTypeToCharacter(unsigned char index);

} // namespace RemoteHelpers
} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::REMOTE_FUNCTION)
