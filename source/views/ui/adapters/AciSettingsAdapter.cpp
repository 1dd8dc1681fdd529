/*
 * Sets up the AC current list by giving the shared AC rows a plain signal coupling row.
 */
#include "adapters/AciSettingsAdapter.h"

#include "adapters/CommonRows.h"

namespace Kestrune {

AciSettingsAdapter::AciSettingsAdapter(AcSettings* pSettings, QObject* parent)
    : AcSettingsAdapter(pSettings, AC_LIST::withSignalCoupling(CommonRows::signalCoupling(pSettings)), parent)
{
}

} // namespace Kestrune
