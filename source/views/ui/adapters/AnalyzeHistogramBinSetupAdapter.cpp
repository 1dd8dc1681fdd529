/*
 * Lets the histogram's manual bins be edited as a bin count and two limits. The limits are shown
 * either as low and high or as centre and span, and a single flag in the binning decides which
 * pair the rows name, read, check and set. The rows look up the binning through the
 * AnalyzeOperation singleton on each use and keep no values of their own. Menu slots switch the
 * mode through applyChoice, while typed numbers go through a row's setValue.
 */
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"

#include "AnalyzeOperation.h"
#include "DisplayNumbers.h"
#include "EntryMessage.h"
#include "language/Language.h"

namespace Kestrune {

namespace {

constexpr int LIMIT_DECIMALS = 6;
constexpr int LIMIT_MODE_CHOICES = 2;

HistogramBinning* bins()
{
    return AnalyzeOperation::instance()->histogramSettings();
}

// Both limit rows ask this one flag, the high/span row included, so they cannot show different
// modes.
bool isCentreSpan()
{
    return bins()->histogramLowCentreBin();
}

TableStyle editableList()
{
    TableStyle style;
    style.isWholeRowEditable = true;
    style.foreground = QColor();
    return style;
}

// The list's first row; it takes a typed number and offers no choices.
SettingRow binCount()
{
    SettingRow count;
    count.name = STR_NUMBER_OF_BINS;
    count.cells = {[] { return QString::number(bins()->manualBinCount()); }};
    count.editColumn = 1;
    // Refused here with the binning's limits, so a count beyond a byte is
    // not wrapped.
    count.conversion = EDIT_CONVERSION::COUNT;
    count.countMinimum = HistogramBinning::MIN_BIN_COUNT;
    count.countMaximum = HistogramBinning::MAX_BIN_COUNT;
    count.setValue = [](double value) { return bins()->setManualBinCount((unsigned char)(value)); };
    return count;
}

using Limits = std::pair<double, double> (HistogramBinning::*)() const;

// A limit row: its name, setter and limits follow the limit mode, which
// either row's keys switch for both.
SettingRow limit(INTERNATIONAL_STRING name, INTERNATIONAL_STRING lowHighName, INTERNATIONAL_STRING centreSpanName,
    double (HistogramBinning::*lowHigh)() const, double (HistogramBinning::*centreSpan)() const,
    short (HistogramBinning::*setLowHigh)(double), short (HistogramBinning::*setCentreSpan)(double),
    Limits lowHighLimits, Limits centreSpanLimits, std::function<void(bool)> setMode)
{
    SettingRow limit;
    limit.name = name;
    // Replaces the fixed name while the list is shown: the first limit row reads as the centre in
    // centre and span mode, and as the low limit otherwise.
    limit.currentName = [lowHighName, centreSpanName] {
        return language::translateToString(isCentreSpan() ? centreSpanName : lowHighName);
    };
    // The mode picks the member function at the time of the call, so one closure serves both
    // pairs. With the flag set, the first limit row calls getCentreRange; without it, getLowRange.
    limit.cells = {[lowHigh, centreSpan] {
        return DisplayNumbers::fixedInSinglePrecision(
            (bins()->*(isCentreSpan() ? centreSpan : lowHigh))(), LIMIT_DECIMALS);
    }};
    // Position 0 stands for low and high, 1 for centre and span. The setter turns the number back
    // into a flag, so 1 calls setMode(true).
    limit.choice = [] { return isCentreSpan() ? 1 : 0; };
    limit.choiceCount = LIMIT_MODE_CHOICES;
    limit.setChoice = [setMode](int value) { setMode(value != 0); };
    // Both rows are named, as a switch made on one changes the value shown in the other.
    limit.refreshed = {{AnalyzeHistogramBinSetupAdapter::ROW_LOW_CENTRE, 1},
        {AnalyzeHistogramBinSetupAdapter::ROW_HIGH_SPAN, 1}};
    limit.editColumn = 1;
    limit.conversion = EDIT_CONVERSION::SINGLE_PRECISION;
    limit.setValue = [setLowHigh, setCentreSpan](double value) {
        return (bins()->*(isCentreSpan() ? setCentreSpan : setLowHigh))(value);
    };
    // Worked out on request, since the allowed range depends on the mode and on the binning at
    // that moment.
    limit.limits = [lowHighLimits, centreSpanLimits] {
        const auto [low, high] = (bins()->*(isCentreSpan() ? centreSpanLimits : lowHighLimits))();
        return EntryMessage::singlePrecisionLimits(low, high);
    };
    return limit;
}

} // namespace

AnalyzeHistogramBinSetupAdapter::AnalyzeHistogramBinSetupAdapter(QObject* parent)
    : SettingTableAdapter(editableList(), parent)
{
    // The order must match ROW, which the slots and the refreshed lists use. Each limit row gets
    // its getters, setters and ranges as low/high then centre/span; swapping a pair would set one
    // quantity while showing another.
    setRows({binCount(),
        limit(STR_LOW_CENTER, STR_LOW, STR_CENTER, &HistogramBinning::getLowRange, &HistogramBinning::getCentreRange,
            &HistogramBinning::setLowRange, &HistogramBinning::setCentreRange, &HistogramBinning::lowRangeLimits,
            &HistogramBinning::centreRangeLimits, [](bool isCentre) {
                bins()->setHistogramLowCentreBin(
                    isCentre ? HistogramBinning::HISTOGRAM_BIN_CENTRE : HistogramBinning::HISTOGRAM_BIN_LOW);
            }),
        limit(STR_HIGH_SPAN, STR_HIGH, STR_SPAN, &HistogramBinning::getHighRange, &HistogramBinning::getSpanRange,
            &HistogramBinning::setHighRange, &HistogramBinning::setSpanRange, &HistogramBinning::highRangeLimits,
            &HistogramBinning::spanRangeLimits, [](bool isSpan) {
                bins()->setHistogramHighSpanBin(
                    isSpan ? HistogramBinning::HISTOGRAM_BIN_SPAN : HistogramBinning::HISTOGRAM_BIN_HIGH);
            })});
}

void AnalyzeHistogramBinSetupAdapter::onHistogramLowCentreItemChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_LOW_CENTRE, keyIndex);
}

void AnalyzeHistogramBinSetupAdapter::onHistogramHighSpanItemChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_HIGH_SPAN, keyIndex);
}

} // namespace Kestrune
