/*
 * Sets up the AC volts list, whose first row sets coupling and input impedance together through
 * the operation, while the shared rows work on the settings.
 */
#include "adapters/AcvSettingsAdapter.h"

#include "primary/AcSettings.h"
#include "primary/AcvOperation.h"

namespace Kestrune {

namespace {

constexpr int IMPEDANCE_AND_COUPLING_CHOICES = 5;

// Leaves refreshed unset because the AcSettingsAdapter constructor assigns it for the first row.
// The operation comes from the settings' owner, which must be an AcvOperation.
SettingRow impedanceAndCoupling(AcvOperation* pOperation)
{
    SettingRow row;
    row.name = STR_SIGNAL_PATH_COUPLING_IMPEDANCE;
    row.cells = {[pOperation] { return AcvOperation::translateToString(pOperation->impedanceAndCoupling()); }};
    row.choice = [pOperation] { return int(pOperation->impedanceAndCoupling()); };
    row.choiceCount = IMPEDANCE_AND_COUPLING_CHOICES;
    row.setChoice = [pOperation](int value) {
        pOperation->setImpedanceAndCoupling(OperationBase::IMPEDANCE_AND_COUPLING(value));
    };
    return row;
}

} // namespace

AcvSettingsAdapter::AcvSettingsAdapter(AcSettings* pSettings, QObject* parent)
    : AcSettingsAdapter(pSettings,
          AC_LIST::withSignalCoupling(impedanceAndCoupling(qobject_cast<AcvOperation*>(pSettings->owner()))), parent)
{
}

} // namespace Kestrune
