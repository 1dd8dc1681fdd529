/*
 * Describes three rows whose values are read from the GlobalSetupOperation singleton each time
 * they are needed. The display row holds no setting: selecting it emits a signal that asks for the
 * display settings overlay. The other two are changed by soft keys, whose slots pass the key and a
 * ROW number to applyChoice.
 */
#include "adapters/InstrumentSettingsAdapter.h"

#include "language/Language.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

// Auto, 50 Hz, 60 Hz and the remote automatic switch.
constexpr int LINE_FREQUENCY_CHOICES = 4;
constexpr int EXT_REF_CLOCK_CHOICES = 3;

GlobalSetupOperation* setup()
{
    return GlobalSetupOperation::instance();
}

QString translated(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

} // namespace

// Runs before the base class is constructed, so the adapter's pointer is only stored in the lambda
// and not used yet. Selecting a row other than the display row does nothing here.
TableStyle InstrumentSettingsAdapter::instrumentList(InstrumentSettingsAdapter* pAdapter)
{
    TableStyle style;
    style.nameFlags = SELECTABLE_ITEM_FLAGS;
    style.selectRow = [pAdapter](int row) {
        if (row == ROW_DISPLAY)
            emit pAdapter->displaySettingsOverlayRequested(ROW_DISPLAY);
    };
    return style;
}

InstrumentSettingsAdapter::InstrumentSettingsAdapter(QObject* parent)
    : SettingTableAdapter(instrumentList(this), parent)
{
    SettingRow display;
    display.name = STR_DISPLAY;
    display.cells = {[] { return translated(STR_SETTINGS); }};

    SettingRow lineFrequency;
    lineFrequency.name = STR_LINE_FREQUENCY;
    lineFrequency.cells = {[] { return translated(GlobalSetupOperation::convertToStringEnum(setup()->lineFrequency())); }};
    lineFrequency.choice = [] { return setup()->lineFrequencyAsIndex(); };
    lineFrequency.choiceCount = LINE_FREQUENCY_CHOICES;
    // The index is cast to the enum unchecked, so the indexes from 0 up to the choice count must
    // be values of LINE_FREQUENCY. The clock row below relies on the same for EXT_REF_CLOCK.
    lineFrequency.setChoice = [](int value) {
        setup()->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY(value));
    };
    lineFrequency.refreshed = {{ROW_LINE_FREQUENCY, 1}};

    SettingRow clock;
    clock.name = STR_EXT_REF_CLOCK;
    clock.cells = {
        [] { return translated(GlobalSetupOperation::convertToStringEnum(setup()->externalReferenceClock())); }};
    clock.choice = [] { return setup()->externalReferenceClockAsIndex(); };
    clock.choiceCount = EXT_REF_CLOCK_CHOICES;
    clock.setChoice = [](int value) {
        setup()->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK(value));
    };
    clock.refreshed = {{ROW_EXT_REF_CLOCK, 1}};

    // The rows go in by ROW order, since the slots and the refreshed cells refer to them by
    // number. Pushing them one by one lets them be moved, where an initializer list would copy
    // them.
    std::vector<SettingRow> rows;
    rows.push_back(std::move(display));
    rows.push_back(std::move(lineFrequency));
    rows.push_back(std::move(clock));
    setRows(std::move(rows));
}

void InstrumentSettingsAdapter::onLineFrequencyMenuItem(KeyIndexes const& keyIndexes)
{
    applyChoice(ROW_LINE_FREQUENCY, keyIndexes);
}

void InstrumentSettingsAdapter::onExtFrequencyReferenceMenuItem(KeyIndexes const& keyIndexes)
{
    applyChoice(ROW_EXT_REF_CLOCK, keyIndexes);
}

} // namespace Kestrune
