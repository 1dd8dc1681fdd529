/*
 * Assembles the AC list for a shunt from the shared rows, a longer set of secondary readings with
 * their own texts, and a corrections row at the end.
 */
#include "adapters/AciShuntSettingsAdapter.h"

#include "adapters/CommonRows.h"
#include "primary/AciShuntOperation.h"
#include "primary/AciShuntSettings.h"

namespace Kestrune {

namespace {

// Shunt voltage, Frequency, Period, Power Uncertainty, Pk to Pk, Positive
// Peak, Negative Peak, Crest Factor, OFF.
const std::vector<int> SHUNT_SECONDARY_TYPES = {7, 1, 2, 8, 3, 5, 6, 4, 0};

AcSettingsAdapter::AC_LIST shuntList(AciShuntSettings* pSettings)
{
    // The corrections row calls through this pointer, so the settings' owner has to be a
    // ShuntOperation.
    auto* pOperation = qobject_cast<ShuntOperation*>(pSettings->owner());
    // Braces fill AC_LIST in member order, so reordering its members would break this.
    return {CommonRows::signalCoupling(pSettings), SHUNT_SECONDARY_TYPES, &AciShuntSettings::convertToStringEnum,
        {CommonRows::shuntCorrections([pOperation] { return pOperation; },
            AciShuntSettingsAdapter::ROW_SHUNT_CORRECTIONS)}};
}

} // namespace

AciShuntSettingsAdapter::AciShuntSettingsAdapter(AciShuntSettings* pSettings, QObject* parent)
    : AcSettingsAdapter(pSettings, shuntList(pSettings), parent)
{
}

void AciShuntSettingsAdapter::onShuntCorrectionMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_SHUNT_CORRECTIONS, keyIndex);
}

} // namespace Kestrune
