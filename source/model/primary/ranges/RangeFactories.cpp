#include "RangeFactories.h"

#include "DevorizeRanges.h"
#include "setup/Capabilities.h"

#include <array>
#include <optional>

namespace Kestrune {

namespace {

using Table = DevorizeRanges::Table;
using Triple = std::array<double, 3>;

struct InsertedRow
{
    uint8_t afterIndex;
    DevorizeRange row;
};

// Three rows per prefix from f to P, dropping one more decimal place on each,
// with an optional extra row directly after the named one.
Table decadeTable(Triple const& limits, std::optional<InsertedRow> inserted = std::nullopt)
{
    Table table;
    for (int prefix = NumericUnit::FEMTO; prefix <= NumericUnit::PETA; ++prefix) {
        for (int k = 0; k < 3; ++k) {
            table.emplace_back(static_cast<signed char>(-k), NumericUnit::UNIT_PREFIX(prefix), limits[size_t(k)]);
            if (inserted && table.size() == size_t(inserted->afterIndex) + 1)
                table.push_back(inserted->row);
        }
    }
    return table;
}

constexpr NumericUnit::UNIT_PREFIX NONE = NumericUnit::NO_PREFIX;
constexpr NumericUnit::UNIT_PREFIX MILLI = NumericUnit::MILLI;

Table const CAPACITANCE_RANGES = decadeTable({2.02, 20.2, 202});
Table const CURRENT_RANGES = decadeTable({2.02, 20.2, 202}, InsertedRow{16, {-1, NONE, 30.2}});
Table const SHUNT_CURRENT_RANGES = {
    {0, MILLI, 2.02}, {-1, MILLI, 20.2}, {-2, MILLI, 202}, {0, NONE, 2.02},
    {-1, NONE, 20.2}, {-2, NONE, 202}, {-3, NONE, 2020}, {-4, NONE, 20200}};
Table const POWER_UNCERTAINTY_RANGE = {{0, NONE, 999999}};
Table const FREQUENCY_AND_PERIOD_RANGES = decadeTable({1.212, 12.12, 121.2});
Table const RESISTANCE_RANGES = decadeTable({2.02, 20.2, 202});
Table const RF_SENSOR_RANGES = decadeTable({1.212, 12.12, 121.2});
Table const RF_SENSOR_DBM_RANGES = {{0, NONE, 9.9999}, {-1, NONE, 99.999}, {-2, NONE, 999.99}};
Table const RF_SENSOR_DB_UV_RANGES = decadeTable({1.212, 12.12, 121.2});
Table const TEMPERATURE_RANGES = {{-4, NONE, 9999.999}};
Table const THERMOCOUPLE_VOLTAGE_RANGES = {{-4, MILLI, 202}};
Table const PRT_RESISTANCE_RANGES = {{-4, NONE, 202}};
Table const DC_VOLTAGE_RANGES = decadeTable({2.02, 20.2, 202}, InsertedRow{17, {-3, NONE, 1050}});
Table const AC_VOLTAGE_RANGES = decadeTable({1.212, 12.12, 121.2}, InsertedRow{17, {-3, NONE, 1050}});
Table const MATH_ENGINEERING_RANGES = decadeTable({9.99, 99.9, 999.9});
Table const MATH_PERCENTAGE_RANGES = {{0, NONE, 9.99}, {-1, NONE, 99.9}, {-2, NONE, 999.9}, {-3, NONE, 9999.9}};
Table const MATH_DB_RANGES = {{0, NONE, 9.99}, {-1, NONE, 99.9}, {-2, NONE, 999.9}};

// Stands for the model's top current row in a window.
constexpr uint8_t TOP = 0xFF;
constexpr uint8_t TOP_CURRENT_6170A = 17; // 30.2 A
constexpr uint8_t TOP_CURRENT_6130A = 15; // 2.02 A

constexpr auto DEVORIZE_AUTO = DevorizeRanges::DEVORIZE_AUTO_RANGING;
constexpr auto MANUAL = DevorizeRanges::MANUAL_RANGING;

struct Recipe
{
    Table const& table;
    bool isInguardAutoRangingSupported;
    DevorizeRanges::RANGE_LIMITS limits;
    uint8_t inguardRangeOffset;
    NumericUnit::UNIT_TYPE unitType;
    bool isEngineering;
    DevorizeRanges::RESOLUTION_LIMITS resolution;
    DevorizeRanges::RANGING_MODE mode;
    bool isInitialized;
};

uint8_t resolveTop(uint8_t index)
{
    if (index != TOP)
        return index;
    Capabilities const* capabilities = Capabilities::instance();
    bool const is6170A = capabilities != nullptr && capabilities->is6170A();
    return is6170A ? TOP_CURRENT_6170A : TOP_CURRENT_6130A;
}

DevorizeRanges* build(Recipe const& recipe)
{
    DevorizeRanges::RANGE_LIMITS const limits = {resolveTop(recipe.limits.defaultIndex),
        resolveTop(recipe.limits.minimumIndex), resolveTop(recipe.limits.maximumIndex)};
    auto* ranges = new DevorizeRanges(&recipe.table, recipe.isInguardAutoRangingSupported, limits,
        recipe.inguardRangeOffset, NumericUnit(recipe.unitType, recipe.isEngineering), recipe.resolution,
        recipe.mode);
    if (recipe.isInitialized)
        ranges->initialize(false);
    return ranges;
}

constexpr bool YES = true;
constexpr bool NO = false;

} // namespace

// clang-format off
//                                                    table                        inguard auto  default, min, max  offset  unit                                eng  digits     mode           initialize
DevorizeRanges* dcvRangeFactory()             { return build({DC_VOLTAGE_RANGES,           YES, {18, 14, 18},    1, NumericUnit::VOLTS_DC,           NO, {7, 4, 8}, MANUAL,        YES}); }
DevorizeRanges* dcvAdjustmentRangeFactory()   { return build({DC_VOLTAGE_RANGES,           NO,  {18, 13, 18},    0, NumericUnit::VOLTS_DC,           NO, {7, 7, 7}, MANUAL,        YES}); }
DevorizeRanges* digitizeVoltageRangeFactory() { return build({DC_VOLTAGE_RANGES,           NO,  {18, 14, 18},    1, NumericUnit::VOLTS_DC,           NO, {6, 6, 6}, MANUAL,        YES}); }
DevorizeRanges* dciShuntVoltageRangeFactory() { return build({DC_VOLTAGE_RANGES,           YES, {15, 14, 16},    1, NumericUnit::VOLTS_DC,           NO, {6, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* acvRangeFactory()             { return build({AC_VOLTAGE_RANGES,           YES, {18, 13, 18},    0, NumericUnit::VOLTS_RMS,          NO, {6, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* acvCrestFactorRangeFactory()  { return build({AC_VOLTAGE_RANGES,           YES, {15, 15, 17},    0, NumericUnit::NONE,               NO, {6, 4, 7}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* counterVoltageRangeFactory()  { return build({AC_VOLTAGE_RANGES,           NO,  {18, 13, 18},    0, NumericUnit::VOLTS_RMS,          NO, {6, 6, 6}, MANUAL,        YES}); }
DevorizeRanges* aciShuntVoltageRangeFactory() { return build({AC_VOLTAGE_RANGES,           YES, {15, 13, 16},    0, NumericUnit::VOLTS_RMS,          NO, {6, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* dciRangeFactory()             { return build({CURRENT_RANGES,              YES, {TOP, 10, TOP},  0, NumericUnit::AMPS_DC,            NO, {7, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* aciRangeFactory()             { return build({CURRENT_RANGES,              YES, {TOP, 10, TOP},  0, NumericUnit::AMPS_RMS,           NO, {6, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* digitizeCurrentRangeFactory() { return build({CURRENT_RANGES,              NO,  {TOP, 10, TOP},  0, NumericUnit::AMPS_DC,            NO, {6, 6, 6}, MANUAL,        YES}); }
DevorizeRanges* counterCurrentRangeFactory()  { return build({CURRENT_RANGES,              NO,  {TOP, 10, TOP},  0, NumericUnit::AMPS_DC,            NO, {7, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* aciCrestFactorRangeFactory()  { return build({CURRENT_RANGES,              YES, {15, 15, 18},    0, NumericUnit::NONE,               NO, {6, 4, 7}, DEVORIZE_AUTO, NO }); }
DevorizeRanges* dciShuntRangeFactory()        { return build({SHUNT_CURRENT_RANGES,        NO,  {3, 0, 7},       0, NumericUnit::AMPS_DC,            NO, {6, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* aciShuntRangeFactory()        { return build({SHUNT_CURRENT_RANGES,        NO,  {3, 0, 7},       0, NumericUnit::AMPS_RMS,           NO, {6, 4, 7}, MANUAL,        YES}); }
DevorizeRanges* powerUncertaintyRangeFactory(){ return build({POWER_UNCERTAINTY_RANGE,     NO,  {0, 0, 0},       0, NumericUnit::MICROAMPS_PER_AMP,  NO, {1, 1, 1}, MANUAL,        YES}); }
DevorizeRanges* capacitanceRangeFactory()     { return build({CAPACITANCE_RANGES,          YES, {12, 6, 14},     0, NumericUnit::FARADS,             NO, {5, 4, 5}, MANUAL,        YES}); }
DevorizeRanges* normalOhmsRangeFactory()      { return build({RESISTANCE_RANGES,           YES, {19, 15, 24},    0, NumericUnit::OHMS,               NO, {7, 4, 8}, MANUAL,        YES}); }
DevorizeRanges* truOhmsRangeFactory()         { return build({RESISTANCE_RANGES,           YES, {19, 15, 19},    0, NumericUnit::OHMS,               NO, {7, 4, 8}, MANUAL,        YES}); }
DevorizeRanges* truOhmsScanRangeFactory()     { return build({RESISTANCE_RANGES,           NO,  {19, 15, 19},    0, NumericUnit::OHMS,               NO, {7, 4, 8}, MANUAL,        YES}); }
DevorizeRanges* hivOhmsRangeFactory()         { return build({RESISTANCE_RANGES,           NO,  {22, 22, 25},    7, NumericUnit::OHMS,               NO, {7, 4, 8}, MANUAL,        YES}); }
DevorizeRanges* frequencyRangeFactory()       { return build({FREQUENCY_AND_PERIOD_RANGES, YES, {15, 15, 23},    0, NumericUnit::HERTZ,              NO, {6, 5, 8}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* counterFrequencyRangeFactory(){ return build({FREQUENCY_AND_PERIOD_RANGES, YES, {15, 15, 23},    0, NumericUnit::HERTZ,              NO, {6, 4, 8}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* periodRangeFactory()          { return build({FREQUENCY_AND_PERIOD_RANGES, YES, {15, 6, 17},     0, NumericUnit::SECONDS,            NO, {6, 5, 8}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* counterPeriodRangeFactory()   { return build({FREQUENCY_AND_PERIOD_RANGES, YES, {15, 6, 17},     0, NumericUnit::SECONDS,            NO, {6, 4, 8}, DEVORIZE_AUTO, NO }); }
DevorizeRanges* rfSensorWRangeFactory()       { return build({RF_SENSOR_RANGES,            NO,  {15, 0, 26},     0, NumericUnit::WATTS,              NO, {4, 4, 4}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* rfSensorVpkpkRangeFactory()   { return build({RF_SENSOR_RANGES,            NO,  {15, 9, 20},     0, NumericUnit::VOLTS_PEAK_TO_PEAK, NO, {4, 4, 4}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* rfSensorVrmsRangeFactory()    { return build({RF_SENSOR_RANGES,            NO,  {15, 9, 20},     0, NumericUnit::VOLTS_RMS,          NO, {4, 4, 4}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* rfSensorDbuvRangeFactory()    { return build({RF_SENSOR_DB_UV_RANGES,      NO,  {15, 9, 17},     0, NumericUnit::DBUV,               NO, {4, 4, 4}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* rfSensorDbmRangeFactory()     { return build({RF_SENSOR_DBM_RANGES,        NO,  {1, 0, 2},       0, NumericUnit::DBM,                NO, {4, 4, 4}, DEVORIZE_AUTO, YES}); }
DevorizeRanges* temperatureRangeFactory()     { return build({TEMPERATURE_RANGES,          NO,  {0, 0, 0},       0, NumericUnit::CELSIUS,            NO, {5, 5, 6}, MANUAL,        YES}); }
DevorizeRanges* thermocoupleVoltageRangeFactory() { return build({THERMOCOUPLE_VOLTAGE_RANGES, NO, {0, 0, 0},    0, NumericUnit::VOLTS_DC,           NO, {6, 6, 7}, MANUAL,        YES}); }
DevorizeRanges* prtResistanceRangeFactory()   { return build({PRT_RESISTANCE_RANGES,       NO,  {0, 0, 0},       0, NumericUnit::OHMS,               NO, {6, 6, 7}, MANUAL,        YES}); }
DevorizeRanges* mathEngineeringRangeFactory() { return build({MATH_ENGINEERING_RANGES,     NO,  {15, 0, 32},     0, NumericUnit::NONE,               YES, {7, 4, 8}, DEVORIZE_AUTO, NO }); }
DevorizeRanges* mathPercentageRangeFactory()  { return build({MATH_PERCENTAGE_RANGES,      NO,  {0, 0, 3},       0, NumericUnit::PERCENT,            NO, {7, 5, 8}, MANUAL,        YES}); }
DevorizeRanges* mathDbRangeFactory()          { return build({MATH_DB_RANGES,              NO,  {0, 0, 2},       0, NumericUnit::DECIBEL,            NO, {5, 4, 6}, MANUAL,        YES}); }
// clang-format on

} // namespace Kestrune
