#include "adapters/AnalyzeTrendSetupAdapter.h"

#include "AnalyzeOperation.h"
#include "DisplayNumbers.h"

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
    MRESULT (AnalyzeOperation::*setValue)(double))
{
    SettingRow limit;
    limit.name = name;
    limit.cells = {[pAnalyze, value] { return DisplayNumbers::fixed(float((pAnalyze->*value)()), LIMIT_DECIMALS); }};
    limit.editColumn = 1;
    limit.conversion = EDIT_CONVERSION::SINGLE_PRECISION;
    limit.setValue = [pAnalyze, setValue](double number) { return (pAnalyze->*setValue)(number); };
    return limit;
}

} // namespace

AnalyzeTrendSetupAdapter::AnalyzeTrendSetupAdapter(QObject* parent)
    : SettingTableAdapter(editableList(), parent)
{
    auto* pAnalyze = qobject_cast<AnalyzeOperation*>(parent);
    setRows({limit(STR_VERTICAL_MAX, pAnalyze, &AnalyzeOperation::getVerticalMax, &AnalyzeOperation::setVerticalMax),
        limit(STR_VERTICAL_MIN, pAnalyze, &AnalyzeOperation::getVerticalMin, &AnalyzeOperation::setVerticalMin)});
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
