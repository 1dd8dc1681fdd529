#pragma once

#include "MResult.h"
#include "OperationBase.h"
#include "language/InternationalString.h"
#include "primary/Settings.h"

#include <QList>

#include <cstdint>
#include <map>
#include <utility>

namespace Kestrune {

class MeasurementIo;

// What the AC voltage and current functions add to ranges and resolution:
// the secondary reading, the bandwidth, the couplings of the signal and
// frequency paths, the RMS filter and the gate time of the frequency monitor.
// Changes the inguard must know leave as signals inside a hardware-update
// bracket; the owning operation wires them to the I/O side.
class AcSettings : public Settings
{
    Q_OBJECT
public:
    enum SECONDARY_TYPE : uint8_t {
        SECONDARY_OFF = 0,
        SECONDARY_FREQUENCY = 1,
        SECONDARY_PERIOD = 2,
        SECONDARY_PEAK_TO_PEAK = 3,
        SECONDARY_CREST_FACTOR = 4,
        SECONDARY_POSITIVE_PEAK = 5,
        SECONDARY_NEGATIVE_PEAK = 6,
        SECONDARY_VOLTAGE = 7,
        SECONDARY_POWER_UNCERTAINTY = 8,
    };
    Q_ENUM(SECONDARY_TYPE)

    enum AC_BANDWIDTH : uint8_t { WIDEBAND = 0, EXTENDED_HF = 1 };
    Q_ENUM(AC_BANDWIDTH)

    enum FREQUENCY_BANDWIDTH_LIMIT : uint8_t { BANDWIDTH_LIMIT_OFF = 0, BANDWIDTH_LIMIT_ON = 1 };
    Q_ENUM(FREQUENCY_BANDWIDTH_LIMIT)

    enum RMS_FILTER : uint8_t {
        FILTER_0_1_HZ = 0,
        FILTER_1_HZ = 1,
        FILTER_10_HZ = 2,
        FILTER_40_HZ = 3,
        FILTER_100_HZ = 4,
        FILTER_1_KHZ = 5,
    };
    Q_ENUM(RMS_FILTER)

    enum FREQUENCY_MONITOR_GATE_TIME : uint8_t {
        GATE_AUTO = 0,
        GATE_1_MS = 1,
        GATE_10_MS = 2,
        GATE_100_MS = 3,
        GATE_1_S = 4,
    };
    Q_ENUM(FREQUENCY_MONITOR_GATE_TIME)

    enum PEAK_TO_PEAK_METHOD : uint8_t {
        PEAK_MEASURED = 0,
        PEAK_SINE_WAVE = 1,
        PEAK_SQUARE_WAVE = 2,
        PEAK_TRIANGLE_WAVE = 3,
        PEAK_TRUNCATED_SINE = 4,
    };
    Q_ENUM(PEAK_TO_PEAK_METHOD)

    explicit AcSettings(PrimaryOperation* pOwner);

    void setPowerCycleDefaults() override;
    void updateUserInterface() override;
    void updateHardware() override;
    // Wires the changes the inguard must know to the I/O manager's relays.
    void connectHardwareRelays(MeasurementIo* pIo);
    virtual bool isSecondaryReadingEnabled() const;
    virtual QList<INTERNATIONAL_STRING> const& secondaryReadingAsList() const;

    SECONDARY_TYPE secondaryType() const { return m_secondaryType; }
    AC_BANDWIDTH bandwidth() const { return m_bandwidth; }
    int8_t bandwidthAsIndex() const { return m_bandwidth == WIDEBAND ? 0 : 1; }
    OperationBase::COUPLING signalCoupling() const { return m_signalCoupling; }
    bool isSignalAcCoupled() const { return m_signalCoupling == OperationBase::AC_COUPLING; }
    OperationBase::COUPLING frequencyCoupling() const { return m_frequencyCoupling; }
    bool isFrequencyAcCoupled() const { return m_frequencyCoupling == OperationBase::AC_COUPLING; }
    FREQUENCY_BANDWIDTH_LIMIT frequencyBandwidthLimit() const { return m_frequencyBandwidthLimit; }
    bool isFrequencyBandwidthLimitEnabled() const { return m_frequencyBandwidthLimit == BANDWIDTH_LIMIT_ON; }
    RMS_FILTER rmsFilter() const { return m_rmsFilter; }
    double rmsFilterAsValue() const;
    int8_t rmsFilterAsIndex() const { return int8_t(m_rmsFilter); }
    FREQUENCY_MONITOR_GATE_TIME gateTime() const { return m_gateTime; }
    bool isAutoGateTimeEnabled() const { return m_gateTime == GATE_AUTO; }
    double gateTimeAsValue() const { return gateTimeFromEnum(m_gateTime); }
    // Seconds of a gate time; Auto follows the RMS filter. A value without a
    // row is posted and gives the SCPI not-a-number.
    double gateTimeFromEnum(FREQUENCY_MONITOR_GATE_TIME gate) const;
    PEAK_TO_PEAK_METHOD peakToPeakMethod() const { return m_peakToPeakMethod; }
    // The digits of a frequency or period reading: those of the fixed gate
    // time, or with the automatic gate time those of the RMS filter. Throws
    // std::out_of_range for a setting without a row.
    uint8_t frequencyDigits() const;

