/*
 * Builds four radio lists, three for trigger delays and one for the event holdoff, from the same
 * two helpers. A DELAY_ACCESS record holds what differs between them: the layer, the name, the
 * getters and setters, the maximum and the look. delayList() turns the record into the style,
 * which reads and sets the type, and delayRows() turns it into the rows, which read and set the
 * value. Each adapter has to pass the same record to both, or the radio button and the typed value
 * would belong to different settings.
 */
#include "adapters/TriggerDelayAdapters.h"

#include "adapters/CommonRows.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

// How one layer's delay or holdoff is read and set.
struct DELAY_ACCESS
{
    TriggerSettings::TRIGGER_LAYER layer;
    INTERNATIONAL_STRING name;
    int (TriggerSettings::*type)() const;
    double (TriggerSettings::*value)() const;
    // A plain function, since the delay and the holdoff setter take different enums; the wrappers
    // below cast the row number to the matching one.
    MRESULT (*setType)(TriggerSettings&, int);
    MRESULT (TriggerSettings::*setValue)(double);
    double maximum;
    QColor background;
    // The delays repaint after every edit, the holdoff only after an accepted one.
    bool repaintsRefusedEdits;
};

MRESULT setDelayType(TriggerSettings& layer, int type)
{
    return layer.setDelayType(TriggerSettings::TRIGGER_DELAY(type));
}

MRESULT setHoldoffType(TriggerSettings& layer, int type)
{
    return layer.setTriggerAutoHoldoff(TriggerSettings::TRIGGER_HOLDOFF(type));
}

DELAY_ACCESS delayOf(TriggerSettings::TRIGGER_LAYER layer)
{
    return {layer, STR_TRIGGER_DELAY, &TriggerSettings::delayTypeAsIndex, &TriggerSettings::delay, setDelayType,
            &TriggerSettings::setDirectEntryOnlyDelay, TriggerSettings::MAX_PERIOD, Qt::black, true};
}

// Shares its layer with the trigger event delay but uses that layer's holdoff members, so the two
// lists do not set the same value.
const DELAY_ACCESS EVENT_HOLDOFF = {TriggerSettings::TRIGGER_EVENT_LAYER, STR_HOLDOFF,
    &TriggerSettings::triggerAutoHoldoffAsIndex, &TriggerSettings::triggerEventHoldoff, setHoldoffType,
    &TriggerSettings::setTriggerEventHoldoff, TriggerSettings::MAX_HOLDOFF, Qt::white, false};

TriggerSettings& layerOf(DELAY_ACCESS const& access)
{
    // Looked up at each call, so the lists keep no reference to the settings between calls.
    return *TriggerSetupOperation::instance()->layerSettings(access.layer);
}

TableStyle delayList(DELAY_ACCESS const& access)
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.background = access.background;
    style.isWholeRowEditable = true;
    style.repaintsRefusedEdits = access.repaintsRefusedEdits;
    // The record is captured by copy because delayOf() returns a temporary, which is gone by the
    // time the list calls this.
    style.currentRow = [access] { return (layerOf(access).*access.type)(); };
    style.selectRow = [access](int row) { access.setType(layerOf(access), row); };
    return style;
}

std::vector<SettingRow> delayRows(DELAY_ACCESS const& access, QValidator* pValidator = nullptr)
{
    // The type setter is given 1, the row of the manual choice; 0 is the automatic one.
    return CommonRows::automaticOrManualRows(
        access.name,
        [access] { return TriggerSettings::triggerDelayAsformattedString((layerOf(access).*access.value)()); },
        [access](double seconds) { return (layerOf(access).*access.setValue)(seconds); },
        [access] { return access.setType(layerOf(access), 1); }, access.maximum, pValidator);
}

} // namespace

AdvancedTriggerArm1DelayAdapter::AdvancedTriggerArm1DelayAdapter(QObject* parent)
    : SettingTableAdapter(delayList(delayOf(TriggerSettings::ARM_1_LAYER)), parent)
{
    setRows(delayRows(delayOf(TriggerSettings::ARM_1_LAYER)));
}

AdvancedTriggerArm2DelayAdapter::AdvancedTriggerArm2DelayAdapter(QObject* parent)
    : SettingTableAdapter(delayList(delayOf(TriggerSettings::ARM_2_LAYER)), parent)
{
    setRows(delayRows(delayOf(TriggerSettings::ARM_2_LAYER)));
}

AdvancedTriggerEventDelayAdapter::AdvancedTriggerEventDelayAdapter(QObject* parent)
    : SettingTableAdapter(delayList(delayOf(TriggerSettings::TRIGGER_EVENT_LAYER)), parent)
    , m_validator(0.0, TriggerSettings::MAX_PERIOD, 6, this)
{
    m_validator.setIgnoreGlobalEditState(true);
    // The rows are set in the constructor body, after the base class and the validator exist, so
    // the pointer handed over refers to a constructed member.
    setRows(delayRows(delayOf(TriggerSettings::TRIGGER_EVENT_LAYER), &m_validator));
}

AdvancedTriggerEventHoldoffAdapter::AdvancedTriggerEventHoldoffAdapter(QObject* parent)
    : SettingTableAdapter(delayList(EVENT_HOLDOFF), parent)
{
    setRows(delayRows(EVENT_HOLDOFF));
}

} // namespace Kestrune
