#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

class AcquisitionSettings;
class PrimaryOperation;

// The aperture choice of one function: automatic, automatic fast or manual,
// in the order of the aperture modes.
class AcquisitionAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    AcquisitionAdapter(PrimaryOperation* pOperation, AcquisitionSettings* pSettings, QObject* parent = nullptr);

public slots:
    // The row chosen is the aperture mode; the automatic times follow the
    // function's resolution.
    void onSelect(int row);

private:
    PrimaryOperation* m_pOperation;
    AcquisitionSettings* m_pSettings;
};

} // namespace Kestrune
