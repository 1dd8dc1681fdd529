#include "RemoteHelpers.h"

#include "FunctionManager.h"

#include <iterator>

namespace Kestrune::RemoteHelpers {

namespace {

const std::string INVALID_PROGRAM_MNEMONIC_RESPONSE = "NONE";

template <std::size_t N>
int valueAt(const MnemonicEntry (&map)[N], unsigned index)
{
    return index < N ? map[index].value : MR_INV_PARAM;
}

template <std::size_t N>
std::string mnemonicOf(const MnemonicEntry (&map)[N], int value)
{
    return value >= 0 && std::size_t(value) < N ? map[value].mnemonic : INVALID_PROGRAM_MNEMONIC_RESPONSE;
}

const MnemonicEntry s_dataFormatMap[] = {{0, "ASC"}, {1, "PACK"}, {2, "PACK,4"}, {0, ""}, {0, ""}};
const MnemonicEntry s_dataOrderMap[] = {{0, "NORM"}, {1, "SWAP"}};

struct FunctionSetterRow
{
    REMOTE_FUNCTION function;
    FunctionSetter setter;
};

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

const FunctionSetterRow SECONDARY_SETTERS[] = {
    {REMOTE_FN_INSTRUMENT_SETUP, &FunctionManager::setInstrumentSetup},
    {REMOTE_FN_MATH, &FunctionManager::setMath},
};

template <std::size_t N>
FunctionSetter setterOf(const FunctionSetterRow (&rows)[N], REMOTE_FUNCTION function)
{
    for (FunctionSetterRow const& row : rows) {
        if (row.function == function)
            return row.setter;
    }
    return nullptr;
}

} // namespace

std::string inValidProgramMnemonicString()
{
    return INVALID_PROGRAM_MNEMONIC_RESPONSE;
}

FunctionSetter mapToPrimaryFunction(REMOTE_FUNCTION function)
{
    return setterOf(PRIMARY_SETTERS, function);
}

FunctionSetter mapToSecondaryFunction(REMOTE_FUNCTION function)
{
    return setterOf(SECONDARY_SETTERS, function);
}

short variantToErrorCode(QVariant const& result)
{
    if (!result.canConvert<short>())
        return MR_FAILED;
    if (result.userType() == qMetaTypeId<short>())
        return result.value<short>();
    bool isConverted = false;
    const int value = result.toInt(&isConverted);
    return isConverted ? short(value) : 0;
}

RemotePorts::DATA_FORMAT mapIndexToDataFormat(bool ascii, unsigned char length)
{
    return RemotePorts::DATA_FORMAT(valueAt(s_dataFormatMap, ascii ? 0 : length == 2 ? 1 : 2));
}

std::string mapDataFormatToString(RemotePorts::DATA_FORMAT format)
{
    return mnemonicOf(s_dataFormatMap, format);
}

RemotePorts::DATA_ORDER mapIndexToDataOrder(unsigned char index)
{
    return RemotePorts::DATA_ORDER(valueAt(s_dataOrderMap, index));
}

std::string mapDataOrderToString(RemotePorts::DATA_ORDER order)
{
    return mnemonicOf(s_dataOrderMap, order);
}

} // namespace Kestrune::RemoteHelpers
