#pragma once

#include "CommandAction.h"
#include "OperationBase.h"
#include "RemoteActions.h"
#include "RemoteHelpers.h"
#include "primary/OhmsSenseGroup.h"
#include "setup/ShuntData.h"

#include <QVariant>

#include <functional>
#include <string>

namespace Kestrune {

class AcSettings;
class AcquisitionSettings;
class FormattedReading;
class FunctionManager;
class InputImpedanceSettings;
class RemoteManager;
struct StringOrNumericParam;

// The remote interface to the settings of the primary measurement functions.
// It keeps no setting of its own: every operation runs on the parser thread,
// packages one model call as an action, hands it to the remote manager and
// blocks until the GUI thread has run it. The model objects an action acts on
// are fetched here, before the action is built; a command addresses its own
// function's settings whether that function is active or not.
//
// Setters answer the action's result code (0 or 1 on success, a negative
// model code otherwise); queries answer the text the command sends.
class RemoteFunctionView
{
public:
    // Low current asked of an ohms sensing in high-voltage mode; the client
    // sees a parameter of the wrong type.
    static constexpr short LOW_CURRENT_REFUSED_IN_HIV = -32660;

    explicit RemoteFunctionView(RemoteManager* pManager);
    virtual ~RemoteFunctionView();

    void initialize();

    // Shunt currents, capacitance and RF power exist only on the 6170A.
    bool isFunctionAvailable(REMOTE_FUNCTION function) const;
    short setConfiguration(REMOTE_FUNCTION function, StringOrNumericParam const& param);
    std::string configurationAsString() const;
    // The active function's remote name between double quotes.
    std::string functionName() const;
    // The function's primary reading, read directly (no action).
    FormattedReading* reading(REMOTE_FUNCTION function);

    // Ranges.
    short setRange(REMOTE_FUNCTION function, double value);
    short setMinimumRange(REMOTE_FUNCTION function);
    short setMaximumRange(REMOTE_FUNCTION function);
    short setDefaultRange(REMOTE_FUNCTION function);
    std::string rangeAsString(REMOTE_FUNCTION function);
    std::string minimumRangeAsString(REMOTE_FUNCTION function);
    std::string maximumRangeAsString(REMOTE_FUNCTION function);
    std::string defaultRangeAsString(REMOTE_FUNCTION function);
    short setAutoRangingInguard(bool on, REMOTE_FUNCTION function);
    bool isAutoRangingInguard(REMOTE_FUNCTION function);
    // Of the active function.
    bool isAutoRangingInguard();

    // Resolution: a step size in the function's unit.
    short setResolution(REMOTE_FUNCTION function, double value);
    short setDefaultResolution(REMOTE_FUNCTION function);
    short setLowestResolution(REMOTE_FUNCTION function);
    short setHighestResolution(REMOTE_FUNCTION function);
    double resolution(REMOTE_FUNCTION function);
    std::string resolutionAsString(REMOTE_FUNCTION function);
    std::string defaultResolutionAsString(REMOTE_FUNCTION function);
    std::string lowestResolutionAsString(REMOTE_FUNCTION function);
    std::string highestResolutionAsString(REMOTE_FUNCTION function);

    // Integration time.
    short setApertureMode(REMOTE_FUNCTION function, unsigned char index);
    std::string apertureModeAsString(REMOTE_FUNCTION function) const;
    short setAperture(REMOTE_FUNCTION function, double seconds);
    short setMinimumAperture(REMOTE_FUNCTION function);
    short setMaximumAperture(REMOTE_FUNCTION function);
    short setDefaultAperture(REMOTE_FUNCTION function);
    short setNplc(REMOTE_FUNCTION function, double cycles);
    short setMinimumNplc(REMOTE_FUNCTION function);
    short setMaximumNplc(REMOTE_FUNCTION function);
    short setDefaultNplc(REMOTE_FUNCTION function);
    std::string apertureAsString(REMOTE_FUNCTION function) const;
    std::string minimumApertureAsString(REMOTE_FUNCTION function) const;
    std::string maximumApertureAsString(REMOTE_FUNCTION function) const;
    std::string defaultApertureAsString(REMOTE_FUNCTION function) const;
    std::string nplcAsString(REMOTE_FUNCTION function) const;
    std::string minimumNplcAsString(REMOTE_FUNCTION function) const;
    std::string maximumNplcAsString(REMOTE_FUNCTION function) const;
    std::string defaultNplcAsString(REMOTE_FUNCTION function) const;

