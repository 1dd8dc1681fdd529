/*
 * Chooses a nominal range in two steps: a function code selects one of the tables, and findRange
 * searches that table for the expected input. The search depends on the ascending order of the
 * rows, since it takes the first row that fits and treats the last as the top range. Value and
 * table must be in the same unit; nothing here checks that.
 */
#include "par_emulation_ranges.h"

#include <cmath>

namespace Parser {

// The 4470A's limits are 1.9999 times the range, the 3458A's 1.2 times; both
// stop at 1050 V and the 3458A at 1.05 A.
const std::vector<RangeTable> DC_AC_4470_VOLTAGE_RANGES = {
    {0.1, 0.19999}, {1, 1.9999}, {10, 19.999}, {100, 199.99}, {1000, 1050}};
// Like its neighbours, this vector is filled during start-up, so static initialisers in other
// files cannot rely on its contents.
const std::vector<RangeTable> DC_AC_4470_CURRENT_RANGES = {
    {0.0001, 0.00019999}, {0.001, 0.0019999}, {0.01, 0.019999}, {0.1, 0.19999}, {1, 1.9999}, {10, 19.999}};
const std::vector<RangeTable> OHM_4470_RANGES = {
    {1, 1.9999},     {10, 19.999},     {100, 199.99},    {1E3, 1.9999E3},  {1E4, 1.9999E4},  {1E5, 1.9999E5},
    {1E6, 1.9999E6}, {1E7, 1.9999E7}, {1E8, 1.9999E8}, {1E9, 1.9999E9}, {1E10, 1.9999E10}};
const std::vector<RangeTable> DC_3458_VOLTAGE_RANGES = {
    {0.1, 0.12}, {1, 1.2}, {10, 12}, {100, 120}, {1000, 1050}};
const std::vector<RangeTable> DC_3458_CURRENT_RANGES = {
    {1E-7, 1.2E-7}, {1E-6, 1.2E-6}, {1E-5, 1.2E-5}, {0.0001, 0.00012},
    {0.001, 0.0012}, {0.01, 0.012},  {0.1, 0.12},    {1, 1.05}};
// AC voltage starts one range lower than DC, at 0.01, and AC current starts at 0.0001 where DC
// goes down to 1E-7, so the AC and DC tables cannot be merged as for the 4470A.
const std::vector<RangeTable> AC_3458_VOLTAGE_RANGES = {
    {0.01, 0.012}, {0.1, 0.12}, {1, 1.2}, {10, 12}, {100, 120}, {1000, 1050}};
const std::vector<RangeTable> AC_3458_CURRENT_RANGES = {
    {0.0001, 0.00012}, {0.001, 0.0012}, {0.01, 0.012}, {0.1, 0.12}, {1, 1.05}};
const std::vector<RangeTable> OHM_3458_RANGES = {
    {10, 12},     {100, 120},   {1E3, 1.2E3}, {1E4, 1.2E4}, {1E5, 1.2E5},
    {1E6, 1.2E6}, {1E7, 1.2E7}, {1E8, 1.2E8}, {1E9, 1.2E9}};

double findRange(double value, const std::vector<RangeTable>& table)
{
    // Must come first, because back() on an empty vector is undefined.
    if (table.empty())
        return 0.0;
    const double magnitude = std::fabs(value);
    // Compares with the nominal range, not the limit, so 2000 V still gives 1000 instead of
    // falling through the loop.
    if (magnitude >= table.back().range)
        return table.back().range;
    for (const RangeTable& row : table) {
        // An input of 0.15 V gives 0.1 on the 4470A (limit 0.19999) but 1 on the 3458A, whose
        // limit of 0.12 is too small. An input of 0 gives the lowest range.
        if (row.limit >= magnitude)
            return row.range;
    }
    // With the tables above only NaN gets here, as each comparison with it is false.
    return 0.0;
}

const std::vector<RangeTable>& rangeTableFor4470(REMOTE_FUNCTION code)
{
    switch (code) {
    case REMOTE_FN_DCI:
    case REMOTE_FN_ACI:
        return DC_AC_4470_CURRENT_RANGES;
    case REMOTE_FN_TWO_WIRE_OHMS:
    case REMOTE_FN_FOUR_WIRE_OHMS:
    case REMOTE_FN_NORMAL_OHMS:
    case REMOTE_FN_HIV_OHMS:
    case REMOTE_FN_TRUE_OHMS:
        return OHM_4470_RANGES;
    // Codes not listed, voltage or otherwise, use the voltage ranges.
    default:
        return DC_AC_4470_VOLTAGE_RANGES;
    }
}

const std::vector<RangeTable>& rangeTableFor3458(REMOTE_FUNCTION code, unsigned frequencySource)
{
    switch (code) {
    case REMOTE_FN_ACV:
    case REMOTE_FN_COUNTER_ACV:
        return AC_3458_VOLTAGE_RANGES;
    case REMOTE_FN_DCI:
    case REMOTE_FN_DIGITIZE_CURRENT:
        return DC_3458_CURRENT_RANGES;
    case REMOTE_FN_ACI:
    case REMOTE_FN_COUNTER_ACI:
        return AC_3458_CURRENT_RANGES;
    case REMOTE_FN_TWO_WIRE_OHMS:
    case REMOTE_FN_FOUR_WIRE_OHMS:
        return OHM_3458_RANGES;
    case REMOTE_FN_FREQUENCY:
    case REMOTE_FN_PERIOD:
        // A source other than the two voltage words selects the current ranges. Other functions
        // ignore frequencySource.
        return frequencySource == FSOURCE_3458_ACV || frequencySource == FSOURCE_3458_ACDCV
                   ? AC_3458_VOLTAGE_RANGES
                   : AC_3458_CURRENT_RANGES;
    default:
        return DC_3458_VOLTAGE_RANGES;
    }
}

} // namespace Parser
