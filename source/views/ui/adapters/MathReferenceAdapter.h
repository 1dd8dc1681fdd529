#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The radio list of the math unit's reference: percent or one of the
// decibel references. The dBm references need volts: DC or AC volts only.
class MathReferenceAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit MathReferenceAdapter(QObject* parent);
};

} // namespace Kestrune
