/*
 * Declares the counter function with its settings, their limits and the signals that carry changes
 * to the inguard and the page. A request enters through a setter or slot, is checked against the
 * limits here, and is stored and passed on if the function is enabled. The input path decides
 * which settings matter: rear BNC uses the registers and a threshold in volts, the AC paths use a
 * range set and a trigger level in percent. Gate time applies to them all.
 */
#pragma once

#include "KeyIndexes.h"
#include "NumericUnit.h"
#include "FgpIoRearBncFrequencyCounter.h"
#include "OwnedView.h"
#include "primary/PrimaryOperation.h"

#include <map>
#include <memory>

namespace Kestrune {

class CounterSettingsAdapter;
class ModelAdapterBase;

// The frequency and period counter. It counts the rear BNC input, whose
// conditioning the FPGA registers set on this side, or the inguard's AC volts
// or AC current signal, whose range and trigger level go to the inguard. The
// gate time sets the resolution of both readings.
class CounterOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    // The setters refuse values above the last enumerator, here PERIOD. An enumerator added at the
    // end of one of these enums needs the bound in its setter moved as well.
    enum COUNTER_TYPE : uint8_t { FREQUENCY = 0, PERIOD = 1 };
    enum COUNTER_ZIN : uint8_t { ZIN_50_OHM = 0, ZIN_HIGH = 1 };
    Q_ENUM(COUNTER_ZIN)
    enum FC_INPUT_PATH : uint8_t { PATH_REAR_BNC = 0, PATH_ACV_SIGNAL = 1, PATH_ACI_SIGNAL = 2 };
    Q_ENUM(FC_INPUT_PATH)
    enum FC_BANDWIDTH_LIMIT : uint8_t { BANDWIDTH_LIMIT_ON = 0, BANDWIDTH_LIMIT_OFF = 1 };
    Q_ENUM(FC_BANDWIDTH_LIMIT)
    enum FREQUENCY_COUNTER_GATE_TIME : uint8_t {
        // The numbers double as list indexes and as keys of both gate-time maps, so they must stay
        // contiguous from 0.
        GATE_100_US = 0,
        GATE_1_MS = 1,
        GATE_10_MS = 2,
        GATE_100_MS = 3,
        GATE_1_S = 4,
    };
    Q_ENUM(FREQUENCY_COUNTER_GATE_TIME)
    enum COUNTER_RANGE : int8_t {
        // Negative, hence the signed base type. Returned when the input path is none of the three
        // known ones.
        NO_RANGE_KIND = -1,
        REAR_BNC_RANGES = 0,
        VOLTAGE_RANGES = 1,
        FRONT_CURRENT_RANGES = 2,
        REAR_CURRENT_RANGES = 3,
    };

    // These seconds must agree with the map built in the constructor; setGateTimeMinimum() and its
    // siblings use the enumerators instead.
    static constexpr double GATE_TIME_MINIMUM = 0.0001;
    static constexpr double GATE_TIME_MAXIMUM = 1.0;
    static constexpr double GATE_TIME_DEFAULT = 0.1;
    // In volts and applied to both signs: -5.0 to 5.0, ends included.
    static constexpr double REAR_BNC_THRESHOLD_LIMIT = 5.0;
    // In percent, for the AC volts and AC current levels alike: -200 to 200, ends included.
    static constexpr double AC_THRESHOLD_LIMIT = 200.0;
    // The highest current rows of the AC current path on the 6170A: front and rear.
    static constexpr uint8_t FRONT_CURRENT_LIMIT = 15;
    static constexpr uint8_t REAR_CURRENT_LIMIT = 17;

    CounterOperation();
    ~CounterOperation() override;

