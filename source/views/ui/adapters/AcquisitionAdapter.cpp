/*
 * Presents the aperture modes as a one-column radio list whose marked row and selection handler
 * both go straight to the acquisition settings. Selecting a row calls the setter of that mode; the
 * two automatic ones also need the operation's resolution. The adapter itself stores just the last
 * reported focus index.
 */
#include "adapters/AcquisitionAdapter.h"

#include "primary/AcquisitionSettings.h"
#include "primary/PrimaryOperation.h"

namespace Kestrune {

namespace {

// The automatic times belong to the resolution in use.
TableStyle apertureModeList(PrimaryOperation* pOperation, AcquisitionSettings* pSettings)
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.background = QColor();
    style.foreground = QColor();
    style.currentRow = [pSettings] { return pSettings->apertureModeAsIndex(); };
    // The resolution is read at the moment of selection, not when the list is built. A row that
    // matches no mode changes nothing.
    style.selectRow = [pOperation, pSettings](int row) {
        switch (row) {
        case AcquisitionSettings::AUTO:
            pSettings->setAutoIntegrationTime(pOperation->resolutionAsIndex());
            break;
        case AcquisitionSettings::AUTO_FAST:
            pSettings->setAutoFastIntegrationTime(pOperation->resolutionAsIndex());
            break;
        case AcquisitionSettings::MANUAL:
            pSettings->setManualIntegrationTime();
            break;
        }
    };
    return style;
}

SettingRow mode(AcquisitionSettings::APERTURE_MODE mode)
{
    SettingRow row;
    row.name = AcquisitionSettings::convertToStringEnum(mode);
    return row;
}

} // namespace

AcquisitionAdapter::AcquisitionAdapter(PrimaryOperation* pOperation, AcquisitionSettings* pSettings, QObject* parent)
    : SettingTableAdapter(apertureModeList(pOperation, pSettings), parent)
{
    // Row numbers are compared with the enum values above, so this order must follow
    // APERTURE_MODE.
    setRows({mode(AcquisitionSettings::AUTO), mode(AcquisitionSettings::AUTO_FAST), mode(AcquisitionSettings::MANUAL)});
}

void AcquisitionAdapter::onTrackFocus(int focusIndex)
{
    m_focusIndex = focusIndex;
}

} // namespace Kestrune
