#include "primary/AcOperation.h"

#include "FormattedReading.h"
#include "MeasurementIo.h"
#include "QueuedType.h"
#include "ViewHooks.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

namespace Kestrune {

AcOperation::AcOperation(
    FunctionManager::FUNCTION function, DevorizeRanges* pRanges, DevorizeRanges* pCrestFactorRanges)
    : PrimaryOperation(function)
    , m_pRanges(pRanges)
    , m_pPeakRanges(pRanges->clone())
    , m_pFrequencyRanges(frequencyRangeFactory())
    , m_pPeriodRanges(periodRangeFactory())
    , m_pCrestFactorRanges(pCrestFactorRanges)
    , m_pPrimaryReading(FormattedReading::createPrimary(m_pRanges.get()))
    , m_pSecondaryReading(FormattedReading::createSecondary(m_pFrequencyRanges.get()))
    , m_pSettings(std::make_unique<AcSettings>(this))
{
    registerQueuedType<AcSettings::RMS_FILTER>("AcSettings::RMS_FILTER");
    registerQueuedType<AcSettings::FREQUENCY_MONITOR_GATE_TIME>("AcSettings::FREQUENCY_MONITOR_GATE_TIME");
}

AcOperation::~AcOperation() = default;

void AcOperation::initialize()
{
    PrimaryOperation::initialize();
    m_pSettings->initialize();
    AcSettings* pSettings = m_pSettings.get();
    if (m_pIoManager != nullptr)
        pSettings->connectHardwareRelays(m_pIoManager);
    connect(pSettings, &AcSettings::secondaryReadingTypeChanged, this,
        [this](AcSettings::SECONDARY_TYPE type, AcSettings::PEAK_TO_PEAK_METHOD) { onSecondaryReadingTypeChanged(type); });
    connect(pSettings, &AcSettings::counterGateTimeSettingChanged, this, &AcOperation::onGateTimeChanged);
    connect(pSettings, &AcSettings::rmsFilterSettingChanged, this, &AcOperation::onRmsFilterChanged);
    if (QObject* pUi = ViewHooks::instance(ViewHooks::UI_MANAGER))
        connect(pSettings, SIGNAL(secondaryReadingVisible(bool)), pUi, SIGNAL(secondaryReadingVisible(bool)));
}

void AcOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_pSettings->setPowerCycleDefaults();
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT AcOperation::reconfigure(double range, double resolution)
{
    return configureRangeAndResolution(range, resolution);
}

void AcOperation::resetConfiguredSettings()
{
    m_pSettings->setPowerCycleDefaults();
    PrimaryOperation::resetConfiguredSettings();
}

void AcOperation::performSecondaryReadingUpdate(double value, uint8_t rangeIndex)
{
    // With the secondary reading off its values are dropped.
    if (m_pSettings->isSecondaryReadingEnabled())
        PrimaryOperation::performSecondaryReadingUpdate(value, rangeIndex);
}

void AcOperation::resetRangingDefaults(bool enableAutoRanging)
{
    m_pPrimaryReading->reset(enableAutoRanging);
    for (DevorizeRanges* pRanges :
        {m_pPeakRanges.get(), m_pFrequencyRanges.get(), m_pPeriodRanges.get(), m_pCrestFactorRanges.get()})
        pRanges->initialize(false);
    m_pSecondaryReading->reset(false);
}

QList<INTERNATIONAL_STRING> const& AcOperation::resolutionLabelsList() const
{
    return UiRangeHelpers::normalResolutionDigitsList();
}

void AcOperation::onSecondaryReadingTypeChanged(AcSettings::SECONDARY_TYPE type)
{
    DevorizeRanges* pRanges = nullptr;
    bool isAligned = false;
    switch (type) {
    case AcSettings::SECONDARY_OFF:
    case AcSettings::SECONDARY_PEAK_TO_PEAK:
    case AcSettings::SECONDARY_POSITIVE_PEAK:
    case AcSettings::SECONDARY_NEGATIVE_PEAK:
        pRanges = m_pPeakRanges.get();
        isAligned = true;
        break;
    case AcSettings::SECONDARY_FREQUENCY:
        pRanges = m_pFrequencyRanges.get();
        break;
    case AcSettings::SECONDARY_PERIOD:
        pRanges = m_pPeriodRanges.get();
        break;
    case AcSettings::SECONDARY_CREST_FACTOR:
        pRanges = m_pCrestFactorRanges.get();
        break;
    default:
        break;
    }
    m_pSecondaryReading->setRanges(pRanges);
    m_pSecondaryReading->reset(false);
    // Peak values are measured on the primary range.
    if (isAligned)
        pRanges->setDevorizeIndex(m_pRanges->devorizeIndex());
    refreshResolutionParameters();
}

void AcOperation::setSecondaryResolution()
{
    DevorizeRanges* pPrimary = m_pPrimaryReading->ranges();
    DevorizeRanges* pSecondary = m_pSecondaryReading->ranges();
    if (pPrimary == nullptr || pSecondary == nullptr)
        return;
    const AcSettings::SECONDARY_TYPE type = m_pSettings->secondaryType();
    if (type == AcSettings::SECONDARY_FREQUENCY || type == AcSettings::SECONDARY_PERIOD) {
        // A missing row throws std::out_of_range to the caller's handler.
        pSecondary->setResolutionAsDigits(m_pSettings->frequencyDigits());
        return;
    }
    if (type != AcSettings::SECONDARY_CREST_FACTOR)
        pSecondary->setDevorizeIndex(pPrimary->devorizeIndex());
    pSecondary->setResolutionAsDigits(pPrimary->resolutionAsDigits() == 4 ? 4 : 5);
}

void AcOperation::refreshResolutionParameters()
{
    setSecondaryResolution();
    if (!isEnabled())
        return;
    handDisplayRangesToIoManager(m_pPrimaryReading->ranges());
    m_pPrimaryReading->redisplayMeasurement();
    if (m_pSettings->isSecondaryReadingEnabled())
        m_pSecondaryReading->redisplayMeasurement();
    emit resolutionMenuItemChanged(m_pRanges->resolutionAsIndex());
}

void AcOperation::onResolutionMenuItemSelected(int index)
{
    DevorizeRanges* pRanges = m_pPrimaryReading->ranges();
    if (pRanges->setResolutionAsDigits(uint8_t(pRanges->lowestResolutionAsDigits() + index)) >= 0)
        refreshResolutionParameters();
}

void AcOperation::onGateTimeChanged()
{
    refreshResolutionParameters();
}

void AcOperation::onRmsFilterChanged()
{
    refreshResolutionParameters();
}

void AcOperation::updateMeasurementRanges(DevorizeRanges* pRanges)
{
    pRanges->setDevorizeIndex(pRanges->inguardIndexToDevorizeIndex(pRanges->inguardIndex()));
    setSecondaryResolution();
    handDisplayRangesToIoManager(pRanges);
    m_pActiveRanges = pRanges;
}

void AcOperation::updateInGuardHardware()
{
    PrimaryOperation::updateInGuardHardware();
    m_pSettings->updateHardware();
}

void AcOperation::updateUserInterface()
{
    PrimaryOperation::updateUserInterface();
    m_pSettings->updateUserInterface();
    onSecondaryReadingTypeChanged(m_pSettings->secondaryType());
}

} // namespace Kestrune
