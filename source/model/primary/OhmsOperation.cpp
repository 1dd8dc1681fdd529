#include "primary/OhmsOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "QueuedType.h"
#include "SettingAdapterMakers.h"
#include "UiRangeHelpers.h"
#include "language/Language.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

// DC volts' automatic times, with a shortest aperture of 100 µs.
AcquisitionSettings::APERTURE_SETTINGS resistanceApertureSettings()
{
    AcquisitionSettings::APERTURE_SETTINGS settings = DcvOperation::APERTURE_DEFAULTS;
    settings.minimumApertureTime = 0.0001;
    return settings;
}

// The mode pick list: the group and the choice within it of each entry.
struct MODE_CHOICE
{
    bool isTwoWire;
    int choice;
};

constexpr std::array<MODE_CHOICE, 5> MODE_CHOICES = {{{true, 0}, {false, 0}, {false, 1}, {true, 1}, {false, 2}}};

} // namespace

OhmsOperation::OhmsOperation()
    : PrimaryOperation(FunctionManager::FN_OHMS, resistanceApertureSettings())
    , m_ranges{std::unique_ptr<DevorizeRanges>(normalOhmsRangeFactory()),
          std::unique_ptr<DevorizeRanges>(hivOhmsRangeFactory()),
          std::unique_ptr<DevorizeRanges>(normalOhmsRangeFactory()),
          std::unique_ptr<DevorizeRanges>(hivOhmsRangeFactory()),
          std::unique_ptr<DevorizeRanges>(truOhmsRangeFactory()),
          std::unique_ptr<DevorizeRanges>(truOhmsScanRangeFactory())}
{
    for (std::size_t set = 0; set < m_ranges.size(); ++set)
        m_readings[set].reset(FormattedReading::createPrimary(m_ranges[set].get()));
    m_pTwoWire = std::make_unique<TwoWireOhmsSenseGroup>(
        m_readings[TWO_WIRE_NORMAL].get(), m_readings[TWO_WIRE_HIGH_VOLTAGE].get());
    m_pFourWire = std::make_unique<FourWireOhmsSenseGroup>(m_readings[FOUR_WIRE_NORMAL].get(),
        m_readings[TRUE_OHMS_SET].get(), m_readings[TRUE_OHMS_SCAN_SET].get(),
        m_readings[FOUR_WIRE_HIGH_VOLTAGE].get());
    m_pActiveGroup = m_pTwoWire.get();
    registerQueuedType<OhmsSenseGroup::OHMS_MODE>("Kestrune::OhmsSenseGroup::OHMS_MODE");
    registerQueuedType<OhmsSenseGroup::OHMS_CURRENT_DRIVE>("Kestrune::OhmsSenseGroup::OHMS_CURRENT_DRIVE");
    registerQueuedType<OHMS_FILTER>("Kestrune::OhmsOperation::OHMS_FILTER");
    registerQueuedType<TERMINAL_SENSING>("Kestrune::OperationBase::TERMINAL_SENSING");
}

OhmsOperation::~OhmsOperation() = default;

OhmsOperation* OhmsOperation::instance()
{
    return fromManager<OhmsOperation>(FunctionManager::FN_OHMS);
}

OhmsSenseGroup* OhmsOperation::senseGroup(TERMINAL_SENSING sensing) const
{
    OhmsSenseGroup* pGroup
        = sensing == TWO_WIRE ? static_cast<OhmsSenseGroup*>(m_pTwoWire.get()) : m_pFourWire.get();
    pGroup->setIsScanning(m_pInputsOperation != nullptr && m_pInputsOperation->isScan());
    return pGroup;
}

OperationBase::TERMINAL_SENSING OhmsOperation::terminalSense() const
{
    return m_pActiveGroup->isTwoWireSense() ? TWO_WIRE : FOUR_WIRE;
}

FormattedReading* OhmsOperation::primaryReading() const
{
    m_pActiveGroup->setIsScanning(m_pInputsOperation != nullptr && m_pInputsOperation->isScan());
    return m_pActiveGroup->reading();
}

DevorizeRanges* OhmsOperation::rangingTables() const
{
    return primaryReading()->ranges();
}

