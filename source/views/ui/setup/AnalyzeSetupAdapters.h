#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The analyze function's setup screens, created by the analyze operation on
// first use.

class AnalyzeHistogramBinSetupAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class AnalyzeTrendSetupAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;

public slots:
    // The vertical limits shown follow the operation's.
    void onVerticalMaxChanged();
    void onVerticalMinChanged();
};

} // namespace Kestrune
