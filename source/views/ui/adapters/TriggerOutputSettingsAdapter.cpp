/*
 * Offers the trigger output events as a one-column radio list. The style's lambdas read and write
 * the TriggerOutput singleton directly, so the adapter holds no copy of the choice.
 */
#include "adapters/TriggerOutputSettingsAdapter.h"

#include "setup/TriggerOutput.h"

namespace Kestrune {

namespace {

TriggerOutput* output()
{
    return Quarl::Singleton<TriggerOutput>::instance();
}

TableStyle outputList()
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.currentRow = [] { return output()->triggerOutputAsIndex(); };
    style.selectRow = [](int row) { output()->setTriggerOutput(TriggerOutput::TRIGGER_OUTPUT(row)); };
    return style;
}

} // namespace

TriggerOutputSettingsAdapter::TriggerOutputSettingsAdapter(QObject* parent)
    : SettingTableAdapter(outputList(), parent)
{
    std::vector<SettingRow> rows;
    // Row numbers are cast back to TRIGGER_OUTPUT in selectRow, so the list must start at value 0
    // and run without gaps. Inside the loop the counter hides the output() function.
    for (int output = TriggerOutput::OFF; output <= TriggerOutput::READING_COMPLETE; ++output) {
        SettingRow row;
        row.name = TriggerOutput::convertToStringEnum(TriggerOutput::TRIGGER_OUTPUT(output));
        rows.push_back(std::move(row));
    }
    setRows(std::move(rows));
}

} // namespace Kestrune