    MRESULT setSecondaryType(SECONDARY_TYPE type);
    MRESULT setBandwidth(AC_BANDWIDTH bandwidth);
    MRESULT setSignalCoupling(OperationBase::COUPLING coupling, bool notify);
    MRESULT setFrequencyCoupling(OperationBase::COUPLING coupling);
    MRESULT setFrequencyBandwidthLimit(FREQUENCY_BANDWIDTH_LIMIT limit);
    MRESULT setRmsFilter(RMS_FILTER filter);
    // The limits and default that remote queries report, in hertz and seconds.
    double rmsFilterMinimum() const;
    double rmsFilterMaximum() const;
    double rmsFilterDefault() const;
    double gateTimeMinimum() const;
    double gateTimeMaximum() const;
    double gateTimeDefault() const;
    MRESULT setRmsFilterMinimum() { return setRmsFilter(FILTER_0_1_HZ); }
    MRESULT setRmsFilterMaximum() { return setRmsFilter(FILTER_1_KHZ); }
    MRESULT setRmsFilterDefault() { return setRmsFilter(FILTER_40_HZ); }
    MRESULT setRmsFilterFromValue(double hz);
    MRESULT setGateTime(FREQUENCY_MONITOR_GATE_TIME gate);
    MRESULT setGateTimeMinimum() { return setGateTime(GATE_1_MS); }
    MRESULT setGateTimeMaximum() { return setGateTime(GATE_1_S); }
    MRESULT setGateTimeDefault() { return setGateTime(GATE_100_MS); }
    MRESULT setGateTimeFromValue(double seconds);
    MRESULT setAutoGateTime(bool isAuto);
    MRESULT setPeakToPeakMethod(PEAK_TO_PEAK_METHOD method);

    static INTERNATIONAL_STRING convertToStringEnum(SECONDARY_TYPE type);
    static INTERNATIONAL_STRING convertToStringEnum(AC_BANDWIDTH bandwidth);
    static INTERNATIONAL_STRING convertToStringEnum(FREQUENCY_BANDWIDTH_LIMIT limit);
    static INTERNATIONAL_STRING convertToStringEnum(RMS_FILTER filter);
    static INTERNATIONAL_STRING convertToStringEnum(FREQUENCY_MONITOR_GATE_TIME gate);
    static INTERNATIONAL_STRING convertToStringEnum(PEAK_TO_PEAK_METHOD method);
    static QList<INTERNATIONAL_STRING> const& bandwidthAsList();
    static QList<INTERNATIONAL_STRING> const& rmsFilterAsList();

public slots:
    void onBandwidthSelected(int index);
    void onRmsFilterSelected(int index);

signals:
    void secondaryReadingVisible(bool isVisible);
    void secondaryReadingTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE secondaryType,
        Kestrune::AcSettings::PEAK_TO_PEAK_METHOD peakToPeakMethod);
    void bandwidthChanged(Kestrune::AcSettings::AC_BANDWIDTH bandwidth);
    void bandwidthIndexChanged(int8_t bandwidthIndex);
    void signalCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void frequencyCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void frequencyBandwidthLimitChanged(Kestrune::AcSettings::FREQUENCY_BANDWIDTH_LIMIT limit);
    void rmsFilterSettingChanged();
    void rmsFilterHardwareChanged(Kestrune::AcSettings::RMS_FILTER rmsFilter);
    void rmsFilterIndexChanged(int8_t filterIndex);
    void counterGateTimeSettingChanged();
    void counterGateTimeHardwareChanged(double gateTimer);

protected:
    bool isOwnerActive() const;

    SECONDARY_TYPE m_secondaryType = SECONDARY_FREQUENCY;

private:
    // A setting whose change goes to the inguard on its own: unchanged and
    // out-of-range values aside, stored, and sent in a bracket while the
    // owner is active.
    template <class Value, class Signal>
    MRESULT storeAndSend(Value& stored, Value value, Value maximum, Signal signal);

    AC_BANDWIDTH m_bandwidth = WIDEBAND;
    OperationBase::COUPLING m_signalCoupling = OperationBase::AC_COUPLING;
    OperationBase::COUPLING m_frequencyCoupling = OperationBase::AC_COUPLING;
    FREQUENCY_BANDWIDTH_LIMIT m_frequencyBandwidthLimit = BANDWIDTH_LIMIT_OFF;
    RMS_FILTER m_rmsFilter = FILTER_40_HZ;
    FREQUENCY_MONITOR_GATE_TIME m_gateTime = GATE_AUTO;
    PEAK_TO_PEAK_METHOD m_peakToPeakMethod = PEAK_MEASURED;

    // Fixed gate times in seconds, and the automatic gate time of each RMS
    // filter with the fixed gate time of the same length.
    std::map<FREQUENCY_MONITOR_GATE_TIME, double> m_fixedGateTimes;
    std::map<RMS_FILTER, std::pair<double, FREQUENCY_MONITOR_GATE_TIME>> m_automaticGateTimes;
};

} // namespace Kestrune
