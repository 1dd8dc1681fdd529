/*
 * Runs the AC shunt function and chooses the range set and digits of its secondary reading.
 * Signals from the settings object drive it: a new type arrives at onSecondaryReadingTypeChanged,
 * which attaches the matching ranges, while filter and gate time changes refresh the resolution.
 * setSecondaryResolution works from the stored settings and the primary digits. These connections
 * are made in initialize, so a settings change before that call does not reach the readings.
 */
#include "primary/AciShuntOperation.h"

#include "Errors.h"
#include "FormattedReading.h"
#include "MeasurementIo.h"
#include "QueuedType.h"
#include "SettingAdapterMakers.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/ShuntPropertyList.h"

#include <stdexcept>

namespace Kestrune {

// The peak ranges are a clone of the display ranges, so they can carry a resolution of their own;
// setSecondaryResolution copies the range index across.
AciShuntOperation::AciShuntOperation()
    : ShuntOperation(FunctionManager::FN_ACI_SHUNT, aciShuntRangeFactory(), aciShuntVoltageRangeFactory())
    , m_pSettings(std::make_unique<AciShuntSettings>(this))
    , m_pFrequencyRanges(frequencyRangeFactory())
    , m_pPeriodRanges(periodRangeFactory())
    , m_pCrestFactorRanges(aciCrestFactorRangeFactory())
    , m_pPowerUncertaintyRanges(powerUncertaintyRangeFactory())
    , m_pPeakRanges(m_pDisplayRanges->clone())
{
    // Registered under names without the namespace, in addition to the qualified names that the
    // AcSettings constructor registers.
    registerQueuedType<AcSettings::RMS_FILTER>("AcSettings::RMS_FILTER");
    registerQueuedType<AcSettings::FREQUENCY_MONITOR_GATE_TIME>("AcSettings::FREQUENCY_MONITOR_GATE_TIME");
}

AciShuntOperation::~AciShuntOperation() = default;

AciShuntOperation* AciShuntOperation::instance()
{
    return fromManager<AciShuntOperation>(FunctionManager::FN_ACI_SHUNT);
}

void AciShuntOperation::initialize()
{
    ShuntOperation::initialize();
    AciShuntSettings* pSettings = m_pSettings.get();
    connect(pSettings, &AcSettings::secondaryReadingVisible, this, &ShuntOperation::secondaryReadingVisible);
    connect(pSettings, &AcSettings::secondaryReadingTypeChanged, this,
        [this](AcSettings::SECONDARY_TYPE type, AcSettings::PEAK_TO_PEAK_METHOD) { onSecondaryReadingTypeChanged(type); });
    // Without an I/O manager the settings still drive the readings, but no hardware relay is
    // wired.
    if (m_pIoManager != nullptr)
        pSettings->connectHardwareRelays(m_pIoManager);
    connect(pSettings, &AcSettings::rmsFilterHardwareChanged, this, &AciShuntOperation::onRmsFilterChanged);
    connect(pSettings, &AcSettings::counterGateTimeSettingChanged, this, &AciShuntOperation::onGateTimeChanged);
    // Comes after the connections so that whatever it emits reaches them. The updateSecondaryType
    // call that follows attaches the ranges for the current type even if no type signal was sent.
    pSettings->initialize();
    updateSecondaryType();
}

void AciShuntOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_pSettings->remoteReset();
    ShuntOperation::setPowerCycleDefaults(enableAutoRanging);
}

QString AciShuntOperation::remoteFunctionName() const
{
    return QStringLiteral("XCUR:AC");
}

QList<INTERNATIONAL_STRING> const& AciShuntOperation::rangeLabelsList() const
{
    return UiRangeHelpers::aciShuntVoltageRangeList();
}

void AciShuntOperation::performSecondaryReadingUpdate(double value, uint8_t rangeIndex)
{
    // Values that arrive while the secondary reading is off are dropped here.
    if (m_pSettings->isSecondaryReadingEnabled())
        ShuntOperation::performSecondaryReadingUpdate(value, rangeIndex);
}

void AciShuntOperation::onSecondaryReadingTypeChanged(AcSettings::SECONDARY_TYPE type)
{
    // The type in the signal and the stored one that setSecondaryResolution reads agree, because
    // AcSettings stores the type before it emits.
    updateSecondaryType(type);
    emit secondaryReadingVisible(type != AcSettings::SECONDARY_OFF);
}