    // Input impedance and coupling.
    short setInputImpedance(REMOTE_FUNCTION function, unsigned char index);
    std::string inputImpedanceAsString(REMOTE_FUNCTION function) const;
    short setAcvInputImpedanceAndCoupling(unsigned char index);
    std::string acvInputImpedanceAndCouplingAsString() const;

    // Ohms: sense 0 is the 2-wire group, 2 the 4-wire group.
    short setTwoWireOhmsMode(unsigned char index);
    short setFourWireOhmsMode(unsigned char index);
    OhmsSenseGroup::OHMS_MODE ohmsMode(OperationBase::TERMINAL_SENSING sense) const;
    std::string twoWireOhmsModeAsString() const;
    std::string fourWireOhmsModeAsString() const;
    short setOhmsFilterState(bool on);
    bool isOhmsFilterEnabled() const;
    short setTwoWireOhmsLowCurrentState(bool on);
    short setFourWireOhmsLowCurrentState(bool on);
    bool isTwoWireOhmsLowCurrentEnabled() const;
    bool isFourWireOhmsLowCurrentEnabled() const;

    // Capacitance and digitizer.
    short setCapacitanceLowCurrentState(bool on);
    bool isCapacitanceLowCurrentEnabled() const;
    short setDigitizingFilter(unsigned char index);
    std::string digitizingFilterAsString() const;
    short setDigitizingCurrentCoupling(unsigned char index);
    std::string digitizingCurrentCouplingAsString() const;
    short setDigitizingVoltageCoupling(unsigned char index);
    std::string digitizingVoltageCouplingAsString() const;

    // AC settings of the AC voltage and current functions.
    short setAcBandwidth(REMOTE_FUNCTION function, unsigned char index);
    std::string acBandwidthAsString(REMOTE_FUNCTION function) const;
    short setAcCoupling(REMOTE_FUNCTION function, unsigned char index);
    std::string acCouplingAsString(REMOTE_FUNCTION function) const;
    short setAcCounterCoupling(REMOTE_FUNCTION function, unsigned char index);
    std::string acCounterCouplingAsString(REMOTE_FUNCTION function) const;
    short setAcAutoGateTime(bool on, REMOTE_FUNCTION function);
    bool isAcAutoGateTimeEnabled(REMOTE_FUNCTION function);
    short setAcCounterFrequencyLimit(bool on, REMOTE_FUNCTION function);
    bool isAcCounterFrequencyLimitEnabled(REMOTE_FUNCTION function);
    short setRmsFilter(REMOTE_FUNCTION function, double hertz);
    short setMinimumRmsFilter(REMOTE_FUNCTION function);
    short setMaximumRmsFilter(REMOTE_FUNCTION function);
    short setDefaultRmsFilter(REMOTE_FUNCTION function);
    std::string rmsFilterAsString(REMOTE_FUNCTION function) const;
    std::string minimumRmsFilterAsString(REMOTE_FUNCTION function) const;
    std::string maximumRmsFilterAsString(REMOTE_FUNCTION function) const;
    std::string defaultRmsFilterAsString(REMOTE_FUNCTION function) const;
    short setAcGateTime(REMOTE_FUNCTION function, double seconds);
    short setMinimumAcGateTime(REMOTE_FUNCTION function);
    short setMaximumAcGateTime(REMOTE_FUNCTION function);
    short setDefaultAcGateTime(REMOTE_FUNCTION function);
    std::string acGateTimeAsString(REMOTE_FUNCTION function) const;
    std::string minimumAcGateTimeAsString(REMOTE_FUNCTION function) const;
    std::string maximumAcGateTimeAsString(REMOTE_FUNCTION function) const;
    std::string defaultAcGateTimeAsString(REMOTE_FUNCTION function) const;
    short setAcSecondaryFunction(REMOTE_FUNCTION function, unsigned char index);
    std::string acSecondaryFunctionAsString(REMOTE_FUNCTION function) const;
    short setAcSecondaryPeakToPeakMethod(REMOTE_FUNCTION function, unsigned char index);
    std::string acSecondaryPeakToPeakMethodAsString(REMOTE_FUNCTION function) const;

