// The nominal range an emulation selects for an expected input, and which
// table each function reads.
#include "par_emulation_ranges.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Parser;

namespace {

// Checks two separate lookups: findRange, which turns an expected input into a nominal range from
// the table it is given, and the rangeTableFor functions, which pick that table from a function
// code. The first test feeds inputs around the range limits, the second the cases with no usable
// range, and the third compares table addresses. Table choice and range choice are not chained
// here, so a failure points to one of the two.
struct RangeCase {
    const std::vector<RangeTable>* table;
    // Used in the failure trace, since a table pointer has no readable name.
    const char* name;
    double input;
    double range;
};

} // namespace

// A range reaches beyond its nominal value, by an amount that depends on the table. On 4470A volts
// 0.15 stays on 0.1 while 0.2 moves to 1; on 3458A DC volts 1.1 stays on 1 while 1.3 moves to 10.
// The sign does not count, so -15 selects 10, and an input of 0 selects the lowest range.
TEST(EmulationRanges, AnExpectedInputSelectsTheFirstRangeThatHoldsItAndTheTopRangeAboveIt)
{
    const RangeCase cases[] = {
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", 15, 10},
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", 0.15, 0.1},
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", 0.2, 1},
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", 1999, 1000},
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", -15, 10},
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", 0, 0.1},
        {&DC_AC_4470_VOLTAGE_RANGES, "4470A volts", 1e9, 1000},
        {&DC_AC_4470_CURRENT_RANGES, "4470A amperes", 0.0015, 0.001},
        {&DC_AC_4470_CURRENT_RANGES, "4470A amperes", 25, 10},
        {&OHM_4470_RANGES, "4470A ohms", 1.5E6, 1E6},
        {&OHM_4470_RANGES, "4470A ohms", 2E10, 1E10},
        {&OHM_4470_RANGES, "4470A ohms", 0.5, 1},
        {&DC_3458_VOLTAGE_RANGES, "3458A DC volts", 1.1, 1},
        {&DC_3458_VOLTAGE_RANGES, "3458A DC volts", 1.3, 10},
        {&DC_3458_VOLTAGE_RANGES, "3458A DC volts", 1200, 1000},
        {&DC_3458_VOLTAGE_RANGES, "3458A DC volts", -0.11, 0.1},
        {&DC_3458_CURRENT_RANGES, "3458A DC amperes", 1.1E-7, 1E-7},
        {&DC_3458_CURRENT_RANGES, "3458A DC amperes", 1.04, 1},
        {&AC_3458_VOLTAGE_RANGES, "3458A AC volts", 0.011, 0.01},
        {&AC_3458_CURRENT_RANGES, "3458A AC amperes", 0.13, 1},
        {&OHM_3458_RANGES, "3458A ohms", 1.1E4, 1E4},
        {&OHM_3458_RANGES, "3458A ohms", 1.3E4, 1E5},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.input));
        EXPECT_DOUBLE_EQ(findRange(c.input, *c.table), c.range);
    }
}

// A result of 0 means that no range was selected. NaN compares false with every limit, so a plain
// search would pass over all ranges and end on the top one, as 1e9 does.
TEST(EmulationRanges, AnEmptyTableOrAnInputThatIsNoNumberSelectsNothing)
{
    EXPECT_EQ(findRange(10, {}), 0.0);
    EXPECT_EQ(findRange(std::nan(""), DC_3458_VOLTAGE_RANGES), 0.0);
}

// The 4470A lookup gives its current table to DCI and ACI alone; digitized current, counter,
// frequency and period read the voltage table. On the 3458A just two-wire and four-wire ohms read
// the ohms table, and the other ohms functions read DC volts.
TEST(EmulationRanges, EachFunctionReadsTheTableOfWhatItMeasures)
{
    struct TableCase {
        REMOTE_FUNCTION code;
        // Goes to the 3458A lookup only, where it decides frequency and period: the ACV and ACDCV
        // sources read AC volts, while another value, such as 7, reads AC amperes.
        unsigned frequencySource;
        const std::vector<RangeTable>* for4470;
        const std::vector<RangeTable>* for3458;
    };
    const TableCase cases[] = {
        {REMOTE_FN_DCV, 0, &DC_AC_4470_VOLTAGE_RANGES, &DC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_ACV, 0, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_DCI, 0, &DC_AC_4470_CURRENT_RANGES, &DC_3458_CURRENT_RANGES},
        {REMOTE_FN_ACI, 0, &DC_AC_4470_CURRENT_RANGES, &AC_3458_CURRENT_RANGES},
        {REMOTE_FN_TWO_WIRE_OHMS, 0, &OHM_4470_RANGES, &OHM_3458_RANGES},
        {REMOTE_FN_FOUR_WIRE_OHMS, 0, &OHM_4470_RANGES, &OHM_3458_RANGES},
        {REMOTE_FN_NORMAL_OHMS, 0, &OHM_4470_RANGES, &DC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_HIV_OHMS, 0, &OHM_4470_RANGES, &DC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_TRUE_OHMS, 0, &OHM_4470_RANGES, &DC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_DIGITIZE_CURRENT, 0, &DC_AC_4470_VOLTAGE_RANGES, &DC_3458_CURRENT_RANGES},
        {REMOTE_FN_COUNTER_ACV, 0, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_COUNTER_ACI, 0, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_CURRENT_RANGES},
        {REMOTE_FN_FREQUENCY, FSOURCE_3458_ACV, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_FREQUENCY, FSOURCE_3458_ACDCV, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_PERIOD, 7, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_CURRENT_RANGES},
        {REMOTE_FN_PERIOD, FSOURCE_3458_ACV, &DC_AC_4470_VOLTAGE_RANGES, &AC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_PRT, 0, &DC_AC_4470_VOLTAGE_RANGES, &DC_3458_VOLTAGE_RANGES},
        {REMOTE_FN_NONE, 0, &DC_AC_4470_VOLTAGE_RANGES, &DC_3458_VOLTAGE_RANGES},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(RemoteFunctionName(c.code));
        // Comparing addresses demands the shared table itself; a copy with equal ranges would
        // fail.
        EXPECT_EQ(&rangeTableFor4470(c.code), c.for4470);
        EXPECT_EQ(&rangeTableFor3458(c.code, c.frequencySource), c.for3458);
    }
}
