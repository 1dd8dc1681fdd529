#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The settling delay of the front input: automatic, or a manual number of
// seconds typed into the second row (which also selects manual).
class FrontDelayInputsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit FrontDelayInputsAdapter(QObject* parent);
};

// The same for the rear input.
class RearDelayInputsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit RearDelayInputsAdapter(QObject* parent);
};

} // namespace Kestrune
