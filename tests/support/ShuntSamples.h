#pragma once

#include "setup/ShuntData.h"

#include <QString>

namespace Testing {

// A valid shunt whose texts all derive from its asset number.
inline Kestrune::ShuntData sampleShunt(QString const& asset, double maximumCurrent)
{
    Kestrune::ShuntData data;
    data.AssetNumber = asset;
    data.Manufacturer = QStringLiteral("Maker ") + asset;
    data.Model = QStringLiteral("M") + asset;
    data.SerialNumber = QStringLiteral("S") + asset;
    data.ResistanceValue = 0.01;
    data.MaximumCurrent = maximumCurrent;
    return data;
}

} // namespace Testing
