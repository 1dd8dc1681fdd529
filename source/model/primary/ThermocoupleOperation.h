#pragma once

#include "KeyIndexes.h"
#include "primary/TemperatureOperation.h"

#include <map>

namespace Kestrune {

// Temperature from a thermocouple: the inguard measures its voltage and the
// queue converts it by the thermocouple's type letter. The voltage may be
// shown beneath the temperature.
class ThermocoupleOperation : public TemperatureOperation
{
    Q_OBJECT
public:
    enum SECONDARY_READING_STATE : uint8_t { SECONDARY_READING_ON = 0, SECONDARY_READING_OFF = 1 };
    Q_ENUM(SECONDARY_READING_STATE)

    // A remote configure must name the thermocouple: the plain form is refused.
    static constexpr MRESULT MR_OPERATION_UNAVAILABLE = -31746;

    // The accepted type letters and their pick-list positions.
    static std::map<uint8_t, int> const THERMOCOUPLE_INDEX_MAP;

    ThermocoupleOperation();
    ~ThermocoupleOperation() override;

    static ThermocoupleOperation* instance();

    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    MRESULT reconfigureWithTcType(uint8_t letter, double resolution);
    QString remoteFunctionName() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    void refreshLanguageDependentText() override;
    void updateUserInterface() override;

    MRESULT setThermocoupleType(uint8_t letter);
    MRESULT setSecondaryReadingState(SECONDARY_READING_STATE state);
    MRESULT setTemperatureUnit(uint8_t index) override;
    uint8_t thermocoupleType() const { return m_type; }
    int thermocoupleTypeAsIndex() const;
    SECONDARY_READING_STATE secondaryReadingState() const { return m_secondaryState; }
    static uint8_t defaultThermocoupleType() { return 'K'; }
    static uint8_t thermocoupleTypeFromList(int index);
    static QList<INTERNATIONAL_STRING> const& thermocoupleTypeAsList();
    static INTERNATIONAL_STRING convertToStringEnum(SECONDARY_READING_STATE state);

public slots:
    void onThermocoupleTypeSelected(int index);
    MRESULT onToggleSecondReading(Kestrune::KeyIndexes const& keys);

signals:
    void thermocoupleIndexChanged(uint8_t thermocoupleIndex);
    void thermocoupleTypeChanged(uint8_t letter);
    void secondaryReadingStatusChanged(INTERNATIONAL_STRING secondReading);

protected:
    void onResolutionSent() override;

private:
    uint8_t m_type = defaultThermocoupleType();
    SECONDARY_READING_STATE m_secondaryState = SECONDARY_READING_ON;
};

} // namespace Kestrune
