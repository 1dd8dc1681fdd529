/*
 * Describes the math list as SettingRow values: a common on/off row is built first, then widened
 * into a factor, the average or the unit row. The rows keep pointers to MathOperation's methods
 * and call them on the shared instance, so settings live there and not in the adapter. Key slots
 * pass a row number and the key to applyChoice, while the last-reading and reset slots change
 * MathOperation directly and then repaint the cells involved. The row order must match the ROW
 * enum, as choices and repaints address rows by number.
 */
#include "adapters/MathSetupAdapter.h"

#include "DisplayNumbers.h"
#include "EntryMessage.h"
#include "MathOperation.h"
#include "MeasurementStatus.h"
#include "adapters/MathReferenceAdapter.h"
#include "language/Language.h"

#include <cmath>

namespace Kestrune {

namespace {

constexpr int ON_OFF_CHOICES = 2;
// Block, rolling, off.
constexpr int AVERAGE_CHOICES = 3;
constexpr int AVERAGE_OFF = 2;
constexpr double FIXED_NOTATION_LIMIT = 19.9999999;
// Used for both notations: 5 gives 5.00000000 and 20 gives 2.00000000e+01, each with the display's
// own separator.
constexpr int NUMBER_DECIMALS = 8;
const QChar NOT_EQUAL_TO(0x2260);

MathOperation* math()
{
    return MathOperation::instance();
}

// The key at position 0 switches a part on, any other off.
int activationStatusAsIndex(bool isActivated)
{
    return isActivated ? 0 : 1;
}

// Inverse of activationStatusAsIndex: 0 is on, and any other value is off.
bool indexToActivationStatus(int value)
{
    return value == 0;
}

TableStyle mathList(std::function<void()> openReference)
{
    TableStyle style;
    style.columns = 3;
    style.nameSuffix = QString();
    style.nameFlags = SELECTABLE_ITEM_FLAGS;
    style.repaintsRefusedEdits = false;
    // Choosing a row has an effect of its own for the unit row alone, which opens the reference
    // list; the other rows pass through here unchanged.
    style.selectRow = [openReference](int row) {
        if (row == MathSetupAdapter::ROW_UNIT)
            openReference();
    };
    style.selectRepaintColumn = MathSetupAdapter::COLUMN_VALUE;
    return style;
}

// A part with an on/off state; the math row follows every part.
SettingRow part(INTERNATIONAL_STRING name, int row, bool (MathOperation::*isActivated)() const,
    MRESULT (MathOperation::*setActivation)(bool))
{
    // The getter and setter are captured as member pointers and applied to math() on each call, so
    // no row holds on to an object or a stale state. The first cell is the state; callers push the
    // value text after it, which puts it in the value column.
    SettingRow part;
    part.name = name;
    part.cells = {[isActivated] { return language::translateBoolToString((math()->*isActivated)()); }};
    part.choice = [isActivated] { return activationStatusAsIndex((math()->*isActivated)()); };
    part.choiceCount = ON_OFF_CHOICES;
    part.setChoice = [setActivation](int value) { (math()->*setActivation)(indexToActivationStatus(value)); };
    part.refreshed = {{row, MathSetupAdapter::COLUMN_VALUE}, {MathSetupAdapter::ROW_MATH, MathSetupAdapter::COLUMN_VALUE}};
    return part;
}

// A factor is any ordinary number, short of the overload value; the divisor
// Z is never 0.
QString factorLimits(bool isDivisor)
{
    // The bound is symmetric, from minus to plus the overload value. The divisor's text gains the
    // "not equal to 0" note, but this is text for the user: accepting a number is up to the setter
    // given to factor().
    const double largest = MeasurementStatus::scpiOverRange();
    const QString limits = EntryMessage::limits(-largest, largest);
    return isDivisor ? limits + QStringLiteral(", ") + NOT_EQUAL_TO + QStringLiteral(" 0") : limits;
}

SettingRow factor(INTERNATIONAL_STRING name, int row, bool (MathOperation::*isActivated)() const,
    MRESULT (MathOperation::*setActivation)(bool), double (MathOperation::*value)() const,
    MRESULT (MathOperation::*setValue)(double), bool isDivisor = false)
{
    SettingRow factor = part(name, row, isActivated, setActivation);
    factor.cells.push_back([value] { return MathSetupAdapter::numberText((math()->*value)()); });
    factor.editColumn = MathSetupAdapter::COLUMN_VALUE;
    // The setter's MRESULT is handed back so that the caller of setValue can tell how the entry
    // went.
    factor.setValue = [setValue](double number) { return (math()->*setValue)(number); };
    factor.limits = [isDivisor] { return factorLimits(isDivisor); };
    return factor;
}

SettingRow average()
{
    // Starts as an ordinary on/off part and then replaces its choice, choiceCount and setChoice,
    // because averaging has three keys: the two average types and off. The state cell and the
    // refreshed cells from part() stay in use.
    SettingRow average =
        part(STR_MATH_AVERAGE, MathSetupAdapter::ROW_AVERAGE, &MathOperation::isAveragingActivated, &MathOperation::setAveragingActivation);
    average.cells.push_back([] {
        MathOperation const* pMath = math();
        // Block and rolling averages keep separate counts, so the cell shows the one that belongs
        // to the current type, followed by the type's name in parentheses.
        unsigned count = pMath->isRollingAverage() ? pMath->rollingAverageCount() : pMath->blockAverageCount();
        return QStringLiteral("%1 (%2)").arg(count).arg(
            language::translateToString(MathOperation::convertToStringEnum(pMath->mathAverageType())));
    });
    average.choice = [] {
        // While averaging is on, the type's enum value is the key position, so the types must stay
        // below AVERAGE_OFF, which is 2.
        return math()->isAveragingActivated() ? int(math()->mathAverageType()) : AVERAGE_OFF;
    };
    average.choiceCount = AVERAGE_CHOICES;
    // Off keeps the type, so switching on again restores its count.
    average.setChoice = [](int value) {
        if (value == AVERAGE_OFF) {
            math()->setAveragingActivation(false);
            return;
        }
        // The type is set before averaging is switched on, so that it does not start with the
        // previous type.
        math()->setMathAverageType(MathOperation::MATH_AVERAGE_TYPE(value));
        math()->setAveragingActivation(true);
    };
    average.editColumn = MathSetupAdapter::COLUMN_VALUE;
    average.conversion = EDIT_CONVERSION::COUNT;
    average.countMinimum = MathOperation::MINIMUM_AVERAGE_COUNT;
    average.countMaximum = MathOperation::MAXIMUM_AVERAGE_COUNT;
    // The typed count goes to the same type that the cell shows. It arrives as a double, and the
    // cast to unsigned drops any fraction.
    average.setValue = [](double count) {
        return math()->isRollingAverage() ? math()->setRollingAverageCount(unsigned(count))
                                          : math()->setBlockAverageCount(unsigned(count));
    };
    return average;
}

SettingRow unit()
{
    SettingRow unit = part(STR_MATH_PARAMETER_UNIT, MathSetupAdapter::ROW_UNIT,
        &MathOperation::isParameterUnitActivated, &MathOperation::setUnitActivation);
    // The value cell names the reference through MathReferenceAdapter, so this row and the
    // reference list use the same wording.
    unit.cells.push_back(
        [] { return language::translateToString(MathReferenceAdapter::referenceName(math()->mathReference())); });
    unit.hasArrow = true;
    return unit;
}

SettingRow mathItself()
{
    // Built by hand instead of through part(), since math has no other row to refresh and no value
    // of its own to show.
    SettingRow row;
    row.name = STR_MATH;
    row.cells = {[] { return language::translateBoolToString(math()->isActivated()); }};
    row.choice = [] { return activationStatusAsIndex(math()->isActivated()); };
    row.choiceCount = ON_OFF_CHOICES;
    row.setChoice = [](int value) { math()->setActivation(indexToActivationStatus(value)); };
    row.refreshed = {{MathSetupAdapter::ROW_MATH, MathSetupAdapter::COLUMN_VALUE}};
    return row;
}

} // namespace

// The lambda just stores this pointer while the base class is being built; the signal is emitted
// later, when selectRow runs for the unit row.
MathSetupAdapter::MathSetupAdapter(QObject* parent)
    : SettingTableAdapter(mathList([this] { emit mathReferenceOverlayRequested(ROW_UNIT); }), parent)
{
    setRows({
        factor(STR_MATH_PARAMETER_C, ROW_C, &MathOperation::isParameterCActivated,
            &MathOperation::setParameterCActivation, &MathOperation::parameterCValue, &MathOperation::setParameterCValue),
        factor(STR_MATH_PARAMETER_Z, ROW_Z, &MathOperation::isParameterZActivated,
            &MathOperation::setParameterZActivation, &MathOperation::parameterZValue, &MathOperation::setParameterZValue,
            true),
        factor(STR_MATH_PARAMETER_M, ROW_M, &MathOperation::isParameterMActivated,
            &MathOperation::setParameterMActivation, &MathOperation::parameterMValue, &MathOperation::setParameterMValue),
        average(),
        unit(),
        mathItself(),
    });
}

// Qt's own exponent ("5.00000000e+01"), with the display's decimal separator.
QString MathSetupAdapter::numberText(double value)
{
    // The magnitude decides, so -5 stays fixed and -20 turns to exponent notation just as 20 does.
    const char format = std::fabs(value) <= FIXED_NOTATION_LIMIT ? 'f' : 'e';
    // QString::number writes a point whatever the locale, which is why the separator is replaced
    // afterwards.
    return QString::number(value, format, NUMBER_DECIMALS)
        .replace(QLatin1Char('.'), DisplayNumbers::decimalSeparator());
}

void MathSetupAdapter::onParameterCStatusChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_C, keyIndex);
}

