#include "RemoteFunctionView.h"

#include "RemoteManager.h"

namespace Kestrune {

RemoteFunctionView::RemoteFunctionView(RemoteManager* pManager)
    : m_pManager(pManager)
{
}

RemoteFunctionView::~RemoteFunctionView() = default;

void RemoteFunctionView::initialize()
{
}

bool RemoteFunctionView::isFunctionAvailable(REMOTE_FUNCTION function) const
{
    return false;
}

std::string RemoteFunctionView::functionName() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

FormattedReading* RemoteFunctionView::reading(REMOTE_FUNCTION function)
{
    return nullptr;
}

short RemoteFunctionView::setRange(REMOTE_FUNCTION function, double value)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMinimumRange(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMaximumRange(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setDefaultRange(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::rangeAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::minimumRangeAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::maximumRangeAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::defaultRangeAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAutoRangingInguard(bool on, REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

bool RemoteFunctionView::isAutoRangingInguard(REMOTE_FUNCTION function)
{
    return false;
}

bool RemoteFunctionView::isAutoRangingInguard()
{
    return false;
}

short RemoteFunctionView::setResolution(REMOTE_FUNCTION function, double value)
{
    return MR_FAILED;
}

short RemoteFunctionView::setDefaultResolution(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setLowestResolution(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setHighestResolution(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

double RemoteFunctionView::resolution(REMOTE_FUNCTION function)
{
    return 0.0;
}

std::string RemoteFunctionView::resolutionAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::defaultResolutionAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::lowestResolutionAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::highestResolutionAsString(REMOTE_FUNCTION function)
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setApertureMode(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::apertureModeAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAperture(REMOTE_FUNCTION function, double seconds)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMinimumAperture(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMaximumAperture(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setDefaultAperture(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setNplc(REMOTE_FUNCTION function, double cycles)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMinimumNplc(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMaximumNplc(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setDefaultNplc(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::apertureAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::minimumApertureAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::maximumApertureAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::defaultApertureAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::nplcAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::minimumNplcAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::maximumNplcAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::defaultNplcAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setInputImpedance(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::inputImpedanceAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcvInputImpedanceAndCoupling(unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acvInputImpedanceAndCouplingAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setTwoWireOhmsMode(unsigned char index)
{
    return MR_FAILED;
}

short RemoteFunctionView::setFourWireOhmsMode(unsigned char index)
{
    return MR_FAILED;
}

OhmsSenseGroup::OHMS_MODE RemoteFunctionView::ohmsMode(OperationBase::TERMINAL_SENSING sense) const
{
    return OhmsSenseGroup::NORMAL_OHMS;
}

std::string RemoteFunctionView::twoWireOhmsModeAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::fourWireOhmsModeAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setOhmsFilterState(bool on)
{
    return MR_FAILED;
}

bool RemoteFunctionView::isOhmsFilterEnabled() const
{
    return false;
}

short RemoteFunctionView::setTwoWireOhmsLowCurrentState(bool on)
{
    return MR_FAILED;
}

short RemoteFunctionView::setFourWireOhmsLowCurrentState(bool on)
{
    return MR_FAILED;
}

bool RemoteFunctionView::isTwoWireOhmsLowCurrentEnabled() const
{
    return false;
}

bool RemoteFunctionView::isFourWireOhmsLowCurrentEnabled() const
{
    return false;
}

short RemoteFunctionView::setCapacitanceLowCurrentState(bool on)
{
    return MR_FAILED;
}

bool RemoteFunctionView::isCapacitanceLowCurrentEnabled() const
{
    return false;
}

short RemoteFunctionView::setDigitizingFilter(unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::digitizingFilterAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setDigitizingCurrentCoupling(unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::digitizingCurrentCouplingAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setDigitizingVoltageCoupling(unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::digitizingVoltageCouplingAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcBandwidth(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acBandwidthAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcCoupling(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acCouplingAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcCounterCoupling(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acCounterCouplingAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcAutoGateTime(bool on, REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

bool RemoteFunctionView::isAcAutoGateTimeEnabled(REMOTE_FUNCTION function)
{
    return false;
}

short RemoteFunctionView::setAcCounterFrequencyLimit(bool on, REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

bool RemoteFunctionView::isAcCounterFrequencyLimitEnabled(REMOTE_FUNCTION function)
{
    return false;
}

short RemoteFunctionView::setRmsFilter(REMOTE_FUNCTION function, double hertz)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMinimumRmsFilter(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMaximumRmsFilter(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setDefaultRmsFilter(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::rmsFilterAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::minimumRmsFilterAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::maximumRmsFilterAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::defaultRmsFilterAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcGateTime(REMOTE_FUNCTION function, double seconds)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMinimumAcGateTime(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setMaximumAcGateTime(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

short RemoteFunctionView::setDefaultAcGateTime(REMOTE_FUNCTION function)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acGateTimeAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::minimumAcGateTimeAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::maximumAcGateTimeAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

std::string RemoteFunctionView::defaultAcGateTimeAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcSecondaryFunction(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acSecondaryFunctionAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setAcSecondaryPeakToPeakMethod(REMOTE_FUNCTION function, unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::acSecondaryPeakToPeakMethodAsString(REMOTE_FUNCTION function) const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::setDcShuntSecondaryFunction(unsigned char index)
{
    return MR_FAILED;
}

std::string RemoteFunctionView::dcShuntSecondaryFunctionAsString() const
{
    return RemoteHelpers::inValidProgramMnemonicString();
}

short RemoteFunctionView::reported(CMD_ACTION_PTR pAction) const
{
    return m_pManager->checkAndWaitOnAction(pAction);
}

short RemoteFunctionView::asserted(CMD_ACTION_PTR pAction) const
{
    return m_pManager->sendActionAndAssertComplete(pAction);
}

std::string RemoteFunctionView::realAsString(CMD_ACTION_PTR pAction) const
{
    return m_pManager->waitForRealAsString(pAction);
}

QVariant RemoteFunctionView::request(CMD_ACTION_PTR pAction) const
{
    return m_pManager->requestActionAndWait(pAction);
}

AcquisitionSettings* RemoteFunctionView::acquisitionSettings(REMOTE_FUNCTION)
{
    return nullptr;
}

InputImpedanceSettings* RemoteFunctionView::impedanceSettings(REMOTE_FUNCTION)
{
    return nullptr;
}

AcSettings* RemoteFunctionView::acSettings(REMOTE_FUNCTION)
{
    return nullptr;
}

std::string RemoteFunctionView::acquisitionValueAsString(REMOTE_FUNCTION, int, double (AcquisitionSettings::*)() const) const
{
    return std::string();
}

short RemoteFunctionView::setAcquisitionValue(REMOTE_FUNCTION, std::function<short(AcquisitionSettings*)>)
{
    return MR_FAILED;
}

short RemoteFunctionView::setLowCurrentState(OperationBase::TERMINAL_SENSING, bool)
{
    return MR_FAILED;
}

} // namespace Kestrune
