/*
 * Adds two settings to the temperature function, the probe's nominal resistance and the wire
 * count, each with a setter that reports its outcome as an MRESULT. The overrides hand these
 * settings to the shared steps of the base classes.
 */
#pragma once

#include "KeyIndexes.h"
#include "primary/TemperatureOperation.h"

namespace Kestrune {

// Temperature from a platinum resistance thermometer: the inguard measures
// the probe's resistance with 2, 3 or 4-wire sensing, and the queue converts
// it with the probe's nominal resistance.
class PrtOperation : public TemperatureOperation
{
    Q_OBJECT
public:
    // The numeric order matters: setProbeResistance refuses values above PROBE_100_OHM.
    enum PROBE_RESISTANCE : uint8_t { PROBE_25_OHM = 0, PROBE_100_OHM = 1 };
    Q_ENUM(PROBE_RESISTANCE)

    PrtOperation();
    ~PrtOperation() override;

    static PrtOperation* instance();

    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    // The wire tests of PrimaryOperation, such as isTwoWireSense, call this, so they follow
    // m_terminalSense.
    TERMINAL_SENSING terminalSense() const override { return m_terminalSense; }
    MRESULT setTerminalSense(TERMINAL_SENSING sensing) override;
    void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status) override;
    void refreshLanguageDependentText() override;
    void updateUserInterface() override;

    MRESULT setProbeResistance(PROBE_RESISTANCE probe);
    MRESULT setTemperatureUnit(uint8_t index) override;
    PROBE_RESISTANCE probeResistance() const { return m_probe; }
    int terminalSenseAsIndex() const { return m_terminalSense; }
    static double probeResistanceAsValue(PROBE_RESISTANCE probe);
    static INTERNATIONAL_STRING convertToStringEnum(PROBE_RESISTANCE probe);
    static QList<INTERNATIONAL_STRING> const& terminalSenseLabelsAsList();

public slots:
    // The keys are ignored; each call switches between the two probes.
    void onToggleProbeResistance(Kestrune::KeyIndexes const& keys);
    void onProbeSelected(int index);

signals:
    void probeResistanceChanged(INTERNATIONAL_STRING probeResistance);
    void probeValueChanged(double resistance);
    // Carries the wire count as an index, despite the parameter's name.
    void terminalSenseIndexChanged(int8_t resolutionIndex);
    // Also carries the wire count, sent by setTerminalSense on a change and by sendSensing
    // unconditionally.
    void terminalSenseChanged(Kestrune::OperationBase::TERMINAL_SENSING probe);

protected:
    void resetConfiguredSettings() override;
    void sendSensing() override;
    bool isScanRefused() const override { return true; }

private:
    // Written by setTerminalSense, after its range check, and by setPowerCycleDefaults.
    TERMINAL_SENSING m_terminalSense = TWO_WIRE;
    PROBE_RESISTANCE m_probe = PROBE_100_OHM;
};

} // namespace Kestrune
