#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The histogram's manual bins: the bin count and two limits, low and high or
// centre and span, as the soft keys choose.
class AnalyzeHistogramBinSetupAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_BIN_COUNT = 0, ROW_LOW_CENTRE, ROW_HIGH_SPAN };

    explicit AnalyzeHistogramBinSetupAdapter(QObject* parent);

public slots:
    void onHistogramLowCentreItemChanged(Kestrune::KeyIndexes const& keyIndex);
    void onHistogramHighSpanItemChanged(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
