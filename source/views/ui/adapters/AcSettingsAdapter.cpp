/*
 * Builds an AC settings list as rows of closures over one AcSettings object and hands them to the
 * base table in a single call. Cell texts, current choices and enabled states are read from the
 * settings when asked for, so the list keeps no copy of a value that could go stale. A menu choice
 * arrives at a slot, which passes its key index and a fixed row number to applyChoice. A concrete
 * list supplies the first row, the secondary readings with their texts, and the rows that follow
 * the shared ones.
 */
#include "adapters/AcSettingsAdapter.h"

#include "language/Language.h"
#include "primary/AcSettings.h"

#include <algorithm>

namespace Kestrune {

namespace {

// The setters below cast a plain integer to an enum without checking it, so a count must not
// exceed the values its enum offers.
constexpr int TWO_CHOICES = 2;
constexpr int GATE_TIME_CHOICES = 5;
constexpr int PEAK_TO_PEAK_METHOD_CHOICES = 5;

QString translated(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

} // namespace

AcSettingsAdapter::AcSettingsAdapter(AcSettings* pSettings, AC_LIST list, QObject* parent)
    : SettingTableAdapter(TableStyle(), parent)
    , m_pSettings(pSettings)
{
    // The closures capture this raw pointer and not the adapter, so the settings object must
    // outlive the rows.
    AcSettings* s = pSettings;
    // The list came in by value, so its rows can be changed here and moved out below without
    // touching the caller's.
    SettingRow& signalCoupling = list.signalCoupling;
    std::vector<int> const& secondaryTypes = list.secondaryTypes;
    auto secondaryText = list.secondaryText;
    // The frequency coupling's enabled state follows the signal coupling.
    signalCoupling.refreshed = {{ROW_SIGNAL_COUPLING, 1}, {ROW_FREQUENCY_COUPLING, 0}, {ROW_FREQUENCY_COUPLING, 1}};

    SettingRow secondary;
    secondary.name = STR_SECONDARY_READING;
    secondary.cells = {[s, secondaryText] { return translated(secondaryText(s->secondaryType())); }};
    // Reports the position in the menu, not the type: with the shunt order 7, 1, 2, 8, 3, 5, 6, 4,
    // 0, type 3 is found at position 4. A type that the list lacks gives -1.
    secondary.choice = [s, secondaryTypes] {
        auto found = std::find(secondaryTypes.begin(), secondaryTypes.end(), int(s->secondaryType()));
        return found == secondaryTypes.end() ? -1 : int(found - secondaryTypes.begin());
    };
    secondary.choiceCount = int(secondaryTypes.size());
    // The types in menu order accompany the setter, which casts its argument straight to a type.
    // In the shunt order, peak to peak is therefore set with 3, its type, and not with 4, its
    // position.
    secondary.positions = secondaryTypes;
    secondary.setChoice = [s](int type) { s->setSecondaryType(AcSettings::SECONDARY_TYPE(type)); };
    // The peak-to-peak method is enabled for one reading alone, so a new reading also changes how
    // both columns of that row look.
    secondary.refreshed = {{ROW_SECONDARY_READING, 1}, {ROW_PEAK_TO_PEAK_METHOD, 0}, {ROW_PEAK_TO_PEAK_METHOD, 1}};

    SettingRow frequencyCoupling;
    frequencyCoupling.name = STR_FREQUENCY_PATH_COUPLING;
    frequencyCoupling.cells = {[s] { return translated(OperationBase::convertToStringEnum(s->frequencyCoupling())); }};
    // Tested on each call, so the row opens or closes as soon as the signal coupling changes.
    frequencyCoupling.isEnabled = [s] { return !s->isSignalAcCoupled(); };
    frequencyCoupling.choice = [s] { return int(s->frequencyCoupling()); };
    frequencyCoupling.choiceCount = TWO_CHOICES;
    frequencyCoupling.setChoice = [s](int value) { s->setFrequencyCoupling(OperationBase::COUPLING(value)); };
    frequencyCoupling.refreshed = {{ROW_FREQUENCY_COUPLING, 1}};

    SettingRow bandwidthLimit;
    bandwidthLimit.name = STR_FREQUENCY_PATH_BANDWIDTH_LIMIT;
    bandwidthLimit.cells = {[s] { return translated(AcSettings::convertToStringEnum(s->frequencyBandwidthLimit())); }};
    bandwidthLimit.choice = [s] { return int(s->frequencyBandwidthLimit()); };
    bandwidthLimit.choiceCount = TWO_CHOICES;
    bandwidthLimit.setChoice = [s](int value) {
        s->setFrequencyBandwidthLimit(AcSettings::FREQUENCY_BANDWIDTH_LIMIT(value));
    };
    bandwidthLimit.refreshed = {{ROW_FREQUENCY_BANDWIDTH_LIMIT, 1}};

    SettingRow gate;
    gate.name = STR_COUNTER_GATE;
    gate.cells = {[s] { return translated(AcSettings::convertToStringEnum(s->gateTime())); }};
    gate.choice = [s] { return int(s->gateTime()); };
    gate.choiceCount = GATE_TIME_CHOICES;
    gate.setChoice = [s](int value) { s->setGateTime(AcSettings::FREQUENCY_MONITOR_GATE_TIME(value)); };
    gate.refreshed = {{ROW_COUNTER_GATE, 1}};

    SettingRow peakMethod;
    peakMethod.name = STR_PEAK_TO_PEAK_METHOD;
    peakMethod.cells = {[s] { return translated(AcSettings::convertToStringEnum(s->peakToPeakMethod())); }};
    peakMethod.isEnabled = [s] { return s->secondaryType() == AcSettings::SECONDARY_PEAK_TO_PEAK; };
    peakMethod.choice = [s] { return int(s->peakToPeakMethod()); };
    peakMethod.choiceCount = PEAK_TO_PEAK_METHOD_CHOICES;
    peakMethod.setChoice = [s](int value) { s->setPeakToPeakMethod(AcSettings::PEAK_TO_PEAK_METHOD(value)); };
    peakMethod.refreshed = {{ROW_PEAK_TO_PEAK_METHOD, 1}};

    // Rows are moved in one at a time because a braced list would copy them. The order must match
    // ROW, since the slots address rows by number. The first of moreRows lands at 6, the value of
    // ROW_SHUNT_CORRECTIONS.
    std::vector<SettingRow> rows;
    rows.push_back(std::move(signalCoupling));
    rows.push_back(std::move(secondary));
    rows.push_back(std::move(frequencyCoupling));
    rows.push_back(std::move(bandwidthLimit));
    rows.push_back(std::move(gate));
    rows.push_back(std::move(peakMethod));
    for (SettingRow& row : list.moreRows)
        rows.push_back(std::move(row));
    setRows(std::move(rows));
}

// Built on the first call and then shared; AC_LIST copies it as its default.
std::vector<int> const& AcSettingsAdapter::acSecondaryTypes()
{
    // OFF, Frequency, Period, Pk to Pk, Crest Factor, Positive Peak, Negative Peak.
    static const std::vector<int> types = {0, 1, 2, 3, 4, 5, 6};
    return types;
}

void AcSettingsAdapter::onSignalCouplingMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_SIGNAL_COUPLING, keyIndex);
}

// The resolution menu works on the gate time row, as there is no row of its own for resolution.
void AcSettingsAdapter::onFrequencyResolutionMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_COUNTER_GATE, keyIndex);
}

void AcSettingsAdapter::onSecondaryReadingMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_SECONDARY_READING, keyIndex);
}

void AcSettingsAdapter::onFrequencyCouplingMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_FREQUENCY_COUPLING, keyIndex);
}

void AcSettingsAdapter::onFrequencyBandwidthLimitMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_FREQUENCY_BANDWIDTH_LIMIT, keyIndex);
}

void AcSettingsAdapter::onPeakToPeakMethodMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_PEAK_TO_PEAK_METHOD, keyIndex);
}

} // namespace Kestrune
