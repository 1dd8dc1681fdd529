/*
 * Builds the same two-row radio list for the front and the rear input from one set of helpers. A
 * DELAY_ACCESS holds the method pointers that tell the inputs apart; delayList and delayRows wrap
 * them in lambdas, which call them on the InputsOperation singleton when the list is read or
 * changed.
 */
#include "adapters/InputDelayAdapters.h"

#include "InputsOperation.h"
#include "adapters/CommonRows.h"
#include "UiFormatters.h"

namespace Kestrune {

namespace {

InputsOperation* inputs()
{
    return InputsOperation::instance();
}

// How one input's delay is read and set.
struct DELAY_ACCESS
{
    INTERNATIONAL_STRING name;
    // The two states and the two periods have their own methods in InputsOperation, so a constant
    // must take all four pointers from the same input.
    InputsOperation::INPUT_DELAY (InputsOperation::*state)() const;
    double (InputsOperation::*period)() const;
    MRESULT (InputsOperation::*setState)(InputsOperation::INPUT_DELAY);
    MRESULT (InputsOperation::*setPeriod)(double);
};

constexpr DELAY_ACCESS FRONT_DELAY = {STR_FRONT_DELAY, &InputsOperation::frontDelayState,
                                      &InputsOperation::frontDelayPeriod, &InputsOperation::setFrontDelayState,
                                      &InputsOperation::setFrontDelayPeriod};
constexpr DELAY_ACCESS REAR_DELAY = {STR_REAR_DELAY, &InputsOperation::rearDelayState, &InputsOperation::rearDelay,
                                     &InputsOperation::setRearDelayState, &InputsOperation::setRearDelay};

TableStyle delayList(DELAY_ACCESS const& access)
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.isWholeRowEditable = true;
    // The new value shows at the next repaint of the list.
    style.repaintsAcceptedEdits = false;
    style.repaintsRefusedEdits = false;
    // The row number is used as the INPUT_DELAY value, here and in selectRow, so the rows must
    // stand in the order of that enum. The lambdas hold their own copy of access and do not depend
    // on the parameter's lifetime.
    style.currentRow = [access] { return int((inputs()->*access.state)()); };
    style.selectRow = [access](int row) { (inputs()->*access.setState)(InputsOperation::INPUT_DELAY(row)); };
    return style;
}

std::vector<SettingRow> delayRows(DELAY_ACCESS const& access)
{
    // Passes on how to show the period, how to set it in seconds and how to switch to manual, with
    // the largest delay as the upper bound.
    return CommonRows::automaticOrManualRows(
        access.name, [access] { return UiFormatters::inputDelayAsFormattedString((inputs()->*access.period)()); },
        [access](double seconds) { return (inputs()->*access.setPeriod)(seconds); },
        [access] { return (inputs()->*access.setState)(InputsOperation::DELAY_MANUAL); },
        InputsOperation::MAXIMUM_DELAY);
}

} // namespace

FrontDelayInputsAdapter::FrontDelayInputsAdapter(QObject* parent)
    : SettingTableAdapter(delayList(FRONT_DELAY), parent)
{
    setRows(delayRows(FRONT_DELAY));
}

RearDelayInputsAdapter::RearDelayInputsAdapter(QObject* parent)
    : SettingTableAdapter(delayList(REAR_DELAY), parent)
{
    setRows(delayRows(REAR_DELAY));
}

} // namespace Kestrune
