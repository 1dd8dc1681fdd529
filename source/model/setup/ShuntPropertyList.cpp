#include "setup/ShuntPropertyList.h"

#include "DisplayNumbers.h"
#include "Errors.h"
#include "FunctionManager.h"
#include "MathHelpers.h"
#include "NumericUnit.h"
#include "PromptEvent.h"
#include "UiFormatters.h"
#include "primary/PrimaryOperation.h"
#include "setup/LookAndFeel.h"
#include "language/Language.h"
#include "setup/ShuntFormat.h"

#include <algorithm>
#include <cmath>

namespace Kestrune {

namespace {

constexpr double MAXIMUM_RESISTANCE = 100000.0;
constexpr double MAXIMUM_CURRENT = 10000.0;
constexpr double MAXIMUM_POWER_REFERENCE_LEVEL = 10000.0;
constexpr double MAXIMUM_POWER_COEFFICIENT = 1e7;
constexpr double MAXIMUM_POINT_FREQUENCY = 2e6;
constexpr double MAXIMUM_POINT_DIFFERENCE = 1e7;

const QString OHM_SIGN = QStringLiteral("\u2126");

bool isSame(QString const& a, QString const& b)
{
    return a == b;
}

bool isSame(double a, double b)
{
    return MathHelpers::approximatelyEqual(a, b);
}

bool isWithin(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest;
}

bool isPointFrequencyValid(double hertz)
{
    return hertz > 0.0 && hertz <= MAXIMUM_POINT_FREQUENCY;
}

// A shunt through which no current can be computed is refused.
bool isResistanceValid(double ohms)
{
    return ohms > 0.0 && ohms <= MAXIMUM_RESISTANCE;
}

// The texts of a shunt that the remote commands must give.
MRESULT validateDescription(ShuntData const& shunt)
{
    struct TextRule
    {
        QString ShuntData::*field;
        MRESULT error;
    };
    static const TextRule RULES[] = {
        {&ShuntData::AssetNumber, ShuntPropertyList::ASSET_NUMBER_INVALID},
        {&ShuntData::Manufacturer, ShuntPropertyList::MANUFACTURER_INVALID},
        {&ShuntData::Model, ShuntPropertyList::MODEL_INVALID},
        {&ShuntData::SerialNumber, ShuntPropertyList::SERIAL_NUMBER_INVALID},
    };
    for (TextRule const& rule : RULES) {
        if ((shunt.*rule.field).isEmpty())
            return rule.error;
    }
    return MR_OK;
}

MRESULT validatePower(ShuntData const& shunt)
{
    if (!isWithin(shunt.PowerRefLevel, 0.0, MAXIMUM_POWER_REFERENCE_LEVEL))
        return ShuntPropertyList::POWER_REFERENCE_LEVEL_INVALID;
    if (!isWithin(shunt.PowerCoefficient, 0.0, MAXIMUM_POWER_COEFFICIENT))
        return ShuntPropertyList::POWER_COEFFICIENT_INVALID;
    return MR_OK;
}

MRESULT validateElectrical(ShuntData const& shunt)
{
    if (!isResistanceValid(shunt.ResistanceValue))
        return ShuntPropertyList::RESISTANCE_INVALID;
    if (!isWithin(shunt.MaximumCurrent, 0.0, MAXIMUM_CURRENT))
        return ShuntPropertyList::MAXIMUM_CURRENT_INVALID;
    return MR_OK;
}

// The first failing check of a chain, or MR_OK.
template <typename... Results>
MRESULT firstFailure(Results... results)
{
    for (MRESULT result : {results...}) {
        if (result < 0)
            return result;
    }
    return MR_OK;
}

} // namespace

ShuntPropertyList::ShuntPropertyList(QObject* parent)
    : QObject(parent)
    , m_pFormat(std::make_unique<ShuntFormat>())
{
}

ShuntPropertyList::~ShuntPropertyList() = default;

INTERNATIONAL_STRING ShuntPropertyList::convertToStringEnum(SORT_SHUNT sortType)
{
    switch (sortType) {
    case SORT_ASSET_NUMBER:
        return STR_SHUNT_HEADER_ASSET;
    case SORT_SERIAL_NUMBER:
        return STR_SHUNT_HEADER_SERIAL;
    case SORT_MAXIMUM_CURRENT:
        return STR_SHUNT_HEADER_MAX_AMPS;
    }
    return STR_NULL;
}

void ShuntPropertyList::initialize()
{
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        m_pAciShuntOperation = pFunctions->primaryOperation(FunctionManager::FN_ACI_SHUNT);
        m_pDciShuntOperation = pFunctions->primaryOperation(FunctionManager::FN_DCI_SHUNT);
    }
    m_pFormat->initialize();
    m_shunts = m_pFormat->shuntData();
    setPowerCycleDefaults();
}

