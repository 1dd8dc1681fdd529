#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

class AnalyzeOperation;

// The trend chart's manual vertical limits, typed in place.
class AnalyzeTrendSetupAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_VERTICAL_MAX = 0, ROW_VERTICAL_MIN };

    // parent is the analyze operation whose limits these are.
    explicit AnalyzeTrendSetupAdapter(QObject* parent);

public slots:
    void onVerticalMinChanged();
    void onVerticalMaxChanged();
};

} // namespace Kestrune