uint8_t OhmsOperation::modeAsIndex() const
{
    // The index of the mode pick list.
    switch (m_pActiveGroup->mode()) {
    case OhmsSenseGroup::NORMAL_OHMS:
        return m_pActiveGroup->isTwoWireSense() ? 0 : 1;
    case OhmsSenseGroup::TRUE_OHMS:
        return m_pActiveGroup->isTwoWireSense() ? 3 : 2;
    default:
        return m_pActiveGroup->isTwoWireSense() ? 3 : 4;
    }
}

bool OhmsOperation::isActiveTerminalSense(OhmsSenseGroup const* pGroup) const
{
    return pGroup->isTwoWireSense() == isTwoWireSense();
}

bool OhmsOperation::isActiveMode(bool isTwoWire) const
{
    OhmsSenseGroup const* pGroup = isTwoWire ? static_cast<OhmsSenseGroup*>(m_pTwoWire.get()) : m_pFourWire.get();
    return isEnabled() && isTwoWireSense() == isTwoWire && m_pActiveGroup->mode() == pGroup->mode();
}

MRESULT OhmsOperation::setMode(OhmsSenseGroup::OHMS_MODE mode, bool force)
{
    if (mode > OhmsSenseGroup::HIGH_VOLTAGE_OHMS)
        return MR_INV_PARAM;
    if (!force && m_pActiveGroup->mode() == mode)
        return MR_NO_CHANGE;
    m_pActiveGroup->setMode(mode);
    // The inguard gets the whole setting again in the new mode; while the
    // function is inactive nothing waits for it.
    if (!isEnabled())
        return MR_NO_CHANGE;
    restart();
    return MR_PENDING;
}

MRESULT OhmsOperation::setTerminalSense(TERMINAL_SENSING sensing)
{
    OhmsSenseGroup* pGroup = senseGroup(sensing);
    if (pGroup == m_pActiveGroup)
        return MR_NO_CHANGE;
    m_pActiveGroup = pGroup;
    return setMode(pGroup->mode(), true);
}

MRESULT OhmsOperation::setMode(TERMINAL_SENSING sensing, OhmsSenseGroup::OHMS_MODE mode)
{
    if (mode > OhmsSenseGroup::HIGH_VOLTAGE_OHMS)
        return MR_INV_PARAM;
    OhmsSenseGroup* pGroup = senseGroup(sensing);
    const MRESULT result = pGroup->setMode(mode);
    if (result == MR_OK && isEnabled() && pGroup == m_pActiveGroup) {
        restart();
        return MR_PENDING;
    }
    return result;
}

void OhmsOperation::onOhmsModeSelected(int index)
{
    if (index < 0 || std::size_t(index) >= MODE_CHOICES.size())
        return;
    MODE_CHOICE const& choice = MODE_CHOICES[std::size_t(index)];
    selectOhmsMode(choice.isTwoWire ? static_cast<OhmsSenseGroup*>(m_pTwoWire.get()) : m_pFourWire.get(),
        choice.choice);
}

void OhmsOperation::selectOhmsMode(OhmsSenseGroup* pGroup, int choice)
{
    const bool isSwitched = pGroup != m_pActiveGroup;
    if (isSwitched)
        m_pActiveGroup = pGroup;
    OhmsSenseGroup::OHMS_MODE mode = OhmsSenseGroup::HIGH_VOLTAGE_OHMS;
    if (choice == 0)
        mode = OhmsSenseGroup::NORMAL_OHMS;
    else if (choice == 1 && !pGroup->isTwoWireSense())
        mode = OhmsSenseGroup::TRUE_OHMS;
    setMode(mode, isSwitched);
}

MRESULT OhmsOperation::setCurrentDrive(OhmsSenseGroup* pGroup, OhmsSenseGroup::OHMS_CURRENT_DRIVE drive)
{
    if (drive > OhmsSenseGroup::LOW_DRIVE)
        return MR_INV_PARAM;
    const MRESULT result = pGroup->setCurrentDrive(drive);
    if (result != MR_OK || !isEnabled() || pGroup != m_pActiveGroup)
        return result;
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit ohmsCurrentDriveChanged(drive);
    }
    refreshCurrentDriveSoftkey();
    return MR_PENDING;
}

MRESULT OhmsOperation::setCurrentDrive(OhmsSenseGroup::OHMS_CURRENT_DRIVE drive)
{
    return setCurrentDrive(m_pActiveGroup, drive);
}

MRESULT OhmsOperation::setCurrentDrive(TERMINAL_SENSING sensing, OhmsSenseGroup::OHMS_CURRENT_DRIVE drive)
{
    return setCurrentDrive(senseGroup(sensing), drive);
}

