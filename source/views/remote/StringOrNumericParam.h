#pragma once

#include <string>

namespace Kestrune {

// The optional range and resolution of a CONFigure or MEASure command, as
// numbers or as keywords. -1 stands for a number that was not given.
struct StringOrNumericParam
{
    double range = -1.0;
    // The counter's gate time in seconds.
    double resolution = -1.0;
    // "MIN", "MAX" or "DEF"; the thermocouple's type letter.
    std::string rangeKeyword;
    std::string resolutionKeyword;
};

} // namespace Kestrune
