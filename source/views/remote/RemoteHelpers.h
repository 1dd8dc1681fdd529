#pragma once

#include "MResult.h"
#include "setup/RemotePorts.h"

#include <QMetaType>
#include <QVariant>

#include <string>

namespace Kestrune {

class FunctionManager;

// The function code every remote function command carries from its handler
// into the views and actions.
enum REMOTE_FUNCTION : int {
    REMOTE_FN_NONE = -1,
    REMOTE_FN_DCV = 0,
    REMOTE_FN_ACV = 1,
    REMOTE_FN_DCI = 2,
    REMOTE_FN_ACI = 3,
    REMOTE_FN_DCI_SHUNT = 4,
    REMOTE_FN_ACI_SHUNT = 5,
    REMOTE_FN_TWO_WIRE_OHMS = 6,
    REMOTE_FN_FOUR_WIRE_OHMS = 7,
    REMOTE_FN_DIGITIZE_VOLTAGE = 8,
    REMOTE_FN_DIGITIZE_CURRENT = 9,
    REMOTE_FN_CAPACITANCE = 10,
    REMOTE_FN_FREQUENCY = 11,
    REMOTE_FN_PERIOD = 12,
    REMOTE_FN_THERMOCOUPLE = 13,
    REMOTE_FN_TWO_WIRE_PRT = 14,
    REMOTE_FN_THREE_WIRE_PRT = 15,
    REMOTE_FN_FOUR_WIRE_PRT = 16,
    REMOTE_FN_RF_POWER = 17,
    REMOTE_FN_COUNTER_ACV = 18,
    REMOTE_FN_COUNTER_ACI = 19,
    REMOTE_FN_SELF_TEST = 20,
    REMOTE_FN_NORMAL_OHMS = 21,
    REMOTE_FN_HIV_OHMS = 22,
    REMOTE_FN_TRUE_OHMS = 23,
    REMOTE_FN_PRT = 24,
    REMOTE_FN_INSTRUMENT_SETUP = 25,
    REMOTE_FN_MATH = 26,
};

// Translation between the remote command sets' vocabulary and the model.
// Every map is a constant table; a lookup outside its table answers
// MR_INV_PARAM (index to value) or "NONE" (value to mnemonic).
namespace RemoteHelpers {

struct MnemonicEntry
{
    int value;
    const char* mnemonic;
};

// The GPIB address bits the ports view reports.
constexpr int ADDRESS_MASK = 31;
std::string inValidProgramMnemonicString();

using FunctionSetter = MRESULT (FunctionManager::*)();
FunctionSetter mapToPrimaryFunction(REMOTE_FUNCTION function);
FunctionSetter mapToSecondaryFunction(REMOTE_FUNCTION function);

// The code an action's result carries: MR_FAILED when it holds no number.
short variantToErrorCode(QVariant const& result);

RemotePorts::DATA_FORMAT mapIndexToDataFormat(bool ascii, unsigned char length);
std::string mapDataFormatToString(RemotePorts::DATA_FORMAT format);
RemotePorts::DATA_ORDER mapIndexToDataOrder(unsigned char index);
std::string mapDataOrderToString(RemotePorts::DATA_ORDER order);

} // namespace RemoteHelpers
} // namespace Kestrune

Q_DECLARE_METATYPE(Kestrune::REMOTE_FUNCTION)
