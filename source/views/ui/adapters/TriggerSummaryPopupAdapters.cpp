/*
 * Builds two one-row popups, one for the external trigger edge and one for the trigger event
 * layer's timer. Both read and write the shared trigger operation through lambdas, so they show
 * the same values as the summary that opens them. The edge is chosen by key, the timer is typed.
 */
#include "adapters/TriggerSummaryPopupAdapters.h"

#include "adapters/CommonRows.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

TriggerSetupOperation* trigger()
{
    return TriggerSetupOperation::instance();
}

TriggerSettings* triggerLayer()
{
    return trigger()->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
}

// Selecting the row only repaints the list.
TableStyle popupList(Qt::ItemFlags nameFlags)
{
    TableStyle style;
    style.nameFlags = nameFlags;
    // An empty function stands in for the selection action, so choosing the row changes no
    // setting.
    style.selectRow = [](int) {};
    return style;
}

// Gives the number of edges only while BIPOLAR_POSITIVE is the last one and the values count up
// from 0.
constexpr int EDGE_COUNT = TriggerSetupOperation::BIPOLAR_POSITIVE + 1;

} // namespace

TriggerSummaryExternalEdgeAdapter::TriggerSummaryExternalEdgeAdapter(QObject* parent)
    : SettingTableAdapter(popupList(SELECTABLE_ITEM_FLAGS), parent)
{
    SettingRow edge;
    edge.name = STR_EXTERNAL_TRIGGER_EDGE;
    edge.cells = {[] { return TriggerSetupOperation::translateString(trigger()->triggerExternalEdge()); }};
    edge.choice = [] { return trigger()->triggerExternalEdgeAsIndex(); };
    edge.choiceCount = EDGE_COUNT;
    edge.setChoice = [](int position) {
        trigger()->setTriggerExternalEdge(TriggerSetupOperation::EXTERNAL_EDGE(position));
    };
    // Names row 0, column 1, the value cell, as the one to repaint after a choice.
    edge.refreshed = {{0, 1}};
    setRows({edge});
}

void TriggerSummaryExternalEdgeAdapter::onExtTrigBncSettingItem(KeyIndexes const& keyIndexes)
{
    // Passes row 0, the only row; the setting itself is written by that row's setChoice.
    applyChoice(0, keyIndexes);
}

TriggerSummaryTimerAdapter::TriggerSummaryTimerAdapter(QObject* parent)
    : SettingTableAdapter(popupList(Qt::ItemIsEnabled | Qt::ItemNeverHasChildren), parent)
{
    SettingRow timer;
    timer.name = STR_TRIGGER_TIMER;
    timer.cells = {[] { return TriggerSettings::triggerDelayAsformattedString(triggerLayer()->timer()); }};
    timer.editColumn = 1;
    timer.setValue = [](double seconds) { return triggerLayer()->setTimer(seconds); };
    timer.limits = CommonRows::periodLimits;
    setRows({timer});
}

} // namespace Kestrune
