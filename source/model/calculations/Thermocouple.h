#pragma once

#include <cstdint>

namespace Quarl {
namespace thermocouple {

// Emf in mV, temperatures in degrees C. Error flags are set to 1 on a failure
// and never cleared; every flag pointer may be null.
struct _TcPar_t
{
    uint32_t type;
    double c[7];
};

bool temperatureFromVoltage(double& temperature, double volts, unsigned char letter, double c0,
                            double c1, double c2, double c3, double c4, double c5);

double TcCalcTemp(double measuringJunctionMv, double referenceJunctionC, _TcPar_t const* par,
                  short* inRange, short* error);
double TcSolveTempFromMv(double mv, _TcPar_t const* par, short* error);
double TcSolveStandard(double mv, _TcPar_t const* par, short* error);
double TcSolvePoly(double mv, _TcPar_t const* par, short* error);
double TcMvFromTemp(double t, _TcPar_t const* par, short* error);
double TcRefFunc(double t, _TcPar_t const* par, short* error);
double TcDevFunc(double t, _TcPar_t const* par, short* error);
double TcPoly(double t, _TcPar_t const* par, short* error);
double TcCalcPolySlope(double t, _TcPar_t const* par);
double TcInvFunc(double mv, _TcPar_t const* par, short* error);
bool TcTempIsInRange(double t, _TcPar_t const* par);
bool TcValidatePar(_TcPar_t const* source, _TcPar_t* copy, short* error);

} // namespace thermocouple
} // namespace Quarl
