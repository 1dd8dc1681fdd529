/*
 * Implements the DC voltage measurement on top of PrimaryOperation and adds the input impedance,
 * which it owns. Restoring defaults, updating the hardware and refreshing the screen each involve
 * both the base class and the impedance settings, so an override that left out one of them would
 * let the two drift apart. It also finishes a full instrument reset: a pending flag is consumed
 * the next time the function is programmed, which turns statistics and display on.
 */
#include "primary/DcvOperation.h"

#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "MeasurementIo.h"
#include "UiRangeHelpers.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

namespace Kestrune {

namespace {

constexpr double PLC = AcquisitionSettings::ONE_POWER_LINE_CYCLE;

} // namespace

// Automatic times per resolution index (4 to 8 digits): {auto fast, auto}.
const AcquisitionSettings::APERTURE_SETTINGS DcvOperation::APERTURE_DEFAULTS(
    0.0, 10.0, 1.0, {{0.0002, 0.002}, {0.002, PLC}, {PLC, 0.1}, {0.2, 1.0}, {2.0, 10.0}});

// The reading's maker takes the range table's pointer, so the class must declare m_pRanges first.
DcvOperation::DcvOperation()
    : PrimaryOperation(FunctionManager::FN_DCV, APERTURE_DEFAULTS)
    , m_pRanges(dcvRangeFactory())
    , m_pPrimaryReading(FormattedReading::createPrimary(m_pRanges.get()))
    , m_pImpedanceSettings(std::make_unique<InputImpedanceSettings>(this, InputImpedanceSettings::AUTO_IMPEDANCE))
{
}

DcvOperation::~DcvOperation() = default;

DcvOperation* DcvOperation::instance()
{
    return fromManager<DcvOperation>(FunctionManager::FN_DCV);
}

MRESULT DcvOperation::reconfigure(double range, double resolution)
{
    return configureRangeAndResolution(range, resolution);
}

void DcvOperation::resetConfiguredSettings()
{
    m_pImpedanceSettings->setPowerCycleDefaults();
    PrimaryOperation::resetConfiguredSettings();
}

QString DcvOperation::remoteFunctionName() const
{
    return QStringLiteral("VOLT");
}

QList<INTERNATIONAL_STRING> const& DcvOperation::resolutionLabelsList() const
{
    return UiRangeHelpers::fullResolutionDigitsList();
}

QList<INTERNATIONAL_STRING> const& DcvOperation::rangeLabelsList() const
{
    return UiRangeHelpers::dcvRangeList();
}

uint8_t DcvOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_LO_TERMINAL | FrontPanelControl::TI_INPUT_HI_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

void DcvOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
    m_pImpedanceSettings->setPowerCycleDefaults();
}

void DcvOperation::updateInGuardHardware()
{
    PrimaryOperation::updateInGuardHardware();
    m_pImpedanceSettings->updateHardware();
}

void DcvOperation::updateUserInterface()
{
    m_pImpedanceSettings->updateUserInterface();
    PrimaryOperation::updateUserInterface();
}

void DcvOperation::programFunction()
{
    // The function is programmed first, so the rest of a pending reset is carried out with DC
    // volts already set up.
    PrimaryOperation::programFunction();
    checkAndSetResetState();
}

void DcvOperation::checkAndSetResetState()
{
    if (!m_isFullResetPending)
        return;
    // Cleared before the calls below, so the reset work runs once per request and a nested call
    // returns at once.
    m_isFullResetPending = false;
    if (m_pIoManager != nullptr) {
        // Statistics are enabled only if they are off, while the display is set without asking for
        // its state.
        if (!m_pIoManager->isStatisticsEnabled())
            m_pIoManager->enableStatistics(true);
        m_pIoManager->setDisplay(true);
    }
}

} // namespace Kestrune
