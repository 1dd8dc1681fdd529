/*
 * Puts two numbers of the RF power operation into an editable strip. Each row reads its text from
 * the operation and hands a typed number to the operation's setter, with limits to show when the
 * number is refused. The operation's change signals repaint the value cells.
 */
#include "adapters/RfPowerSettingsAdapter.h"

#include "EntryMessage.h"
#include "primary/RfPowerOperation.h"

namespace Kestrune {

namespace {

// The strip is drawn light on dark.
TableStyle stripStyle()
{
    TableStyle style;
    style.background = Qt::black;
    style.foreground = Qt::white;
    return style;
}

// Describes a row typed in place in column 1. The limits come as a function so that they are
// worked out when an entry is refused, not when the row is built.
SettingRow typed(INTERNATIONAL_STRING name, std::function<QString()> text, std::function<MRESULT(double)> setValue,
    std::function<QString()> limits)
{
    SettingRow row;
    row.name = name;
    row.cells = {std::move(text)};
    row.editColumn = 1;
    row.setValue = std::move(setValue);
    row.limits = std::move(limits);
    return row;
}

} // namespace

RfPowerSettingsAdapter::RfPowerSettingsAdapter(QObject* parent)
    : SettingTableAdapter(stripStyle(), parent)
    , m_pOperation(RfPowerOperation::instance())
{
    RfPowerOperation* pRf = m_pOperation;
    // The order follows the ROW enumeration, which the refresh slots use. The frequency limits are
    // fixed, while the level limits are asked of the operation each time. The functions capture
    // the operation rather than the adapter.
    setRows({typed(STR_SK_FREQUENCY, [pRf] { return pRf->acDcDifferenceFrequencyAsString(); },
                 [pRf](double hertz) { return pRf->setReferenceFrequency(hertz); },
                 [] {
                     return EntryMessage::limits(RfPowerOperation::frequencyText(0.0),
                         RfPowerOperation::frequencyText(RfPowerOperation::HIGHEST_REFERENCE_FREQUENCY));
                 }),
        typed(STR_REFERENCE_LEVEL, [pRf] { return pRf->referenceLevelAsFormattedString(); },
            [pRf](double level) { return pRf->setReferenceLevel(level); },
            [pRf] { return EntryMessage::limits(pRf->lowestReferenceLevel(), pRf->highestReferenceLevel()); })});
    connect(pRf, &RfPowerOperation::referenceFrequencyChanged, this, &RfPowerSettingsAdapter::onReferenceFrequencyChanged);
    connect(pRf, &RfPowerOperation::referenceLevelChanged, this, &RfPowerSettingsAdapter::onReferenceLevelChanged);
}

void RfPowerSettingsAdapter::onLastReadingSelected(KeyIndexes const&)
{
    // Nothing is repainted here; the cell is refreshed when the operation emits
    // referenceLevelChanged.
    m_pOperation->setReferenceLevelFromReading();
}

void RfPowerSettingsAdapter::onReferenceFrequencyChanged()
{
    refreshRow(ROW_REFERENCE_FREQUENCY, 1);
}

void RfPowerSettingsAdapter::onReferenceLevelChanged()
{
    refreshRow(ROW_REFERENCE_LEVEL, 1);
}

} // namespace Kestrune
