/*
 * Offers the aperture and filter rows of the ohms settings, with callbacks that read and write the
 * shared OhmsOperation. Selecting the aperture entry is passed on as the ohmsAperture signal.
 */
#include "adapters/OhmsSettingsAdapter.h"

#include "adapters/CommonRows.h"
#include "language/Language.h"
#include "primary/OhmsOperation.h"

namespace Kestrune {

namespace {

constexpr int FILTER_CHOICES = 2;

OhmsOperation* ohms()
{
    return OhmsOperation::instance();
}

} // namespace

OhmsSettingsAdapter::OhmsSettingsAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(CommonRows::apertureListStyle([this] { emit ohmsAperture(); }), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    SettingRow filter;
    filter.name = STR_FILTER;
    filter.cells = {[] { return language::translateToString(OhmsOperation::convertToStringEnum(ohms()->filter())); }};
    // True ohms filters by itself.
    filter.isEnabled = [] { return !ohms()->isTrueOhms(); };
    // The filter's enum value serves as the key position, so FILTER_OFF has to be 0 to agree with
    // setChoice, which takes any other value as on.
    filter.choice = [] { return int(ohms()->filter()); };
    filter.choiceCount = FILTER_CHOICES;
    filter.setChoice = [](int value) {
        ohms()->setFilter(value != 0 ? OhmsOperation::FILTER_ON : OhmsOperation::FILTER_OFF);
    };
    filter.refreshed = {{ROW_FILTER, 1}};

    // The filter is the second row, and ROW_FILTER must name that position.
    setRows({CommonRows::aperture([]() -> PrimaryOperation* { return ohms(); }), std::move(filter)});
}

void OhmsSettingsAdapter::onFilterMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_FILTER, keyIndex);
}

} // namespace Kestrune
