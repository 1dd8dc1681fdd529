/*
 * Lets the trend chart's vertical maximum and minimum be typed in place, with rows that read and
 * write the analyze operation directly. The operation's change notices come in at the two slots,
 * which repaint the value column of the row concerned.
 */
#include "adapters/AnalyzeTrendSetupAdapter.h"

#include "AnalyzeOperation.h"
#include "DisplayNumbers.h"
#include "EntryMessage.h"

namespace Kestrune {

namespace {

constexpr int LIMIT_DECIMALS = 6;

TableStyle editableList()
{
    TableStyle style;
    style.isWholeRowEditable = true;
    return style;
}

// The chart works in single precision, and so does the list.
SettingRow limit(INTERNATIONAL_STRING name, AnalyzeOperation* pAnalyze, double (AnalyzeOperation::*value)() const,
    MRESULT (AnalyzeOperation::*setValue)(double), double (AnalyzeOperation::*lowest)() const,
    double (AnalyzeOperation::*highest)() const)
{
    SettingRow limit;
    // The bounds are fetched when the text is made, so they follow the other limit. With a minimum
    // of -2, a maximum of 5 and a range value of 10, the maximum's text covers -2 to 10.
    limit.limits = [pAnalyze, lowest, highest] {
        return EntryMessage::singlePrecisionLimits((pAnalyze->*lowest)(), (pAnalyze->*highest)());
    };
    limit.name = name;
    limit.cells = {
        [pAnalyze, value] { return DisplayNumbers::fixedInSinglePrecision((pAnalyze->*value)(), LIMIT_DECIMALS); }};
    limit.editColumn = 1;
    limit.conversion = EDIT_CONVERSION::SINGLE_PRECISION;
    // The setter's result is passed back, so the operation decides whether a number is taken.
    limit.setValue = [pAnalyze, setValue](double number) { return (pAnalyze->*setValue)(number); };
    return limit;
}

} // namespace

AnalyzeTrendSetupAdapter::AnalyzeTrendSetupAdapter(QObject* parent)
    : SettingTableAdapter(editableList(), parent)
{
    // The parent doubles as the data source: the rows call through this pointer, so it must be an
    // AnalyzeOperation.
    auto* pAnalyze = qobject_cast<AnalyzeOperation*>(parent);
    // Each bound lies between the other and the range.
    setRows({limit(STR_VERTICAL_MAX, pAnalyze, &AnalyzeOperation::getVerticalMax, &AnalyzeOperation::setVerticalMax,
                 &AnalyzeOperation::getVerticalMin, &AnalyzeOperation::getRangeValue),
        limit(STR_VERTICAL_MIN, pAnalyze, &AnalyzeOperation::getVerticalMin, &AnalyzeOperation::setVerticalMin,
            &AnalyzeOperation::verticalLowerBound, &AnalyzeOperation::getVerticalMax)});
}

void AnalyzeTrendSetupAdapter::onVerticalMinChanged()
{
    refreshRow(ROW_VERTICAL_MIN, 1);
}

void AnalyzeTrendSetupAdapter::onVerticalMaxChanged()
{
    refreshRow(ROW_VERTICAL_MAX, 1);
}

} // namespace Kestrune
