/*
 * Turns the zero-based indexes of the 3458A commands into the measurement model's enum values, and
 * into the numbers and words that queries answer. Each table is read by position, so the order of
 * its entries is part of the contract with the callers. Three bounded lookups do the work, and the
 * exported functions only pair one of them with a table. One function goes the other way, from a
 * model data format back to its index.
 */
#include "Remote3458Helpers.h"

#include "MResult.h"
#include "RemoteHelpers.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace Kestrune::Remote3458Helpers {

namespace {

// TriggerSetupOperation::FILTER_SETTINGS by OFF, ON.
constexpr int s_triggerFilterMap[] = {1, 0};
// TriggerOutput::TRIGGER_OUTPUT by OFF, ICOMP, APER, BCOMP, SRQ, RCOMP, ONCE;
// the single pulse of ONCE is the output command's own.
constexpr int s_3458TriggerOutputMap[] = {0, 1, 2, 3, 4, 5, 0};
// TriggerOutput::POLARITY by NEG, POS.
constexpr int s_3458Polarity[] = {0, 1};
// InputsOperation::INPUT_TYPE by RATIO OFF, ON.
constexpr int s_3458InputTerminalsMap[] = {0, 3};
// InputImpedanceSettings::INPUT_Z by FIXEDZ OFF, ON.
constexpr int s_inputZMap[] = {0, 1};
// TriggerSettings::TRIGGER_LAYER.
constexpr int s_3458TriggerLayerMap[] = {0, 1, 2};
// TriggerSettings::EVENT_SOURCE by AUTO, EXT, SGL, HOLD, SYN, TIMER, LEVEL,
// LINE and the bus.
constexpr int s_3458EventSourceMap[] = {3, 1, 2, 2, 3, 8, 4, 5, 0};
// RemotePorts::DATA_FORMAT by ASCII, SINT, DINT, SREAL, DREAL.
constexpr int s_dataFormatMap[] = {0, 1, 2, 3, 4};

using Entry = RemoteHelpers::MnemonicEntry;
constexpr Entry s_inputTerminalsMap[] = {{0, "ERROR"}, {1, "FRONT"}, {2, "REAR"}};
// Words are found by position, not by the number beside them: index 0 gives AUTO, whose number is
// 1.
constexpr Entry s_eventSourceMap[] = {{1, "AUTO"}, {2, "EXT"}, {3, "SGL"}, {4, "HOLD"}, {5, "SYN"},
                                      {6, "TIMER"}, {7, "LEVEL"}, {8, "LINE"}, {0, ""}};
// The numbers have gaps, so position and number drift apart: index 6 is FTHRM, whose number is 8.
// Inserting an entry shifts the index of those after it.
constexpr Entry s_mathFunctionsMap[] = {
    {0, "OFF"}, {1, "CONT"}, {3, "CTHRM"}, {4, "DB"}, {5, "DBM"}, {6, "FILTER"}, {8, "FTHRM"},
    {9, "NULL"}, {10, "PERC"}, {11, "PFAIL"}, {12, "RMS"}, {13, "SCALE"}, {14, "STAT"}, {16, "CTHRM2K"},
    {17, "CTHRM10K"}, {18, "FTHRM2K"}, {19, "FTHRM10K"}, {20, "CRTD85"}, {21, "CRTD92"}, {22, "FRTD85"},
    {23, "FRTD92"}};
constexpr Entry s_dataFormatResponseMap[] = {{1, "ASCII"}, {2, "SINT"}, {3, "DINT"}, {4, "SREAL"}, {5, "DREAL"}};

// N is deduced from the array, so the bound follows the table when entries are added or removed.
template <std::size_t N>
int valueAt(const int (&map)[N], unsigned index)
{
    return index < N ? map[index] : MR_INV_PARAM;
}

template <std::size_t N>
int numberAt(const Entry (&map)[N], unsigned index)
{
    return index < N ? map[index].value : MR_INV_PARAM;
}

template <std::size_t N>
std::string wordAt(const Entry (&map)[N], unsigned index)
{
    // An index past the end still yields text, so callers get no error code here.
    return index < N ? map[index].mnemonic : RemoteHelpers::inValidProgramMnemonicString();
}

} // namespace

// The sense is inverted: index 0 (OFF) gives 1 and index 1 (ON) gives 0.
int mapIndexToFilter(unsigned char index) { return valueAt(s_triggerFilterMap, index); }
int mapIndexToTriggerOutput(unsigned char index) { return valueAt(s_3458TriggerOutputMap, index); }
int mapIndexToPolarity(unsigned char index) { return valueAt(s_3458Polarity, index); }
int mapIndexToTerminals(unsigned char index) { return valueAt(s_3458InputTerminalsMap, index); }
int mapIndexToInputImpedance(unsigned char index) { return valueAt(s_inputZMap, index); }
int mapIndexToTriggerLayer(unsigned char index) { return valueAt(s_3458TriggerLayerMap, index); }
// Several indexes share a model value (SGL and HOLD both give 2), so the index cannot be recovered
// from the model's source.
int mapIndexToEventSource(unsigned char index) { return valueAt(s_3458EventSourceMap, index); }
int mapIndexToDataFormat(unsigned char index) { return valueAt(s_dataFormatMap, index); }

// Searches by value and returns the position, which works as long as no format appears twice in
// the table. The result is zero-based: 3 gives index 3, which the query functions below report as
// 4 and SREAL.
int mapDataFormatToIndex(int format)
{
    const int* found = std::find(std::begin(s_dataFormatMap), std::end(s_dataFormatMap), format);
    return found != std::end(s_dataFormatMap) ? int(found - std::begin(s_dataFormatMap)) : MR_INV_PARAM;
}

// Number and position agree in this table, so this amounts to a range check: 2 returns 2, and 3
// returns MR_INV_PARAM.
int mapIndexToSetTerminals(unsigned char index) { return numberAt(s_inputTerminalsMap, index); }
std::string mapEventSourceToString(unsigned char index) { return wordAt(s_eventSourceMap, index); }
int mapMathFunctionToQueryIndex(unsigned char index) { return numberAt(s_mathFunctionsMap, index); }
std::string mapMathFunctionToString(unsigned char index) { return wordAt(s_mathFunctionsMap, index); }
int mapDataFormatToQueryIndex(unsigned char index) { return numberAt(s_dataFormatResponseMap, index); }
std::string mapDataFormatToString(unsigned char index) { return wordAt(s_dataFormatResponseMap, index); }

} // namespace Kestrune::Remote3458Helpers
