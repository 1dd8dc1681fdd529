#pragma once

#include "MathOperation.h"
#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The radio list of the math unit's reference: percent or one of the
// decibel references. The dBm references need volts: DC or AC volts only.
class MathReferenceAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit MathReferenceAdapter(QObject* parent);

    // The reference's name in the math lists, e.g. "dB, Ref unity".
    static INTERNATIONAL_STRING referenceName(MathOperation::MATH_REFERENCE_TYPE reference);
};

} // namespace Kestrune
