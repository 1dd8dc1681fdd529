#include "calculations/Prt.h"

#include "calculations/ConversionHelpers.h"
#include "MeasurementStatus.h"

#include <algorithm>
#include <cmath>

namespace Quarl {
namespace prt {

namespace {

constexpr double OUT_OF_RANGE = Kestrune::MeasurementStatus::scpiOverRange();
constexpr double LOWEST_TEMPERATURE = -212.0;
constexpr double HIGHEST_TEMPERATURE = 1225.0;

using conversion::FAILED_TEMPERATURE;
using conversion::fail;
using conversion::within;

bool validR0(double r0)
{
    return within(r0, 0.09, 1200.0);
}

bool validTemperature(double t, _CvdCoef_t const* coef, short* error)
{
    if (coef != nullptr && within(t, LOWEST_TEMPERATURE, HIGHEST_TEMPERATURE))
        return true;
    fail(error);
    return false;
}

bool validFirstSolution(double y, _CvdCoef_t const* coef, short* error)
{
    if (coef != nullptr && coef->A >= 0.001 && std::isfinite(y))
        return true;
    fail(error);
    return false;
}

} // namespace

bool CvdValidateCoef(_CvdCoef_t const* source, _CvdCoef_t* copy, short* error)
{
    if (source == nullptr || copy == nullptr) {
        fail(error);
        return false;
    }
    *copy = *source;
    bool const valid = validR0(copy->R0) && within(copy->A, 0.001, 0.0099)
                       && within(copy->B, -1e-4, 1e-4) && within(copy->C, -1e-9, 1e-9);
    if (!valid)
        fail(error);
    return valid;
}

bool CvdValidateRes(double ohms, short* error)
{
    if (within(ohms, 0.01, 9900.0))
        return true;
    fail(error);
    return false;
}

bool CvdTempIsInRange(double t, char* sign)
{
    if (t < LOWEST_TEMPERATURE) {
        if (sign != nullptr)
            *sign = -1;
        return false;
    }
    if (!(t <= HIGHEST_TEMPERATURE)) {
        if (sign != nullptr)
            *sign = 1;
        return false;
    }
    return true;
}

double CvdYFromRes(double ohms, _CvdCoef_t const* coef, short* error)
{
    short failed = 0;
    if (coef == nullptr || !validR0(coef->R0) || !CvdValidateRes(ohms, &failed)) {
        fail(error);
        return 0.0;
    }
    double const y = ohms / coef->R0 - 1.0;
    if (!within(y, -1.0, 10.0)) {
        fail(error);
        return 0.0;
    }
    return y;
}

double CvdYFromT(double t, _CvdCoef_t const* coef, short* error)
{
    if (!validTemperature(t, coef, error))
        return 0.0;
    double const c = t < 0.0 ? coef->C * t * (t - 100.0) : 0.0;
    return (coef->A + (coef->B + c) * t) * t;
}

double CvdYSlopeFromT(double t, _CvdCoef_t const* coef, short* error)
{
    if (!validTemperature(t, coef, error))
        return 0.0;
    return coef->A + 2.0 * coef->B * t + coef->C * (4.0 * t * t * t - 300.0 * t * t);
}

double CvdSolveTSmallB(double y, _CvdCoef_t const* coef, short* error)
{
    if (!validFirstSolution(y, coef, error))
        return FAILED_TEMPERATURE;
    double const u = y / coef->A;
    return u * (1.0 - u * coef->B / coef->A);
}

double CvdSolveTLargeB(double y, _CvdCoef_t const* coef, short* error)
{
    if (!validFirstSolution(y, coef, error) || !(std::fabs(coef->B) >= coef->A * 1e-8)) {
        fail(error);
        return FAILED_TEMPERATURE;
    }
    double const d = coef->A * coef->A + 4.0 * coef->B * y;
    if (!(d >= 1e-8)) {
        fail(error);
        return FAILED_TEMPERATURE;
    }
    return (std::sqrt(d) - coef->A) / (2.0 * coef->B);
}

double CvdTempFromY(double y, _CvdCoef_t const* coef, short* error)
{
    short failed = 0;
    bool const smallB = coef != nullptr && std::fabs(coef->B) < coef->A * 1e-8;
    double t = smallB ? CvdSolveTSmallB(y, coef, &failed) : CvdSolveTLargeB(y, coef, &failed);
    if (failed == 0 && y < 0.0) {
        // The quadratic first solution lies below the full curve there: start
        // inside the valid range, so that only true temperatures outside fail.
        t = std::clamp(t, LOWEST_TEMPERATURE, HIGHEST_TEMPERATURE);
        double residual = 0.0;
        for (int iteration = 0; iteration < 3; ++iteration) {
            residual = CvdYFromT(t, coef, &failed) - y;
            if (failed != 0 || std::fabs(residual) < 1e-10)
                break;
            double const slope = CvdYSlopeFromT(t, coef, &failed);
            if (failed != 0 || !(slope >= 1e-4)) {
                failed = 1;
                break;
            }
            t -= residual / slope;
        }
        if (failed == 0 && !(std::fabs(residual) <= 0.01))
            failed = 1;
    }
    if (failed != 0) {
        fail(error);
        return FAILED_TEMPERATURE;
    }
    return t;
}

double CvdTempFromRes(double ohms, _CvdCoef_t const* coef, short* inRange, char* outOfRangeSign,
                      short* error)
{
    short failed = 0;
    _CvdCoef_t copy{};
    bool const coefficientsValid = CvdValidateCoef(coef, &copy, &failed);
    bool const resistanceValid = CvdValidateRes(ohms, &failed);
    double t = FAILED_TEMPERATURE;
    if (coefficientsValid && resistanceValid) {
        double const y = CvdYFromRes(ohms, &copy, &failed);
        if (failed == 0)
            t = CvdTempFromY(y, &copy, &failed);
    }
    bool valid = failed == 0;
    if (failed != 0)
        fail(error);
    else
        valid = CvdTempIsInRange(t, outOfRangeSign);
    if (inRange != nullptr)
        *inRange = valid ? 1 : 0;
    return t;
}

bool temperatureFromResistance(double& temperature, double ohms, double R0, double A, double B,
                               double C)
{
    _CvdCoef_t const coef{R0, A, B, C};
    char sign = 1;
    short inRange = 0;
    short error = 0;
    double const t = CvdTempFromRes(ohms, &coef, &inRange, &sign, &error);
    temperature = inRange != 0 ? t : sign * OUT_OF_RANGE;
    return error == 0;
}

} // namespace prt
} // namespace Quarl
