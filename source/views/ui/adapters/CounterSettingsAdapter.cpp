/*
 * Builds the counter's settings list over the CounterOperation singleton, which the rows fetch
 * again on each use. Coupling, bandwidth limit and input path are choices that menu slots pass to
 * applyChoice, and the threshold is typed in. The input path decides which of three stored
 * thresholds the threshold row shows and sets, and which unit and limits go with it.
 */
#include "adapters/CounterSettingsAdapter.h"

#include "DisplayNumbers.h"
#include "EntryMessage.h"
#include "language/Language.h"
#include "primary/CounterOperation.h"

namespace Kestrune {

namespace {

// The choice setters cast their integer to an enum unchecked, so these counts must stay within the
// values of each enum.
constexpr int TWO_CHOICES = 2;
constexpr int INPUT_PATH_CHOICES = 3;
constexpr int PERCENT_DIGITS = 6;

CounterOperation* counter()
{
    return CounterOperation::instance();
}

TableStyle counterList()
{
    TableStyle style;
    style.nameFlags = SELECTABLE_ITEM_FLAGS;
    return style;
}

// Volts on the rear BNC, percent of range on the AC signal paths.
QString threshold()
{
    // The path is read on each call. A rear BNC threshold of 1.25 is cut to one decimal and a V,
    // while the signal paths show up to six significant digits and a percent sign.
    switch (counter()->counterInputPath()) {
    case CounterOperation::PATH_REAR_BNC:
        return DisplayNumbers::fixed(counter()->rearBncThreshold(), 1) + QStringLiteral(" V");
    case CounterOperation::PATH_ACV_SIGNAL:
        return DisplayNumbers::significant(counter()->acvThreshold(), PERCENT_DIGITS) + QStringLiteral(" %");
    case CounterOperation::PATH_ACI_SIGNAL:
        return DisplayNumbers::significant(counter()->aciThreshold(), PERCENT_DIGITS) + QStringLiteral(" %");
    }
    // Reached when the path is none of the three; the cell is then empty.
    return QString();
}

// A typed number goes to the threshold of the path in use at that moment and leaves the other two
// alone. Its switch must cover the same paths as threshold(), or a value could be shown that
// cannot be set.
MRESULT setThreshold(double value)
{
    switch (counter()->counterInputPath()) {
    case CounterOperation::PATH_REAR_BNC:
        return counter()->setRearBncThreshold(value);
    case CounterOperation::PATH_ACV_SIGNAL:
        return counter()->setAcvThreshold(value);
    case CounterOperation::PATH_ACI_SIGNAL:
        return counter()->setAciThreshold(value);
    }
    // An unknown path is refused with an error, so the entry is not reported as taken.
    return MR_INV_PARAM;
}

QString thresholdLimits()
{
    // The two signal paths share one limit, and the range is symmetric about zero: a limit of 10
    // would give -10 to 10.
    const double limit = counter()->counterInputPath() == CounterOperation::PATH_REAR_BNC
        ? CounterOperation::REAR_BNC_THRESHOLD_LIMIT
        : CounterOperation::AC_THRESHOLD_LIMIT;
    return EntryMessage::limits(-limit, limit);
}

QString translated(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

} // namespace

CounterSettingsAdapter::CounterSettingsAdapter(QObject* parent)
    : SettingTableAdapter(counterList(), parent)
{
    SettingRow coupling;
    coupling.name = STR_COUPLING;
    coupling.cells = {[] { return translated(OperationBase::convertToStringEnum(counter()->coupling())); }};
    coupling.choice = [] { return int(counter()->coupling()); };
    coupling.choiceCount = TWO_CHOICES;
    coupling.setChoice = [](int value) { counter()->setCoupling(OperationBase::COUPLING(value)); };
    coupling.refreshed = {{ROW_COUPLING, 1}};

    SettingRow bandwidthLimit;
    bandwidthLimit.name = STR_BANDWIDTH_LIMIT;
    bandwidthLimit.cells = {
        [] { return translated(CounterOperation::convertToStringEnum(counter()->counterBandwidthLimit())); }};
    bandwidthLimit.choice = [] { return int(counter()->counterBandwidthLimit()); };
    bandwidthLimit.choiceCount = TWO_CHOICES;
    bandwidthLimit.setChoice = [](int value) {
        counter()->setCounterBandwidthLimit(CounterOperation::FC_BANDWIDTH_LIMIT(value));
    };
    bandwidthLimit.refreshed = {{ROW_BANDWIDTH_LIMIT, 1}};

    SettingRow thresholdRow;
    thresholdRow.name = STR_FREQUENCY_MEASURE_THRESHOLD;
    // Plain functions suffice here, since they find the counter themselves and need nothing
    // captured.
    thresholdRow.cells = {threshold};
    thresholdRow.editColumn = 1;
    thresholdRow.setValue = setThreshold;
    thresholdRow.limits = thresholdLimits;

    SettingRow inputPath;
    inputPath.name = STR_INPUT_PATH;
    inputPath.cells = {[] { return translated(CounterOperation::convertToStringEnum(counter()->counterInputPath())); }};
    inputPath.choice = [] { return int(counter()->counterInputPath()); };
    inputPath.choiceCount = INPUT_PATH_CHOICES;
    inputPath.setChoice = [](int value) { counter()->setCounterInputPath(CounterOperation::FC_INPUT_PATH(value)); };
    // The threshold shown is the new path's.
    inputPath.refreshed = {{ROW_INPUT_PATH, 1}, {ROW_THRESHOLD, 1}};

    // The slots and refreshed lists address rows by their ROW constants, so this order has to
    // agree with them.
    setRows({std::move(coupling), std::move(bandwidthLimit), std::move(thresholdRow), std::move(inputPath)});
}

void CounterSettingsAdapter::onFrequencyCouplingMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_COUPLING, keyIndex);
}

void CounterSettingsAdapter::onCounterBandwidthLimitMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_BANDWIDTH_LIMIT, keyIndex);
}

// Changes the path alone; the threshold row then reads the value stored for the new path, and
// nothing is converted between volts and percent.
void CounterSettingsAdapter::onCounterInputPathMenuItem(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_INPUT_PATH, keyIndex);
}

} // namespace Kestrune
