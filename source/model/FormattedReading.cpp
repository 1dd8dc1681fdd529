#include "FormattedReading.h"

#include "FunctionManager.h"
#include "MathOperation.h"
#include "QueuedType.h"
#include "UiFormatters.h"
#include "ViewHooks.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/LookAndFeel.h"

#include <QMetaMethod>

#include <algorithm>
#include <cmath>

namespace Kestrune {

namespace {

// The UI manager's relay signal of that name has the arguments of the
// reading's own change signal.
FormattedReading* createRelayed(DevorizeRanges* pRanges, QByteArray const& relay)
{
    auto* pReading = new FormattedReading(pRanges);
    if (QObject* pUiManager = ViewHooks::instance(ViewHooks::UI_MANAGER)) {
        const QMetaMethod changed = QMetaMethod::fromSignal(&FormattedReading::formattedReadingChanged);
        const QByteArray signature = relay + changed.methodSignature().mid(changed.name().size());
        QMetaObject const* pRelays = pUiManager->metaObject();
        QObject::connect(pReading, changed, pUiManager, pRelays->method(pRelays->indexOfSignal(signature)));
    }
    return pReading;
}

void setUnitType(DevorizeRanges& ranges, NumericUnit::UNIT_TYPE type)
{
    NumericUnit unit = ranges.unit();
    unit.setType(type);
    ranges.setUnit(unit);
}

// Readings may be formatted before the function manager exists (tests, tools):
// then there is no math.
MathOperation* mathOperation()
{
    return FunctionManager::m_pInstance != nullptr ? MathOperation::instance() : nullptr;
}

// A math factor counts only while it is switched on.
double factor(bool isActivated, double value, double defaultValue)
{
    return isActivated ? value : defaultValue;
}

// The exponent of the engineering prefix a value of that size is read in.
int ownPrefixExponent(double value)
{
    return 3 * int(std::floor(std::log10(std::fabs(value)) / 3.0));
}

// Decibels take no prefix: there is no millidecibel-milliwatt.
bool isLogarithmic(NumericUnit const& unit)
{
    switch (unit.type()) {
    case NumericUnit::DBM:
    case NumericUnit::DECIBEL:
    case NumericUnit::DECIBEL_RELATIVE:
    case NumericUnit::DBUV:
        return true;
    default:
        return false;
    }
}

} // namespace

FormattedReading::FormattedReading()
    : m_pMath(mathOperation())
    , m_pMathEngineeringRanges(mathEngineeringRangeFactory())
    , m_pMathPercentageRanges(mathPercentageRangeFactory())
    , m_pMathDbRanges(mathDbRangeFactory())
{
    registerQueuedType<NumericUnit>();
    registerQueuedType<MeasurementStatus::MEASUREMENT_STATUS>();
}

FormattedReading::FormattedReading(DevorizeRanges* pRanges)
    : FormattedReading()
{
    if (pRanges == nullptr)
        return;
    m_pRanges = pRanges;
    clearMeasurement();
    m_pRanges->initialize(false);
    m_pMathEngineeringRanges->initialize(false);
    m_pMathPercentageRanges->initialize(false);
    m_pMathDbRanges->initialize(false);
    refreshActiveDisplayRanges();
}

FormattedReading::~FormattedReading() = default;

FormattedReading* FormattedReading::createPrimary(DevorizeRanges* pRanges)
{
    return createRelayed(pRanges, QByteArrayLiteral("primaryFormattedReadingChanged"));
}

FormattedReading* FormattedReading::createSecondary(DevorizeRanges* pRanges)
{
    return createRelayed(pRanges, QByteArrayLiteral("secondaryFormattedReadingChanged"));
}

void FormattedReading::clearMeasurement()
{
    // Dashes until the next reading arrives.
    m_value = MeasurementStatus::scpiNan();
    m_status.setInfinite();
}

void FormattedReading::reset(bool enableAutoRanging)
{
    clearMeasurement();
    if (m_pRanges != nullptr)
        m_pRanges->initialize(enableAutoRanging);
    m_pMathEngineeringRanges->initialize(false);
    m_pMathPercentageRanges->initialize(false);
    m_pMathDbRanges->initialize(false);
    refreshActiveDisplayRanges();
}

void FormattedReading::setRanges(DevorizeRanges* pRanges)
{
    clearMeasurement();
    m_pRanges = pRanges;
    refreshActiveDisplayRanges();
    redisplayMeasurement();
}

void FormattedReading::setScanRatio(bool isScanRatio)
{
    if (isScanRatio == m_isScanRatio)
        return;
    m_isScanRatio = isScanRatio;
    clearMeasurement();
    refreshActiveDisplayRanges();
    redisplayMeasurement();
}

void FormattedReading::setMathAndScanRatio(bool isScanRatio)
{
    m_isScanRatio = isScanRatio;
    bool const isMathActive = m_pMath != nullptr && m_pMath->isActivated();
    m_isMathScaling = isMathActive
        && (m_pMath->isParameterCActivated() || m_pMath->isParameterMActivated() || m_pMath->isParameterZActivated());
    m_isMathUnits = isMathActive && m_pMath->isParameterUnitActivated();
    refreshActiveDisplayRanges();
    redisplayMeasurement();
}

void FormattedReading::setDefaultMathRanges()
{
    m_pMathEngineeringRanges->setDefaultRange(false);
    m_pMathPercentageRanges->setDefaultRange(false);
    m_pMathDbRanges->setDefaultRange(false);
}

void FormattedReading::refreshActiveDisplayRanges()
{
    m_pActiveRanges = m_pRanges;
    if (m_pRanges == nullptr)
        return;
    if (m_isScanRatio) {
        setUnitType(*m_pMathEngineeringRanges, NumericUnit::NONE);
        m_pActiveRanges = m_pMathEngineeringRanges.get();
    } else {
        setUnitType(*m_pMathEngineeringRanges, m_pRanges->unit().type());
    }
    if (m_isMathUnits) {
        MathOperation::MATH_REFERENCE_TYPE const reference = m_pMath->mathReference();
        if (reference == MathOperation::PERCENT) {
            m_pActiveRanges = m_pMathPercentageRanges.get();
        } else {
            setUnitType(*m_pMathDbRanges,
                reference == MathOperation::DB_UNITY ? NumericUnit::DECIBEL : NumericUnit::DBM);
            m_pActiveRanges = m_pMathDbRanges.get();
        }
    }
    if (m_isMathScaling) {
        setUnitType(*m_pMathEngineeringRanges, m_pActiveRanges->unit().type());
        m_pMathEngineeringRanges->setResolutionAsDigits(m_pActiveRanges->resolutionAsDigits());
        evaluateMathRange(m_value);
        m_pActiveRanges = m_pMathEngineeringRanges.get();
    }
}

void FormattedReading::evaluateMathRange(double value)
{
    bool const isM = m_pMath->isParameterMActivated();
    bool const isC = m_pMath->isParameterCActivated();
    bool const isZ = m_pMath->isParameterZActivated();
    // With only C in use the reading does not change the scale of the result.
    double const base = (isZ || isM || m_isMathUnits) ? value : m_pRanges->fullScaleLimit();
    double const m = factor(isM, m_pMath->parameterMValue(), MathOperation::DEFAULT_PARAMETER_M_VALUE);
    double const c = factor(isC, m_pMath->parameterCValue(), MathOperation::DEFAULT_PARAMETER_C_VALUE);
    double const z = factor(isZ, m_pMath->parameterZValue(), MathOperation::DEFAULT_PARAMETER_Z_VALUE);
    if (!(MeasurementStatus::isNotInfinite(m) && MeasurementStatus::isNotInfinite(c)
            && MeasurementStatus::isNotInfinite(z) && MeasurementStatus::isNotInfinite(base)))
        return;
    uint8_t const index = m_pMathEngineeringRanges->findDevorizeIndex(std::fabs((base * m - c) / z));
    m_pMathEngineeringRanges->setDevorizeIndex(index);
    m_pMathEngineeringRanges->devorizeAutoRange(value, index);
}

// A math result is written in the unit of what it scales, never with an
// exponent: it keeps the resolution of its range but takes the prefix of its
// own size, so that 1 V on the 1000 V range reads "1.000 0" volts and not
// "0.001 000 0" kilovolts; a result that rounds to zero in the prefix of the
// reading's range. The prefix goes no lower than the resolution reaches.
// Decibels keep the resolution of their own ranges and no prefix.
Resolution FormattedReading::resolutionFor(double value, NumericUnit& unit) const
{
    Resolution resolution = m_pActiveRanges->resolution();
    unit = m_pActiveRanges->unit();
    if (!m_isMathScaling)
        return resolution;
    // What math scales: a percent or dB conversion, or the reading in the
    // unit its ranges have now (an RF power reading turns to dB when relative).
    DevorizeRanges const* pScaled = m_pRanges;
    if (m_isMathUnits)
        pScaled = m_pMath->mathReference() == MathOperation::PERCENT ? m_pMathPercentageRanges.get()
                                                                     : m_pMathDbRanges.get();
    unit = NumericUnit(m_isScanRatio && !m_isMathUnits ? NumericUnit::NONE : pScaled->unit().type(), false);
    // An offset alone (a null) changes no digit's weight: the result has the
    // resolution the reading has.
    if (!m_pMath->isParameterMActivated() && !m_pMath->isParameterZActivated() && !m_isMathUnits && !m_isScanRatio)
        resolution = m_pRanges->resolution();
    if (isLogarithmic(unit)) {
        resolution = pScaled->resolution();
        unit.setPrefix(resolution.unitPrefix());
        return resolution;
    }
    unit.setPrefix(resolution.unitPrefix());
    if (!MeasurementStatus::isNotInfinite(value))
        return resolution;
    const int rangeExponent = NumericUnit::asExponent(resolution.unitPrefix());
    // What rounds to zero at the resolution is zero, not noise in femto.
    const bool isZero = std::fabs(value) < 0.5 * std::pow(10.0, rangeExponent - resolution.decimalPlaces());
    const int ownExponent = !isZero ? ownPrefixExponent(value)
                                    : NumericUnit::asExponent(m_pRanges->resolution().unitPrefix());
    int shift = rangeExponent
        - std::clamp(ownExponent, NumericUnit::asExponent(NumericUnit::FEMTO), NumericUnit::asExponent(NumericUnit::PETA));
    while (shift > resolution.decimalPlaces())
        shift -= 3;
    const auto prefix = NumericUnit::UNIT_PREFIX(resolution.unitPrefix() - shift / 3);
    resolution.setDecimalPlaces(uint8_t(resolution.decimalPlaces() - shift));
    resolution.setUnitPrefix(prefix);
    unit.setPrefix(prefix);
    return resolution;
}

void FormattedReading::displayMeasurement(double value, uint8_t devorizeIndex)
{
    // A reading still on its way when the function changed names a row of the
    // function before, which these ranges may not have: it is not theirs.
    if (m_pRanges != nullptr && devorizeIndex >= m_pRanges->rangeCount())
        return;
    m_value = value;
    if (m_pActiveRanges == nullptr)
        return;
    Reading const reading = asFormattedReading(value, devorizeIndex);
    m_status = reading.status;
    emit formattedReadingChanged(reading.status.status(), reading.text, reading.unit);
}

void FormattedReading::redisplayMeasurement()
{
    if (m_pActiveRanges == nullptr)
        return;
    if (m_pActiveRanges != m_pRanges)
        m_pActiveRanges->setResolutionAsDigits(m_pRanges->resolutionAsDigits());
    NumericUnit unit;
    Resolution const resolution = resolutionFor(m_value, unit);
    QString const text = UiFormatters::spacedFormattedMeasurementString(
        m_status, m_value, resolution, unit, LookAndFeel::decimalPoint);
    emit formattedReadingChanged(m_status.status(), text, unit);
}

Reading FormattedReading::asFormattedReading(double value, uint8_t devorizeIndex)
{
    Reading reading;
    reading.value = value;
    if (m_pActiveRanges == nullptr)
        return reading;
    // A reserved value keeps the range in force.
    if (MeasurementStatus::isNotInfinite(value)) {
        if (m_isMathScaling)
            evaluateMathRange(value);
        else if (m_isMathUnits || m_isScanRatio || m_pActiveRanges->isDevorizeAutoRangingActive())
            m_pActiveRanges->devorizeAutoRange(value);
        else
            m_pActiveRanges->setDevorizeIndex(devorizeIndex);
    }
    Resolution const resolution = resolutionFor(value, reading.unit);
    reading.status.evaluate(value);
    reading.text = UiFormatters::spacedFormattedMeasurementString(
        reading.status, value, resolution, reading.unit, LookAndFeel::decimalPoint);
    return reading;
}

Reading FormattedReading::asFormattedReading(double value)
{
    return asFormattedReading(value, m_pRanges != nullptr ? m_pRanges->devorizeIndex() : 0);
}

QString FormattedReading::asFormattedString(double value)
{
    if (m_pActiveRanges == nullptr)
        return QString();
    m_pActiveRanges->devorizeAutoRange(value);
    NumericUnit unit;
    Resolution const resolution = resolutionFor(value, unit);
    return UiFormatters::formatMeasurementString(value, unit, 0, resolution, LookAndFeel::decimalPoint);
}

// A level set beside the readings is no math result: it is written in the
// reading's own ranges.
QString FormattedReading::asFormattedString(double value, NumericUnit::UNIT_TYPE unitType)
{
    if (m_pRanges == nullptr)
        return QString();
    m_pRanges->devorizeAutoRange(value);
    NumericUnit unit = m_pRanges->unit();
    unit.setType(unitType);
    return UiFormatters::formatMeasurementString(value, unit, 0, m_pRanges->resolution(), LookAndFeel::decimalPoint);
}

QString FormattedReading::asFormattedStringWithUnits(double value)
{
    if (m_pRanges == nullptr)
        return QString();
    if (m_pRanges->isInguardAutoRangingActive())
        m_pRanges->setDevorizeIndex(m_pRanges->findDevorizeIndex(value));
    Reading const reading = asFormattedReading(value, m_pRanges->devorizeIndex());
    if (reading.unit.isEngineering())
        return reading.text + reading.unit.asPrefixedExponentString() + UiFormatters::SPACE_STR
            + reading.unit.asString();
    return reading.text + UiFormatters::SPACE_STR + reading.unit.asPrefixedString();
}

} // namespace Kestrune
