/*
 * Puts together two ready-made CommonRows rows that both work on the DciShuntOperation singleton.
 * The rows must stand in ROW order, because onShuntCorrectionMenuItem hands applyChoice the number
 * of the corrections row.
 */
#include "adapters/DciShuntSettingsAdapter.h"

#include "adapters/CommonRows.h"
#include "primary/DciShuntOperation.h"

namespace Kestrune {

DciShuntSettingsAdapter::DciShuntSettingsAdapter(QObject* parent)
    : SettingTableAdapter(CommonRows::apertureListStyle([this] { emit setDciShuntAperture(); }), parent)
{
    setRows({CommonRows::aperture([]() -> PrimaryOperation* { return DciShuntOperation::instance(); }),
        CommonRows::shuntCorrections([]() -> ShuntOperation* { return DciShuntOperation::instance(); },
            ROW_SHUNT_CORRECTIONS)});
}

void DciShuntSettingsAdapter::onShuntCorrectionMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_SHUNT_CORRECTIONS, keyIndex);
}

} // namespace Kestrune