    static CounterOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    void setEnabled() override;
    void setDisabled() override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    FormattedReading* primaryReading() const override;
    // The reading of the type not selected. Its range set receives the same digits, so switching
    // between frequency and period keeps the resolution.
    FormattedReading* inactivePrimaryReading() const;
    void performPrimaryReadingUpdate(double value, uint8_t rangeIndex) override;
    DevorizeRanges* rangingTables() const override;
    // Gives the AC volts set whatever the input path, where rangingTables() gives only the present
    // path's set or null.
    DevorizeRanges* acvRangingTables() const { return m_pVoltageRanges.get(); }
    // Unlike rangingTables(), this does not evaluate the 6170A limits for the selected input
    // first.
    DevorizeRanges* aciRangingTables() const { return m_pCurrentRanges.get(); }
    void resetRangingDefaults(bool enableAutoRanging) override;
    void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status) override;
    void refreshLanguageDependentText() override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void updateManualRanges(DevorizeRanges* pRanges) override;
    void updateInGuardHardware() override;
    void updateDevOrizeHardware() override;
    void updateUserInterface() override;
    void updateTerminals(InputsOperation::INPUT_TYPE type) override;

    ModelAdapterBase* settingsAdapter();

    // The setters answer MR_PENDING once a change is on its way to the inguard. While disabled
    // they store the value and answer MR_OK or, for coupling, bandwidth limit, impedance and rear
    // BNC threshold, MR_NO_CHANGE; that code therefore does not prove that the member stayed the
    // same.
    MRESULT setCounterType(COUNTER_TYPE type);
    MRESULT setCounterInputPath(FC_INPUT_PATH path);
    MRESULT setCoupling(COUPLING coupling);
    MRESULT setCounterBandwidthLimit(FC_BANDWIDTH_LIMIT limit);
    MRESULT setCounterZin(COUNTER_ZIN zin);
    MRESULT setRearBncThreshold(double volts);
    MRESULT setRearBncThresholdDefault() { return setRearBncThreshold(0.0); }
    MRESULT setRearBncThresholdMinimum() { return setRearBncThreshold(-REAR_BNC_THRESHOLD_LIMIT); }
    MRESULT setRearBncThresholdMaximum() { return setRearBncThreshold(REAR_BNC_THRESHOLD_LIMIT); }
    // Stores the AC volts level and sends it on even if another path is being counted.
    MRESULT setAcvThreshold(double percent);
    MRESULT setAcvThresholdDefault() { return setAcvThreshold(0.0); }
    MRESULT setAcvThresholdMinimum() { return setAcvThreshold(-AC_THRESHOLD_LIMIT); }
    MRESULT setAcvThresholdMaximum() { return setAcvThreshold(AC_THRESHOLD_LIMIT); }
    MRESULT setAciThreshold(double percent);
    MRESULT setAciThresholdDefault() { return setAciThreshold(0.0); }
    MRESULT setAciThresholdMinimum() { return setAciThreshold(-AC_THRESHOLD_LIMIT); }
    MRESULT setAciThresholdMaximum() { return setAciThreshold(AC_THRESHOLD_LIMIT); }
    MRESULT setGateTime(FREQUENCY_COUNTER_GATE_TIME gate);
    // Never refuses a number: it takes the next longer gate, so 0.02 s becomes 100 ms and 3 s
    // becomes 1 s.
    MRESULT setGateTimeFromValue(double seconds) { return setGateTime(gateTimeToEnum(seconds)); }
    MRESULT setGateTimeMinimum() { return setGateTime(GATE_100_US); }
    MRESULT setGateTimeMaximum() { return setGateTime(GATE_1_S); }
    MRESULT setGateTimeDefault() { return setGateTime(GATE_100_MS); }
    // Both readings take the gate time's digits. A gate time missing from
    // the tables is posted and answers MR_FAILED.
    MRESULT setResolutionOnGateTimeChanged(FREQUENCY_COUNTER_GATE_TIME gate);
    MRESULT restartAquisition();
    MRESULT setGpioDefaults();

    COUNTER_TYPE counterType() const { return m_type; }
    bool isFrequencyCounter() const { return m_type == FREQUENCY; }
    FC_INPUT_PATH counterInputPath() const { return m_inputPath; }
    COUNTER_ZIN counterZin() const { return m_zin; }
    COUPLING coupling() const { return m_coupling; }
    bool isAcCoupling() const { return m_coupling == AC_COUPLING; }
    FREQUENCY_COUNTER_GATE_TIME gateTime() const { return m_gateTime; }
    int gateTimeAsIndex() const { return m_gateTime; }
    double gateTimeAsValue() const;
    FC_BANDWIDTH_LIMIT counterBandwidthLimit() const { return m_bandwidthLimit; }
    double rearBncThreshold() const { return m_rearBncThreshold; }
    double acvThreshold() const { return m_acvThreshold; }
    double aciThreshold() const { return m_aciThreshold; }
    static double gateTimeMinimum() { return GATE_TIME_MINIMUM; }
    static double gateTimeMaximum() { return GATE_TIME_MAXIMUM; }
    static double gateTimeDefault() { return GATE_TIME_DEFAULT; }
    static double rearBncThresholdMinimum() { return -REAR_BNC_THRESHOLD_LIMIT; }
    static double rearBncThresholdMaximum() { return REAR_BNC_THRESHOLD_LIMIT; }
    static double rearBncThresholdDefault() { return 0.0; }
    static double acThresholdMinimum() { return -AC_THRESHOLD_LIMIT; }
    static double acThresholdMaximum() { return AC_THRESHOLD_LIMIT; }
    static double acThresholdDefault() { return 0.0; }
    QString thresholdAsString() const;

    COUNTER_RANGE rangeTypeFromInputPath() const;
    int inputPathRangeIndex(COUNTER_RANGE range) const;
    bool isActiveRange(DevorizeRanges const* pRanges) const;
    static QList<INTERNATIONAL_STRING> const& inputPathRangeList(COUNTER_RANGE range);
    static FREQUENCY_COUNTER_GATE_TIME gateTimeToEnum(double seconds);
    static QList<INTERNATIONAL_STRING> const& gateTimeAsList();
    static INTERNATIONAL_STRING convertToStringEnum(COUNTER_TYPE type);
    static INTERNATIONAL_STRING convertToStringEnum(COUNTER_ZIN zin);
    static INTERNATIONAL_STRING convertToStringEnum(FC_INPUT_PATH path);
    static INTERNATIONAL_STRING convertToStringEnum(FC_BANDWIDTH_LIMIT limit);
    static INTERNATIONAL_STRING convertToStringEnum(FREQUENCY_COUNTER_GATE_TIME gate);