    // Secondary reading of the DC shunt current function.
    short setDcShuntSecondaryFunction(unsigned char index);
    std::string dcShuntSecondaryFunctionAsString() const;

protected:
    // The hand-off forms every operation uses; a null action (nothing to act
    // on) is answered with MR_SETTINGS_CONFLICT.
    // The action's result code.
    short reported(CMD_ACTION_PTR pAction) const;
    // As reported(), for the settings the native commands only assert.
    short asserted(CMD_ACTION_PTR pAction) const;
    // The action's double as NR3 text with one digit after the point.
    std::string realAsString(CMD_ACTION_PTR pAction) const;
    // The action's value as it arrived.
    QVariant request(CMD_ACTION_PTR pAction) const;
    // The action's value as T; a value that does not convert gives T().
    template <typename T>
    T requested(CMD_ACTION_PTR pAction) const
    {
        QVariant const value = request(pAction);
        return value.canConvert<T>() ? value.value<T>() : T();
    }

    // A setter bound to its object as an action; null without an object.
    template <class Object, class Setter>
    static CMD_ACTION_PTR setterAction(Object* pObject, Setter setter)
    {
        if (pObject == nullptr)
            return nullptr;
        return new RemoteAction([pObject, setter] { return short(setter(pObject)); });
    }
    // A getter bound to its object as a query action; null without an object.
    template <typename T, class Object, class Getter>
    static CMD_ACTION_PTR getterAction(Object* pObject, Getter getter)
    {
        if (pObject == nullptr)
            return nullptr;
        return new RemoteQueryAction<T>([pObject, getter] { return T(getter(pObject)); });
    }
    // The value of a query action that answers a double; the not-a-number
    // value when the action answers a code instead.
    double realOrNan(CMD_ACTION_PTR pAction) const;

    static AcquisitionSettings* acquisitionSettings(REMOTE_FUNCTION function);
    static InputImpedanceSettings* impedanceSettings(REMOTE_FUNCTION function);
    static AcSettings* acSettings(REMOTE_FUNCTION function);

    RemoteManager* m_pManager;
    FunctionManager* m_pFunctionManager = nullptr;

private:
    // An acquisition setting as NR3 text with that many digits after the
    // point; the not-a-number answer without acquisition settings.
    std::string acquisitionValueAsString(REMOTE_FUNCTION function, int digits,
                                         double (AcquisitionSettings::*getter)() const) const;
    short setAcquisitionValue(REMOTE_FUNCTION function, std::function<short(AcquisitionSettings*)> setter);
    short setLowCurrentState(OperationBase::TERMINAL_SENSING sense, bool on);

public:
    // The frequency and period counter: both functions share it. The
    // threshold selector names the input path: 0 the rear BNC input (volts),
    // 1 the AC volts path, any other the AC current path (percent).
    short setCounterInputSignalSource(unsigned char index);
    std::string counterInputSignalSourceAsString() const;
    short setCounterCoupling(unsigned char index);
    std::string counterCouplingAsString() const;
    short setCounterInputImpedance(unsigned char index);
    std::string counterInputImpedanceAsString() const;
    short setCounterBandwidthLimitState(bool on);
    bool isCounterBandwidthLimitEnabled() const;
    short setCounterGateTime(double seconds);
    short setMinimumCounterGateTime();
    short setMaximumCounterGateTime();
    short setDefaultCounterGateTime();
    std::string counterGateTimeAsString() const;
    std::string minimumCounterGateTimeAsString() const;
    std::string maximumCounterGateTimeAsString() const;
    std::string defaultCounterGateTimeAsString() const;
    short setCounterThreshold(signed char selector, double level);
    short setMinimumCounterThreshold(signed char selector);
    short setMaximumCounterThreshold(signed char selector);
    short setDefaultCounterThreshold(signed char selector);
    std::string counterThresholdAsString(signed char selector) const;
    std::string minimumCounterThresholdAsString(signed char selector) const;
    std::string maximumCounterThresholdAsString(signed char selector) const;
    std::string defaultCounterThresholdAsString(signed char selector) const;

