#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// How readings are initiated: continuously (switched on and off with two
// soft keys) or within the epoch window.
class TriggerInitiateModeAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit TriggerInitiateModeAdapter(QObject* parent);

public slots:
    void onInitiateModeItem(Kestrune::KeyIndexes const& keyIndexes);
    // Continuous initiation changed elsewhere: repaint it and move the key
    // highlight with it.
    void onInitiateModeRefresh();
};

} // namespace Kestrune