public slots:
    void onRangeSelected(int index) override;
    // A refused index has no visible effect, because the result is dropped.
    void onGateTimeSelected(int index);
    void onToggleCounterType(Kestrune::KeyIndexes const& keys);
    void onToggleCounterZin(Kestrune::KeyIndexes const& keys);

signals:
    // Sent for the AC paths only; the rear BNC path has no range list to show.
    void counterMenuChanged(Kestrune::CounterOperation::COUNTER_RANGE range);
    void counterParameterValueChanged(INTERNATIONAL_STRING counterParameter);
    // Carries STR_NULL when the input path has no impedance to set.
    void counterZinValueChanged(INTERNATIONAL_STRING counterZin);
    // The gate time in seconds, not the enumerator.
    void counterGateTimeHardwareChanged(double gateTimer);
    // In percent. The rear BNC threshold does not travel here but goes to its register.
    void counterTriggerLevelChanged(double level);
    void counterHardwareInputPathChanged(Kestrune::CounterOperation::FC_INPUT_PATH inputPath);
    void counterSignalCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void counterFilterChanged(Kestrune::CounterOperation::FC_BANDWIDTH_LIMIT filter);
    // Carries no value: a receiver reads the level back, for example with thresholdAsString().
    void counterThresholdChanged();
    // Carries the gate-time index, 0 to 4, despite the parameter's name.
    void gateTimeIndexChanged(int8_t bandwidthIndex);
    void disableRangeSoftkey(bool isDisabled);
    // The reverse of disableRangeSoftkey: the AC paths have ranges but no impedance, the rear BNC
    // the other way round.
    void disableZinSoftkey(bool isDisabled);
    void primaryUnitChanged(Kestrune::NumericUnit::UNIT_TYPE unitType);

private:
    // What the page shows of the input path: terminals, ranges, threshold, Z in.
    void updateInputPathUserInterface();
    bool isRangeLimited() const;
    bool isRearBnc() const { return m_inputPath == PATH_REAR_BNC; }
    NumericUnit::UNIT_TYPE unitType() const;
    // The level the present AC path triggers at.
    double pathTriggerLevel() const;
    MRESULT setPercentThreshold(double level);
    // Lookups of the gate-time tables; a missing gate time throws.
    double gateTimeSeconds(FREQUENCY_COUNTER_GATE_TIME gate) const;
    // Sets the digits of both range sets, then informs the page and the inguard if enabled.
    // Callers must catch the exception of a missing gate time.
    void applyGateTimeDigits(FREQUENCY_COUNTER_GATE_TIME gate);
    // The rear BNC registers from the stored settings; the first failure ends it.
    MRESULT programRearBnc();

    // The range sets must stay declared ahead of the readings. Members are built in this order,
    // and each reading is created from a raw pointer to its set; destruction runs backwards, so
    // the readings go first.
    std::unique_ptr<DevorizeRanges> m_pFrequencyRanges;
    std::unique_ptr<DevorizeRanges> m_pPeriodRanges;
    std::unique_ptr<DevorizeRanges> m_pVoltageRanges;
    std::unique_ptr<DevorizeRanges> m_pCurrentRanges;
    std::unique_ptr<FormattedReading> m_pFrequencyReading;
    std::unique_ptr<FormattedReading> m_pPeriodReading;
    OwnedView<CounterSettingsAdapter> m_pSettingsAdapter;
    // Holds the idle state while the function is disabled, so the members below, not the
    // registers, are the record of the settings.
    Quarl::fgpio::FgpIoRearBncFrequencyCounter m_rearBnc;

    // These initial values repeat those in setPowerCycleDefaults(); a changed default belongs in
    // both places.
    COUNTER_TYPE m_type = FREQUENCY;
    COUNTER_ZIN m_zin = ZIN_50_OHM;
    COUPLING m_coupling = AC_COUPLING;
    FREQUENCY_COUNTER_GATE_TIME m_gateTime = GATE_100_MS;
    FC_BANDWIDTH_LIMIT m_bandwidthLimit = BANDWIDTH_LIMIT_OFF;
    FC_INPUT_PATH m_inputPath = PATH_REAR_BNC;
    // In volts, while the two AC levels below are in percent. Each path keeps its own level, so
    // switching paths loses none of them.
    double m_rearBncThreshold = 0.0;
    double m_acvThreshold = 0.0;
    double m_aciThreshold = 0.0;

    // Filled once in the constructor and constant afterwards, so lookups need no guard against
    // later changes.
    const std::map<FREQUENCY_COUNTER_GATE_TIME, double> m_gateTimeSeconds;
    const std::map<FREQUENCY_COUNTER_GATE_TIME, uint8_t> m_gateTimeDigits;
};

} // namespace Kestrune
