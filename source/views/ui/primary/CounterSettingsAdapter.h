#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The settings list of the frequency counter.
class CounterSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CounterSettingsAdapter(QObject* parent);
};

} // namespace Kestrune
