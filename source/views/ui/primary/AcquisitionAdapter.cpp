/*
 * Turns a chosen row into an integration time mode on the settings, then resets the model so that
 * views read it again. The resolution index is read from the operation at each choice.
 */
#include "primary/AcquisitionAdapter.h"

#include "primary/AcquisitionSettings.h"
#include "primary/PrimaryOperation.h"

namespace Kestrune {

AcquisitionAdapter::AcquisitionAdapter(PrimaryOperation* pOperation, AcquisitionSettings* pSettings, QObject* parent)
    : ModelAdapterBase(parent)
    , m_pOperation(pOperation)
    , m_pSettings(pSettings)
{
}

void AcquisitionAdapter::onSelect(int row)
{
    const uint8_t resolution = m_pOperation->resolutionAsIndex();
    switch (row) {
    case AcquisitionSettings::AUTO:
        m_pSettings->setAutoIntegrationTime(resolution);
        break;
    case AcquisitionSettings::AUTO_FAST:
        m_pSettings->setAutoFastIntegrationTime(resolution);
        break;
    case AcquisitionSettings::MANUAL:
        m_pSettings->setManualIntegrationTime();
        break;
    // An unknown row changes nothing, so the views are not reset either.
    default:
        return;
    }
    beginResetModel();
    endResetModel();
}

} // namespace Kestrune
