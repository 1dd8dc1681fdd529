/*
 * Adds an input impedance to AC volts and ties it to the signal coupling, so that the two can be
 * read, set and named as one combined value. The impedance lives in its own settings object, the
 * coupling in the AC settings; the combined value is derived from both on request and is not
 * stored. The table of combinations turns such a value back into its two parts for setting and for
 * the text.
 */
#include "primary/AcvOperation.h"

#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "SettingAdapterMakers.h"
#include "UiRangeHelpers.h"
#include "language/Language.h"
#include "primary/ranges/RangeFactories.h"

#include <array>

namespace Kestrune {

namespace {

// Coupling and impedance of each combined choice, in value order.
constexpr std::array<std::pair<OperationBase::COUPLING, InputImpedanceSettings::INPUT_Z>, 5> COMBINATIONS = {{
    {OperationBase::DC_COUPLING, InputImpedanceSettings::AUTO_IMPEDANCE},
    {OperationBase::DC_COUPLING, InputImpedanceSettings::ONE_MEGAOHM},
    {OperationBase::DC_COUPLING, InputImpedanceSettings::TEN_MEGAOHM},
    {OperationBase::AC_COUPLING, InputImpedanceSettings::ONE_MEGAOHM},
    {OperationBase::AC_COUPLING, InputImpedanceSettings::TEN_MEGAOHM},
}};

} // namespace

AcvOperation::AcvOperation()
    : AcOperation(FunctionManager::FN_ACV, acvRangeFactory(), acvCrestFactorRangeFactory())
    , m_pImpedanceSettings(std::make_unique<InputImpedanceSettings>(this, InputImpedanceSettings::ONE_MEGAOHM))
{
}

AcvOperation::~AcvOperation() = default;

AcvOperation* AcvOperation::instance()
{
    return fromManager<AcvOperation>(FunctionManager::FN_ACV);
}

void AcvOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    // The impedance is not part of the AC settings, so it has to be reset separately. It goes
    // first, and the base class then runs with the default in place.
    m_pImpedanceSettings->setPowerCycleDefaults();
    AcOperation::setPowerCycleDefaults(enableAutoRanging);
}

void AcvOperation::resetConfiguredSettings()
{
    m_pImpedanceSettings->setPowerCycleDefaults();
    AcOperation::resetConfiguredSettings();
}

QString AcvOperation::remoteFunctionName() const
{
    return QStringLiteral("VOLT:AC");
}

uint8_t AcvOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    // The HI and LO terminals light for the front and scan inputs; with other inputs the
    // indicators go dark.
    if (pInputs->isFront() || pInputs->isScan())
        return FrontPanelControl::TI_INPUT_HI_TERMINAL | FrontPanelControl::TI_INPUT_LO_TERMINAL;
    return FrontPanelControl::TI_INPUT_RESET_ALL;
}

QList<INTERNATIONAL_STRING> const& AcvOperation::rangeLabelsList() const
{
    return UiRangeHelpers::acvRangeList();
}

void AcvOperation::updateInGuardHardware()
{
    AcOperation::updateInGuardHardware();
    // The base class sends the AC settings; the impedance must be sent in addition.
    m_pImpedanceSettings->updateHardware();
}

OperationBase::IMPEDANCE_AND_COUPLING AcvOperation::impedanceAndCoupling() const
{
    const bool isAcCoupled = acSettings()->isSignalAcCoupled();
    switch (m_pImpedanceSettings->zIn()) {
    case InputImpedanceSettings::ONE_MEGAOHM:
        return isAcCoupled ? AC_1_MEGAOHM : DC_1_MEGAOHM;
    case InputImpedanceSettings::TEN_MEGAOHM:
        return isAcCoupled ? AC_10_MEGAOHM : DC_10_MEGAOHM;
    default:
        // Automatic impedance exists with DC coupling alone, so it is reported as that even if the
        // signal is AC coupled.
        return DC_AUTO_IMPEDANCE;
    }
}

std::pair<int, int> AcvOperation::splitImpedanceAndCoupling(IMPEDANCE_AND_COUPLING value)
{
    // The unsigned cast turns a negative value into a very large one, so one comparison rejects
    // both ends.
    const auto index = static_cast<unsigned>(value);
    if (index >= COMBINATIONS.size())
        return {-1, -1};
    // Value 3, for example, gives AC coupling with one megaohm.
    return {COMBINATIONS[index].first, COMBINATIONS[index].second};
}

MRESULT AcvOperation::setImpedanceAndCoupling(IMPEDANCE_AND_COUPLING value)
{
    const auto [coupling, impedance] = splitImpedanceAndCoupling(value);
    // Testing one half is enough, since a value without a row sets both to -1. Nothing has been
    // changed at this point.
    if (coupling < 0)
        return MR_INV_PARAM;
    // Both go to the inguard together, also when neither changed.
    m_pImpedanceSettings->setZin(InputImpedanceSettings::INPUT_Z(impedance), false);
    acSettings()->setSignalCoupling(COUPLING(coupling), false);
    // A function that is not enabled keeps the choice without sending it.
    if (!isEnabled())
        return MR_OK;
    // The bracket lasts to the end of the method and so encloses the signal.
    HardwareUpdate bracket(m_pFunctionManager);
    emit inputImpedanceAndCouplingChanged(InputImpedanceSettings::INPUT_Z(impedance), COUPLING(coupling));
    return MR_PENDING;
}

QString AcvOperation::translateToString(IMPEDANCE_AND_COUPLING value)
{
    const auto [coupling, impedance] = splitImpedanceAndCoupling(value);
    // A value without a row gives an empty text.
    if (coupling < 0)
        return QString();
    return language::translateToString(convertToStringEnum(COUPLING(coupling))) + QStringLiteral(", ")
        + language::translateToString(InputImpedanceSettings::convertToStringEnum(InputImpedanceSettings::INPUT_Z(impedance)));
}

ModelAdapterBase* AcvOperation::settingsAdapter()
{
    // The maker is looked up at run time, so this class handles the adapter through its base type
    // alone.
    return makeOnFirstUse(m_pSettingsAdapter, SettingAdapterMakers::installed().acvSettings, acSettings());
}

} // namespace Kestrune
