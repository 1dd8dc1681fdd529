/*
 * Makes rows and a table style that several settings lists reuse. Each function returns a value
 * whose closures read and write the operation or settings passed in, so what those closures refer
 * to must live as long as the row. Where a function takes a callback that returns an operation, it
 * is called anew on each use, and the row follows whichever operation is current.
 */
#include "adapters/CommonRows.h"

#include "EntryMessage.h"
#include "language/Language.h"
#include "primary/AcSettings.h"
#include "primary/ShuntOperation.h"
#include "setup/TriggerSettings.h"

namespace Kestrune::CommonRows {

namespace {

constexpr int TWO_CHOICES = 2;
constexpr int APERTURE_ROW = 0;

} // namespace

SettingRow aperture(std::function<PrimaryOperation*()> operation)
{
    SettingRow row;
    row.name = STR_APERTURE_PLC;
    row.cells = {[operation] {
        return language::translateToString(
            AcquisitionSettings::convertToStringEnum(operation()->acquisitionSettings()->apertureMode()));
    }};
    row.hasArrow = true;
    return row;
}

// Sets no refreshed cells; the list that takes the row fills them in, as AcSettingsAdapter does.
SettingRow signalCoupling(AcSettings* pSettings)
{
    SettingRow row;
    row.name = STR_SIGNAL_PATH_COUPLING;
    row.cells = {[pSettings] {
        return language::translateToString(OperationBase::convertToStringEnum(pSettings->signalCoupling()));
    }};
    row.choice = [pSettings] { return int(pSettings->signalCoupling()); };
    row.choiceCount = TWO_CHOICES;
    row.setChoice = [pSettings](int value) { pSettings->setSignalCoupling(OperationBase::COUPLING(value), true); };
    return row;
}

// The row number serves just to name the cell to repaint, so it must be the place where the caller
// puts the row.
SettingRow shuntCorrections(std::function<ShuntOperation*()> operation, int rowIndex)
{
    SettingRow row;
    row.name = STR_SHUNT_CORRECTIONS;
    row.cells = {[operation] {
        return language::translateToString(ShuntOperation::convertToStringEnum(operation()->corrections()));
    }};
    row.choice = [operation] { return int(operation()->corrections()); };
    row.choiceCount = TWO_CHOICES;
    row.setChoice = [operation](int value) {
        operation()->setCorrections(ShuntOperation::SHUNT_CORRECTIONS(value));
    };
    row.refreshed = {{rowIndex, 1}};
    return row;
}

TableStyle apertureListStyle(std::function<void()> openAperture)
{
    TableStyle style;
    style.selectRow = [openAperture](int row) {
        if (row == APERTURE_ROW)
            openAperture();
    };
    return style;
}

// Gives automatic at index 0 and manual at 1. The automatic row has a name and a text but no
// setter, so acting on its selection is left to the caller.
std::vector<SettingRow> automaticOrManualRows(INTERNATIONAL_STRING name, std::function<QString()> manualText,
    std::function<MRESULT(double)> setManual, std::function<MRESULT()> selectManual, double maximum,
    QValidator* pValidator)
{
    SettingRow automatic;
    automatic.name = name;
    automatic.cells = {[] { return language::translateToString(STR_SK_AUTO); }};

    SettingRow manual;
    manual.name = name;
    manual.cells = {std::move(manualText)};
    manual.editColumn = 0;
    manual.validator = pValidator;
    // The value goes first and the mode second. If setManual refuses the number, its result is
    // returned and selectManual is not called, so a bad entry leaves the mode as it was.
    manual.setValue = [setManual, selectManual](double seconds) {
        MRESULT result = setManual(seconds);
        return isSuccess(result) ? selectManual() : result;
    };
    // The maximum is captured when the rows are built; a later change of it would not show here.
    manual.limits = [maximum] { return EntryMessage::limits(0.0, maximum); };
    std::vector<SettingRow> rows;
    rows.push_back(std::move(automatic));
    rows.push_back(std::move(manual));
    return rows;
}

SettingRow triggerCount(INTERNATIONAL_STRING name, std::function<QString()> text,
    std::function<MRESULT(double)> setValue)
{
    SettingRow row;
    row.name = name;
    row.cells = {std::move(text)};
    row.editColumn = 1;
    row.conversion = EDIT_CONVERSION::COUNT;
    row.countMinimum = TriggerSettings::MIN_COUNT;
    row.countMaximum = TriggerSettings::MAX_COUNT;
    row.setValue = std::move(setValue);
    return row;
}

// Has the same form as a row's limits callback, so it can be assigned to one directly.
QString periodLimits()
{
    return EntryMessage::limits(0.0, TriggerSettings::MAX_PERIOD);
}

} // namespace Kestrune::CommonRows
