#pragma once

#include "KeyIndexes.h"
#include "NumericUnit.h"
#include "OwnedView.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/Resolution.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <string>

class QTimer;

namespace Kestrune {

class RfPowerSettingsAdapter;

// RF power through an external USB power sensor. The sensor itself is the
// I/O manager's; this function keeps the display unit, absolute or relative
// reading, reference level, averaging and reference frequency, hands them to
// the I/O side, and watches whether a sensor is there.
class RfPowerOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    enum RF_POWER_UNITS { RF_DBM = 0, RF_WATTS = 1, RF_VRMS = 2, RF_VPP = 3, RF_DBUV = 4 };
    Q_ENUM(RF_POWER_UNITS)
    enum RF_POWER_READING_MODE { READING_MODE_NONE = -1, READING_ABSOLUTE = 0, READING_RELATIVE = 1 };
    Q_ENUM(RF_POWER_READING_MODE)

    static constexpr int UNIT_COUNT = 5;
    static constexpr uint8_t AVERAGE_INDEX_COUNT = 17;
    static constexpr unsigned LARGEST_AVERAGE_COUNT = 32768;
    static constexpr double DEFAULT_REFERENCE_LEVEL = -99.0;
    static constexpr double DEFAULT_REFERENCE_FREQUENCY = 5e7;
    static constexpr double HIGHEST_REFERENCE_FREQUENCY = 1e11;
    static constexpr int MONITOR_INTERVAL_MS = 5000;
    // The sensor is missing or refused a setting.
    static constexpr MRESULT MR_RF_SENSOR_FAILED = -31698;

    RfPowerOperation();
    ~RfPowerOperation() override;

    static RfPowerOperation* instance();

    void initialize() override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    FormattedReading* primaryReading() const override;
    DevorizeRanges* rangingTables() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    void setEnabled() override;
    void setDisabled() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void resetRangingDefaults(bool enableAutoRanging) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void refreshLanguageDependentText() override;

    MRESULT setPrimaryUnit(RF_POWER_UNITS unit);
    MRESULT setMeasurementMode(RF_POWER_READING_MODE mode);
    MRESULT setReferenceLevel(double level);
    // The power of the last reading becomes the reference, in the present
    // unit.
    MRESULT setReferenceLevelFromReading();
    MRESULT setReferenceFrequency(double hertz);
    double referenceFrequency() const;
    MRESULT setMeasurementAverageFromIndex(uint8_t index);
    MRESULT setMeasurementAverage(unsigned count);

    RF_POWER_UNITS primaryUnit() const { return m_unit; }
    int primaryUnitAsIndex() const { return m_unit; }
    RF_POWER_READING_MODE measurementMode() const { return m_mode; }
    double referenceLevel() const { return m_referenceLevel; }
    // The limits of a reference level in the unit in use.
    double lowestReferenceLevel() const;
    double highestReferenceLevel() const;
    uint8_t measurementAverageAsIndex() const { return m_averageIndex; }
    bool isSensorResetPending() const { return m_isSensorResetPending; }
    QString sensorDescription() const { return m_sensorDescription; }
    Resolution displayResolution() const { return m_resolution; }
    QString referenceLevelAsFormattedString();
    std::string moduleIdentity() const;
    QString acDcDifferenceFrequencyAsString() const;
    // A frequency as the reference frequency is shown: one decimal, in Hz,
    // kHz, MHz or GHz.
    static QString frequencyText(double hertz);
    RfPowerSettingsAdapter* settingsAdapter();

    static NumericUnit::UNIT_TYPE toUnit(int unit);
    static INTERNATIONAL_STRING convertToStringEnum(RF_POWER_UNITS unit);
    static INTERNATIONAL_STRING convertToStringEnum(RF_POWER_READING_MODE mode);
    static QList<INTERNATIONAL_STRING> primaryUnitAsList();
    static QList<INTERNATIONAL_STRING> measurementAverageAsList();
    static unsigned convertAverageIndexToCount(uint8_t index);
    static uint8_t convertCountAverageIndex(unsigned count);

public slots:
    void onPrimaryUnitSelected(int index);
    void onToggleReadingType(Kestrune::KeyIndexes const& keyIndexes);
    void onMeasurementAverageSelected(int index);
    void onRfSensorInitializationComplete(QString const& sensorDesc);
    void onMonitorSensor();

signals:
    void rfPowerReferenceLevelChanged(bool isRelative, double level);
    void measurementModeChanged(INTERNATIONAL_STRING mode);
    void primaryUnitChanged(Kestrune::NumericUnit::UNIT_TYPE unitType);
    void primaryUnitIndexChanged(int8_t index);
    void measurementAverageIndexChanged(uint8_t index);
    void referenceFrequencyChanged();
    void referenceLevelChanged();
    void updateScreenTitle(QString const& title);

private:
    bool isSensorInitialized() const;
    void emitReferenceLevel();
    void showSensorState();
    void resetSettings();
    void showReadingUnits();

    std::array<std::unique_ptr<DevorizeRanges>, UNIT_COUNT> m_ranges;
    std::array<std::unique_ptr<FormattedReading>, UNIT_COUNT> m_readings;
    RF_POWER_UNITS m_unit = RF_DBM;
    RF_POWER_READING_MODE m_mode = READING_MODE_NONE;
    double m_referenceLevel = DEFAULT_REFERENCE_LEVEL;
    uint8_t m_averageIndex = 0;
    bool m_isSensorResetPending = false;
    // No unit is set before initialize(): nothing to convert the level from.
    bool m_isUnitSet = false;
    QString m_sensorDescription;
    Resolution m_resolution;
    std::unique_ptr<QTimer> m_pMonitorTimer;
    OwnedView<RfPowerSettingsAdapter> m_pSettingsAdapter;
};

} // namespace Kestrune
