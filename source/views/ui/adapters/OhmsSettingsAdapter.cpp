#include "adapters/OhmsSettingsAdapter.h"

#include "language/Language.h"
#include "primary/OhmsOperation.h"

namespace Kestrune {

namespace {

constexpr int FILTER_CHOICES = 2;

OhmsOperation* ohms()
{
    return OhmsOperation::instance();
}

// Select on the aperture row opens the aperture popup; on any row the first
// column repaints.
TableStyle apertureListStyle(std::function<void()> openAperture)
{
    TableStyle style;
    style.selectRow = [openAperture](int row) {
        if (row == OhmsSettingsAdapter::ROW_APERTURE)
            openAperture();
    };
    return style;
}

} // namespace

OhmsSettingsAdapter::OhmsSettingsAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(apertureListStyle([this] { emit ohmsAperture(); }), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    SettingRow aperture;
    aperture.name = STR_APERTURE_PLC;
    aperture.cells = {[] {
        return language::translateToString(
            AcquisitionSettings::convertToStringEnum(ohms()->acquisitionSettings()->apertureMode()));
    }};
    aperture.hasArrow = true;

    SettingRow filter;
    filter.name = STR_FILTER;
    filter.cells = {[] { return language::translateToString(OhmsOperation::convertToStringEnum(ohms()->filter())); }};
    // True ohms filters by itself.
    filter.isEnabled = [] { return !ohms()->isTrueOhms(); };
    filter.choice = [] { return int(ohms()->filter()); };
    filter.choiceCount = FILTER_CHOICES;
    filter.setChoice = [](int value) {
        ohms()->setFilter(value != 0 ? OhmsOperation::FILTER_ON : OhmsOperation::FILTER_OFF);
    };
    filter.refreshed = {{ROW_FILTER, 1}};

    setRows({std::move(aperture), std::move(filter)});
}

void OhmsSettingsAdapter::onFilterMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_FILTER, keyIndex);
}

} // namespace Kestrune
