#pragma once

namespace Kestrune {

class DevorizeRanges;

// Each factory builds the range set of one use of a range table; the caller
// owns the result. The current factories end their window at the 30 A row on
// the 6170A and at the 2 A row on the 6130A.
DevorizeRanges* dcvRangeFactory();
DevorizeRanges* dcvAdjustmentRangeFactory();
DevorizeRanges* digitizeVoltageRangeFactory();
DevorizeRanges* dciShuntVoltageRangeFactory();
DevorizeRanges* acvRangeFactory();
DevorizeRanges* acvCrestFactorRangeFactory();
DevorizeRanges* counterVoltageRangeFactory();
DevorizeRanges* aciShuntVoltageRangeFactory();
DevorizeRanges* dciRangeFactory();
DevorizeRanges* aciRangeFactory();
DevorizeRanges* digitizeCurrentRangeFactory();
DevorizeRanges* counterCurrentRangeFactory();
DevorizeRanges* aciCrestFactorRangeFactory();
DevorizeRanges* dciShuntRangeFactory();
DevorizeRanges* aciShuntRangeFactory();
DevorizeRanges* powerUncertaintyRangeFactory();
DevorizeRanges* capacitanceRangeFactory();
DevorizeRanges* normalOhmsRangeFactory();
DevorizeRanges* truOhmsRangeFactory();
DevorizeRanges* truOhmsScanRangeFactory();
DevorizeRanges* hivOhmsRangeFactory();
DevorizeRanges* frequencyRangeFactory();
DevorizeRanges* counterFrequencyRangeFactory();
DevorizeRanges* periodRangeFactory();
DevorizeRanges* counterPeriodRangeFactory();
DevorizeRanges* rfSensorWRangeFactory();
DevorizeRanges* rfSensorVpkpkRangeFactory();
DevorizeRanges* rfSensorVrmsRangeFactory();
DevorizeRanges* rfSensorDbuvRangeFactory();
DevorizeRanges* rfSensorDbmRangeFactory();
DevorizeRanges* temperatureRangeFactory();
DevorizeRanges* thermocoupleVoltageRangeFactory();
DevorizeRanges* prtResistanceRangeFactory();
DevorizeRanges* mathEngineeringRangeFactory();
DevorizeRanges* mathPercentageRangeFactory();
DevorizeRanges* mathDbRangeFactory();

} // namespace Kestrune
