#include "adapters/AciSettingsAdapter.h"

#include "language/Language.h"
#include "primary/AcSettings.h"

namespace Kestrune {

namespace {

constexpr int COUPLING_CHOICES = 2;

SettingRow signalCoupling(AcSettings* s)
{
    SettingRow row;
    row.name = STR_SIGNAL_PATH_COUPLING;
    row.cells = {[s] { return language::translateToString(OperationBase::convertToStringEnum(s->signalCoupling())); }};
    row.choice = [s] { return int(s->signalCoupling()); };
    row.choiceCount = COUPLING_CHOICES;
    row.setChoice = [s](int value) { s->setSignalCoupling(OperationBase::COUPLING(value), true); };
    return row;
}

} // namespace

AciSettingsAdapter::AciSettingsAdapter(AcSettings* pSettings, QObject* parent)
    : AcSettingsAdapter(pSettings, signalCoupling(pSettings), acSecondaryTypes(), parent)
{
}

} // namespace Kestrune