// The basic shunt is selected again: a shunt function in use measures with
// it from here on, as after any other selection.
void ShuntPropertyList::setPowerCycleDefaults()
{
    const ShuntData immediate = ShuntFormat::defaultImmediateShuntProperties();
    if (m_shunts.isEmpty()) {
        m_shunts.append(immediate);
    } else if (!m_shunts.first().exactMatch(immediate) || !m_shunts.first().AcDcDifferences.isEmpty()) {
        m_shunts.first() = immediate;
        // A damaged file that was set aside is rewritten only by the user's own save.
        if (!m_pFormat->isFileSetAside())
            saveChanges();
    }
    m_selectedIndex = 0;
    m_highlightedIndex = 0;
    m_acDcDifferenceIndex = 0;
    clearAcDcDifferencesPoint();
    emitSelectionChanged();
    emit shuntDataChanged();
    emit acDcDiffMenuChanged(isAcDcDifferenceListEmpty());
}

bool ShuntPropertyList::isShuntFunctionEnabled() const
{
    return (m_pAciShuntOperation != nullptr && m_pAciShuntOperation->isEnabled())
        || (m_pDciShuntOperation != nullptr && m_pDciShuntOperation->isEnabled());
}

ShuntData ShuntPropertyList::properties(int index) const
{
    return isInList(index) ? m_shunts.at(index) : ShuntData();
}

int ShuntPropertyList::selectedAcDcDifferenceCount() const
{
    return isInList(m_highlightedIndex) ? m_shunts.at(m_highlightedIndex).AcDcDifferences.size() : 0;
}

AcDcDifferenceInfo ShuntPropertyList::acDcDifference(int index) const
{
    if (!isInList(m_highlightedIndex))
        return AcDcDifferenceInfo();
    QVector<AcDcDifferenceInfo> const& points = m_shunts.at(m_highlightedIndex).AcDcDifferences;
    return index >= 0 && index < points.size() ? points.at(index) : AcDcDifferenceInfo();
}

QVector<AcDcDifferenceInfo> ShuntPropertyList::acDcDifferenceList() const
{
    return isInList(m_highlightedIndex) ? m_shunts.at(m_highlightedIndex).AcDcDifferences
                                        : QVector<AcDcDifferenceInfo>();
}

QString ShuntPropertyList::propertiesAsString() const
{
    const ShuntData shunt = selectedProperties();
    const QString values
        = maximumCurrentAsString(shunt.MaximumCurrent) + QStringLiteral("; ") + resistanceAsString(shunt.ResistanceValue);
    if (m_selectedIndex == 0)
        return language::translateToString(STR_IMMEDIATE_VALUE) + QLatin1Char(' ') + values;
    return shunt.AssetNumber + QStringLiteral("; ") + shunt.Model + QStringLiteral("; ") + values;
}

