/*
 * Describes two table rows as sets of lambdas that go to the DigitizeOperation singleton whenever
 * a value is read or set, so no setting is kept here. The filter is picked by soft key through
 * onLowPassFilterItem, the aperture is typed in column 1. The order given to setRows must match
 * ROW.
 */
#include "adapters/DigitizeAdapter.h"

#include "EntryMessage.h"
#include "language/Language.h"
#include "primary/DigitizeOperation.h"

namespace Kestrune {

namespace {

constexpr int LOW_PASS_FILTER_CHOICES = 3;

DigitizeOperation* digitize()
{
    return DigitizeOperation::instance();
}

} // namespace

DigitizeAdapter::DigitizeAdapter(QObject* parent)
    : SettingTableAdapter(TableStyle(), parent)
{
    SettingRow lowPass;
    lowPass.name = STR_LOW_PASS_FILTER;
    lowPass.cells = {[] {
        return language::translateToString(DigitizeOperation::convertToStringEnum(digitize()->lowPassFilter()));
    }};
    lowPass.choice = [] { return int(digitize()->lowPassFilter()); };
    lowPass.choiceCount = LOW_PASS_FILTER_CHOICES;
    // The choice index is cast straight to the enum, so the choice count and the enum's values
    // must agree.
    lowPass.setChoice = [](int value) { digitize()->setLowPassFilter(DigitizeOperation::LOW_PASS_FILTER(value)); };
    lowPass.refreshed = {{ROW_LOW_PASS_FILTER, 1}};

    SettingRow aperture;
    aperture.name = STR_APERTURE;
    aperture.cells = {[] { return digitize()->acquisitionSettings()->apertureAsFormattedString(); }};
    aperture.editColumn = 1;
    aperture.setValue = [](double seconds) { return digitize()->acquisitionSettings()->setApertureTime(seconds); };
    aperture.limits = [] {
        AcquisitionSettings const* pSettings = digitize()->acquisitionSettings();
        return EntryMessage::limits(pSettings->minimumApertureTime(), pSettings->maximumApertureTime());
    };

    setRows({std::move(lowPass), std::move(aperture)});
}

void DigitizeAdapter::onLowPassFilterItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_LOW_PASS_FILTER, keyIndex);
}

} // namespace Kestrune
