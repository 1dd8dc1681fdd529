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

MeasurementIo* MeasurementIo::ioManager()
{
    return s_links.ioManager != nullptr ? s_links.ioManager() : nullptr;
}

} // namespace Kestrune
