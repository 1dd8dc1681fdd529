#pragma once

#include "adapters/SettingTableAdapter.h"

#include <functional>

namespace Kestrune {

class AcSettings;
class PrimaryOperation;
class ShuntOperation;

// Rows that several settings lists share.
namespace CommonRows {

// "Aperture/PLC": the function's aperture mode; choosing it opens the aperture popup.
SettingRow aperture(std::function<PrimaryOperation*()> operation);

// "Signal path coupling": AC or DC.
SettingRow signalCoupling(AcSettings* pSettings);

// "Shunt Corrections": on at position 0, off at 1.
SettingRow shuntCorrections(std::function<ShuntOperation*()> operation, int row);

// Select on row 0 (the aperture) opens the aperture popup; any select
// repaints the first column.
TableStyle apertureListStyle(std::function<void()> openAperture);

// The two rows of a delay list, both named name: "Auto", and the manual
// value typed in place, from 0 to maximum seconds. A typed value that the
// setter takes also selects manual.
std::vector<SettingRow> automaticOrManualRows(INTERNATIONAL_STRING name, std::function<QString()> manualText,
    std::function<MRESULT(double)> setManual, std::function<MRESULT()> selectManual, double maximum,
    QValidator* pValidator = nullptr);

// A trigger count typed in column 1: truncated towards zero, then refused
// outside a layer's own limits, which the refusal names.
SettingRow triggerCount(INTERNATIONAL_STRING name, std::function<QString()> text,
    std::function<MRESULT(double)> setValue);

// The limits of a trigger timer or delay, for a refusal.
QString periodLimits();

} // namespace CommonRows

} // namespace Kestrune
