#include "calculations/Thermocouple.h"

#include "calculations/ThermocoupleTables.h"

#include "calculations/ConversionHelpers.h"
#include "MeasurementStatus.h"

#include <cmath>

namespace Quarl {
namespace thermocouple {

namespace {

constexpr double OUT_OF_RANGE = Kestrune::MeasurementStatus::scpiOverRange();
constexpr double DevCoefLim[4] = {0.1, 1e-3, 1e-5, 1e-7};
constexpr double PolyCoefLim[7] = {1, 0.1, 0.01, 1e-3, 1e-4, 1e-5, 1e-6};

struct LetterCode
{
    unsigned char letter;
    uint32_t type;
};

constexpr LetterCode thermocoupleMap[] = {
    {'K', 1}, {'T', 2}, {'J', 3}, {'N', 4}, {'E', 5}, {'S', 6},
    {'R', 8}, {'B', 10}, {'C', 11}, {'L', 14}, {'U', 16},
};

using conversion::FAILED_TEMPERATURE;
using conversion::fail;
using conversion::within;

// The type record of codes 1 to 19; code 0 and unknown codes have none.
TcTypeSpec_t const* specOf(_TcPar_t const* par)
{
    if (par == nullptr || par->type < 1 || par->type >= TYPE_COUNT)
        return nullptr;
    return &TcTypeSpec[par->type];
}

bool hasDeviationFunction(uint32_t type)
{
    return type == 7 || type == 9 || type == 18;
}

double evaluate(ReferenceFunction const& function, double t)
{
    unsigned int range = 0;
    while (range + 1 < function.rangeCount && t > function.ranges[range].upper)
        ++range;
    PolynomialRange const& segment = function.ranges[range];
    double emf = 0.0;
    for (unsigned int i = segment.count; i-- > 0;)
        emf = emf * t + segment.c[i];
    if (function.gaussian[0] != 0.0 && t > 0.0) {
        double const offset = t - function.gaussian[2];
        emf += function.gaussian[0] * std::exp(function.gaussian[1] * offset * offset);
    }
    return emf;
}

bool coefficientsWithin(double const* coefficients, double const* limits, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(coefficients[i]) <= limits[i]))
            return false;
    }
    return true;
}

} // namespace

bool TcValidatePar(_TcPar_t const* source, _TcPar_t* copy, short* error)
{
    if (source == nullptr || copy == nullptr) {
        fail(error);
        return false;
    }
    *copy = *source;
    bool valid = copy->type < TYPE_COUNT;
    if (copy->type == TYPE_USER_POLYNOMIAL)
        valid = coefficientsWithin(copy->c, PolyCoefLim, 7);
    else if (hasDeviationFunction(copy->type))
        valid = coefficientsWithin(copy->c, DevCoefLim, 4);
    if (!valid)
        fail(error);
    return valid;
}

bool TcTempIsInRange(double t, _TcPar_t const* par)
{
    TcTypeSpec_t const* spec = specOf(par);
    return spec != nullptr && within(t, spec->validLow, spec->validHigh);
}

double TcPoly(double t, _TcPar_t const* par, short* error)
{
    TcTypeSpec_t const* spec = specOf(par);
    if (spec == nullptr || !within(t, spec->referenceLow, spec->referenceHigh)) {
        fail(error);
        return 0.0;
    }
    double sum = 0.0;
    for (int i = 6; i >= 0; --i) {
        sum = sum * t + par->c[i];
        if (!(std::fabs(sum) <= 1e10)) {
            fail(error);
            return 0.0;
        }
    }
    return sum;
}

double TcCalcPolySlope(double t, _TcPar_t const* par)
{
    if (par == nullptr)
        return 0.0;
    double slope = 0.0;
    for (int k = 6; k >= 1; --k)
        slope = slope * t + k * par->c[k];
    return slope;
}

double TcRefFunc(double t, _TcPar_t const* par, short* error)
{
    TcTypeSpec_t const* spec = specOf(par);
    if (spec == nullptr || !within(t, spec->referenceLow, spec->referenceHigh)) {
        fail(error);
        return 0.0;
    }
    if (par->type == TYPE_USER_POLYNOMIAL)
        return TcPoly(t, par, error);
    if (spec->reference == nullptr) {
        fail(error);
        return 0.0;
    }
    return evaluate(*spec->reference, t);
}

double TcDevFunc(double t, _TcPar_t const* par, short* error)
{
    TcTypeSpec_t const* spec = specOf(par);
    if (spec == nullptr || !within(t, spec->referenceLow, spec->referenceHigh)) {
        fail(error);
        return 0.0;
    }
    double const* c = par->c;
    return c[0] + (c[1] + (c[2] + c[3] * t) * t) * t;
}

