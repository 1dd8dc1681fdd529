#pragma once

#include <cstdint>

// How the whole program compares floating-point values, cuts a value to a
// resolution and forms powers of ten. The tolerances are absolute on purpose:
// setters use them to decide that a value is unchanged.
namespace MathHelpers {

// 10 to the exponent, clamped to 1e37 above and 0.0 below the table.
double powerOfTen(int8_t exponent);

bool approximatelyEqual(double a, double b);
bool approximatelyZero(double value);
bool approximatelyZero(float value);

// Truncates toward zero to a whole number of resolution steps, after nudging
// the value one hundredth of a step away from zero so that a value stored a
// hair below a step boundary keeps that step.
double limitResolution(double value, double resolution);

bool isPowerOfTwo(unsigned value);
unsigned previousPowerOfTwo(unsigned value);
unsigned bitNumberFromBitWeight(unsigned weight);

} // namespace MathHelpers
