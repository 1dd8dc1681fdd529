#pragma once

namespace Kestrune {

// Translation of the 4470A choice indexes into model values. Constant tables
// in the order of the commands' choice lists; an index outside its table
// answers MR_INV_PARAM (a number) or not-a-number (a value).
namespace RemoteHelpers {

// RESL5..RESL8: digits.
int map4470IndexToResolution(unsigned char index);
// FILT100HZ, FILT40HZ, FILT10HZ, FILT1HZ: AcSettings::RMS_FILTER.
int map4470IndexToAcFilters(unsigned char index);
// FRONT, REAR, DIV_REAR, SUB_REAR, DEVTN, OFF: InputsOperation::INPUT_TYPE.
int map4470IndexToInputTerminals(unsigned char index);
// INT, EXT, LCL, REM: InputsOperation::GUARD.
int map4470IndexToGuarding(unsigned char index);
// FAST_ON, FAST_OFF: seconds.
double map4470IndexToAcGateTime(unsigned char index);
// UNITY, R50, R75, R600: MathOperation::MATH_REFERENCE_TYPE.
int map4470DbReference(unsigned char index);
// 50 Hz, 60 Hz: GlobalSetupOperation::LINE_FREQUENCY.
int map4470LineFrequency(unsigned char index);
// The reference voltage of a MathOperation::MATH_REFERENCE_TYPE.
double map4470DbReferenceValues(int reference);
// TWO_WR, THREE_WR, FOUR_WR: OperationBase::TERMINAL_SENSING.
int map4470PRTProbe(unsigned char index);

} // namespace RemoteHelpers
} // namespace Kestrune
