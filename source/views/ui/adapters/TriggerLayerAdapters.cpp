/*
 * Supplies the event source list and the count, event count and timer table for one trigger layer.
 * Both adapters turn their screen entry index into a layer through layerOfScreen on each access
 * instead of keeping a pointer. Reads and edits therefore go straight to the layer's settings, and
 * each caller has to handle a null layer. The index is fixed at construction, so the copies
 * captured by the lambdas and the member agree.
 */
#include "adapters/TriggerLayerAdapters.h"

#include "adapters/CommonRows.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

TriggerSettings* layerOfScreen(int screenEntryIndex)
{
    TriggerSetupOperation* pOperation = TriggerSetupOperation::instance();
    if (!pOperation)
        return nullptr;
    switch (screenEntryIndex) {
    case 2:
        return pOperation->layerSettings(TriggerSettings::ARM_2_LAYER);
    case 3:
        return pOperation->layerSettings(TriggerSettings::ARM_1_LAYER);
    case 4:
        return pOperation->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
    default:
        return nullptr;
    }
}

namespace {

// No row is drawn set before the popup has reported its highlighted row.
TableStyle eventList(int screenEntryIndex, std::function<int()> rememberedRow)
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 2;
    style.background = QColor();
    style.currentRow = [screenEntryIndex, rememberedRow] {
        // The layer is drawn as set only once the adapter's remembered row is 0 or more; until
        // then -1 marks no row.
        TriggerSettings* pLayer = layerOfScreen(screenEntryIndex);
        return pLayer && rememberedRow() >= 0 ? pLayer->eventSourceAsIndex() : -1;
    };
    // Any other entry sets the trigger layer, as the screen it stands for.
    style.selectRow = [screenEntryIndex](int row) {
        TriggerSettings* pLayer = layerOfScreen(screenEntryIndex);
        if (!pLayer)
            pLayer = layerOfScreen(4);
        // The disabled row is refused here as well, so the synchronous source is not set even if
        // its row number arrives. Other rows are cast directly to EVENT_SOURCE.
        if (pLayer && row != TriggerSettings::EVENT_SYNCHRONOUS)
            pLayer->setEventSource(TriggerSettings::EVENT_SOURCE(row));
    };
    return style;
}

TableStyle countsList()
{
    TableStyle style;
    style.nameFlags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    style.repaintsRefusedEdits = false;
    return style;
}

} // namespace

// The lambda captures this while the base class is still being built, so it must not be called
// before the base can answer selectedRow().
TriggerEventAdapter::TriggerEventAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(eventList(screenEntryIndex, [this] { return selectedRow(); }), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    std::vector<SettingRow> rows;
    // Rows follow the enum from EVENT_BUS to EVENT_TIMER. Row numbers are used as enum values, so
    // EVENT_BUS has to be 0, and the synchronous source keeps its place in the list although it is
    // disabled.
    for (int source = TriggerSettings::EVENT_BUS; source <= TriggerSettings::EVENT_TIMER; ++source) {
        SettingRow row;
        row.name = TriggerSettings::convertToStringEnum(TriggerSettings::EVENT_SOURCE(source));
        if (source == TriggerSettings::EVENT_SYNCHRONOUS)
            row.isEnabled = [] { return false; };
        rows.push_back(std::move(row));
    }
    setRows(std::move(rows));
}

TriggerCountsAndTimerAdapter::TriggerCountsAndTimerAdapter(int screenEntryIndex, QObject* parent)
    : SettingTableAdapter(countsList(), parent)
    , m_screenEntryIndex(screenEntryIndex)
{
    // Wraps a plain formatting function in a getter that looks the layer up at each call and gives
    // empty text when there is none.
    auto shown = [screenEntryIndex](QString (*text)(TriggerSettings const&)) {
        return [screenEntryIndex, text] {
            TriggerSettings* pLayer = layerOfScreen(screenEntryIndex);
            return pLayer ? text(*pLayer) : QString();
        };
    };
    // Reduces the outcome to two codes: a missing layer and a value refused by the setter both
    // come back as MR_INV_PARAM. The row passed in must match the order in setRows and the cases
    // of setCountsAndTimerData.
    auto edited = [this](int row) {
        return [this, row](double value) { return setCountsAndTimerData(row, value) ? MR_OK : MR_INV_PARAM; };
    };

    SettingRow count = CommonRows::triggerCount(STR_TRIGGER_COUNT,
        shown([](TriggerSettings const& layer) { return QString::number(layer.measurementCount()); }), edited(0));
    SettingRow eventCount = CommonRows::triggerCount(STR_TRIGGER_EVENT_COUNT,
        shown([](TriggerSettings const& layer) { return QString::number(layer.eventCount()); }), edited(1));

    SettingRow timer;
    timer.name = STR_TRIGGER_TIMER;
    timer.cells = {shown(
        [](TriggerSettings const& layer) { return TriggerSettings::triggerDelayAsformattedString(layer.timer()); })};
    timer.editColumn = 1;
    timer.setValue = edited(2);
    timer.limits = CommonRows::periodLimits;

    setRows({count, eventCount, timer});
}

bool TriggerCountsAndTimerAdapter::setCountsAndTimerData(int row, double value)
{
    TriggerSettings* pLayer = layerOfScreen(m_screenEntryIndex);
    if (!pLayer)
        return false;
    switch (row) {
    case 0:
        // The conversion drops any fraction, so 3.7 is set as 3. A result of 0 or more counts as
        // success.
        return pLayer->setMeasurementCount(unsigned(value)) >= 0;
    case 1:
        return pLayer->setEventCount(unsigned(value)) >= 0;
    case 2:
        return pLayer->setTimer(value) >= 0;
    default:
        return false;
    }
}

} // namespace Kestrune