MRESULT OhmsOperation::toggleCurrentDrive(OhmsSenseGroup* pGroup, KeyIndexes const&)
{
    return setCurrentDrive(
        pGroup, pGroup->isLowCurrentDrive() ? OhmsSenseGroup::NORMAL_DRIVE : OhmsSenseGroup::LOW_DRIVE);
}

void OhmsOperation::onOhmsToggleCurrentDrive(KeyIndexes const& keys)
{
    toggleCurrentDrive(m_pActiveGroup, keys);
}

MRESULT OhmsOperation::setFilter(OHMS_FILTER filter)
{
    if (filter == m_filter)
        return MR_NO_CHANGE;
    if (filter > FILTER_ON)
        return MR_INV_PARAM;
    m_filter = filter;
    if (!isEnabled())
        return MR_OK;
    HardwareUpdate bracket(m_pFunctionManager);
    emit ohmsFilterChanged(filterToSend());
    return MR_PENDING;
}

OhmsOperation::OHMS_FILTER OhmsOperation::filterToSend() const
{
    return m_pActiveGroup->isTrueOhmsMode() ? FILTER_OFF : m_filter;
}

QList<INTERNATIONAL_STRING> const& OhmsOperation::rangeLabelsList() const
{
    return m_pActiveGroup->rangeLabelsList(m_pInputsOperation != nullptr && m_pInputsOperation->isScan());
}

QList<INTERNATIONAL_STRING> const& OhmsOperation::rangeLabelsListFromSense(
    TERMINAL_SENSING, OhmsSenseGroup::OHMS_MODE mode) const
{
    return OhmsSenseGroup::rangeLabelsListFromMode(mode, m_pInputsOperation != nullptr && m_pInputsOperation->isScan());
}

QList<INTERNATIONAL_STRING> const& OhmsOperation::resolutionLabelsList() const
{
    return UiRangeHelpers::fullResolutionDigitsList();
}

QList<INTERNATIONAL_STRING> const& OhmsOperation::modeLabelsList()
{
    static const QList<INTERNATIONAL_STRING> s_list = {
        STR_SK_OHMS_2W_NORMAL, STR_SK_OHMS_4W_NORMAL, STR_SK_OHMS_4W_TRU, STR_SK_OHMS_2W_HV, STR_SK_OHMS_4W_HV};
    return s_list;
}

INTERNATIONAL_STRING OhmsOperation::convertToStringEnum(OHMS_FILTER filter)
{
    return filter == FILTER_ON ? STR_SK_ON : STR_SK_OFF;
}

QString OhmsOperation::remoteFunctionName() const
{
    return isTwoWireSense() ? QStringLiteral("RES") : QStringLiteral("FRES");
}

uint8_t OhmsOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    if (!pInputs->isFront() && !pInputs->isScan())
        return FrontPanelControl::TI_INPUT_RESET_ALL;
    uint8_t terminals = FrontPanelControl::TI_INPUT_HI_TERMINAL | FrontPanelControl::TI_INPUT_LO_TERMINAL;
    if (isFourWireSense())
        terminals |= FrontPanelControl::TI_SENSE_HI_TERMINAL | FrontPanelControl::TI_SENSE_LO_TERMINAL;
    return terminals;
}

ModelAdapterBase* OhmsOperation::settingsAdapter()
{
    return makeOnFirstUse(m_pSettingsAdapter, SettingAdapterMakers::installed().ohmsSettings);
}

DevorizeRanges* OhmsOperation::idleTrueOhmsRanges() const
{
    if (!m_pActiveGroup->isTrueOhmsMode())
        return nullptr;
    return m_pFourWire->reading(OhmsSenseGroup::TRUE_OHMS, !m_pFourWire->isScanning())->ranges();
}

void OhmsOperation::updateInGuardHardware()
{
    m_pActiveGroup = senseGroup(terminalSense());
    const OhmsSenseGroup::OHMS_MODE mode = m_pActiveGroup->mode();
    const OhmsSenseGroup::OHMS_CURRENT_DRIVE drive = m_pActiveGroup->currentDrive();
    PrimaryOperation::updateInGuardHardware();
    emit ohmsModeChanged(mode);
    emit terminalSenseChanged(terminalSense());
    emit ohmsCurrentDriveChanged(drive);
    emit ohmsFilterChanged(filterToSend());
}

