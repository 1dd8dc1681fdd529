#pragma once

#include <vector>

namespace Testing {

struct Its90Point
{
    int temperature;
    int microvolts;
};

// The published 1 degree C table of one thermocouple type, rounded to 1 uV.
struct Its90Table
{
    char type;
    std::vector<Its90Point> points;
};

const std::vector<Its90Table>& its90Tables();

} // namespace Testing
