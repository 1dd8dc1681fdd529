#pragma once

#include "NumericUnit.h"
#include "primary/PrimaryOperation.h"

#include <memory>

namespace Kestrune {

// What the PRT and the thermocouple share: the inguard measures a resistance
// or a voltage, the queue converts it, and the display shows the temperature
// with the measured value one digit finer beneath it. The unit and the probe
// or thermocouple settings travel to the queue's conversion.
class TemperatureOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    enum TEMPERATURE_UNIT : uint8_t { UNIT_KELVIN = 0, UNIT_CELSIUS = 1, UNIT_FAHRENHEIT = 2 };

    ~TemperatureOperation() override;

    void initialize() override;
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    FormattedReading* secondaryReading() const override { return m_pSecondaryReading.get(); }
    DevorizeRanges* rangingTables() const override { return m_pTemperatureRanges.get(); }
    void resetRangingDefaults(bool enableAutoRanging) override;
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    void updateInGuardHardware() override;
    void updateMeasurementRanges(DevorizeRanges* pRanges) override;
    void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status) override;

    uint8_t temperatureUnitIndex() const { return m_unitIndex; }
    static NumericUnit::UNIT_TYPE temperatureIndexToUnit(uint8_t index);
    static QList<INTERNATIONAL_STRING> const& temperatureUnitsList();

public slots:
    void onResolutionMenuItemSelected(int index) override;
    void onUnitSelected(int index);

signals:
    void secondaryReadingVisible(bool isVisible);
    void primaryUnitChanged(Kestrune::NumericUnit::UNIT_TYPE unitType);
    void unitIndexChanged(int unitIndex);

protected:
    static constexpr uint8_t DEFAULT_UNIT_INDEX = UNIT_CELSIUS;

    TemperatureOperation(FunctionManager::FUNCTION function, double minimumAperture, DevorizeRanges* pSecondaryRanges);

    virtual MRESULT setTemperatureUnit(uint8_t index) = 0;
    // Stores a unit index the caller has checked, with the temperature
    // ranges' unit; nothing is signalled.
    void storeUnitIndex(uint8_t index);
    NumericUnit::UNIT_TYPE unitType() const { return temperatureIndexToUnit(m_unitIndex); }
    // The measured value shows one digit more than the temperature.
    MRESULT followPrimaryResolution();
    void displayNoReading(FormattedReading* pReading) const;

    // Steps of the inguard programming that only the PRT takes.
    virtual void sendSensing() {}
    virtual bool isScanRefused() const { return false; }
    // After a new resolution reached the inguard.
    virtual void onResolutionSent() {}

    std::unique_ptr<DevorizeRanges> m_pTemperatureRanges;
    std::unique_ptr<DevorizeRanges> m_pSecondaryRanges;
    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    std::unique_ptr<FormattedReading> m_pSecondaryReading;

private:
    uint8_t m_unitIndex = DEFAULT_UNIT_INDEX;
};

} // namespace Kestrune