void OhmsOperation::updateUserInterface()
{
    PrimaryOperation::updateUserInterface();
    emit ohmsModeIndexChanged(int8_t(modeAsIndex()));
    emit terminalSenseSettingChanged(language::translateToString(OperationBase::convertToStringEnum(terminalSense())));
    if (m_pGlobalSetupOperation != nullptr)
        m_pGlobalSetupOperation->setHighVoltageWarning(isHivOhms());
}

void OhmsOperation::updateTerminals(InputsOperation::INPUT_TYPE)
{
    updateUserInterface();
}

void OhmsOperation::updateRangeLabel(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    const bool isScanning = m_pInputsOperation != nullptr && m_pInputsOperation->isScan();
    const OhmsSenseGroup::OHMS_MODE mode = m_pActiveGroup->mode();
    const INTERNATIONAL_STRING range = UiRangeHelpers::inguardIndexToRangeStringId(
        OhmsSenseGroup::rangeLabelsListFromMode(mode, isScanning), pRanges, pRanges->inguardIndex());
    const INTERNATIONAL_STRING sensing = isTwoWireSense() ? STR_STATUS_2WIRE : STR_STATUS_4WIRE;
    emit rangeSenseChanged(
        language::translateToString(range) + QStringLiteral(" - ") + language::translateToString(sensing));
    emit ohmsMenuChanged(m_pActiveGroup->isTwoWireSense(), isScanning, mode);
    refreshCurrentDriveSoftkey();
}

void OhmsOperation::refreshCurrentDriveSoftkey()
{
    // High-voltage ohms has no low-current drive.
    const bool isHighVoltage = m_pActiveGroup->isHiVOhmsMode();
    emit disableLoISoftkey(isHighVoltage);
    if (!isHighVoltage)
        emit ohmsCurrentDriveTextChanged(m_pActiveGroup->isLowCurrentDrive() ? STR_SK_ON : STR_SK_OFF);
}

void OhmsOperation::inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    DevorizeRanges* pRanges = rangingTables();
    pRanges->setRangeFromInguardIndex(status.rangeIndex);
    // Both true-ohms readings stay on the same range, so a scan starts there.
    if (DevorizeRanges* pIdle = idleTrueOhmsRanges()) {
        pIdle->setRangeFromInguardIndex(status.rangeIndex);
        pIdle->setResolutionAsDigits(pRanges->resolutionAsDigits());
    }
    updateMeasurementRanges(pRanges);
    updateRangeLabel(pRanges);
    if (!(pRanges->isInguardAutoRangingSupported() && pRanges->isInguardAutoRangingActive()))
        updateRangeSoftKeys(pRanges);
    emit zeroStatusChanged(status.zeroStatus);
    emit stimulusCurrentFullScaleVoltageStatusChanged(status.stimulusCurrentIndex, status.fullScaleVoltageIndex);
}

void OhmsOperation::resolutionParametersChanged(DevorizeRanges* pRanges)
{
    if (DevorizeRanges* pIdle = idleTrueOhmsRanges(); pIdle != nullptr && pRanges != nullptr)
        pIdle->setResolutionAsDigits(pRanges->resolutionAsDigits());
    PrimaryOperation::resolutionParametersChanged(pRanges);
}

void OhmsOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (pRanges == nullptr)
        return;
    if (DevorizeRanges* pIdle = idleTrueOhmsRanges()) {
        pIdle->setInguardIndex(pRanges->inguardIndex());
        pIdle->setResolutionAsDigits(pRanges->resolutionAsDigits());
    }
    handDisplayRangeToIoManager(pRanges);
    emit labelsListChanged(rangeLabelsList(), UiRangeHelpers::widgetListIndex(pRanges));
    updateRangeLabel(pRanges);
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
}

void OhmsOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_filter = FILTER_OFF;
    m_pTwoWire->reset();
    m_pFourWire->reset();
    m_pActiveGroup = m_pTwoWire.get();
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

MRESULT OhmsOperation::reconfigure(double range, double resolution)
{
    m_pActiveGroup->reset();
    return configureRangeAndResolution(range, resolution);
}

void OhmsOperation::resetConfiguredSettings()
{
    m_filter = FILTER_OFF;
    PrimaryOperation::resetConfiguredSettings();
}

} // namespace Kestrune