QString ShuntPropertyList::resistanceAsString(double ohms)
{
    if (!(ohms > 0.0))
        return QStringLiteral("0 ") + OHM_SIGN;
    // Eight characters of number in all: fewer decimals for larger values.
    const int length = QString::number(ohms, 'g', 6).length();
    const uint8_t decimals = length >= 8 ? 1 : uint8_t(8 - length);
    NumericUnit unit(NumericUnit::OHMS, false);
    unit.setPrefix(NumericUnit::NO_PREFIX);
    return UiFormatters::formatMeasurementString(
        ohms, unit, 0, Resolution(decimals, NumericUnit::NO_PREFIX), LookAndFeel::decimalPoint);
}

QString ShuntPropertyList::maximumCurrentAsString(double amperes)
{
    const double whole = std::floor(amperes);
    const double fraction = amperes - whole;
    if (whole >= 1.0) {
        // A fraction that rounds up carries into the whole amperes.
        const long long tenths = std::llround(amperes * 10.0);
        return QStringLiteral("%1%2%3 A").arg(tenths / 10).arg(DisplayNumbers::decimalSeparator()).arg(tenths % 10);
    }
    if (fraction * 1e3 >= 1.0)
        return DisplayNumbers::fixed(fraction * 1e3, 1) + QStringLiteral(" mA");
    if (fraction * 1e6 >= 1.0)
        return DisplayNumbers::fixed(fraction * 1e6, 1) + QStringLiteral(" \u03BCA");
    return QString::number(std::llround(fraction * 1e9)) + QStringLiteral(" nA");
}

QString ShuntPropertyList::acDcDifferenceFrequencyAsString(double hertz)
{
    if (hertz < 1000.0)
        return DisplayNumbers::significant(hertz, 6) + QStringLiteral(" Hz");
    if (hertz <= 100000.0)
        return DisplayNumbers::significant(hertz * 0.001, 6) + QStringLiteral(" kHz");
    return DisplayNumbers::significant(hertz * 1e-6, 6) + QStringLiteral(" MHz");
}

MRESULT ShuntPropertyList::setHighlightedShuntIndex(int index)
{
    if (!isInList(index))
        return MR_INV_PARAM;
    m_highlightedIndex = index;
    return MR_OK;
}

template <typename Value>
MRESULT ShuntPropertyList::setHighlightedField(Value ShuntData::*field, Value const& value)
{
    if (!isInList(m_highlightedIndex))
        return MR_INV_PARAM;
    Value& stored = m_shunts[m_highlightedIndex].*field;
    if (!isSame(stored, value)) {
        stored = value;
        emit shuntDataChanged();
    }
    return MR_OK;
}

MRESULT ShuntPropertyList::setAssetNumber(QString const& text)
{
    return setHighlightedField(&ShuntData::AssetNumber, text);
}

MRESULT ShuntPropertyList::setManufacturer(QString const& text)
{
    return setHighlightedField(&ShuntData::Manufacturer, text);
}

MRESULT ShuntPropertyList::setShuntModel(QString const& text)
{
    return setHighlightedField(&ShuntData::Model, text);
}

MRESULT ShuntPropertyList::setSerialNumber(QString const& text)
{
    return setHighlightedField(&ShuntData::SerialNumber, text);
}

MRESULT ShuntPropertyList::setResistanceValue(double ohms)
{
    if (!isResistanceValid(ohms))
        return RESISTANCE_INVALID;
    return setHighlightedField(&ShuntData::ResistanceValue, ohms);
}

MRESULT ShuntPropertyList::setMaximumCurrent(double amperes)
{
    return setHighlightedField(&ShuntData::MaximumCurrent, amperes);
}

MRESULT ShuntPropertyList::setPowerReferenceLevel(double level)
{
    return setHighlightedField(&ShuntData::PowerRefLevel, level);
}

MRESULT ShuntPropertyList::setPowerCoefficient(double coefficient)
{
    return setHighlightedField(&ShuntData::PowerCoefficient, std::round(coefficient));
}