    // Thermocouple and PRT. Temperature units: 0 kelvin, 1 Celsius, 2 Fahrenheit.
    short setThermocoupleType(unsigned char index);
    std::string thermocoupleTypeAsString() const;
    short setThermocoupleUnits(unsigned char index);
    std::string thermocoupleUnitsAsString() const;
    short setThermocoupleSecondaryState(bool on);
    bool isThermocoupleSecondaryStateEnabled() const;
    short setPrtUnits(unsigned char index);
    std::string prtUnitsAsString() const;
    short setPrtReferenceZero(unsigned char index);
    std::string prtReferenceZeroAsString() const;

    // The RF power sensor. Averaging goes in as a reading count and is
    // answered as the count the sensor averages ("AUTO" for none).
    short setPowerSensorAveraging(unsigned int count);
    std::string powerSensorAveragingAsString() const;
    short setPowerSensorMeasurementMode(unsigned char index);
    std::string powerSensorMeasurementModeAsString() const;
    short setPowerSensorMeasurementUnit(unsigned char index);
    std::string powerSensorMeasurementUnitAsString() const;
    short setPowerSensorReferenceFromReading();
    short setPowerSensorReference(double level);
    std::string powerSensorReferenceAsString() const;
    short setPowerSensorFrequency(double hertz);
    std::string powerSensorFrequencyAsString() const;
    std::string powerSensorIdentityAsString() const;

    // The external shunt list. Entry 0 is the immediate shunt; points are
    // added to the selected shunt and counted, read and removed on the
    // highlighted one (a remote selection sets both).
    short selectShunt(unsigned int index);
    short addShunt(ShuntData const& record);
    short modifyShunt(ShuntData const& record, unsigned int index);
    short removeShunt(unsigned int index);
    short addShuntAcDcDifference(AcDcDifferenceInfo const& point);
    short removeShuntAcDcDifference(unsigned int index);
    short setShuntListOrder(unsigned char index);
    std::string shuntlistOrderAsString() const;
    unsigned int shuntCount() const;
    std::string shuntCountAsString() const;
    unsigned int shuntAcDcDifferenceCount() const;
    std::string shuntAcDcDifferenceCountAsString() const;
    std::string selectedShuntAsString() const;
    std::string shuntDescriptionAsString() const;
    // The record at index; -31705 (out left alone) past the list.
    short indexedShuntDescription(ShuntData& out, unsigned int index) const;
    // Its description; "NONE" and -31705 past the list.
    short indexedShuntDescriptionAsString(std::string& out, unsigned int index) const;
    // Index, frequency and difference of a point of the highlighted shunt.
    std::string formatShuntAcDcDifferenceAsString(unsigned int index) const;
    // Index, asset number, maximum current, manufacturer, model, serial number.
    std::string formatShuntList(ShuntData const& record, unsigned int index) const;
    // The texts, resistance, maximum current, reference level and coefficient.
    std::string formatShuntDescription(ShuntData const& record) const;
};

} // namespace Kestrune
