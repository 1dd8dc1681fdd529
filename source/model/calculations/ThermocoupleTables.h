#pragma once

namespace Quarl {
namespace thermocouple {

// One polynomial segment of a reference function: applies to temperatures up to
// and including its upper breakpoint.
struct PolynomialRange
{
    double upper;
    unsigned int count;
    double c[15];
};

// Temperature (degrees C) to emf (mV). A non-zero gaussian[0] adds, above
// 0 degrees C, gaussian[0] * exp(gaussian[1] * (t - gaussian[2])^2).
struct ReferenceFunction
{
    unsigned int rangeCount;
    PolynomialRange ranges[3];
    double gaussian[3];
};

// Rational first guess of the temperature, one row per emf range:
// (p0 + p1 x + p2 x^2) / (1 + q1 x + q2 x^2).
struct InverseRow
{
    double p0, p1, p2, q1, q2;
};

struct InverseFunction
{
    unsigned int rowCount;
    double breakpoints[3];
    InverseRow rows[4];
};

struct TcTypeSpec_t
{
    double referenceLow, referenceHigh;
    ReferenceFunction const* reference;
    double emfLow, emfHigh;
    InverseFunction const* inverse;
    double validLow, validHigh;
};

enum : unsigned int {
    TYPE_COUNT = 20,
    TYPE_USER_POLYNOMIAL = 19,
};

extern const TcTypeSpec_t TcTypeSpec[TYPE_COUNT];

} // namespace thermocouple
} // namespace Quarl