MRESULT ShuntPropertyList::setEditedPointField(
    double AcDcDifferenceInfo::*field, double value, MRESULT outOfRange, bool isValid)
{
    if (!isInList(m_highlightedIndex))
        return MR_FAILED;
    QVector<AcDcDifferenceInfo>& points = m_shunts[m_highlightedIndex].AcDcDifferences;
    if (m_acDcDifferenceIndex < 0 || m_acDcDifferenceIndex >= points.size())
        return MR_FAILED;
    if (!isValid)
        return outOfRange;
    points[m_acDcDifferenceIndex].*field = value;
    return MR_OK;
}

MRESULT ShuntPropertyList::setAcDcDifferenceFrequency(double hertz)
{
    return setEditedPointField(&AcDcDifferenceInfo::Frequency, hertz, AC_DC_FREQUENCY_INVALID,
                               isWithin(hertz, 0.0, MAXIMUM_POINT_FREQUENCY));
}

MRESULT ShuntPropertyList::setAcDcDifferenceFactor(double difference)
{
    const double rounded = std::round(difference);
    return setEditedPointField(&AcDcDifferenceInfo::AcDcDiff, rounded, AC_DC_DIFFERENCE_INVALID,
                               std::fabs(rounded) <= MAXIMUM_POINT_DIFFERENCE);
}

void ShuntPropertyList::setNewAcDcDifferenceFrequency(double hertz)
{
    if (isPointFrequencyValid(hertz))
        m_newAcDcDifference.Frequency = hertz;
}

void ShuntPropertyList::setNewAcDcDifferenceFactor(double difference)
{
    const double rounded = std::round(difference);
    if (std::fabs(rounded) <= MAXIMUM_POINT_DIFFERENCE)
        m_newAcDcDifference.AcDcDiff = rounded;
}

MRESULT ShuntPropertyList::saveChanges()
{
    return m_pFormat->writeData(m_shunts) ? MR_OK : SHUNT_WRITE_FAILED;
}

void ShuntPropertyList::emitSelectionChanged()
{
    if (!isShuntFunctionEnabled())
        return;
    emit propertiesChanged(propertiesAsString());
    emit shuntHighlightedItemChanged(m_highlightedIndex);
}

MRESULT ShuntPropertyList::setSelectedShuntIndex(int index)
{
    if (!isInList(index))
        return MR_INV_PARAM;
    m_selectedIndex = index;
    emitSelectionChanged();
    emit shuntDataChanged();
    return MR_OK;
}

MRESULT ShuntPropertyList::setSelectedShuntRemotely(int index)
{
    if (!isInList(index))
        return SHUNT_NOT_AVAILABLE;
    m_selectedIndex = index;
    m_highlightedIndex = index;
    emitSelectionChanged();
    // The shunt functions must measure with the newly selected shunt.
    emit shuntDataChanged();
    return MR_OK;
}

MRESULT ShuntPropertyList::deleteShunt(int index)
{
    if (index == 0)
        return IMMEDIATE_SHUNT_NOT_DELETABLE;
    if (!isInList(index))
        return SHUNT_NOT_AVAILABLE;
    if (m_highlightedIndex >= index && m_highlightedIndex > 0)
        --m_highlightedIndex;
    if (m_selectedIndex >= index && m_selectedIndex > 0)
        --m_selectedIndex;
    emit shuntListChangeBegin();
    m_shunts.removeAt(index);
    const QString description = propertiesAsString();
    const MRESULT result = saveChanges();
    emit shuntListChangeEnd();
    if (isShuntFunctionEnabled()) {
        emit propertiesChanged(description);
        emit shuntHighlightedItemChanged(m_highlightedIndex);
    }
    return result;
}

MRESULT ShuntPropertyList::setShuntSortType(SORT_SHUNT sortType)
{
    if (sortType == m_sortType)
        return MR_NO_CHANGE;
    if (sortType < SORT_ASSET_NUMBER || sortType > SORT_MAXIMUM_CURRENT)
        return MR_INV_PARAM;
    m_sortType = sortType;
    sortShuntList();
    if (isShuntFunctionEnabled()) {
        emit shuntSortTypeChanged(convertToStringEnum(m_sortType));
        emit shuntHighlightedItemChanged(m_highlightedIndex);
    }
    return MR_OK;
}

