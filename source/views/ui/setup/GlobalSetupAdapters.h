#pragma once

#include "KeyIndexes.h"
#include "ModelAdapterBase.h"
#include "adapters/LanguageSettingsAdapter.h"

#include <QVariant>

namespace Kestrune {

// The screens of the instrument setup menus, created by the global setup
// operation on first use.

class CalibrationAdjustmentAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CalibrationAdjustmentAdapter(QObject* parent = nullptr);

public slots:
    // The store dates changed: the rows are read again.
    void onCalInfoChanged();
};

class AdjustPasscodeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit AdjustPasscodeAdapter(QObject* parent = nullptr);
};

} // namespace Kestrune