void MathSetupAdapter::onParameterZStatusChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_Z, keyIndex);
}

void MathSetupAdapter::onParameterMStatusChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_M, keyIndex);
}

void MathSetupAdapter::onParameterUnitStatusChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_UNIT, keyIndex);
}

// Despite the general name, this switches math as a whole and not one of its parts.
void MathSetupAdapter::onParameterStatusChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_MATH, keyIndex);
}

// Here the key position has three meanings, 0 block, 1 rolling and 2 off, unlike the on/off keys
// of the other rows.
void MathSetupAdapter::onMathAverageStatusChanged(KeyIndexes const& keyIndex)
{
    applyChoice(ROW_AVERAGE, keyIndex);
}

void MathSetupAdapter::onParameterCLastReading(KeyIndexes const&)
{
    math()->setParameterCFromReading();
    // This change does not pass through a row's setChoice or setValue, so the slot itself repaints
    // the factor and the math row.
    refreshCells({{ROW_C, COLUMN_VALUE}, {ROW_MATH, COLUMN_VALUE}});
}

void MathSetupAdapter::onParameterZLastReading(KeyIndexes const&)
{
    math()->setParameterZFromReading();
    refreshCells({{ROW_Z, COLUMN_VALUE}, {ROW_MATH, COLUMN_VALUE}});
}

void MathSetupAdapter::onResetParameters(KeyIndexes const&)
{
    math()->resetFactors(false);
    // A reset can change several factors at once, so the value column is repainted for all rows.
    refreshAllRows(COLUMN_VALUE);
    // The reset key shares the Math row's menu with its ON and OFF keys.
    announceChoice(ROW_MATH);
}

} // namespace Kestrune