void ShuntPropertyList::sortShuntList()
{
    try {
        const int selectedId = properties(m_selectedIndex).Id;
        const int highlightedId = properties(m_highlightedIndex).Id;
        QList<ShuntData> others;
        for (int i = 1; i < m_shunts.size(); ++i) {
            if (!m_shunts.at(i).IsImmediate)
                others.append(m_shunts.at(i));
        }
        const SORT_SHUNT sortType = m_sortType;
        std::stable_sort(others.begin(), others.end(), [sortType](ShuntData const& a, ShuntData const& b) {
            switch (sortType) {
            case SORT_SERIAL_NUMBER:
                return a.SerialNumber < b.SerialNumber;
            case SORT_MAXIMUM_CURRENT:
                return a.MaximumCurrent < b.MaximumCurrent;
            case SORT_ASSET_NUMBER:
                break;
            }
            return a.AssetNumber < b.AssetNumber;
        });
        others.prepend(m_shunts.first());
        m_shunts = others;
        // Found again by identity; a shunt that did not survive leaves the basic shunt chosen.
        int newSelected = -1;
        int newHighlighted = -1;
        for (int i = 0; i < m_shunts.size() && (newSelected < 0 || newHighlighted < 0); ++i) {
            if (newSelected < 0 && m_shunts.at(i).Id == selectedId)
                newSelected = i;
            if (newHighlighted < 0 && m_shunts.at(i).Id == highlightedId)
                newHighlighted = i;
        }
        m_selectedIndex = std::max(newSelected, 0);
        m_highlightedIndex = std::max(newHighlighted, 0);
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
}

void ShuntPropertyList::sortAcDcDifferences()
{
    if (!isInList(m_highlightedIndex))
        return;
    QVector<AcDcDifferenceInfo>& points = m_shunts[m_highlightedIndex].AcDcDifferences;
    std::stable_sort(points.begin(), points.end(), [](AcDcDifferenceInfo const& a, AcDcDifferenceInfo const& b) {
        return a.Frequency < b.Frequency;
    });
}

MRESULT ShuntPropertyList::validateAndAddProperties(ShuntData const& shunt)
{
    const MRESULT valid = firstFailure(validateDescription(shunt), validateElectrical(shunt), validatePower(shunt));
    if (valid < 0)
        return valid;
    m_highlightedIndex = m_selectedIndex;
    const MRESULT result = saveAsNewShunt(shunt);
    if (result >= 0 && isShuntFunctionEnabled())
        emit shuntHighlightedItemChanged(m_highlightedIndex);
    return result;
}

MRESULT ShuntPropertyList::validateAndModifyProperties(ShuntData const& shunt, int index)
{
    if (!shunt.IsImmediate) {
        if (index < 1 || index >= m_shunts.size())
            return SHUNT_NOT_AVAILABLE;
        const MRESULT valid = firstFailure(validateDescription(shunt), validatePower(shunt));
        if (valid < 0)
            return valid;
    }
    const MRESULT valid = validateElectrical(shunt);
    if (valid < 0)
        return valid;
    if (!isInList(index))
        return MR_INV_PARAM;
    // The record keeps its place and identity: only element 0 is immediate.
    ShuntData& stored = m_shunts[index];
    const int id = stored.Id;
    stored = shunt;
    stored.Id = id;
    stored.IsImmediate = index == 0;
    return saveChanges();
}

MRESULT ShuntPropertyList::validateAndAddAcDcDifference(AcDcDifferenceInfo const& point)
{
    if (!isPointFrequencyValid(point.Frequency)) {
        clearAcDcDifferencesPoint();
        return AC_DC_FREQUENCY_INVALID;
    }
    m_newAcDcDifference.Frequency = point.Frequency;
    const double rounded = std::round(point.AcDcDiff);
    if (std::fabs(rounded) > MAXIMUM_POINT_DIFFERENCE) {
        clearAcDcDifferencesPoint();
        return AC_DC_DIFFERENCE_INVALID;
    }
    m_highlightedIndex = m_selectedIndex;
    m_newAcDcDifference.AcDcDiff = rounded;
    return insertAcDcDifference();
}

MRESULT ShuntPropertyList::deleteAcDcDifferencesPoint(int index)
{
    if (!isInList(m_highlightedIndex))
        return SHUNT_WRITE_FAILED;
    emit acDcDiffListChangeBegin();
    QVector<AcDcDifferenceInfo>& points = m_shunts[m_highlightedIndex].AcDcDifferences;
    if (index >= 0 && index < points.size())
        points.remove(index);
    const MRESULT result = saveChanges();
    emit acDcDiffListChangeEnd();
    emit acDcDiffMenuChanged(isAcDcDifferenceListEmpty());
    return result;
}

MRESULT ShuntPropertyList::insertAcDcDifference()
{
    if (!isInList(m_highlightedIndex))
        return SHUNT_WRITE_FAILED;
    emit acDcDiffListChangeBegin();
    m_shunts[m_highlightedIndex].AcDcDifferences.append(m_newAcDcDifference);
    sortAcDcDifferences();
    const MRESULT result = saveChanges();
    emit acDcDiffListChangeEnd();
    emit shuntDataChanged();
    emit acDcDiffMenuChanged(isAcDcDifferenceListEmpty());
    return result;
}

MRESULT ShuntPropertyList::saveAsNewShunt(ShuntData const& shunt)
{
    emit shuntListChangeBegin();
    // A fresh identity, so that a sort can never confuse the new shunt with
    // another one, and only element 0 is immediate.
    int highestId = 0;
    for (ShuntData const& stored : qAsConst(m_shunts))
        highestId = std::max(highestId, stored.Id);
    ShuntData added = shunt;
    added.Id = highestId + 1;
    added.IsImmediate = false;
    m_shunts.append(added);
    ShuntData& immediate = m_shunts.first();
    immediate.AssetNumber.clear();
    immediate.Manufacturer.clear();
    immediate.Model.clear();
    immediate.SerialNumber.clear();
    immediate.PowerRefLevel = 0.0;
    immediate.PowerCoefficient = 0.0;
    immediate.AcDcDifferences.clear();
    sortShuntList();
    const MRESULT result = saveChanges();
    emit shuntListChangeEnd();
    return result;
}

void ShuntPropertyList::reportSaveResult(MRESULT result)
{
    if (result < 0)
        postUserError(result);
    else
        PromptEvent::postSelfCancellingPrompt(STR_SAVE_SUCCESSFUL);
}

void ShuntPropertyList::onSaveChanges(KeyIndexes const&)
{
    reportSaveResult(saveChanges());
}

void ShuntPropertyList::onSavePointChanges(KeyIndexes const&)
{
    reportSaveResult(saveChanges());
}

void ShuntPropertyList::onInsertNewPoint(KeyIndexes const&)
{
    reportSaveResult(insertAcDcDifference());
}

void ShuntPropertyList::onSaveAsNewShunt(KeyIndexes const&)
{
    if (!isInList(m_highlightedIndex)) {
        postUserError(SHUNT_WRITE_FAILED);
        return;
    }
    reportSaveResult(saveAsNewShunt(m_shunts.at(m_highlightedIndex)));
    emit shuntHighlightedItemChanged(m_highlightedIndex);
}

void ShuntPropertyList::onShuntSortTypeIndexChanged(QModelIndex const& index)
{
    setShuntSortType(SORT_SHUNT(index.row()));
}

void ShuntPropertyList::onToggleSortByShuntInformation(KeyIndexes const&)
{
    setShuntSortType(SORT_SHUNT((m_sortType + 1) % (SORT_MAXIMUM_CURRENT + 1)));
}

} // namespace Kestrune
