#pragma once

#include <string>

namespace Kestrune {

// Translation between the indexes the 3458A handlers store and the model's
// values, and the 3458A words the queries print. Constant tables; an index
// outside its table answers MR_INV_PARAM (a number) or "NONE" (a word).
namespace Remote3458Helpers {

// Index to model value.
int mapIndexToFilter(unsigned char index);
int mapIndexToTriggerOutput(unsigned char index);
int mapIndexToPolarity(unsigned char index);
int mapIndexToTerminals(unsigned char index);
int mapIndexToInputImpedance(unsigned char index);
int mapIndexToTriggerLayer(unsigned char index);
int mapIndexToEventSource(unsigned char index);
int mapIndexToDataFormat(unsigned char index);
// Model value to index.
int mapDataFormatToIndex(int format);

// Index to the 3458A number or word of the entry.
int mapIndexToSetTerminals(unsigned char index);
std::string mapEventSourceToString(unsigned char index);
int mapMathFunctionToQueryIndex(unsigned char index);
std::string mapMathFunctionToString(unsigned char index);
int mapDataFormatToQueryIndex(unsigned char index);
std::string mapDataFormatToString(unsigned char index);

} // namespace Remote3458Helpers
} // namespace Kestrune
