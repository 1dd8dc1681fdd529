#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

class RfPowerOperation;

// The RF power page's strip: the reference frequency and the reference level,
// typed in place and kept current when they change elsewhere.
class RfPowerSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_REFERENCE_FREQUENCY = 0, ROW_REFERENCE_LEVEL };

    explicit RfPowerSettingsAdapter(QObject* parent = nullptr);

public slots:
    // The present reading becomes the reference level.
    void onLastReadingSelected(Kestrune::KeyIndexes const& keyIndex);
    void onReferenceFrequencyChanged();
    void onReferenceLevelChanged();

private:
    RfPowerOperation* m_pOperation;
};

} // namespace Kestrune
