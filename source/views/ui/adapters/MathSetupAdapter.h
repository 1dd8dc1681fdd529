#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The math list: each part of (M*x - C)/Z, averaging and the unit conversion
// with its on/off state, and math itself; factors and the count typed in place.
class MathSetupAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_C = 0, ROW_Z, ROW_M, ROW_AVERAGE, ROW_UNIT, ROW_MATH };
    enum COLUMN { COLUMN_NAME = 0, COLUMN_STATE, COLUMN_VALUE };

    explicit MathSetupAdapter(QObject* parent);

    // A factor or limit as the lists show it: eight decimals in fixed
    // notation while it fits the field, else eight in exponent notation.
    static QString numberText(double value);

public slots:
    void onParameterCStatusChanged(Kestrune::KeyIndexes const& keyIndex);
    void onParameterZStatusChanged(Kestrune::KeyIndexes const& keyIndex);
    void onParameterMStatusChanged(Kestrune::KeyIndexes const& keyIndex);
    void onParameterUnitStatusChanged(Kestrune::KeyIndexes const& keyIndex);
    void onParameterStatusChanged(Kestrune::KeyIndexes const& keyIndex);
    void onMathAverageStatusChanged(Kestrune::KeyIndexes const& keyIndex);
    void onParameterCLastReading(Kestrune::KeyIndexes const& keyIndex);
    void onParameterZLastReading(Kestrune::KeyIndexes const& keyIndex);
    void onResetParameters(Kestrune::KeyIndexes const& keyIndex);

signals:
    // Selecting the unit row opens the reference list.
    void mathReferenceOverlayRequested(int row);
};

} // namespace Kestrune
