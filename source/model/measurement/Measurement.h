#pragma once

#include "guardcrossing/InGuardMessage.h"
#include "measurement/MeasurementData.h"
#include "setup/ShuntData.h"

namespace Kestrune {

class MathCalculation;

// The reading processor of one primary function: turns each of the five kinds
// of reading message from the inguard into a MeasurementData record. Lives on
// the I/O thread; the queue creates one per function and hands settings to the
// current one, so each keeps what it was last given. The math chain is shared
// by all processors and owned by the queue.
class Measurement
{
public:
    // How a front and a rear reading combine.
    enum SCAN_METHOD : uint8_t {
        LARGER_MAGNITUDE = 0,
        DIFFERENCE = 1,
        RATIO = 2,
        RELATIVE_DIFFERENCE = 3,
    };

    // The secondary value of an extended reading.
    enum SECONDARY_METHOD : uint8_t {
        NO_SECONDARY = 0,
        FREQUENCY = 1,
        PERIOD = 2,
        CREST_FACTOR = 3,
        POSITIVE_PEAK = 4,
        NEGATIVE_PEAK = 5,
        PEAK_TO_PEAK = 6,
        SINE_PEAK_TO_PEAK = 7,
        SQUARE_PEAK_TO_PEAK = 8,
        TRIANGLE_PEAK_TO_PEAK = 9,
        TRUNCATED_SINE_PEAK_TO_PEAK = 10,
        RMS = 11,
        POWER_UNCERTAINTY = 12,
    };

    // The output unit of the primary value; 0 is the function's own unit.
    enum UNIT_TYPE : uint8_t {
        NATIVE_UNIT = 0,
        SECONDS = 1,
        HERTZ = 2,
        FAHRENHEIT = 3,
        KELVIN = 4,
        CELSIUS = 5,
        DBM = 6,
        WATTS = 7,
        VOLTS_RMS = 8,
        VOLTS_PEAK_TO_PEAK = 9,
        DBUV = 10,
    };

    explicit Measurement(MathCalculation* math);
    virtual ~Measurement();

    Measurement(Measurement const&) = delete;
    Measurement& operator=(Measurement const&) = delete;

    virtual void setSecondaryMethod(SECONDARY_METHOD method);
    virtual void setScanMethod(SCAN_METHOD method);
    virtual void setPrimaryUnitType(UNIT_TYPE unitType);
    virtual void setReferenceLevel(double referenceLevel);
    virtual void setRelative(bool isRelative);
    // A copy of the selected shunt, points included.
    virtual void setShuntData(ShuntData const& shunt);
    virtual void setShuntCorrections(bool isCorrecting);
    virtual void setThermocoupleType(unsigned char type);
    virtual void setProbeResistance(double resistance);

    virtual MeasurementData processMeasurement(double value) = 0;
    virtual MeasurementData processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message) = 0;
    virtual MeasurementData processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) = 0;
    virtual MeasurementData processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message) = 0;
    virtual MeasurementData processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message) = 0;

    virtual double calculateSecondaryMeasurement(double value);
    virtual double calculateSecondaryMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message);
    virtual double scanResult(double front, double rear);
    // Whether the primary reading is shown on the range the inguard reports.
    virtual bool isShownOnInguardRange() const { return true; }

protected:
    // The forms shared by the processors, built on their processMeasurement(double)
    // and processMeasurement(EXTENDED_MEASUREMENT).
    MeasurementData processTimestamped(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message);
    MeasurementData processScan(InGuardMessage::SCAN_MEASUREMENT const& message);
    MeasurementData processExtendedScan(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message);

    // A finite temperature in the primary unit (kelvin or degrees F), else unchanged.
    double fromCelsius(double celsius) const;

    MathCalculation* math() const { return m_pMath; }
    SCAN_METHOD scanMethod() const { return m_scanMethod; }
    SECONDARY_METHOD secondaryMethod() const { return m_secondaryMethod; }
    UNIT_TYPE primaryUnitType() const { return m_primaryUnitType; }
    double referenceLevel() const { return m_referenceLevel; }
    bool isRelative() const { return m_isRelative; }
    ShuntData const& shuntData() const { return m_shunt; }
    bool isShuntCorrecting() const { return m_isShuntCorrecting; }
    unsigned char thermocoupleType() const { return m_thermocoupleType; }
    double probeResistance() const { return m_probeResistance; }

private:
    MathCalculation* m_pMath;
    SCAN_METHOD m_scanMethod = LARGER_MAGNITUDE;
    SECONDARY_METHOD m_secondaryMethod = NO_SECONDARY;
    UNIT_TYPE m_primaryUnitType = NATIVE_UNIT;
    double m_referenceLevel = 0.0;
    bool m_isRelative = false;
    ShuntData m_shunt;
    bool m_isShuntCorrecting = false;
    unsigned char m_thermocoupleType = 0;
    double m_probeResistance = 0.0;
};

// A processor of functions that read one value at a time: the extended kinds
// give an empty record.
class SingleValueMeasurement : public Measurement
{
public:
    using Measurement::Measurement;
    using Measurement::processMeasurement;

    MeasurementData processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message) override;
};

} // namespace Kestrune
