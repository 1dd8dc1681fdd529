#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The instrument settings: the way into the display settings, the line
// frequency and the external reference clock.
class InstrumentSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_DISPLAY = 0, ROW_LINE_FREQUENCY, ROW_EXT_REF_CLOCK };

    explicit InstrumentSettingsAdapter(QObject* parent = nullptr);

signals:
    void displaySettingsOverlayRequested(int row);

public slots:
    void onLineFrequencyMenuItem(Kestrune::KeyIndexes const& keyIndexes);
    void onExtFrequencyReferenceMenuItem(Kestrune::KeyIndexes const& keyIndexes);

private:
    static TableStyle instrumentList(InstrumentSettingsAdapter* pAdapter);
};

} // namespace Kestrune
