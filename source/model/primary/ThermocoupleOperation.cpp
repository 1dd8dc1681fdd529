#include "primary/ThermocoupleOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "MathHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

namespace Kestrune {

namespace {

constexpr double MINIMUM_APERTURE = 0.0;

} // namespace

std::map<uint8_t, int> const ThermocoupleOperation::THERMOCOUPLE_INDEX_MAP = {
    {'J', 0}, {'R', 1}, {'E', 2}, {'N', 3}, {'U', 4}, {'C', 5},
    {'L', 6}, {'T', 7}, {'B', 8}, {'K', 9}, {'S', 10},
};

ThermocoupleOperation::ThermocoupleOperation()
    : TemperatureOperation(FunctionManager::FN_THERMOCOUPLE, MINIMUM_APERTURE, thermocoupleVoltageRangeFactory())
{
}

ThermocoupleOperation::~ThermocoupleOperation() = default;

ThermocoupleOperation* ThermocoupleOperation::instance()
{
    return fromManager<ThermocoupleOperation>(FunctionManager::FN_THERMOCOUPLE);
}

QString ThermocoupleOperation::remoteFunctionName() const
{
    return QStringLiteral("TEMP:TC");
}

uint8_t ThermocoupleOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_HI_TERMINAL | FrontPanelControl::TI_INPUT_LO_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

int ThermocoupleOperation::thermocoupleTypeAsIndex() const
{
    const auto entry = THERMOCOUPLE_INDEX_MAP.find(m_type);
    return entry != THERMOCOUPLE_INDEX_MAP.end() ? entry->second : 0;
}

uint8_t ThermocoupleOperation::thermocoupleTypeFromList(int index)
{
    static const std::map<int, uint8_t> s_letters = [] {
        std::map<int, uint8_t> letters;
        for (auto const& [letter, position] : THERMOCOUPLE_INDEX_MAP)
            letters.emplace(position, letter);
        return letters;
    }();
    const auto entry = s_letters.find(index);
    return entry != s_letters.end() ? entry->second : 0;
}

QList<INTERNATIONAL_STRING> const& ThermocoupleOperation::thermocoupleTypeAsList()
{
    static const QList<INTERNATIONAL_STRING> s_list = {STR_SK_THERMOCOUPLE_TYPE_J, STR_SK_THERMOCOUPLE_TYPE_R,
        STR_SK_THERMOCOUPLE_TYPE_E, STR_SK_THERMOCOUPLE_TYPE_N, STR_SK_THERMOCOUPLE_TYPE_U,
        STR_SK_THERMOCOUPLE_TYPE_C, STR_SK_THERMOCOUPLE_TYPE_L, STR_SK_THERMOCOUPLE_TYPE_T,
        STR_SK_THERMOCOUPLE_TYPE_B, STR_SK_THERMOCOUPLE_TYPE_K, STR_SK_THERMOCOUPLE_TYPE_S};
    return s_list;
}

INTERNATIONAL_STRING ThermocoupleOperation::convertToStringEnum(SECONDARY_READING_STATE state)
{
    return state == SECONDARY_READING_ON ? STR_SK_ON : STR_SK_OFF;
}

MRESULT ThermocoupleOperation::setThermocoupleType(uint8_t letter)
{
    if (letter == m_type)
        return MR_NO_CHANGE;
    if (THERMOCOUPLE_INDEX_MAP.count(letter) == 0)
        return MR_INV_PARAM;
    m_type = letter;
    MRESULT result = MR_OK;
    if (isEnabled()) {
        emit m_pFunctionManager->resynchInguard();
        emit thermocoupleIndexChanged(uint8_t(thermocoupleTypeAsIndex()));
        result = MR_PENDING;
    }
    emit thermocoupleTypeChanged(m_type);
    return result;
}

void ThermocoupleOperation::onThermocoupleTypeSelected(int index)
{
    setThermocoupleType(thermocoupleTypeFromList(index));
}

MRESULT ThermocoupleOperation::setSecondaryReadingState(SECONDARY_READING_STATE state)
{
    if (state == m_secondaryState)
        return MR_NO_CHANGE;
    m_secondaryState = state;
    if (isEnabled()) {
        refreshLanguageDependentText();
        emit secondaryReadingVisible(m_secondaryState == SECONDARY_READING_ON);
        m_pSecondaryReading->redisplayMeasurement();
    }
    return MR_OK;
}

MRESULT ThermocoupleOperation::onToggleSecondReading(KeyIndexes const&)
{
    return setSecondaryReadingState(
        m_secondaryState == SECONDARY_READING_ON ? SECONDARY_READING_OFF : SECONDARY_READING_ON);
}

MRESULT ThermocoupleOperation::setTemperatureUnit(uint8_t index)
{
    if (index > UNIT_FAHRENHEIT)
        return MR_INV_PARAM;
    if (index == temperatureUnitIndex())
        return MR_NO_CHANGE;
    storeUnitIndex(index);
    if (!isEnabled())
        return MR_OK;
    resolutionParametersChanged(m_pTemperatureRanges.get());
    emit primaryUnitChanged(unitType());
    emit unitIndexChanged(index);
    m_pPrimaryReading->redisplayMeasurement();
    emit m_pFunctionManager->resynchInguard();
    return MR_PENDING;
}

void ThermocoupleOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_type = defaultThermocoupleType();
    m_secondaryState = SECONDARY_READING_ON;
    storeUnitIndex(DEFAULT_UNIT_INDEX);
    TemperatureOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT ThermocoupleOperation::reconfigure(double, double)
{
    return MR_OPERATION_UNAVAILABLE;
}

MRESULT ThermocoupleOperation::reconfigureWithTcType(uint8_t letter, double resolution)
{
    if (THERMOCOUPLE_INDEX_MAP.count(letter) == 0)
        return MR_INV_PARAM;
    m_type = letter;
    const MRESULT result = MathHelpers::approximatelyEqual(resolution, -1.0)
        ? m_pTemperatureRanges->setDefaultResolution()
        : m_pTemperatureRanges->setResolutionFromValue(resolution);
    if (result < 0)
        return result;
    followPrimaryResolution();
    m_pFunctionManager->resetNonPrimaryComponents(true);
    m_secondaryState = SECONDARY_READING_ON;
    storeUnitIndex(DEFAULT_UNIT_INDEX);
    if (isEnabled())
        restart();
    return result;
}

void ThermocoupleOperation::onResolutionSent()
{
    emit m_pFunctionManager->resynchInguard();
}

void ThermocoupleOperation::refreshLanguageDependentText()
{
    emit secondaryReadingStatusChanged(convertToStringEnum(m_secondaryState));
}

void ThermocoupleOperation::updateUserInterface()
{
    refreshSharedUserInterface();
    emit thermocoupleIndexChanged(uint8_t(thermocoupleTypeAsIndex()));
    emit thermocoupleTypeChanged(m_type);
    emit unitIndexChanged(temperatureUnitIndex());
    emit primaryUnitChanged(unitType());
    resolutionParametersChanged(m_pActiveRanges);
    checkForUnitOverride();
    displayNoReading(m_pPrimaryReading.get());
    emit secondaryReadingVisible(m_secondaryState == SECONDARY_READING_ON);
    refreshLanguageDependentText();
    displayNoReading(m_pSecondaryReading.get());
}

} // namespace Kestrune