double TcMvFromTemp(double t, _TcPar_t const* par, short* error)
{
    short failed = 0;
    double mv = TcRefFunc(t, par, &failed);
    if (failed == 0 && hasDeviationFunction(par->type))
        mv += TcDevFunc(t, par, &failed);
    if (failed != 0) {
        fail(error);
        return 0.0;
    }
    return mv;
}

double TcInvFunc(double mv, _TcPar_t const* par, short* error)
{
    TcTypeSpec_t const* spec = specOf(par);
    if (spec == nullptr || spec->inverse == nullptr || !within(mv, spec->emfLow, spec->emfHigh)) {
        fail(error);
        return FAILED_TEMPERATURE;
    }
    InverseFunction const& inverse = *spec->inverse;
    unsigned int row = 0;
    while (row + 1 < inverse.rowCount && mv > inverse.breakpoints[row])
        ++row;
    InverseRow const& r = inverse.rows[row];
    double const denominator = 1.0 + (r.q1 + r.q2 * mv) * mv;
    if (!(std::fabs(denominator) > 1e-10)) {
        // A pole is no temperature: report it rather than pass -273.15 on.
        fail(error);
        return FAILED_TEMPERATURE;
    }
    return (r.p0 + (r.p1 + r.p2 * mv) * mv) / denominator;
}

double TcSolveStandard(double mv, _TcPar_t const* par, short* error)
{
    short failed = 0;
    double const t1 = TcInvFunc(mv, par, &failed);
    double const mv1 = failed == 0 ? TcMvFromTemp(t1, par, &failed) : 0.0;
    // The first guess corrected by its own emf error, then one secant step.
    double const t2 = failed == 0 ? TcInvFunc(2.0 * mv - mv1, par, &failed) : 0.0;
    double const mv2 = failed == 0 ? TcMvFromTemp(t2, par, &failed) : 0.0;
    if (failed != 0) {
        fail(error);
        return FAILED_TEMPERATURE;
    }
    if (std::fabs(mv2 - mv1) > 1e-8)
        return t2 + (mv - mv2) * (t2 - t1) / (mv2 - mv1);
    return t2;
}

double TcSolvePoly(double mv, _TcPar_t const* par, short* error)
{
    short failed = 0;
    double t = 200.0;
    double limit = 200.0;
    double step = 0.0;
    for (int iteration = 0; iteration < 8 && failed == 0; ++iteration) {
        double const emf = TcPoly(t, par, &failed);
        double const slope = TcCalcPolySlope(t, par);
        if (failed != 0 || !(std::fabs(slope) >= 1e-12 && std::fabs(slope) <= 1e12)) {
            failed = 1;
            break;
        }
        step = -(emf - mv) / slope;
        if (step > limit) {
            step = limit;
            limit *= 2.0;
        } else if (step < -limit) {
            step = -limit;
            limit *= 2.0;
        }
        t += step;
        if (std::fabs(step) < 1e-5)
            break;
    }
    if (failed != 0 || !(std::fabs(step) <= 0.5)) {
        fail(error);
        return FAILED_TEMPERATURE;
    }
    return t;
}

double TcSolveTempFromMv(double mv, _TcPar_t const* par, short* error)
{
    if (par != nullptr && par->type == TYPE_USER_POLYNOMIAL)
        return TcSolvePoly(mv, par, error);
    return TcSolveStandard(mv, par, error);
}

double TcCalcTemp(double measuringJunctionMv, double referenceJunctionC, _TcPar_t const* par,
                  short* inRange, short* error)
{
    short failed = 0;
    _TcPar_t copy{};
    double t = FAILED_TEMPERATURE;
    if (TcValidatePar(par, &copy, &failed)) {
        double const referenceMv = TcMvFromTemp(referenceJunctionC, &copy, &failed);
        if (failed == 0)
            t = TcSolveTempFromMv(measuringJunctionMv + referenceMv, &copy, &failed);
    }
    if (failed != 0)
        fail(error);
    if (inRange != nullptr)
        *inRange = failed == 0 && TcTempIsInRange(t, &copy) ? 1 : 0;
    return t;
}

bool temperatureFromVoltage(double& temperature, double volts, unsigned char letter, double c0,
                            double c1, double c2, double c3, double c4, double c5)
{
    for (LetterCode const& entry : thermocoupleMap) {
        if (entry.letter != letter)
            continue;
        _TcPar_t const par{entry.type, {c0, c1, c2, c3, c4, c5, 0.0}};
        short inRange = 0;
        short error = 0;
        double const t = TcCalcTemp(volts * 1000.0, 0.0, &par, &inRange, &error);
        temperature = inRange != 0 ? t : (volts > 0.0 ? OUT_OF_RANGE : -OUT_OF_RANGE);
        return error == 0;
    }
    return true;
}

} // namespace thermocouple
} // namespace Quarl
