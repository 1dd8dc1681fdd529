#include "primary/TemperatureOperation.h"

#include "FormattedReading.h"
#include "HighSpeedGate.h"
#include "MeasurementIo.h"
#include "QueuedType.h"
#include "ViewHooks.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

namespace Kestrune {

namespace {

constexpr double PLC = AcquisitionSettings::ONE_POWER_LINE_CYCLE;

// Automatic times per resolution index (5 and 6 digits): {auto fast, auto}.
AcquisitionSettings::APERTURE_SETTINGS apertureSettings(double minimum)
{
    return AcquisitionSettings::APERTURE_SETTINGS(minimum, 10.0, 1.0, {{PLC, 0.1}, {0.2, 1.0}});
}

constexpr NumericUnit::UNIT_TYPE UNIT_TYPES[] = {NumericUnit::KELVIN, NumericUnit::CELSIUS, NumericUnit::FAHRENHEIT};

} // namespace

TemperatureOperation::TemperatureOperation(
    FunctionManager::FUNCTION function, double minimumAperture, DevorizeRanges* pSecondaryRanges)
    : PrimaryOperation(function, apertureSettings(minimumAperture))
    , m_pTemperatureRanges(temperatureRangeFactory())
    , m_pSecondaryRanges(pSecondaryRanges)
    , m_pPrimaryReading(FormattedReading::createPrimary(m_pTemperatureRanges.get()))
    , m_pSecondaryReading(FormattedReading::createSecondary(m_pSecondaryRanges.get()))
{
    // The I/O side receives the unit queued on its own thread.
    registerQueuedType<NumericUnit::UNIT_TYPE>("Kestrune::NumericUnit::UNIT_TYPE");
    registerQueuedType<NumericUnit::UNIT_TYPE>("NumericUnit::UNIT_TYPE");
}

TemperatureOperation::~TemperatureOperation() = default;

void TemperatureOperation::initialize()
{
    PrimaryOperation::initialize();
    if (QObject* pUi = ViewHooks::instance(ViewHooks::UI_MANAGER))
        connect(this, SIGNAL(secondaryReadingVisible(bool)), pUi, SIGNAL(secondaryReadingVisible(bool)));
}

NumericUnit::UNIT_TYPE TemperatureOperation::temperatureIndexToUnit(uint8_t index)
{
    return index < std::size(UNIT_TYPES) ? UNIT_TYPES[index] : NumericUnit::CELSIUS;
}

QList<INTERNATIONAL_STRING> const& TemperatureOperation::temperatureUnitsList()
{
    static const QList<INTERNATIONAL_STRING> s_list = {STR_KELVIN, STR_CELSIUS, STR_FAHRENHEIT};
    return s_list;
}

QList<INTERNATIONAL_STRING> const& TemperatureOperation::resolutionLabelsList() const
{
    static const QList<INTERNATIONAL_STRING> s_list = {STR_SK_DIGITS_5, STR_SK_DIGITS_6};
    return s_list;
}

void TemperatureOperation::storeUnitIndex(uint8_t index)
{
    m_unitIndex = index;
    m_pTemperatureRanges->setUnit(NumericUnit(unitType(), false));
}

MRESULT TemperatureOperation::followPrimaryResolution()
{
    return m_pSecondaryRanges->setResolutionAsDigits(uint8_t(m_pTemperatureRanges->resolutionAsDigits() + 1));
}

void TemperatureOperation::resetRangingDefaults(bool)
{
    m_pPrimaryReading->reset(false);
    m_pSecondaryReading->reset(false);
    storeUnitIndex(m_unitIndex);
    followPrimaryResolution();
}

void TemperatureOperation::onUnitSelected(int index)
{
    setTemperatureUnit(uint8_t(index));
}

void TemperatureOperation::onResolutionMenuItemSelected(int index)
{
    const auto digits = uint8_t(m_pTemperatureRanges->lowestResolutionAsDigits() + index);
    const MRESULT result = m_pTemperatureRanges->setResolutionAsDigits(digits);
    if (result >= 0)
        followPrimaryResolution();
    if (isEnabled() && result != MR_NO_CHANGE) {
        resolutionParametersChanged(m_pTemperatureRanges.get());
        onResolutionSent();
    }
    m_pPrimaryReading->redisplayMeasurement();
    m_pSecondaryReading->redisplayMeasurement();
    emit resolutionMenuItemChanged(uint8_t(index));
}

void TemperatureOperation::updateInGuardHardware()
{
    acquisitionSettings()->updateHardware(resolutionAsIndex());
    sendSensing();
    if (m_pInputsOperation != nullptr) {
        // The terminals travel in this list, not in one of their own.
        if (isScanRefused()) {
            m_pInputsOperation->selectTerminalsWithoutScan();
        } else {
            m_pInputsOperation->deferUpdates();
            m_pInputsOperation->setTerminalsToLastSetting();
        }
        m_pInputsOperation->updateInGuardHardware();
    }
    m_pActiveRanges = m_pTemperatureRanges.get();
    handDisplayRangesToIoManager(m_pTemperatureRanges.get());
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        emit highSpeed(pHighSpeed->isHighSpeedActivated(), pHighSpeed->is16Bit(), pHighSpeed->isLittleEndian());
}

void TemperatureOperation::updateMeasurementRanges(DevorizeRanges*)
{
    // The temperature has a single range: the inguard's confirmation changes nothing.
}

void TemperatureOperation::inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    emit zeroStatusChanged(status.zeroStatus);
}

void TemperatureOperation::displayNoReading(FormattedReading* pReading) const
{
    pReading->displayMeasurement(MeasurementStatus::scpiNan(), 0);
}

} // namespace Kestrune
