#include "MeasurementIo.h"

namespace Kestrune {

namespace {

// Constant-initialised, so the installer's static initialisation may run first.
MeasurementIoLinks s_links = {};

} // namespace

bool MeasurementIoLinks::install(MeasurementIoLinks const& links)
{
    s_links = links;
    return true;
}

MeasurementIoLinks const& MeasurementIoLinks::installed()
{
    return s_links;
}

} // namespace Kestrune
