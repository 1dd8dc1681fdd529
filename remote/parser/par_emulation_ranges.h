#ifndef PAR_EMULATION_RANGES_H
#define PAR_EMULATION_RANGES_H

// The nominal ranges of the two emulated instruments: a controller names a
// range by the largest input it expects, and the emulation turns that into
// one of the instrument's ranges before the function view sets it.

#include "remote_function.h"

#include <vector>

namespace Parser {

struct RangeTable {
    double range; // the nominal range, in volts, amperes or ohms
    double limit; // the largest input magnitude that still selects it
};

// Rows ascend.
extern const std::vector<RangeTable> DC_AC_4470_VOLTAGE_RANGES;
extern const std::vector<RangeTable> DC_AC_4470_CURRENT_RANGES;
extern const std::vector<RangeTable> OHM_4470_RANGES;
extern const std::vector<RangeTable> DC_3458_VOLTAGE_RANGES;
extern const std::vector<RangeTable> DC_3458_CURRENT_RANGES;
extern const std::vector<RangeTable> AC_3458_VOLTAGE_RANGES;
extern const std::vector<RangeTable> AC_3458_CURRENT_RANGES;
extern const std::vector<RangeTable> OHM_3458_RANGES;

// The range for an expected input of either sign: the first row whose limit
// holds it; at or above the top range, the top range; 0 for an empty table.
double findRange(double value, const std::vector<RangeTable>& table);

const std::vector<RangeTable>& rangeTableFor4470(REMOTE_FUNCTION code);

// The 3458A frequency source words of FSOURCE that measure a voltage.
enum { FSOURCE_3458_ACV = 2, FSOURCE_3458_ACDCV = 3 };
// frequencySource is the 3458A view's FSOURCE setting: frequency and period
// take the voltage or the current ranges by what they are measured on.
const std::vector<RangeTable>& rangeTableFor3458(REMOTE_FUNCTION code, unsigned frequencySource);

} // namespace Parser

#endif
