/*
 * Hands one AcSettings pointer through the ACV and ACI adapters to their common base, which keeps
 * it without taking ownership.
 */
#include "primary/AcSettingsAdapter.h"

namespace Kestrune {

AcSettingsAdapter::AcSettingsAdapter(AcSettings* pSettings, QObject* parent)
    : ModelAdapterBase(parent)
    , m_pSettings(pSettings)
{
}

AcvSettingsAdapter::AcvSettingsAdapter(AcSettings* pSettings, QObject* parent)
    : AcSettingsAdapter(pSettings, parent)
{
}

AciSettingsAdapter::AciSettingsAdapter(AcSettings* pSettings, QObject* parent)
    : AcSettingsAdapter(pSettings, parent)
{
}

} // namespace Kestrune