// Off shares the voltage ranges, so a range set stays attached while nothing is shown. An unknown
// type returns early and leaves both ranges and resolution as they were.
void AciShuntOperation::updateSecondaryType(AcSettings::SECONDARY_TYPE type)
{
    switch (type) {
    case AcSettings::SECONDARY_OFF:
    case AcSettings::SECONDARY_VOLTAGE:
        showSecondaryOver(m_pVoltageRanges.get(), false);
        break;
    case AcSettings::SECONDARY_FREQUENCY:
        showSecondaryOver(m_pFrequencyRanges.get(), true);
        break;
    case AcSettings::SECONDARY_PERIOD:
        showSecondaryOver(m_pPeriodRanges.get(), true);
        break;
    case AcSettings::SECONDARY_PEAK_TO_PEAK:
    case AcSettings::SECONDARY_POSITIVE_PEAK:
    case AcSettings::SECONDARY_NEGATIVE_PEAK:
        showSecondaryOver(m_pPeakRanges.get(), true);
        break;
    case AcSettings::SECONDARY_CREST_FACTOR:
        showSecondaryOver(m_pCrestFactorRanges.get(), true);
        break;
    case AcSettings::SECONDARY_POWER_UNCERTAINTY:
        showSecondaryOver(m_pPowerUncertaintyRanges.get(), true);
        break;
    default:
        return;
    }
    // The range set just attached has its own resolution, which must be brought in line with the
    // settings.
    refreshResolutionParameters();
}

void AciShuntOperation::updateSecondaryType()
{
    updateSecondaryType(m_pSettings->secondaryType());
}

void AciShuntOperation::setSecondaryResolution()
{
    DevorizeRanges* pSecondary = secondaryReading()->ranges();
    const AcSettings::SECONDARY_TYPE type = m_pSettings->secondaryType();
    // Power uncertainty keeps the resolution its ranges already have.
    if (pSecondary == nullptr || type == AcSettings::SECONDARY_POWER_UNCERTAINTY)
        return;
    if (type == AcSettings::SECONDARY_FREQUENCY || type == AcSettings::SECONDARY_PERIOD) {
        // frequencyDigits throws for a setting without a row; the error is posted and the previous
        // resolution stays.
        try {
            pSecondary->setResolutionAsDigits(m_pSettings->frequencyDigits());
        } catch (std::out_of_range const& exception) {
            KESTRUNE_POST_EXCEPTION(exception);
        }
        return;
    }
    // With 4 primary digits, voltage gets 5 and the other remaining types 4. With any other
    // primary resolution they get 6 and 5.
    const bool isFourDigits = m_pDisplayRanges->resolutionAsDigits() == 4;
    // Peak values share the rows of the primary ranges, so the clone follows the primary range:
    // primary index 3 puts the peaks on index 3 too.
    if (pSecondary == m_pPeakRanges.get())
        pSecondary->setDevorizeIndex(m_pDisplayRanges->devorizeIndex());
    if (type == AcSettings::SECONDARY_VOLTAGE)
        pSecondary->setResolutionAsDigits(isFourDigits ? 5 : 6);
    else
        pSecondary->setResolutionAsDigits(isFourDigits ? 4 : 5);
}

void AciShuntOperation::updateInGuardHardware()
{
    m_pSettings->updateHardware();
    ShuntOperation::updateInGuardHardware();
}

void AciShuntOperation::updateUserInterface()
{
    m_pSettings->updateUserInterface();
    ShuntOperation::updateUserInterface();
    // Sent after the base update, so the last word on visibility comes from the stored type.
    emit secondaryReadingVisible(m_pSettings->secondaryType() != AcSettings::SECONDARY_OFF);
}

void AciShuntOperation::onGateTimeChanged()
{
    // A fixed gate time sets the digits of frequency and period: going from 100 ms to 1 s raises
    // them from 7 to 8.
    refreshResolutionParameters();
}

void AciShuntOperation::onRmsFilterChanged()
{
    // The filter decides the digits only with the automatic gate time, where going from 40 Hz to
    // 10 Hz raises them from 6 to 7. updateHardware emits the connected signal too, so this also
    // runs without a filter change.
    refreshResolutionParameters();
}

void AciShuntOperation::onInsertPointSelected(KeyIndexes const&)
{
    // The selected position is ignored; the point is cleared whichever row was picked.
    if (m_pShuntList != nullptr)
        m_pShuntList->clearAcDcDifferencesPoint();
}

AciShuntSettingsAdapter* AciShuntOperation::settingsAdapter()
{
    return makeOnFirstUse(m_pSettingsAdapter, SettingAdapterMakers::installed().aciShuntSettings, m_pSettings.get());
}

ShuntAcDcDifferenceAdapter* AciShuntOperation::shuntAcDcDifferenceModel()
{
    return makeOnFirstUse(m_pAcDcDifferenceAdapter, SettingAdapterMakers::installed().acDcDifferences, m_pShuntList);
}

EditAcDcDifferenceAdapter* AciShuntOperation::editAcDcDifferenceModel()
{
    return makeOnFirstUse(m_pEditAcDcDifferenceAdapter, SettingAdapterMakers::installed().editAcDcDifference);
}

InsertAcDcDifferencesAdapter* AciShuntOperation::insertNewAcDcDifferencesModel()
{
    return makeOnFirstUse(m_pInsertAcDcDifferencesAdapter, SettingAdapterMakers::installed().insertAcDcDifferences);
}

} // namespace Kestrune
