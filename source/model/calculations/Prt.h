#pragma once

namespace Quarl {
namespace prt {

// Callendar-Van Dusen coefficients: resistance at 0 degrees C (ohms), A, B, C.
struct _CvdCoef_t
{
    double R0;
    double A;
    double B;
    double C;
};

// Temperatures in degrees C, resistances in ohms, y = R/R0 - 1. Error flags
// are set to 1 on a failure and never cleared; every flag pointer may be null.
bool temperatureFromResistance(double& temperature, double ohms, double R0, double A, double B,
                               double C);

double CvdTempFromRes(double ohms, _CvdCoef_t const* coef, short* inRange, char* outOfRangeSign,
                      short* error);
double CvdTempFromY(double y, _CvdCoef_t const* coef, short* error);
double CvdSolveTSmallB(double y, _CvdCoef_t const* coef, short* error);
double CvdSolveTLargeB(double y, _CvdCoef_t const* coef, short* error);
double CvdYFromT(double t, _CvdCoef_t const* coef, short* error);
double CvdYSlopeFromT(double t, _CvdCoef_t const* coef, short* error);
double CvdYFromRes(double ohms, _CvdCoef_t const* coef, short* error);
bool CvdValidateCoef(_CvdCoef_t const* source, _CvdCoef_t* copy, short* error);
bool CvdValidateRes(double ohms, short* error);
bool CvdTempIsInRange(double t, char* sign);

} // namespace prt
} // namespace Quarl
