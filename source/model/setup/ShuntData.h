#pragma once

#include "QueuedType.h"

#include <QMetaType>
#include <QString>
#include <QVector>

namespace Kestrune {

// One AC-DC difference point of a shunt: the difference in µA/A (a whole
// number) at a frequency in hertz.
struct AcDcDifferenceInfo
{
    double Frequency = 0.0;
    double AcDcDiff = 0.0;
};

// The description of one external shunt. The field names are the keys of the
// shunt file. Copied freely: the I/O thread gets its own copy in a signal.
struct ShuntData
{
    int Id = 0;
    bool IsImmediate = false;
    QString AssetNumber;
    QString Manufacturer;
    QString Model;
    QString SerialNumber;
    double ResistanceValue = 0.0;
    double MaximumCurrent = 0.0;
    double PowerRefLevel = 0.0;
    double PowerCoefficient = 0.0;
    // Ascending frequency; points of equal frequency keep their insertion order.
    QVector<AcDcDifferenceInfo> AcDcDifferences;

    // Identity, texts, resistance, maximum current and power coefficient;
    // the power reference level and the points take no part.
    bool exactMatch(ShuntData const& other) const;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::ShuntData)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::AcDcDifferenceInfo)
